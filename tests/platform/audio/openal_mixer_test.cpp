// The OpenAL mixer on OpenAL Soft's null output (ALSOFT_DRIVERS=null). Slides
// run on the manual clock; OpenAL plays in real time, so sample channels are
// kept alive by playing them slowly.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/clock.h"
#include "engine/platform/audio/mixer.h"

namespace orv {
namespace {

std::string Fixture(const std::string& name) {
    return std::string(std::getenv("ORV_SOURCE_DIR")) + "/tests/fixtures/sound/" + name;
}

constexpr int SlowBeep = 2000;  // Hz: plays the 22050 Hz beep for about 2.8 s

class OpenALMixer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mixer->Init(nullptr, 44100));
        ASSERT_TRUE(mixer->Start());
        beep = mixer->SampleLoad(Fixture("beep.wav"));
        ASSERT_NE(beep, 0);
    }
    void TearDown() override {
        mixer->Stop();
        mixer->Uninit();
    }

    TChannelState Query(TMixerHandle channel) {
        TChannelState s;
        EXPECT_TRUE(mixer->ChannelQuery(channel, s));
        return s;
    }

    // Updates (real time) until the channel has ended; false after two seconds.
    bool WaitForEnd(TMixerHandle channel) {
        TChannelState s;
        for (int i = 0; i < 200; ++i) {
            mixer->Update();
            if (!mixer->ChannelQuery(channel, s)) return true;
            SleepMs(10);
        }
        return false;
    }

    TManualClock clock;
    std::unique_ptr<TMixer> mixer = CreateOpenALMixer();
    TMixerHandle beep = 0;
};

TEST_F(OpenALMixer, MissingAndDamagedFilesFailAlone) {
    EXPECT_EQ(mixer->SampleLoad(Fixture("missing.wav")), 0);
    EXPECT_EQ(mixer->SampleLoad(Fixture("damaged.wav")), 0);
    EXPECT_EQ(mixer->SampleLoad(Fixture("damaged.ogg")), 0);
    EXPECT_EQ(mixer->ModuleLoad(Fixture("beep.wav"), true), 0);
    EXPECT_EQ(mixer->ModuleLoad(Fixture("missing.mod"), true), 0);
    EXPECT_EQ(mixer->StreamOpenFile(Fixture("damaged.ogg"), true), 0);
    EXPECT_EQ(mixer->StreamOpenFile(Fixture("missing.ogg"), true), 0);
    // What loaded before still plays.
    EXPECT_NE(mixer->SamplePlay(beep, 100, 0, SlowBeep), 0);
    EXPECT_NE(mixer->SampleLoad(Fixture("beep8.wav")), 0);
    EXPECT_NE(mixer->SampleLoad(Fixture("tone_a.ogg")), 0);
}

TEST_F(OpenALMixer, PlaysWithTheGivenAttributes) {
    TMixerHandle c = mixer->SamplePlay(beep, 200, -30, SlowBeep);
    TChannelState s = Query(c);
    EXPECT_TRUE(s.playing);
    EXPECT_EQ(s.volume, 200);
    EXPECT_EQ(s.pan, -30);
    EXPECT_EQ(s.frequency, SlowBeep);
    EXPECT_FLOAT_EQ(s.gain, 200.0f / 255);
    // Frequency 0 keeps the sample's own rate.
    EXPECT_EQ(Query(mixer->SamplePlay(beep, 10, 0, 0)).frequency, 22050);
}

TEST_F(OpenALMixer, SlidesFollowTheClock) {
    TMixerHandle c = mixer->SamplePlay(beep, 200, 0, SlowBeep);
    mixer->ChannelSlide(c, 0, -100, VolumeUnchanged, 1000);
    struct Step {
        int64_t advance;
        int volume, pan;
    } steps[] = {{0, 200, 0}, {250, 150, -25}, {250, 100, -50}, {500, 0, -100}, {500, 0, -100}};
    for (const Step& step : steps) {
        clock.Advance(step.advance);
        mixer->Update();
        TChannelState s = Query(c);
        EXPECT_EQ(s.volume, step.volume) << "after +" << step.advance;
        EXPECT_EQ(s.pan, step.pan);
        EXPECT_EQ(s.frequency, SlowBeep);
    }
    // A new slide starts from where the channel is; PanUnchanged keeps the pan.
    mixer->ChannelSlide(c, 100, PanUnchanged, 4000, 100);
    clock.Advance(50);
    TChannelState s = Query(c);
    EXPECT_EQ(s.volume, 50);
    EXPECT_EQ(s.pan, -100);
    EXPECT_EQ(s.frequency, 3000);
    // Setting attributes ends the slide.
    mixer->ChannelSetAttributes(c, 7, PanUnchanged, VolumeUnchanged);
    clock.Advance(100);
    s = Query(c);
    EXPECT_EQ(s.volume, 7);
    EXPECT_EQ(s.frequency, 3000);
}

