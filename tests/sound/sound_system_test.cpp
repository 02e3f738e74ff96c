// The sound tables and events against a recording mixer, on the manual clock.
#include "engine/sound/sound_system.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/clock.h"
#include "engine/script/console.h"
#include "tests/sound/memory_sound_config.h"
#include "tests/sound/recording_mixer.h"

namespace orv {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Console lines written since the object was made.
class TConsoleWatch {
public:
    // Lines are numbered so that the newest equals ConsoleLineCount, which makes first_ + 1 the
    // first one after the snapshot. A number for which ConsoleLine gives nothing is skipped.
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        for (int64_t n = first_ + 1; n <= ConsoleLineCount(); ++n) {
            if (auto line = ConsoleLine(n)) lines.push_back(line->text);
        }
        return lines;
    }

private:
    // Taken when the object is made, so a watch declared after Build leaves the build's own lines
    // out.
    int64_t first_ = ConsoleLineCount();
};

// Drives a TSoundSystem by hand: events go in through Send, time moves through At, and Take
// returns the mixer calls made since the record was last cleared.
class SoundSystem : public ::testing::Test {
protected:
    // The table holds the cases the tests lean on: two events on one file in different case, a
    // sample that can't load, a number among the events, a stray string among the tracks, and
    // tracks with and without loop and LoopPos. Tracks load in this order, so Menu, Fight and
    // Combat1 get music handles 201, 202 and 203.
    SoundSystem() {
        config.String("SoundEvents\\CardSel", "cardsel.wav, vol=60, pan=-20")
            .String("SoundEvents\\CardOver", "CARDSEL.WAV")
            .String("SoundEvents\\DuelWon", "won.wav")
            .String("SoundEvents\\Missing", "missing.wav")
            .Int("SoundEvents\\NotAnEvent", 5)
            .Section("Music")
            .Section("Music\\Menu")
            .String("Music\\Menu\\file", "menu.ogg")
            .Bool("Music\\Menu\\loop", true)
            .Int("Music\\Menu\\volume", 90)
            .Section("Music\\Fight")
            .String("Music\\Fight\\file", "fight.mod")
            .Bool("Music\\Fight\\loop", true)
            .Section("Music\\Combat1")
            .String("Music\\Combat1\\file", "combat1.OgG")
            .Int("Music\\Combat1\\LoopPos", 2500)
            .String("Music\\NotATrack", "x.ogg");
        // Samples are loaded by their upper-case names while music keeps its spelling, hence the
        // mixed case. No track uses broken.ogg until a test adds one.
        record.failPaths = {"audio/MISSING.WAV", "audio/broken.ogg"};
    }

    // Drops the calls of the build itself, so a test starts from an empty record but can still
    // count on the handles given out.
    void Build() {
        system.Build(config);
        Clear();
    }
    void Clear() {
        std::lock_guard guard(record.lock);
        record.calls.clear();
    }
    // Returns a copy, so the result is still good after Clear.
    std::vector<std::string> Calls() {
        std::lock_guard guard(record.lock);
        return record.calls;
    }
    // Calls and Clear lock one after the other, so nothing may record a call in between or it
    // would be lost.
    std::vector<std::string> Take() {
        auto calls = Calls();
        Clear();
        return calls;
    }
    // Tag 0 asks for the defaults: the event's own volume and pan, or the standard timings of a
    // music switch.
    void Send(const std::string& name, TEventTag tag = 0) { system.HandleEvent(name, tag); }
    // Advances the clock to ms after the start and runs one loop turn.
    void At(int64_t ms) {
        // Times count from start and not from the last call, so a test passes them in rising
        // order.
        clock.Set(start + ms);
        system.Tick();
    }

    // Members are built in this order and destroyed in reverse: the clock and the record must
    // exist before the mixer and the system, and the system goes first.
    TManualClock clock{100000};
    const int64_t start = 100000;
    TRecordingMixer::TRecord record;
    TRecordingMixer mixer{record};
    TMemorySoundConfig config;
    TSoundSystem system{mixer, "audio"};
};

