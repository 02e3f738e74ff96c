// The sound module's tables: samples (shared by the events that name the same
// file), sound events and music tracks. Only the sound thread touches them.
#pragma once

#include <cstdint>
#include <string>

#include "engine/platform/audio/mixer.h"

namespace orv {

constexpr int DefaultSoundVolume = 75;

// Handle values of a sample besides the mixer's own.
constexpr TMixerHandle SampleNotLoaded = -1;
constexpr TMixerHandle SampleFailed = 0;

struct TSample {
    std::string fileName;                   // upper case, relative to the audio folder
    TMixerHandle handle = SampleNotLoaded;  // a failed sample is tried again on its next use
    bool failureReported = false;           // the console heard of the failure once
};

struct TSoundEvent {
    std::string name;  // upper case
    TSample* sample = nullptr;
    int volume = DefaultSoundVolume;  // 0..255
    int pan = 0;                      // -100..100
    TMixerHandle channel = 0;         // of its last play
};

struct TMusic {
    std::string name;  // upper case
    std::string fileName;
    TMixerHandle handle = 0;   // module or stream; 0 when its file could not be loaded
    TMixerHandle channel = 0;  // of its last start
    int volume = DefaultSoundVolume;
    bool isModule = false;
    bool playing = false;
    int loopPos = 0;           // streams: where the end jumps back to, in ms
    int endNotifications = 0;  // since the last start
};

}  // namespace orv
