// The sound thread, "Sound(E2)": StartSound brings it up (the mixer, sounds.ctl,
// the tables) and binds the "SOUND" handler queued to it, so sound events from
// any thread are handled there in order; StopSound ends it. Without an audio
// device it runs with the silent mixer: the tables are built and events are
// handled, and nothing is heard.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/platform/audio/mixer.h"
#include "engine/sound/sound_config.h"

namespace orv {

struct TSoundSetup {
    // The mixer to play through; empty: the OpenAL mixer.
    std::function<std::unique_ptr<TMixer>()> createMixer;
    // sounds.ctl; empty: the file "sounds.ctl" of the working folder. It stays
    // open while the thread runs.
    std::function<std::unique_ptr<TSoundConfig>()> openConfig;
    // Where sample and music file names are found.
    std::string audioFolder = "audio";
};

// Takes effect at the next StartSound.
void SetSoundSetup(TSoundSetup setup);

// Starts the sound thread and waits, polling every 20 ms, until it reports
// ready or failed. A failure is written to the console ("SOUND: " + message);
// the program then goes on without sound.
void StartSound(void* window);

// Ends the thread when it became ready, waits for it and frees it.
void StopSound();

enum TSoundState : int { SoundNotStarted = 0, SoundStarting, SoundReady, SoundFailed };
TSoundState SoundThreadState();
// True when the mixer could not be opened and the silent mixer plays instead.
bool SoundIsSilent();

// Runs f on the sound thread with its mixer, between two turns of its loop,
// and waits for it (diagnostics and tests). False when the thread is not ready.
bool RunOnSoundThread(const std::function<void(TMixer&)>& f);

}  // namespace orv