TEST_F(SoundSystem, BuildsTablesWithSharedSamplesAndTheKindOfEachTrack) {
    system.Build(config);
    // No sample is loaded yet, because nothing asks for preloading. The extension picks stream or
    // module whatever its case, and Combat1 gets an end sync because it has a LoopPos.
    EXPECT_THAT(Take(),
                ElementsAre("StreamOpenFile audio/menu.ogg loop", "ModuleLoad audio/fight.mod loop",
                            "StreamOpenFile audio/combat1.OgG", "StreamSetEndSync 203"));
    // Two events share CARDSEL.WAV; WON.WAV and MISSING.WAV make three. The file that can't load
    // counts too, since nothing has tried to open it.
    EXPECT_EQ(system.SampleCount(), 3u);
    const TSoundEvent* sel = system.FindEvent("cardsel");
    const TSoundEvent* over = system.FindEvent("CARDOVER");
    ASSERT_TRUE(sel && over);
    EXPECT_EQ(sel->sample, over->sample);
    EXPECT_EQ(sel->sample->handle, SampleNotLoaded);
    EXPECT_EQ(sel->volume, 60);
    EXPECT_EQ(sel->pan, -20);
    EXPECT_EQ(over->volume, DefaultSoundVolume);
    EXPECT_FALSE(system.FindEvent("NotAnEvent"));
    EXPECT_FALSE(system.FindMusic("NotATrack"));
    EXPECT_FALSE(system.FindMusic("Fight")->playing);
    EXPECT_TRUE(system.FindMusic("Fight")->isModule);
    EXPECT_FALSE(system.FindMusic("Combat1")->isModule);
    EXPECT_EQ(system.FindMusic("Menu")->volume, 90);
    EXPECT_EQ(system.FindMusic("Fight")->volume, DefaultSoundVolume);

    // Two events on one file load it once.
    Send("Sound\\Play\\CardSel");
    Send("Sound\\Play\\CardOver");
    Send("Sound\\Play\\CardSel");
    EXPECT_THAT(Take(), ElementsAre("SampleLoad audio/CARDSEL.WAV", "SamplePlay 101 60 -20 0",
                                    "SamplePlay 101 75 0 0", "SamplePlay 101 60 -20 0"));
}

TEST_F(SoundSystem, ABadDefinitionOrFileDisablesThatSoundOnly) {
    // Added before Build, which is when definitions are parsed and tracks are opened.
    config.String("SoundEvents\\Bad", "bad.wav, vol=loud")
        .Section("Music\\Broken")
        .String("Music\\Broken\\file", "broken.ogg")
        .Section("Music\\NoFile");
    TConsoleWatch console;
    Build();
    // Events are read before music, so the bad definition is reported first. MISSING.WAV isn't
    // mentioned because samples are opened on first play.
    EXPECT_THAT(
        console.Lines(),
        ElementsAre("SOUND: Error in sound event definition: not a whole number: VOL=LOUD (Bad)",
                    "Warning: cannot load music broken.ogg", "SOUND: music NOFILE names no file"));
    EXPECT_FALSE(system.FindEvent("Bad"));
    EXPECT_TRUE(system.FindEvent("CardSel"));

    // A missing sample warns once and is tried again on every play.
    TConsoleWatch plays;
    Send("Sound\\Play\\Missing");
    Send("Sound\\Play\\Missing");
    Send("Sound\\Play\\CardSel");
    EXPECT_THAT(Take(), ElementsAre("SampleLoad audio/MISSING.WAV", "SampleLoad audio/MISSING.WAV",
                                    "SampleLoad audio/CARDSEL.WAV", "SamplePlay 101 60 -20 0"));
    EXPECT_THAT(plays.Lines(), ElementsAre("Warning: cannot load sample MISSING.WAV"));

    // A track that did not load leaves the music as it is.
    TConsoleWatch music;
    Send("Sound\\PlayMusic\\Broken");
    Send("Sound\\PlayMusic\\Nowhere");
    EXPECT_THAT(Take(), IsEmpty());
    EXPECT_THAT(music.Lines(), ElementsAre("SOUND: music not loaded - BROKEN",
                                           "SOUND: music not found - NOWHERE"));
}

