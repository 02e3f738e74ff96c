// The sound module's state and what the "Sound\..." events do with it: the
// tables built from sounds.ctl, playing and changing sound events, switching
// music with fades, and the global volumes. The sound thread owns one and is
// the only thread that calls it; tests drive it directly with a mixer of their own.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/events/event_manager.h"
#include "engine/platform/audio/mixer.h"
#include "engine/sound/sound_config.h"
#include "engine/sound/sound_tables.h"

namespace orv {

constexpr int MaxInstrumentLibraries = 5;
// Turns of the sound loop a track that cannot start is tried on before it is given up.
constexpr int MusicStartTries = 10;

class TSoundSystem {
public:
    // File names of samples and music are found under audioFolder.
    TSoundSystem(TMixer& mixer, std::string audioFolder);
    TSoundSystem(const TSoundSystem&) = delete;
    TSoundSystem& operator=(const TSoundSystem&) = delete;

    // Builds the tables from sounds.ctl, loads the samples it asks to preload
    // and opens the music tracks. A bad definition or file disables that
    // sound only, with a console line.
    void Build(TSoundConfig& config);

    // Handles one event below "Sound" (the name as raised). Errors are logged
    // as "Sound event (" + name + ") error: " + message, never thrown.
    void HandleEvent(const std::string& name, TEventTag tag);

    // Once per turn of the sound loop: stops the tracks whose fade-out is over
    // and starts the waiting track when its time has come.
    void Tick();

    // The tables, for tests and diagnostics. Names in any case.
    const TSoundEvent* FindEvent(const std::string& name) const;
    const TSample* FindSample(const std::string& fileName) const;
    const TMusic* FindMusic(const std::string& name) const;
    const TMusic* WaitingTrack() const { return waiting_; }
    int64_t WaitingStart() const { return waitingStart_; }
    size_t SampleCount() const { return samples_.size(); }
    size_t FadingCount() const { return fading_.size(); }

private:
    struct TFading {
        TMusic* track;
        TMixerHandle channel;
        int64_t stopAt;
    };

    void BuildEvents(TSoundConfig& config);
    void Preload(TSoundConfig& config);
    void BuildMusic(TSoundConfig& config);
    TMixerHandle LibraryModule(const std::string& fileName);

    void Play(const std::string& event, const std::string& options, TEventTag tag);
    void Change(const std::string& event, const std::string& options, TEventTag tag);
    void ClearCache(const std::string& event);
    void PlayMusic(const std::string& track, TEventTag tag);
    void StartWaitingTrack();
    void OnStreamEnd(TMusic& track, TMixerHandle channel);

    TSoundEvent* Event(const std::string& name);
    bool LoadSample(TSample& sample);
    std::string AudioPath(const std::string& fileName) const;

    TMixer& mixer_;
    std::string audioFolder_;
    std::map<std::string, std::unique_ptr<TSample>> samples_;      // by upper-case file name
    std::map<std::string, TSoundEvent> events_;                    // by upper-case name
    std::map<std::string, std::unique_ptr<TMusic>> music_;         // by upper-case name
    std::vector<std::pair<std::string, TMixerHandle>> libraries_;  // oldest first

    TMusic* waiting_ = nullptr;  // the track to start, or none
    int64_t waitingStart_ = 0;   // tick count
    int waitingFadeIn_ = 0;      // ms
    int waitingFailures_ = 0;
    int64_t nextStreamPos_ = 0;    // ms; 0 none
    std::vector<TFading> fading_;  // faded-out tracks waiting to be stopped
};

}  // namespace orv
