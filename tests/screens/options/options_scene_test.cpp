// The options window driven by the events the host sends: the volume bars
// and switches reach the sound at once and game.ctl in memory; OK and Enter
// write the rest and save the file, Escape puts everything back; a new screen
// mode is kept only when the player says so in time; the resolution arrows
// stop at the smallest and the largest mode.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/control_file.h"
#include "engine/ui/button.h"
#include "engine/ui/control_tree.h"
#include "engine/ui/scroll_bar.h"
#include "engine/ui/ui_lock.h"
#include "game/screens/options/options_scene.h"
#include "tests/screens/msgbox/screen_fixture.h"

namespace orv {
namespace {

class OptionsTest : public test::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        VideoMode = 1;
        FullScreenOption = false;
        options = std::make_unique<TOptionsScene>();
        options->UpdateRootOrder();
    }
    void TearDown() override {
        options.reset();
        ScreenTest::TearDown();
    }
    void Open() {
        ShowOptions();
        RunEffect(*options);
        Take();
    }
    void Settle() {
        Queued();
        RunEffect(*options);
        Queued();
    }
    // game.ctl as saved, read back through a copy under another name.
    std::unique_ptr<TControlFile> Saved() {
        const std::string copy = folder + "/saved-" + std::to_string(++copies) + ".ctl";
        std::filesystem::copy_file(folder + "/game.ctl", copy);
        return std::make_unique<TControlFile>(copy);
    }
    bool Pressed(const char* name) {
        TUILock lock;
        return dynamic_cast<TUIButton*>(FindControl(name))->pressed;
    }

    std::unique_ptr<TOptionsScene> options;
    int copies = 0;
};

TEST_F(OptionsTest, ShowingPlacesTheWindowAndReadsTheSwitches) {
    GameControlFile().WriteBool("Options\\MusicEnabled", false);
    GameControlFile().WriteBool("Options\\FullScreen", true);
    VideoMode = 2;
    ShowOptions();
    EXPECT_EQ(Take("Sound"), Signals{"Sound\\Play\\WndShow 0"});
    RunEffect(*options);
    EXPECT_TRUE(options->Shown());
    EXPECT_EQ(options->WindowRect(), (TRect{174, 224, 849, 703}));
    EXPECT_FALSE(Pressed("Options\\MusicEnabled"));
    EXPECT_TRUE(Pressed("Options\\SoundEnabled"));
    EXPECT_TRUE(Pressed("Options\\Fullscreen"));
    EXPECT_TRUE(Pressed("Options\\ShowTips"));         // no key: on
    EXPECT_FALSE(Pressed("Options\\UndoInCampaign"));  // no key: off
    EXPECT_EQ(options->ChosenMode(), 2);
    TUILock lock;
    // The bars start at the volumes of game.ctl (80).
    EXPECT_EQ(dynamic_cast<TUIScrollBar*>(FindControl("Options\\MusicScroll"))->value, 80);
}

TEST_F(OptionsTest, VolumesReachTheSoundAtOnceAndFollowTheSwitches) {
    Open();
    // A click in the middle of the music bar's track.
    ClickOn("Options\\MusicScroll");
    Settle();
    EXPECT_EQ(Take("Sound"), Signals{"Sound\\SetVolume\\Music 50"});
    EXPECT_EQ(GameControlFile().ReadInt("Options\\MusicVolume"), 50);
    ClickOn("Options\\MusicEnabled");  // off
    Settle();
    EXPECT_EQ(Take("Sound"), Signals{"Sound\\SetVolume\\Music 0"});
    EXPECT_FALSE(GameControlFile().ReadBool("Options\\MusicEnabled"));
    Signal("UI\\Options\\MusicScroll\\Changed", 30);  // moved while off: silent
    Settle();
    EXPECT_EQ(Take("Sound"), Signals{"Sound\\SetVolume\\Music 0"});
    ClickOn("Options\\MusicEnabled");  // on again: the stored volume
    Settle();
    EXPECT_EQ(Take("Sound"), Signals{"Sound\\SetVolume\\Music 30"});
    Signal("UI\\Options\\SoundScroll\\Changed", 65);
    Settle();
    EXPECT_EQ(Take("Sound"), Signals{"Sound\\SetVolume\\Sound 65"});
    // Written, but the file is saved only by OK.
    EXPECT_EQ(Saved()->ReadInt("Options\\MusicVolume"), 80);
}

TEST_F(OptionsTest, TheResolutionArrowsStopAtTheEnds) {
    Open();
    struct Step {
        const char* button;
        int mode;
        const char* text;
    } steps[] = {{"Options\\ResLeft", 1, "1024x768"},  // the smallest stays
                 {"Options\\ResRight", 2, "1280x800"},
                 {"Options\\ResRight", 3, "1360x768"},
                 {"Options\\ResRight", 3, "1360x768"},  // and the largest
                 {"Options\\ResLeft", 2, "1280x800"}};
    for (const Step& s : steps) {
        ClickOn(s.button);
        Settle();
        EXPECT_EQ(options->ChosenMode(), s.mode) << s.button;
        EXPECT_EQ(VideoModeText(options->ChosenMode()), s.text);
    }
}

