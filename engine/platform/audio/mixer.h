// The audio mixer the sound module plays through: one-shot samples with volume,
// pan and frequency, channel slides, looping tracker modules and compressed
// streams, and three global volumes. Implemented over OpenAL Soft (with
// libopenmpt and libvorbisfile) and, for machines without a device, silently.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace orv {

// Handles of samples, modules, streams and channels. 0 means failure. A handle
// carries a generation, so a handle whose slot was reused refers to nothing.
using TMixerHandle = int32_t;

// The mixer's scales: channel volume 0..255 (255 = the file's own level), pan
// -100 (left) .. 100 (right), frequency in Hz, global volumes 0..100.
constexpr int MixerMaxVolume = 255;
constexpr int MixerMaxGlobalVolume = 100;
constexpr int MixerMaxPan = 100;
constexpr int VolumeUnchanged = -1;  // also for frequencies and global volumes
constexpr int PanUnchanged = -101;

// What a channel is doing now (slides included).
struct TChannelState {
    bool playing = false;
    int volume = 0;
    int pan = 0;
    int frequency = 0;  // Hz
    float gain = 0.0f;  // volume times the global volume of its kind, 0..1
};

// Called when a stream's decoder reaches the end of the file, before it loops.
// The callback may call ChannelSetPosition on the stream's channel to loop
// elsewhere than to the start.
using TEndSync = std::function<void(TMixerHandle channel)>;

class TMixer {
public:
    virtual ~TMixer() = default;

    // Opens the output at the given rate; false when no device can be opened.
    virtual bool Init(void* window, int frequency) = 0;
    // Starts mixing; false on failure.
    virtual bool Start() = 0;
    // Stops every channel.
    virtual void Stop() = 0;
    // Frees everything and closes the output.
    virtual void Uninit() = 0;

    // Loads a WAV or OGG sample; 0 when the file is missing or damaged.
    virtual TMixerHandle SampleLoad(const std::string& path) = 0;
    // Stops the channels that play it and frees it.
    virtual void SampleUnload(TMixerHandle sample) = 0;
    // Plays once; frequency 0 or below keeps the sample's own. Returns the channel.
    virtual TMixerHandle SamplePlay(TMixerHandle sample, int volume, int pan, int frequency) = 0;

    // Moves the attributes to the targets over timeMs (VolumeUnchanged and
    // PanUnchanged keep one). Handles of finished or reused channels do nothing.
    virtual void ChannelSlide(TMixerHandle channel, int volume, int pan, int frequency,
                              int timeMs) = 0;
    virtual void ChannelSetAttributes(TMixerHandle channel, int volume, int pan, int frequency) = 0;
    // Seeks a module or stream channel, in milliseconds.
    virtual void ChannelSetPosition(TMixerHandle channel, int64_t positionMs) = 0;
    // Stops the channel and releases what it holds.
    virtual void ChannelStop(TMixerHandle channel) = 0;
    // False for finished, reused or unknown channels.
    virtual bool ChannelQuery(TMixerHandle channel, TChannelState& state) = 0;

    // Loads a tracker module; 0 on failure.
    virtual TMixerHandle ModuleLoad(const std::string& path, bool loop) = 0;
    // Takes the instruments of a library module; false when that cannot be done.
    virtual bool ModuleAttachInstruments(TMixerHandle module, TMixerHandle library) = 0;
    // Plays from the start (a module already playing restarts). Returns the channel.
    virtual TMixerHandle ModulePlay(TMixerHandle module) = 0;

    // Opens an OGG stream; 0 on failure.
    virtual TMixerHandle StreamOpenFile(const std::string& path, bool loop) = 0;
    // Plays from the start (a stream already playing restarts). Returns the channel.
    virtual TMixerHandle StreamPlay(TMixerHandle stream) = 0;
    // The end-of-file notification of a stream, kept across plays.
    virtual void StreamSetEndSync(TMixerHandle stream, TEndSync sync) = 0;

    // Frees a module or stream (stopping its channel).
    virtual void MusicFree(TMixerHandle music) = 0;

    // Global volumes of modules, samples and streams; VolumeUnchanged keeps one.
    virtual void SetGlobalVolumes(int modules, int samples, int streams) = 0;

    // Feeds the playing modules and streams, advances slides and releases
    // finished channels. The owning thread calls it every few milliseconds.
    virtual void Update() = 0;
};

// The mixer over OpenAL Soft. Its output follows OpenAL's configuration
// (ALSOFT_DRIVERS, ALSOFT_CONF: "null" plays nothing, "wave" writes a file).
std::unique_ptr<TMixer> CreateOpenALMixer();

// A mixer that plays nothing: every load and play succeeds, channels end at once.
std::unique_ptr<TMixer> CreateSilentMixer();

}  // namespace orv
