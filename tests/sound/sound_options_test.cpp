/*
 * Checks how the text and number parts of a sound event are decoded, with no mixer or config file
 * involved. Option text becomes a TSoundOptions, which is then combined with a tag to give the
 * volume, pan and frequency of a play, or the target volume of a change. Sound definitions add a
 * file name and defaults to the same kind of options. The tag tests build their options with
 * ParseSoundOptions, so a parser failure can show up there as well.
 */
#include "engine/sound/sound_options.h"

#include <gtest/gtest.h>

#include "engine/core/exceptions.h"
#include "engine/platform/audio/mixer.h"

namespace orv {
namespace {

TEST(SoundOptions, ParsesEveryNameInLongAndShortForm) {
    TSoundOptions o = ParseSoundOptions("pan=-20, S=150,NP=40 , newfreq=+22050,\"v=0\"");
    EXPECT_TRUE(o.given);
    EXPECT_EQ(o.pan, -20);
    EXPECT_EQ(o.slide, 150);
    EXPECT_EQ(o.newPan, 40);
    EXPECT_EQ(o.newFreq, 22050);
    // A given 0 is a value, distinct from an option left out.
    EXPECT_EQ(o.volume, 0);

    TSoundOptions none = ParseSoundOptions("");
    EXPECT_FALSE(none.given);
    EXPECT_FALSE(none.pan || none.slide || none.volume);
}

TEST(SoundOptions, RejectsBadItems) {
    // In turn: no value, a word, a fraction, an unknown name, an empty value, and a number too
    // large for a 32-bit int.
    for (const char* bad : {"pan", "pan=left", "slide=1.5", "loud=3", "pan=", "vol=99999999999"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(ParseSoundOptions(bad), EError);
    }
}

TEST(SoundDefinitions, ReadFileVolumeAndPan) {
    // The file name comes back in upper case, options left out give volume 75 and pan 0, and
    // quotes let a name hold a space. Volume 200 passes through uncapped.
    struct Case {
        const char* value;
        const char* file;
        int volume, pan;
    } cases[] = {
        {"cardsel.wav", "CARDSEL.WAV", 75, 0},
        {"ui\\click.wav, vol=60, PAN=-20", "UI\\CLICK.WAV", 60, -20},
        {"\"my click.wav\",\"vol=200\"", "MY CLICK.WAV", 200, 0},
        {"win.ogg,pan=100,vol=0", "WIN.OGG", 0, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        TSoundDefinition d = ParseSoundDefinition(c.value);
        EXPECT_EQ(d.file, c.file);
        EXPECT_EQ(d.volume, c.volume);
        EXPECT_EQ(d.pan, c.pan);
    }
}

TEST(SoundDefinitions, ErrorsNameTheDefinition) {
    for (const char* bad : {"", "a.wav, vol=loud", "a.wav, speed=2", "a.wav, vol", ",vol=3"}) {
        SCOPED_TRACE(bad);
        try {
            ParseSoundDefinition(bad);
            ADD_FAILURE() << "no error";
        } catch (const EError& e) {
            EXPECT_EQ(e.Text().rfind("Error in sound event definition: ", 0), 0u) << e.Text();
        }
    }
}

TEST(PlayTags, DecodeVolumePanAndFrequency) {
    TSoundOptions none;
    // Both options are named objects because the cases hold references to them.
    TSoundOptions pan = ParseSoundOptions("p=55");
    struct Case {
        const char* what;
        int64_t tag;
        const TSoundOptions& options;
        int volume, pan, frequency;
    } cases[] = {
        {"tag 0 keeps the event's own", 0, none, 75, -10, 0},
        {"low byte is the volume", 0xC0, none, 192, -10, 0},
        {"top byte pans as a signed byte", 0xE2000000, none, 75, -30, 0},
        {"top byte to the right", 0x1E000000, none, 75, 30, 0},
        {"bits 8..23 are the frequency", 0x00AC4400, none, 75, -10, 44100},
        {"all at once", static_cast<int64_t>(0x80562240), none, 0x40, -128, 22050},
        {"a negative tag is its 32 bits", -1, none, 255, -1, 0xFFFF},
        {"a pan option overrides the tag", 0xE2000001, pan, 1, 55, 0},
        {"and the event's pan", 0, pan, 75, 55, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A zero volume or pan byte keeps the event's own 75 or -10. The tag 0x80562240 splits
        // into volume 0x40 = 64, frequency 0x5622 = 22050 and pan 0x80 = -128.
        TPlayAttributes a = DecodePlayTag(c.tag, 75, -10, c.options);
        EXPECT_EQ(a.volume, c.volume);
        EXPECT_EQ(a.pan, c.pan);
        EXPECT_EQ(a.frequency, c.frequency);
    }
}

// A zero tag falls through to the vol option, and without one the volume is left as it is; slide
// alone doesn't set a volume.
TEST(PlayTags, ChangeVolumeTakesTheTagOverTheOption) {
    EXPECT_EQ(ChangeVolume(0, ParseSoundOptions("slide=100")), VolumeUnchanged);
    EXPECT_EQ(ChangeVolume(0, ParseSoundOptions("vol=0,slide=100")), 0);
    EXPECT_EQ(ChangeVolume(0x30, ParseSoundOptions("vol=0,slide=100")), 0x30);
}

}  // namespace
}  // namespace orv
