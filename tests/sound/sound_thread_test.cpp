// The sound thread with a recording mixer: start, events from other threads,
// no device, a start that fails, stop.
#include "engine/sound/sound_thread.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>

#include "engine/core/exceptions.h"
#include "engine/core/message_box.h"
#include "engine/core/threads.h"
#include "engine/events/event_manager.h"
#include "engine/script/console.h"
#include "tests/sound/memory_sound_config.h"
#include "tests/sound/recording_mixer.h"

namespace orv {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;

// Atomic so that the handler can count on whichever thread it runs while the test body reads the
// total.
std::atomic<int> overflows{0};

void CountOverflow(const std::string&, TEventTag) {
    ++overflows;
}

class SoundThread : public ::testing::Test {
protected:
    // Each test starts with the counter at 0, whatever an earlier test counted, and with a
    // configuration that opens.
    void SetUp() override {
        AddEventHandler("Error\\EventMan\\QueueOverflow", CountOverflow, EventImmediate);
        overflows = 0;
        Use(true);
    }
    // The mixer writes into the fixture's record, so the thread has to be gone before the fixture
    // is destroyed. This also runs after tests that stopped the sound themselves, so a second
    // StopSound must do no harm.
    void TearDown() override {
        StopSound();
        SetSoundSetup({});
    }

    // Installs the setup that the next StartSound works from. With configOpens false the mixer can
    // still be made, but opening the configuration throws, which places the failure after the
    // device has started.
    void Use(bool configOpens) {
        TSoundSetup setup;
        setup.createMixer = [this] { return std::make_unique<TRecordingMixer>(record); };
        setup.openConfig = [configOpens]() -> std::unique_ptr<TSoundConfig> {
            if (!configOpens) throw EError("CTL2: Can't load control file: sounds.ctl");
            auto config = std::make_unique<TMemorySoundConfig>();
            config->String("SoundEvents\\CardSel", "cardsel.wav")
                .Section("Music\\Menu")
                .String("Music\\Menu\\file", "menu.ogg");
            return config;
        };
        SetSoundSetup(setup);
    }

    // Returns a copy made under the lock, because the sound thread may be adding calls while the
    // test compares them.
    std::vector<std::string> Calls() {
        std::lock_guard guard(record.lock);
        return record.calls;
    }

    std::vector<std::string> ConsoleSince(int64_t first) {
        std::vector<std::string> lines;
        for (int64_t n = first + 1; n <= ConsoleLineCount(); ++n) {
            if (auto line = ConsoleLine(n)) lines.push_back(line->text);
        }
        return lines;
    }

    // Sends bursts the sound thread can take, each followed by a barrier.
    void SendMany(int total) {
        // A total of 300 makes six bursts of 50; a total that is no multiple of 50 is rounded up,
        // so 120 would send 150.
        for (int sent = 0; sent < total; sent += 50) {
            for (int i = 0; i < 50; ++i)
                Signal("Sound\\Play\\CardSel");
            // The empty function returns only once the thread has reached it, so one burst is
            // taken before the next is sent and the queue cannot pile up.
            RunOnSoundThread([](TMixer&) {});
        }
    }