TEST_F(OpenALMixer, AReusedChannelNeverMovesTheNewSound) {
    // Stopped by hand, and ended by itself (played 16 times too fast: 16 ms).
    for (bool byHand : {true, false}) {
        SCOPED_TRACE(byHand ? "stopped" : "ended");
        TMixerHandle first = mixer->SamplePlay(beep, 100, 0, byHand ? SlowBeep : 22050 * 16);
        if (byHand) {
            mixer->ChannelStop(first);
        } else {
            ASSERT_TRUE(WaitForEnd(first));
        }
        TMixerHandle second = mixer->SamplePlay(beep, 100, 0, SlowBeep);
        EXPECT_NE(second, first);
        TChannelState s;
        EXPECT_FALSE(mixer->ChannelQuery(first, s));
        mixer->ChannelSetAttributes(first, 5, 90, 1000);
        mixer->ChannelSlide(first, 0, -90, 500, 10);
        mixer->ChannelStop(first);
        clock.Advance(20);
        s = Query(second);
        EXPECT_EQ(s.volume, 100);
        EXPECT_EQ(s.pan, 0);
        EXPECT_EQ(s.frequency, SlowBeep);
        mixer->ChannelStop(second);
    }
}

TEST_F(OpenALMixer, GlobalVolumesScaleEachKind) {
    TMixerHandle module = mixer->ModuleLoad(Fixture("tiny.mod"), true);
    TMixerHandle stream = mixer->StreamOpenFile(Fixture("tone_a.ogg"), true);
    ASSERT_NE(module, 0);
    ASSERT_NE(stream, 0);
    TMixerHandle cs = mixer->SamplePlay(beep, 255, 0, SlowBeep);
    TMixerHandle cm = mixer->ModulePlay(module);
    TMixerHandle cst = mixer->StreamPlay(stream);
    mixer->Update();
    struct Case {
        int modules, samples, streams;
        float module, sample, stream;
    } cases[] = {
        {50, 20, VolumeUnchanged, 0.5f, 0.2f, 1.0f},
        {VolumeUnchanged, 0, 80, 0.5f, 0.0f, 0.8f},
        {100, 100, 100, 1.0f, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        mixer->SetGlobalVolumes(c.modules, c.samples, c.streams);
        EXPECT_FLOAT_EQ(Query(cm).gain, c.module);
        EXPECT_FLOAT_EQ(Query(cs).gain, c.sample);
        EXPECT_FLOAT_EQ(Query(cst).gain, c.stream);
    }
}

TEST_F(OpenALMixer, UnloadingASampleStopsItsChannels) {
    TMixerHandle c = mixer->SamplePlay(beep, 100, 0, SlowBeep);
    mixer->SampleUnload(beep);
    TChannelState s;
    EXPECT_FALSE(mixer->ChannelQuery(c, s));
    EXPECT_EQ(mixer->SamplePlay(beep, 100, 0, 0), 0);
    // Its slot is taken again by a new sample, under a new handle.
    TMixerHandle again = mixer->SampleLoad(Fixture("beep.wav"));
    EXPECT_NE(again, beep);
    EXPECT_EQ(mixer->SamplePlay(beep, 100, 0, 0), 0);
}

TEST_F(OpenALMixer, MusicRestartsOnANewChannelAndIsReleasedWhenStopped) {
    TMixerHandle module = mixer->ModuleLoad(Fixture("tiny.mod"), true);
    TMixerHandle first = mixer->ModulePlay(module);
    for (int i = 0; i < 3; ++i)
        mixer->Update();
    EXPECT_TRUE(Query(first).playing);
    TMixerHandle second = mixer->ModulePlay(module);
    EXPECT_NE(second, first);
    TChannelState s;
    EXPECT_FALSE(mixer->ChannelQuery(first, s));
    mixer->ChannelStop(first);  // the old handle leaves the new play alone
    mixer->Update();
    EXPECT_TRUE(Query(second).playing);
    mixer->ChannelStop(second);
    EXPECT_FALSE(mixer->ChannelQuery(second, s));
    mixer->MusicFree(module);
    EXPECT_EQ(mixer->ModulePlay(module), 0);
}

// short.ogg holds 6615 frames (150 ms); four buffers of 8192 frames are decoded
// at the first update, so the count of end notifications shows where the
// stream went on after each end.
TEST_F(OpenALMixer, EndNotificationsLoopAStreamWhereTheyAsk) {
    struct Case {
        const char* what;
        bool loop;
        int64_t startMs;  // a seek right after the start
        int64_t loopMs;   // -1: the notification does not seek
        int expected;
    } cases[] = {
        {"no loop: one end", false, 0, -1, 1},
        {"loop to the start", true, 0, -1, 4},    // ends at 6615, 13230, 19845, 26460
        {"loop to 100 ms", true, 0, 100, 12},     // 6615, then every 2205 frames
        {"start at 100 ms", true, 100, 100, 14},  // every 2205 frames
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TMixerHandle stream = mixer->StreamOpenFile(Fixture("short.ogg"), c.loop);
        ASSERT_NE(stream, 0);
        int ends = 0;
        TMixerHandle notified = 0;
        mixer->StreamSetEndSync(stream, [&](TMixerHandle channel) {
            ++ends;
            notified = channel;
            if (c.loopMs >= 0) mixer->ChannelSetPosition(channel, c.loopMs);
        });
        TMixerHandle channel = mixer->StreamPlay(stream);
        if (c.startMs > 0) mixer->ChannelSetPosition(channel, c.startMs);
        mixer->Update();
        EXPECT_EQ(ends, c.expected);
        EXPECT_EQ(notified, channel);
        if (!c.loop) {
            EXPECT_TRUE(WaitForEnd(channel));
        }
        mixer->MusicFree(stream);
    }
}

}  // namespace
}  // namespace orv