TEST_F(OptionsTest, OkAndEnterKeepTheChangesAndSaveGameCtl) {
    struct Case {
        const char* what;
        std::function<void(OptionsTest&)> accept;
    } cases[] = {
        {"OK", [](OptionsTest& t) { t.ClickOn("Options\\OK"); }},
        {"Enter", [](OptionsTest&) { Signal("UI\\Options\\KeyDown", 13); }},
    };
    for (const Case& c : cases) {
        VideoMode = 1;
        FullScreenOption = false;
        Open();
        ClickOn("Options\\ResRight");
        ClickOn("Options\\ResRight");        // 3
        ClickOn("Options\\ShowTips");        // off
        ClickOn("Options\\Fullscreen");      // on
        ClickOn("Options\\UndoInCampaign");  // on
        Signal("UI\\Options\\SoundScroll\\Changed", 40);
        Settle();
        Take();
        c.accept(*this);
        Settle();
        EXPECT_EQ(Take("Sound"), Signals{"Sound\\Play\\WndClose 0"}) << c.what;
        EXPECT_FALSE(options->Shown()) << c.what;
        std::unique_ptr<TControlFile> saved = Saved();
        EXPECT_FALSE(saved->ReadBool("Options\\ShowTips")) << c.what;
        EXPECT_TRUE(saved->ReadBool(UndoInCampaignKey)) << c.what;
        EXPECT_EQ(saved->ReadInt("Options\\SoundVolume"), 40) << c.what;
        // The new mode is in use, and asks to be kept before it is written.
        EXPECT_EQ(VideoMode, 3) << c.what;
        EXPECT_TRUE(FullScreenOption) << c.what;
        EXPECT_TRUE(options->ModeQuestionOpen()) << c.what;
        EXPECT_EQ(saved->ReadInt("options\\vidmode"), 1) << c.what;
        Signal("UI\\Options\\KeepMode", 0);
        Settle();
        EXPECT_FALSE(options->ModeQuestionOpen()) << c.what;
        saved = Saved();
        EXPECT_EQ(saved->ReadInt("options\\vidmode"), 3) << c.what;
        EXPECT_TRUE(saved->ReadBool("options\\FullScreen")) << c.what;
        // Its time-out has nothing left to undo.
        clock.Advance(ModeConfirmMs);
        Settle();
        EXPECT_EQ(VideoMode, 3) << c.what;
        GameControlFile().WriteBool("Options\\ShowTips", true);
        GameControlFile().WriteBool("Options\\FullScreen", false);
        GameControlFile().WriteBool(UndoInCampaignKey, false);
    }
}

TEST_F(OptionsTest, ANewModeNotKeptGoesBack) {
    struct Case {
        const char* what;
        std::function<void(OptionsTest&)> answer;
    } cases[] = {
        {"No", [](OptionsTest&) { Signal("UI\\Options\\RestoreMode", 0); }},
        {"no answer in 15 s", [this](OptionsTest&) { clock.Advance(ModeConfirmMs); }},
    };
    for (const Case& c : cases) {
        VideoMode = 1;
        FullScreenOption = false;
        Open();
        ClickOn("Options\\ResRight");  // 2
        ClickOn("Options\\OK");
        Settle();
        ASSERT_EQ(VideoMode, 2) << c.what;
        clock.Advance(ModeConfirmMs - 100);
        Settle();
        EXPECT_EQ(VideoMode, 2) << c.what;  // still asking
        c.answer(*this);
        Settle();
        EXPECT_EQ(VideoMode, 1) << c.what;
        EXPECT_FALSE(options->ModeQuestionOpen()) << c.what;
        EXPECT_EQ(Saved()->ReadInt("options\\vidmode"), 1) << c.what;
        // A late yes keeps nothing.
        Signal("UI\\Options\\KeepMode", 0);
        Settle();
        EXPECT_EQ(Saved()->ReadInt("options\\vidmode"), 1) << c.what;
    }
}

TEST_F(OptionsTest, EscapePutsEverythingBack) {
    Open();
    ClickOn("Options\\ResRight");
    ClickOn("Options\\ShowTips");
    ClickOn("Options\\MusicEnabled");  // off
    Signal("UI\\Options\\SoundScroll\\Changed", 40);
    Settle();
    Take();
    Signal("UI\\Options\\KeyDown", 27);
    Settle();
    EXPECT_FALSE(options->Shown());
    // The sound as it was when the window opened: 80, music on.
    EXPECT_EQ(Take("Sound"), (Signals{"Sound\\Play\\WndClose 0", "Sound\\SetVolume\\Music 80",
                                      "Sound\\SetVolume\\Sound 80"}));
    EXPECT_EQ(GameControlFile().ReadInt("Options\\SoundVolume"), 80);
    EXPECT_TRUE(GameControlFile().ReadBool("Options\\MusicEnabled"));
    EXPECT_EQ(VideoMode, 1);
    EXPECT_FALSE(options->ModeQuestionOpen());
    EXPECT_TRUE(Saved()->ReadBool("Options\\ShowTips", true));
    {
        TUILock lock;
        EXPECT_EQ(dynamic_cast<TUIScrollBar*>(FindControl("Options\\SoundScroll"))->value, 80);
    }
    // Opened again, the window shows what is in force.
    Open();
    EXPECT_TRUE(Pressed("Options\\MusicEnabled"));
    EXPECT_TRUE(Pressed("Options\\ShowTips"));
    EXPECT_EQ(options->ChosenMode(), 1);
}

TEST_F(OptionsTest, TheSameModeOnlySavesTheFile) {
    VideoMode = 2;
    Open();
    ClickOn("Options\\ShowTips");
    ClickOn("Options\\OK");
    Settle();
    EXPECT_EQ(VideoMode, 2);
    EXPECT_FALSE(FullScreenOption);
    const std::unique_ptr<TControlFile> saved = Saved();
    EXPECT_EQ(saved->ReadInt("options\\vidmode"), 2);  // was 0 (automatic) in the file
    EXPECT_FALSE(saved->ReadBool("Options\\ShowTips"));
}

}  // namespace
}  // namespace orv