    TRecordingMixer::TRecord record;
};

TEST_F(SoundThread, HandlesEventsFromOtherThreadsInOrderOnItsOwnThread) {
    StartSound(nullptr);
    ASSERT_EQ(SoundThreadState(), SoundReady);
    EXPECT_FALSE(SoundIsSilent());
    // The start-up sequence with music switched off.
    Signal("Sound\\SetVolume\\Music", 80);
    Signal("Sound\\SetVolume\\Sound", 80);
    Signal("Sound\\SetVolume\\Music", 0);
    Signal("Sound\\PlayMusic\\Menu", 0);
    Signal("Sound\\Play\\CardSel", 0xC0);
    std::string where;
    // Waits for the events sent above, so the list of calls is complete when it is compared;
    // waiting also makes it sound to capture a local by reference.
    ASSERT_TRUE(RunOnSoundThread([&](TMixer&) { where = CurrentThreadName(); }));
    EXPECT_EQ(where, "Sound(E2)");
    // The music file is opened at the start, the sample only when first played. Each volume event
    // passes -1 in the places it does not set: music 80 gives "80 -1 80", sound 80 gives "-1 80
    // -1". The tag 0xC0 arrives as the 192 of SamplePlay.
    EXPECT_THAT(Calls(), ElementsAre("Init 44100", "Start", "StreamOpenFile audio/menu.ogg",
                                     "SetGlobalVolumes 80 -1 80", "SetGlobalVolumes -1 80 -1",
                                     "SetGlobalVolumes 0 -1 0", "StreamPlay 201",
                                     "ChannelSetAttributes 1001 75 -101 -1",
                                     "SampleLoad audio/CARDSEL.WAV", "SamplePlay 101 192 0 0"));

    StopSound();
    EXPECT_EQ(SoundThreadState(), SoundNotStarted);
    auto calls = Calls();
    EXPECT_THAT(std::vector<std::string>(calls.end() - 2, calls.end()),
                ElementsAre("Stop", "Uninit"));
    // Events sent after the thread has gone are not kept for it.
    for (int i = 0; i < 300; ++i)
        Signal("Sound\\Play\\CardSel");
    // The 300 signals went out without a barrier, so a queue still being filled for the stopped
    // thread would have nobody to empty it.
    EXPECT_EQ(overflows, 0);
    EXPECT_EQ(Calls().size(), calls.size());
}

TEST_F(SoundThread, WithoutADeviceRunsSilentlyAndConsumesEvents) {
    // Exactly one step fails in each case: failInit makes Init fail, and otherwise failStart is
    // set so that Start does.
    struct Case {
        bool failInit;
        const char* line;
    } cases[] = {{true, "SOUND: IMX initialization failed"}, {false, "SOUND: IMX can't start"}};
    // A machine without sound is no error worth a box, even where forced lines show one.
    const TConsoleOptions options = ConsoleOptions();
    TConsoleOptions withBoxes = options;
    withBoxes.errorBoxes = true;
    ConfigureConsole(withBoxes);
    std::atomic<int> boxes{0};
    // Counts the boxes and answers them at once, so a box raised by mistake fails the check below
    // instead of waiting for a user.
    SetMessageBoxHandler([&](const std::string&, const std::string&, unsigned) {
        ++boxes;
        return IdOk;
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        {
            std::lock_guard guard(record.lock);
            record.calls.clear();
            record.failInit = c.failInit;
            record.failStart = !c.failInit;
        }
        int64_t console = ConsoleLineCount();
        StartSound(nullptr);
        EXPECT_EQ(SoundThreadState(), SoundReady);
        EXPECT_TRUE(SoundIsSilent());
        EXPECT_THAT(ConsoleSince(console), Contains(c.line));
        // Noted after the start, so the attempts to open the device are included and only calls
        // made for the events could raise the number.
        size_t opened = Calls().size();
        SendMany(300);
        EXPECT_EQ(overflows, 0);
        EXPECT_EQ(Calls().size(), opened);  // the recording mixer was given up
        StopSound();
    }
    EXPECT_EQ(boxes, 0);
    // The handler refers to the local counter, so it must be removed before the test returns; the
    // console options are put back for later tests.
    SetMessageBoxHandler(nullptr);
    ConfigureConsole(options);
}

TEST_F(SoundThread, AFailedStartLeavesNothingToStopAndCanBeRetried) {
    Use(false);
    int64_t console = ConsoleLineCount();
    StartSound(nullptr);
    EXPECT_EQ(SoundThreadState(), SoundFailed);
    EXPECT_THAT(ConsoleSince(console),
                Contains("SOUND: CTL2: Can't load control file: sounds.ctl"));
    // The mixer is already running when the configuration fails to open, so the failed start has
    // to undo both steps in reverse order.
    EXPECT_THAT(Calls(), ElementsAre("Init 44100", "Start", "Stop", "Uninit"));
    for (int i = 0; i < 300; ++i)
        Signal("Sound\\Play\\CardSel");
    EXPECT_EQ(overflows, 0);
    StopSound();
    // With no thread to run it, the function is refused and the call returns false instead of
    // waiting.
    EXPECT_FALSE(RunOnSoundThread([](TMixer&) {}));

    Use(true);
    StartSound(nullptr);
    EXPECT_EQ(SoundThreadState(), SoundReady);
}

// OpenAL with no output it can open: the first OpenAL call of this process
// reads the driver list, so the test sets it before anything opens a device.
TEST_F(SoundThread, TheOpenALMixerWithoutADeviceFallsBackToSilence) {
    // The last argument 1 replaces a value already in the environment. The setup below names no
    // createMixer, so the recording mixer is not used here.
    setenv("ALSOFT_DRIVERS", "no-such-output", 1);
    TSoundSetup setup;
    setup.openConfig = [] {
        auto config = std::make_unique<TMemorySoundConfig>();
        config->String("SoundEvents\\CardSel", "cardsel.wav");
        return std::unique_ptr<TSoundConfig>(std::move(config));
    };
    SetSoundSetup(setup);
    StartSound(nullptr);
    EXPECT_EQ(SoundThreadState(), SoundReady);
    EXPECT_TRUE(SoundIsSilent());
    SendMany(200);
    EXPECT_EQ(overflows, 0);
}

}  // namespace
}  // namespace orv
