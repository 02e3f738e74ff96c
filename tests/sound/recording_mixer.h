// A mixer for tests that records every call as a line of text ("SamplePlay 101
// 192 -30 0") and hands out predictable handles: samples from 101, music from
// 201, channels from 1001. Files named in failPaths fail to load. Safe to use
// from the sound thread while a test reads it.
#pragma once

#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "engine/platform/audio/mixer.h"

namespace orv {

class TRecordingMixer final : public TMixer {
public:
    // What the calls did, shared with the test after the mixer is handed over.
    struct TRecord {
        // Guards the other fields. The mixer takes it for each access, and a test must hold it too
        // while another thread may be calling the mixer.
        std::mutex lock;
        std::vector<std::string> calls;
        // Matched against the whole path given to the mixer, case included, such as
        // audio/MISSING.WAV.
        std::set<std::string> failPaths;
        bool failInit = false;
        bool failStart = false;
        bool failPlay = false;
        // Modules take an empty slot too, which keeps the index in step with the handle: stream
        // 203 finds its sync in slot 2.
        std::vector<TEndSync> syncs;  // by stream handle - 201
    };

    explicit TRecordingMixer(TRecord& record) : r_(record) {}

    bool Init(void*, int frequency) override {
        Log("Init " + std::to_string(frequency));
        return !Flag(&TRecord::failInit);
    }
    bool Start() override {
        Log("Start");
        return !Flag(&TRecord::failStart);
    }
    void Stop() override { Log("Stop"); }
    void Uninit() override { Log("Uninit"); }

    TMixerHandle SampleLoad(const std::string& path) override {
        Log("SampleLoad " + path);
        // The attempt is logged before it can fail, and a failed load returns 0 without using up a
        // number, so later handles don't shift.
        return Fails(path) ? 0 : nextSample_++;
    }
    void SampleUnload(TMixerHandle sample) override { Log("SampleUnload " + N(sample)); }
    TMixerHandle SamplePlay(TMixerHandle sample, int volume, int pan, int frequency) override {
        Log("SamplePlay " + N(sample) + " " + N(volume) + " " + N(pan) + " " + N(frequency));
        // Sample plays succeed even with failPlay set; that switch is for modules and streams.
        return nextChannel_++;
    }
    void ChannelSlide(TMixerHandle channel, int volume, int pan, int frequency,
                      int timeMs) override {
        Log("ChannelSlide " + N(channel) + " " + N(volume) + " " + N(pan) + " " + N(frequency) +
            " " + N(timeMs));
    }
    void ChannelSetAttributes(TMixerHandle channel, int volume, int pan, int frequency) override {
        Log("ChannelSetAttributes " + N(channel) + " " + N(volume) + " " + N(pan) + " " +
            N(frequency));
    }
    void ChannelSetPosition(TMixerHandle channel, int64_t positionMs) override {
        Log("ChannelSetPosition " + N(channel) + " " + std::to_string(positionMs));
    }
    void ChannelStop(TMixerHandle channel) override { Log("ChannelStop " + N(channel)); }
    // Reports no state for any channel and leaves no line in the record.
    bool ChannelQuery(TMixerHandle, TChannelState&) override { return false; }

    TMixerHandle ModuleLoad(const std::string& path, bool loop) override {
        Log("ModuleLoad " + path + (loop ? " loop" : ""));
        return Fails(path) ? 0 : NewMusic();
    }
    bool ModuleAttachInstruments(TMixerHandle module, TMixerHandle library) override {
        Log("ModuleAttachInstruments " + N(module) + " " + N(library));
        return true;
    }
    TMixerHandle ModulePlay(TMixerHandle module) override {
        Log("ModulePlay " + N(module));
        return Flag(&TRecord::failPlay) ? 0 : nextChannel_++;
    }
    TMixerHandle StreamOpenFile(const std::string& path, bool loop) override {
        Log("StreamOpenFile " + path + (loop ? " loop" : ""));
        return Fails(path) ? 0 : NewMusic();
    }
    TMixerHandle StreamPlay(TMixerHandle stream) override {
        Log("StreamPlay " + N(stream));
        return Flag(&TRecord::failPlay) ? 0 : nextChannel_++;
    }
    void StreamSetEndSync(TMixerHandle stream, TEndSync sync) override {
        // Log must come before the guard: it takes the same lock, which is not recursive, so
        // calling it with the lock held would deadlock. The at() below throws for a handle
        // NewMusic hasn't given out.
        Log("StreamSetEndSync " + N(stream));
        std::lock_guard guard(r_.lock);
        r_.syncs.at(static_cast<size_t>(stream - 201)) = std::move(sync);
    }
    void MusicFree(TMixerHandle music) override { Log("MusicFree " + N(music)); }
    void SetGlobalVolumes(int modules, int samples, int streams) override {
        Log("SetGlobalVolumes " + N(modules) + " " + N(samples) + " " + N(streams));
    }
    // Not recorded, so expected call lists needn't mention it.
    void Update() override {}

private:
    static std::string N(int v) { return std::to_string(v); }
    // Takes a pointer to the member so that one locked read serves all three fail switches.
    bool Flag(bool TRecord::*flag) {
        std::lock_guard guard(r_.lock);
        return r_.*flag;
    }
    void Log(const std::string& line) {
        std::lock_guard guard(r_.lock);
        r_.calls.push_back(line);
    }
    bool Fails(const std::string& path) {
        std::lock_guard guard(r_.lock);
        return r_.failPaths.count(path) > 0;
    }
    // Adds the sync slot and takes the number under one lock, so handle 201 + n has slot n.
    TMixerHandle NewMusic() {
        std::lock_guard guard(r_.lock);
        r_.syncs.emplace_back();
        return nextMusic_++;
    }

    TRecord& r_;
    // The ranges are spaced so that a handle in a recorded line shows its kind. Freed numbers
    // aren't reused: a sample unloaded as 101 comes back as 102.
    TMixerHandle nextSample_ = 101;
    TMixerHandle nextMusic_ = 201;
    TMixerHandle nextChannel_ = 1001;
};

}  // namespace orv
