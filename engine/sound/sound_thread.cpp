#include "engine/sound/sound_thread.h"

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "engine/core/clock.h"
#include "engine/core/exceptions.h"
#include "engine/core/log.h"
#include "engine/core/threads.h"
#include "engine/events/event_manager.h"
#include "engine/script/console.h"
#include "engine/sound/control_sound_config.h"
#include "engine/sound/sound_system.h"

namespace orv {
namespace {

constexpr int SoundLoopSleepMs = 10;
constexpr int StartPollMs = 20;

// The control thread starts and stops the sound thread; the sound thread
// reads its setup once at start.
struct TSoundThread {
    std::mutex lock;      // guards setup and the pending task
    std::mutex callLock;  // one RunOnSoundThread at a time
    TSoundSetup setup;
    std::thread thread;
    std::atomic<int> state{SoundNotStarted};
    std::atomic<bool> terminate{false};
    std::atomic<bool> silent{false};
    const std::function<void(TMixer&)>* task = nullptr;  // run by the sound thread
    std::atomic<bool> taskDone{false};
};

TSoundThread& Sound() {
    static auto* s = new TSoundThread;
    return *s;
}

const int HandlerKey = 0;  // its address identifies the sound thread's handlers
// Queued behind the events raised before it, so a task sees them handled.
const char* const TaskEvent = "SoundThread\\RunTask";

std::string MessageOf(const std::exception& e) {
    if (auto* ours = dynamic_cast<const TBaseException*>(&e)) return ours->Text();
    return e.what();
}

void RaisePriority() {
    // Above normal where the system allows it; an ordinary user may not.
    if (setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), -2) != 0) {
        LogLine("Sound thread keeps the normal priority");
    }
}

void RunPendingTask(TMixer& mixer) {
    TSoundThread& s = Sound();
    std::lock_guard guard(s.lock);
    if (!s.task || s.taskDone) return;
    (*s.task)(mixer);
    s.taskDone = true;
}

std::unique_ptr<TMixer> OpenMixer(TSoundSetup& setup, void* window) {
    std::unique_ptr<TMixer> mixer = setup.createMixer ? setup.createMixer() : CreateOpenALMixer();
    try {
        if (!mixer->Init(window, 44100)) throw EError("IMX initialization failed");
        if (!mixer->Start()) {
            mixer->Uninit();
            throw EError("IMX can't start");
        }
        return mixer;
    } catch (const TBaseException& e) {
        // A machine without sound is normal: say so in the console and the log, but not in an
        // error box that would greet such a player at every start.
        ConsoleWrite("SOUND: " + e.Text(), false, ConsoleForced);
        LogLineAlways("SOUND: " + e.Text());
    }
    // No device: the game goes on silently, with its tables and events as usual.
    LogLineAlways("Sound runs silent");
    Sound().silent = true;
    mixer = CreateSilentMixer();
    mixer->Init(window, 44100);
    mixer->Start();
    return mixer;
}

void SoundThreadBody(void* window) {
    TSoundThread& s = Sound();
    TThreadRegistration registration("Sound(E2)");
    RaisePriority();
    TSoundSetup setup;
    {
        std::lock_guard guard(s.lock);
        setup = s.setup;
    }
    std::unique_ptr<TMixer> mixer;
    std::unique_ptr<TSoundConfig> config;
    std::unique_ptr<TSoundSystem> system;
    try {
        mixer = OpenMixer(setup, window);
        config = setup.openConfig ? setup.openConfig() : OpenSoundsCtl("sounds.ctl");
        system = std::make_unique<TSoundSystem>(*mixer, setup.audioFolder);
        system->Build(*config);
        TSoundSystem* sys = system.get();
        AddEventHandler(
            "SOUND", [sys](const std::string& name, TEventTag tag) { sys->HandleEvent(name, tag); },
            EventQueued, &HandlerKey);
        TMixer* m = mixer.get();
        AddEventHandler(
            TaskEvent, [m](const std::string&, TEventTag) { RunPendingTask(*m); }, EventQueued,
            &HandlerKey);
        s.state = SoundReady;
    } catch (const std::exception& e) {
        ConsoleWrite("SOUND: " + MessageOf(e), true, ConsoleForced);
        if (mixer) {
            mixer->Stop();
            mixer->Uninit();  // drops the end notifications that refer to the tables
        }
        system.reset();
        s.state = SoundFailed;
        return;
    }

    while (!s.terminate) {
        try {
            ReportAlive();
            ProcessQueuedEvents();
            SleepMs(SoundLoopSleepMs);
            mixer->Update();
            system->Tick();
        } catch (const std::exception& e) {
            LogLineAlways("Error in sound: " + MessageOf(e));
        }
    }

    // No more events are queued to a thread that has gone.
    RemoveEventHandlers(&HandlerKey);
    mixer->Stop();
    mixer->Uninit();
    config.reset();
    system.reset();
}

}  // namespace

void SetSoundSetup(TSoundSetup setup) {
    std::lock_guard guard(Sound().lock);
    Sound().setup = std::move(setup);
}

void StartSound(void* window) {
    TSoundThread& s = Sound();
    int state = s.state;
    if (state == SoundStarting || state == SoundReady) return;
    if (s.thread.joinable()) s.thread.join();  // a failed start left its ended thread
    s.terminate = false;
    s.silent = false;
    s.state = SoundStarting;
    s.thread = std::thread(SoundThreadBody, window);
    while (s.state == SoundStarting)
        SleepMs(StartPollMs);
    if (s.state == SoundFailed) s.thread.join();
}

void StopSound() {
    TSoundThread& s = Sound();
    if (s.state != SoundReady) return;
    s.terminate = true;
    s.thread.join();
    s.state = SoundNotStarted;
}

TSoundState SoundThreadState() {
    return static_cast<TSoundState>(Sound().state.load());
}

bool SoundIsSilent() {
    return Sound().silent;
}

bool RunOnSoundThread(const std::function<void(TMixer&)>& f) {
    TSoundThread& s = Sound();
    std::lock_guard call(s.callLock);
    if (s.state != SoundReady) return false;
    {
        std::lock_guard guard(s.lock);
        s.taskDone = false;
        s.task = &f;
    }
    Signal(TaskEvent);
    bool done = true;
    while (!s.taskDone) {
        if (s.state != SoundReady) {
            done = false;
            break;
        }
        SleepMs(1);
    }
    std::lock_guard guard(s.lock);
    s.task = nullptr;
    return done && s.taskDone;
}

}  // namespace orv
