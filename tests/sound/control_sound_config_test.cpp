// sounds.ctl in its text form, read through the control-file store.
#include "engine/sound/control_sound_config.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/exceptions.h"
#include "engine/core/files.h"
#include "engine/sound/sound_system.h"
#include "tests/sound/recording_mixer.h"

namespace orv {
namespace {

using ::testing::ElementsAre;

// The text mixes entries that make a sound or a track with ones that must be passed over: a number
// and a subsection among the events, and a plain string among the tracks.
TEST(SoundsCtl, BuildsTheTablesFromTheTextForm) {
    std::string tmp = std::getenv("ORV_TEST_TMP");
    ASSERT_TRUE(MakeDirectories(tmp));
    std::string path = tmp + "/sounds.ctl";
    WriteFileAtomic(path, R"(# sounds for the test
$Section SoundEvents
  CardSel       "cardsel.wav, vol=60"
  CardOver      cardover.wav,pan=-20
  Volume        80
  $Section NotAnEvent
  $EndOfSection
$EndOfSection
$Section Settings
  PreloadSamples    "cardsel.wav"
$EndOfSection
$Section Music
  $Section Menu
    file      menu.ogg
    loop      ON
    LoopPos   1500
    volume    90
  $EndOfSection
  $Section Fight
    file      fight.xm
    lib       instruments.xm
  $EndOfSection
  Stray       "not a track"
$EndOfSection
)");
    // The mixer keeps a reference to the record, so the record is declared first and outlives it.
    TRecordingMixer::TRecord record;
    TRecordingMixer mixer(record);
    TSoundSystem sound(mixer, "audio");
    {
        // The store lives for this block alone. The lookups below run after it is destroyed, so
        // the tables must hold their own copies of what they read.
        auto config = OpenSoundsCtl(path);
        sound.Build(*config);
    }
    // Music handles count up across streams, modules and libraries: the menu gets 201, the fight
    // 202 and its instruments 203. The menu has a LoopPos and the fight has none, so stream 201
    // gets the end sync.
    EXPECT_THAT(record.calls,
                ElementsAre("SampleLoad audio/CARDSEL.WAV", "StreamOpenFile audio/menu.ogg loop",
                            "StreamSetEndSync 201", "ModuleLoad audio/fight.xm",
                            "ModuleLoad audio/instruments.xm", "ModuleAttachInstruments 202 203"));
    ASSERT_TRUE(sound.FindEvent("CardSel"));
    EXPECT_EQ(sound.FindEvent("CardSel")->volume, 60);
    ASSERT_TRUE(sound.FindEvent("CardOver"));
    EXPECT_EQ(sound.FindEvent("CardOver")->pan, -20);
    EXPECT_FALSE(sound.FindEvent("Volume"));
    EXPECT_FALSE(sound.FindEvent("NotAnEvent"));
    ASSERT_TRUE(sound.FindMusic("Menu"));
    EXPECT_EQ(sound.FindMusic("Menu")->loopPos, 1500);
    EXPECT_EQ(sound.FindMusic("Menu")->volume, 90);
    EXPECT_FALSE(sound.FindMusic("Stray"));
}

TEST(SoundsCtl, AMissingFileFailsWithTheStoreMessage) {
    try {
        OpenSoundsCtl(std::string(std::getenv("ORV_TEST_TMP")) + "/nowhere/sounds.ctl");
        ADD_FAILURE() << "no error";
    } catch (const EError& e) {
        // With a start position of 0, rfind can match at index 0 alone, so this checks how the
        // text begins and leaves the rest free.
        EXPECT_EQ(e.Text().rfind("CTL2: Can't load control file: ", 0), 0u) << e.Text();
    }
}

}  // namespace
}  // namespace orv