TEST_F(SoundSystem, PreloadsWhatTheSettingNames) {
    struct Case {
        const char* setting;
        std::vector<std::string> loads;
    } cases[] = {
        {"NONE", {}},
        {"all",
         {"SampleLoad audio/CARDSEL.WAV", "SampleLoad audio/MISSING.WAV",
          "SampleLoad audio/WON.WAV"}},
        {"won.wav, \"cardsel.wav\", unused.wav",
         {"SampleLoad audio/WON.WAV", "SampleLoad audio/CARDSEL.WAV"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        TMemorySoundConfig events;
        events.String("SoundEvents\\CardSel", "cardsel.wav")
            .String("SoundEvents\\DuelWon", "won.wav")
            .String("SoundEvents\\Missing", "missing.wav")
            .String("Settings\\PreloadSamples", c.setting);
        // Each case needs a new system, since a sample that is already loaded would not be loaded
        // again.
        TSoundSystem fresh(mixer, "audio");
        fresh.Build(events);
        EXPECT_EQ(Take(), c.loads);
    }
}

TEST_F(SoundSystem, PlayDecodesTheTagAndSlides) {
    Build();
    Send("Sound\\Play\\CardSel");  // loads the sample
    Clear();
    // The channel numbers depend on the order of the cases: the play above took 1001, so the sixth
    // case plays on 1007 and the seventh on 1008. In a slide, -1 for volume or frequency and -101
    // for pan leave that value alone. The tag 0x00562200 carries 0x5622 = 22050 as the frequency,
    // and pan=10 beats the tag's -30.
    struct Case {
        const char* event;
        int64_t tag;
        std::vector<std::string> calls;
    } cases[] = {
        {"Sound\\Play\\CardSel", 0, {"SamplePlay 101 60 -20 0"}},
        {"Sound\\Play\\CardSel", 0xC0, {"SamplePlay 101 192 -20 0"}},
        {"Sound\\Play\\CardSel", 0xE2000000, {"SamplePlay 101 60 -30 0"}},
        {"Sound\\Play\\CardSel", 0x00562200, {"SamplePlay 101 60 -20 22050"}},
        {"sound\\play\\cardsel,pan=10", 0xE2000000, {"SamplePlay 101 60 10 0"}},
        {"Sound\\Play\\CardSel,slide=300,np=50,nf=8000",
         0,
         {"SamplePlay 101 60 -20 0", "ChannelSlide 1007 -1 50 8000 300"}},
        {"Sound\\Play\\CardSel,s=250",
         0,
         {"SamplePlay 101 60 -20 0", "ChannelSlide 1008 -1 -101 -1 250"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        Send(c.event, c.tag);
        EXPECT_EQ(Take(), c.calls);
    }
    // The event remembers the channel of its last play, which is the one a later change works on.
    EXPECT_EQ(system.FindEvent("CardSel")->channel, 1008);
}

TEST_F(SoundSystem, ChangeMovesTheLastChannelOfTheEvent) {
    Build();
    TConsoleWatch console;
    Send("Sound\\Change\\DuelWon,vol=0,slide=100");  // never played: nothing to move
    Send("Sound\\Play\\DuelWon");
    Send("Sound\\Play\\DuelWon");  // the change goes to this one, channel 1002
    Clear();
    // A tag volume beats the vol option, so 0x40 gives 64. With a new value but no slide time the
    // move takes 1 ms. With slide=0, or with a tag and no options, nothing is sent.
    struct Case {
        const char* event;
        int64_t tag;
        std::vector<std::string> calls;
    } cases[] = {
        {"Sound\\Change\\DuelWon,vol=0,slide=100", 0, {"ChannelSlide 1002 0 -101 -1 100"}},
        {"Sound\\Change\\DuelWon,v=0,s=100", 0x40, {"ChannelSlide 1002 64 -101 -1 100"}},
        {"Sound\\Change\\DuelWon,np=-100", 0, {"ChannelSlide 1002 -1 -100 -1 1"}},
        {"Sound\\Change\\DuelWon,nf=11025,slide=0", 0, {}},
        {"Sound\\Change\\DuelWon", 0x40, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        Send(c.event, c.tag);
        EXPECT_EQ(Take(), c.calls);
    }
    Send("Sound\\Change\\Nothing,vol=0");
    // One line is expected, not two: the change to DuelWon before its first play is ignored
    // without a message.
    EXPECT_THAT(console.Lines(), ElementsAre("SOUND: sound event not found - NOTHING"));
}

TEST_F(SoundSystem, ClearCacheUnloadsAndTheNextPlayLoadsAgain) {
    Build();
    Send("Sound\\Play\\CardSel");
    Send("Sound\\CLEARCACHE\\CardOver");  // the shared sample
    // The handle is reset on the shared sample itself, so CardSel sees the unload that CardOver
    // asked for and has to load again.
    EXPECT_EQ(system.FindSample("cardsel.wav")->handle, SampleNotLoaded);
    Send("Sound\\Play\\CardSel");
    EXPECT_THAT(Take(), ElementsAre("SampleLoad audio/CARDSEL.WAV", "SamplePlay 101 60 -20 0",
                                    "SampleUnload 101", "SampleLoad audio/CARDSEL.WAV",
                                    "SamplePlay 102 60 -20 0"));
}

TEST_F(SoundSystem, VolumesFollowTheOptions) {
    Build();
    // SetGlobalVolumes takes modules, samples and streams in that order, and -1 leaves a group
    // alone. Music sets modules and streams together, Sound sets samples, and the tag is clamped
    // to 0..100, so 115 becomes 100 and -5 becomes 0.
    struct Case {
        const char* event;
        int64_t tag;
        const char* call;
    } cases[] = {
        {"Sound\\SetVolume\\Music", 80, "SetGlobalVolumes 80 -1 80"},
        {"Sound\\SetVolume\\Sound", 80, "SetGlobalVolumes -1 80 -1"},
        {"Sound\\SetVolume\\Music", 0, "SetGlobalVolumes 0 -1 0"},       // music switched off
        {"Sound\\SetVolume\\Sound", 0, "SetGlobalVolumes -1 0 -1"},      // sound switched off
        {"Sound\\SetVolume\\Sound", 115, "SetGlobalVolumes -1 100 -1"},  // the scroll bar's top
        {"Sound\\SetVolume\\Music", -5, "SetGlobalVolumes 0 -1 0"},
    };
    for (const Case& c : cases) {
        Send(c.event, c.tag);
        EXPECT_THAT(Take(), ElementsAre(c.call)) << c.event << " " << c.tag;
    }
    // Switched off, sounds and music are still handled, just not heard.
    Send("Sound\\Play\\DuelWon");
    Send("Sound\\PlayMusic\\Menu");
    // Samples and music share the channel numbers: the sample took 1001, so the menu plays on
    // 1002.
    EXPECT_THAT(Take(), ElementsAre("SampleLoad audio/WON.WAV", "SamplePlay 101 75 0 0",
                                    "StreamPlay 201", "ChannelSetAttributes 1002 90 -101 -1"));
}

TEST_F(SoundSystem, MusicStartsAtOnceWhenNothingPlays) {
    Build();
    // With no music to fade out, the track starts inside HandleEvent without needing a Tick, and
    // nothing is left waiting.
    Send("Sound\\PlayMusic\\Menu", 0);
    EXPECT_THAT(Take(), ElementsAre("StreamPlay 201", "ChannelSetAttributes 1001 90 -101 -1"));
    EXPECT_TRUE(system.FindMusic("Menu")->playing);
    EXPECT_FALSE(system.WaitingTrack());
}

// Menu plays; Fight is asked for with each tag. The menu fades out and is
// stopped when its fade is over; the fight starts after its delay, faded in or not.
TEST_F(SoundSystem, EachTagSwitchesWithItsTimings) {
    // Times are in ms from the request. Tag 0 overlaps the tracks, starting the fight at 1000
    // while the menu fades until 1200; tag 2 leaves 500 of silence between 2500 and 3000. Tag 9
    // has no timings of its own and gets those of tag 0.
    struct Case {
        int64_t tag;
        int fadeOut, fadeIn, startAfter;
    } cases[] = {
        {0, 1200, 0, 1000},   {1, 400, 0, 300},      {2, 2500, 0, 3000},
        {3, 2000, 2000, 800}, {4, 2500, 2000, 2000}, {9, 1200, 0, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("tag " + std::to_string(c.tag));
        // A new system starts with no music, so the menu plays at once and the clock can go back
        // to start. The mixer's numbers keep rising from case to case, so handles and channels are
        // read from the system and not written out.
        TSoundSystem s(mixer, "audio");
        s.Build(config);
        clock.Set(start);
        s.HandleEvent("Sound\\PlayMusic\\Menu", 0);
        Clear();
        s.HandleEvent("Sound\\PlayMusic\\Fight", c.tag);
        std::string menu = std::to_string(s.FindMusic("Menu")->channel);
        EXPECT_THAT(Take(), ElementsAre("ChannelSlide " + menu + " 0 -101 -1 " +
                                        std::to_string(c.fadeOut)));
        // A track stops counting as playing when its fade begins, not when its channel is stopped.
        EXPECT_FALSE(s.FindMusic("Menu")->playing);

        std::vector<std::string> calls;
        // Steps of 10 ms land exactly on each expected time, and 3000 takes in the latest one, the
        // start for tag 2. Each call gets its time as a prefix, so timing and order are compared
        // together.
        for (int64_t t = 10; t <= 3000; t += 10) {
            clock.Set(start + t);
            s.Tick();
            for (const std::string& call : Take())
                calls.push_back(std::to_string(t) + " " + call);
        }
        std::string at = std::to_string(c.startAfter) + " ";
        std::string fight = std::to_string(s.FindMusic("Fight")->channel);
        std::vector<std::string> expected = {at + "ModulePlay " +
                                             std::to_string(s.FindMusic("Fight")->handle)};
        // Without a fade-in the track goes straight to its volume, here the default 75. With one
        // it starts at volume 1 and slides up to 75.
        if (c.fadeIn == 0) {
            expected.push_back(at + "ChannelSetAttributes " + fight + " 75 -101 -1");
        } else {
            expected.push_back(at + "ChannelSetAttributes " + fight + " 1 -101 -1");
            expected.push_back(at + "ChannelSlide " + fight + " 75 -101 -1 " +
                               std::to_string(c.fadeIn));
        }
        std::string stop = std::to_string(c.fadeOut) + " ChannelStop " + menu;
        // Tag 2 is the one case where the menu stops before the fight starts. No case has both at
        // the same time, so the order of a tie is left open.
        if (c.fadeOut < c.startAfter)
            expected.insert(expected.begin(), stop);
        else
            expected.push_back(stop);
        EXPECT_EQ(calls, expected);
        EXPECT_TRUE(s.FindMusic("Fight")->playing);
    }
}

TEST_F(SoundSystem, NoneFadesOutAndCancelsTheWaitingTrack) {
    Build();
    Send("Sound\\PlayMusic\\Menu", 0);
    At(0);
    Send("Sound\\PlayMusic\\Fight", 0);  // would start at 1000
    Clear();
    At(500);
    // The menu is already fading and the fight hasn't started, so None just cancels the wait. The
    // fade begun at 0 runs on and ends at 1200.
    Send("Sound\\PlayMusic\\None", 1);  // nothing is playing any more: no slide
    EXPECT_FALSE(system.WaitingTrack());
    for (int64_t t = 510; t <= 3000; t += 10)
        At(t);
    EXPECT_THAT(Take(), ElementsAre("ChannelStop 1001"));  // the menu, at 1200

    // The menu is gone by now, so the fight starts at once on channel 1002. NONE at 3100 with tag
    // 1 fades it over 400, which ends at 3500.
    Send("Sound\\PlayMusic\\Fight", 0);
    Clear();
    At(3100);
    Send("Sound\\PlayMusic\\NONE", 1);
    At(3500);
    EXPECT_THAT(Take(), ElementsAre("ChannelSlide 1002 0 -101 -1 400", "ChannelStop 1002"));
    EXPECT_FALSE(system.FindMusic("Fight")->playing);
}

TEST_F(SoundSystem, TheSameTrackAgainRestartsAndKeepsItsNewChannel) {
    Build();
    Send("Sound\\PlayMusic\\Menu", 0);
    Send("Sound\\PlayMusic\\Menu", 0);  // fades out over 1200, starts again at 1000
    for (int64_t t = 10; t <= 2000; t += 10)
        At(t);
    EXPECT_THAT(Take(), ElementsAre("StreamPlay 201", "ChannelSetAttributes 1001 90 -101 -1",
                                    "ChannelSlide 1001 0 -101 -1 1200", "StreamPlay 201",
                                    "ChannelSetAttributes 1002 90 -101 -1"));
    // No ChannelStop is expected above: when the old fade would end at 1200, the track already
    // plays on channel 1002, and that must not be cut off. The fade itself must still be
    // forgotten.
    EXPECT_EQ(system.FadingCount(), 0u);
    EXPECT_TRUE(system.FindMusic("Menu")->playing);
}

TEST_F(SoundSystem, StreamsStartAtTheGivenPositionAndLoopToTheirLoopPosition) {
    Build();
    Send("Sound\\MUSICPOS", 4000);
    Send("Sound\\PlayMusic\\Combat1", 0);
    EXPECT_THAT(Take(), ElementsAre("StreamPlay 203", "ChannelSetPosition 1001 4000",
                                    "ChannelSetAttributes 1001 75 -101 -1"));
    // Each end of the file jumps back to the loop position; a notification for
    // an old channel of the track is ignored.
    TEndSync sync = record.syncs[2];
    sync(1001);
    sync(1001);
    sync(999);
    EXPECT_THAT(Take(),
                ElementsAre("ChannelSetPosition 1001 2500", "ChannelSetPosition 1001 2500"));
    // Each notification is counted, the ignored one for channel 999 included. A new start sets the
    // count back to 0, as the last check shows.
    EXPECT_EQ(system.FindMusic("Combat1")->endNotifications, 3);
    // The position was for one start only.
    Send("Sound\\PlayMusic\\Combat1", 1);
    At(300);
    EXPECT_THAT(Take(), ElementsAre("ChannelSlide 1001 0 -101 -1 400", "StreamPlay 203",
                                    "ChannelSetAttributes 1002 75 -101 -1"));
    EXPECT_EQ(system.FindMusic("Combat1")->endNotifications, 0);
}

TEST_F(SoundSystem, ATrackThatCannotStartIsTriedAgainThenGivenUp) {
    Build();
    record.failPlay = true;
    TConsoleWatch console;
    Send("Sound\\PlayMusic\\Fight", 0);
    // The request makes the first try itself and each Tick one more, so MusicStartTries - 1 ticks
    // use up the tries.
    for (int t = 1; t < MusicStartTries; ++t)
        At(t * 10);
    EXPECT_FALSE(system.WaitingTrack());
    EXPECT_EQ(Take(), std::vector<std::string>(MusicStartTries, "ModulePlay 202"));
    EXPECT_THAT(console.Lines(), ElementsAre("SOUND: music FIGHT cannot start"));
    // Giving up ends that one request; the track stays loaded, and a new request can start it.
    record.failPlay = false;
    Send("Sound\\PlayMusic\\Fight", 0);
    EXPECT_TRUE(system.FindMusic("Fight")->playing);
}

TEST_F(SoundSystem, InstrumentLibrariesAreLoadedOncePerFile) {
    TMemorySoundConfig c;
    for (int i = 1; i <= 7; ++i) {
        std::string n = std::to_string(i);
        std::string track = "Music\\T" + n;
        c.Section(track).String(track + "\\file", std::string("t").append(n).append(".xm"));
        // t1 and t2 share a library; t3..t7 each bring one, so the cache drops the oldest.
        c.String(track + "\\lib", i <= 2 ? "LIB.xm" : std::string("lib").append(n).append(".xm"));
    }
    // Tracks and libraries share the music numbers: t1 is 201, LIB.xm 202 and t2 203. With lib3 to
    // lib7 there are six libraries, and the sixth pushes out the first, so five stay cached.
    system.Build(c);
    auto calls = Calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "ModuleLoad audio/LIB.xm"), 1);
    EXPECT_THAT(calls, ::testing::Contains("ModuleAttachInstruments 203 202"));  // t2 and LIB.xm
    EXPECT_THAT(calls, ::testing::Contains("MusicFree 202"));  // the sixth library drops LIB.xm
}

TEST_F(SoundSystem, UnknownAndBadEventsAreReportedAndForgotten) {
    Build();
    TConsoleWatch console;
    Send("Sound\\Whistle");
    Send("Sound\\Play\\CardSel,loud=1");
    Send("Sound");  // the section itself
    // Only the unknown name writes a line. The bad option drops the whole play, so not even the
    // sample is loaded, and the bare section does nothing.
    EXPECT_THAT(console.Lines(), ElementsAre("SOUND: unknown sound event - Sound\\Whistle"));
    EXPECT_THAT(Take(), IsEmpty());
}

}  // namespace
}  // namespace orv
