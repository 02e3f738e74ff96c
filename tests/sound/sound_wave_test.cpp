// Sound through OpenAL Soft's wave-file output, measured from the written file:
// a played sample and a music switch appear at the right times and levels.
// OpenAL writes the file in real time, so this test takes about two seconds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>

#include "engine/core/clock.h"
#include "engine/core/files.h"
#include "engine/platform/audio/mixer.h"
#include "engine/platform/audio/pcm_file.h"
#include "engine/sound/sound_system.h"
#include "tests/sound/memory_sound_config.h"

namespace orv {
namespace {

constexpr int Rate = 44100;
constexpr int WindowMs = 40;
constexpr int HopMs = 10;

// Level of one frequency around a time, from a Hann-windowed Goertzel filter:
// a sine of amplitude a measures a.
double Level(const std::vector<int16_t>& s, double frequency, int64_t centreMs) {
    const int n = Rate * WindowMs / 1000;
    const int64_t first = centreMs * Rate / 1000 - n / 2;
    if (first < 0 || first + n > static_cast<int64_t>(s.size())) return 0.0;
    const double w = 2 * std::numbers::pi * frequency / Rate;
    double s1 = 0, s2 = 0, windowSum = 0;
    for (int i = 0; i < n; ++i) {
        double hann = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / (n - 1));
        double x = hann * s[static_cast<size_t>(first + i)] / 32768.0;
        double s0 = x + 2 * std::cos(w) * s1 - s2;
        s2 = s1;
        s1 = s0;
        windowSum += hann;
    }
    double power = s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2;
    return 2 * std::sqrt(std::max(power, 0.0)) / windowSum;
}

// The first time from fromMs on at which the level rises above (or with
// falling, drops below) the threshold; -1 when it never does.
int64_t Crossing(const std::vector<int16_t>& s, double frequency, double threshold, int64_t fromMs,
                 bool falling = false) {
    int64_t lengthMs = static_cast<int64_t>(s.size()) * 1000 / Rate;
    for (int64_t t = fromMs; t < lengthMs; t += HopMs / 2) {
        double level = Level(s, frequency, t);
        if (falling ? level < threshold : level > threshold) return t;
    }
    return -1;
}

TEST(SoundWaveOutput, SampleAndMusicSwitchAppearAtTheirTimesAndLevels) {
    std::string tmp = std::getenv("ORV_TEST_TMP");
    ASSERT_TRUE(MakeDirectories(tmp));
    std::string wave = tmp + "/out.wav";
    std::string conf = tmp + "/alsoft.conf";
    WriteFileAtomic(conf,
                    "[general]\ndrivers = wave\nchannels = mono\nsample-type = int16\n"
                    "frequency = 44100\nperiod_size = 256\n[wave]\nfile = " +
                        wave + "\n");
    setenv("ALSOFT_CONF", conf.c_str(), 1);  // read by OpenAL when the device opens

    TMemorySoundConfig config;
    config
        .String("SoundEvents\\Beep", "beep.wav")  // 1000 Hz at half level, 250 ms
        .Section("Music\\A")
        .String("Music\\A\\file", "tone_a.ogg")  // 440 Hz at half level
        .Bool("Music\\A\\loop", true)
        .Int("Music\\A\\volume", 255)
        .Section("Music\\B")
        .String("Music\\B\\file", "tone_b.ogg")  // 660 Hz at half level
        .Bool("Music\\B\\loop", true)
        .Int("Music\\B\\volume", 255);
    std::unique_ptr<TMixer> mixer = CreateOpenALMixer();
    ASSERT_TRUE(mixer->Init(nullptr, Rate));
    ASSERT_TRUE(mixer->Start());
    int64_t sentA = 0, sentBeep = 0, sentSwitch = 0;
    {
        TSoundSystem sound(*mixer,
                           std::string(std::getenv("ORV_SOURCE_DIR")) + "/tests/fixtures/sound");
        sound.Build(config);
        sound.HandleEvent("Sound\\SetVolume\\Sound", 50);
        // The sound loop, with the events sent at their times.
        const int64_t begin = TickCount();
        for (int64_t now = 0; now < 1700; now = TickCount() - begin) {
            if (now >= 100 && !sentA) {
                sentA = now;
                sound.HandleEvent("Sound\\PlayMusic\\A", 0);  // nothing plays: starts at once
            }
            if (now >= 500 && !sentBeep) {
                sentBeep = now;
                sound.HandleEvent("Sound\\Play\\Beep", 0xC0);
            }
            if (now >= 900 && !sentSwitch) {
                sentSwitch = now;
                sound.HandleEvent("Sound\\PlayMusic\\B", 1);  // A fades over 400 ms, B at +300
            }
            mixer->Update();
            sound.Tick();
            SleepMs(5);
        }
        mixer->Stop();
    }
    mixer->Uninit();  // closes the file

    TPcmSound pcm = ParseWave(ReadWholeFile(wave), wave);
    ASSERT_EQ(pcm.channels, 1);
    ASSERT_EQ(pcm.rate, Rate);
    const std::vector<int16_t>& s = pcm.samples;

    // Music A: its onset anchors the file's times to the loop's.
    int64_t onA = Crossing(s, 440, 0.25, 0);
    ASSERT_GE(onA, 0);
    double levelA = Level(s, 440, onA + 200);
    EXPECT_NEAR(levelA, 0.5, 0.05);  // volume 255, music at full volume
    auto fileTime = [&](int64_t sent) { return onA + (sent - sentA); };

    // The beep: volume 192 of 255 at sound volume 50, for its 250 ms.
    int64_t onBeep = Crossing(s, 1000, 0.09, onA);
    EXPECT_NEAR(static_cast<double>(onBeep), static_cast<double>(fileTime(sentBeep)), 40);
    EXPECT_NEAR(Level(s, 1000, onBeep + 125), 0.5 * 192 / 255 * 0.5, 0.03);
    int64_t offBeep = Crossing(s, 1000, 0.09, onBeep, true);
    EXPECT_NEAR(static_cast<double>(offBeep - onBeep), 250, 30);
    EXPECT_NEAR(Level(s, 440, onBeep + 125), levelA, 0.03);  // the music goes on beneath

    // The switch: A slides to silence over 400 ms, B starts 300 ms after the switch.
    int64_t switchAt = fileTime(sentSwitch);
    EXPECT_NEAR(Level(s, 440, switchAt - 60), levelA, 0.03);
    EXPECT_NEAR(Level(s, 440, switchAt + 200), levelA / 2, 0.08);
    EXPECT_LT(Level(s, 440, switchAt + 460), 0.02);
    int64_t onB = Crossing(s, 660, 0.25, switchAt);
    EXPECT_NEAR(static_cast<double>(onB), static_cast<double>(switchAt + 300), 40);
    EXPECT_NEAR(Level(s, 660, onB + 150), 0.5, 0.05);
    EXPECT_LT(Level(s, 660, switchAt + 200), 0.02);  // not before its time
}

}  // namespace
}  // namespace orv
