// The new-game and difficulty windows driven by the host's events: the ways
// to play that campaign progress opens, switching between them, the hero
// list and its files, creating a hero through the difficulty window, the
// portrait and level arrows, the slides, and what Play checks first.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/ui/button.h"
#include "engine/ui/control_tree.h"
#include "engine/ui/edit_box.h"
#include "engine/ui/ui_lock.h"
#include "engine/ui/ui_state.h"
#include "tests/screens/menus/menu_fixture.h"
#ifdef ORV_TEST_HERO_FILES
#include "game/screens/campaign/player_file.h"
#endif

namespace orv {
namespace {

class NewGameTest : public test::MenuTest {
protected:
    void Open(int32_t unlocked = 0, int mode = PlayCampaign) {
        GameControlFile().WriteInt("Unlocked", unlocked);
        GameControlFile().WriteInt("Player\\GameMode", mode);
        ShowNewGame();
        Wait(700);
        Take();
    }
    void Close() {
        Key("NewGame", 27);
        Wait(600);
    }
    TUIControl* Control(const std::string& name) { return FindControl("NewGame\\" + name); }
    bool Visible(const std::string& name) {
        TUILock lock;
        return Control(name)->visible;
    }
    bool Enabled(const std::string& name) {
        TUILock lock;
        return Control(name)->enabled;
    }
    void Type(const std::string& box, const std::string& text) {
        TUILock lock;
        dynamic_cast<TUIEditBox*>(Control(box))->SetText(text);
    }
    std::string Text(const std::string& box) {
        TUILock lock;
        return dynamic_cast<TUIEditBox*>(Control(box))->text;
    }
    // A click on hero row n of the list.
    void ClickHero(int n) {
        const TRect r = newGame->WindowRect();
        Move(r.left + 450, r.top + n * 22 + 292);
        Wait(0);
        Press();
        Release();
        Wait(0);
    }
    std::vector<std::string> BoxLines() { return box->Lines(); }
    std::vector<int> HeroSlots() {
        std::vector<int> slots;
        for (const THeroEntry& h : newGame->Heroes())
            slots.push_back(h.slot);
        return slots;
    }
    std::string Saved() const { return SavedGameCtl(); }
};

TEST_F(NewGameTest, CampaignProgressOpensTheWaysToPlay) {
    struct Case {
        int32_t unlocked;
        bool internet, computer, hotSeat;
    } cases[] = {
        {0, false, false, false},    {0x4, true, false, false},  // mission 3 won
        {0x40, true, false, false},                              // mission 7 won
        {0x100, false, true, false},                             // mission 9
        {0x4144, true, true, true},
    };
    for (const Case& c : cases) {
        Open(c.unlocked);
        EXPECT_TRUE(Enabled("Scenario")) << c.unlocked;
        const std::pair<const char*, bool> modes[] = {
            {"Internet", c.internet}, {"AI", c.computer}, {"HotSeat", c.hotSeat}};
        for (const auto& [name, open] : modes) {
            EXPECT_EQ(Enabled(name), open) << name << " " << c.unlocked;
            TUILock lock;
            EXPECT_EQ(Control(name)->hint, open ? Control(name)->hint : LockedModeHint) << name;
            // A locked button lies under a control that shows the hint.
            TUIControl* cover = Control(std::string(name) + "Lock");
            EXPECT_EQ(cover->visible, !open) << name;
            EXPECT_EQ(cover->hint, LockedModeHint);
        }
        Close();
    }
}

TEST_F(NewGameTest, ItOpensOnTheLastWayToPlayAndSwitchingShowsItsControls) {
    Open(0x100, PlayComputer);
    EXPECT_EQ(newGame->Mode(), PlayComputer);
    {
        TUILock lock;
        EXPECT_TRUE(dynamic_cast<TUIButton*>(Control("AI"))->pressed);
    }
    struct Shown {
        const char* name;
        int modes;  // bit m - 1: visible in mode m
    } shown[] = {{"CreateHero", 1}, {"PlrName", 1},   {"CreateAccount", 2}, {"Login", 2},
                 {"Password", 2},   {"Left1", 4 | 8}, {"Right2", 4 | 8},    {"Name", 4},
                 {"Name1", 8},      {"Name2", 8},     {"Play", 15}};
    for (const Shown& s : shown)
        EXPECT_EQ(Visible(s.name), (s.modes & 4) != 0) << s.name;
    ClickOn("NewGame\\HotSeat");  // locked: nothing
    Wait(0);
    EXPECT_EQ(newGame->Mode(), PlayComputer);
    ClickOn("NewGame\\Scenario");
    Wait(0);
    EXPECT_EQ(newGame->Mode(), PlayCampaign);
    for (const Shown& s : shown)
        EXPECT_EQ(Visible(s.name), (s.modes & 1) != 0) << s.name;
    // The way chosen is kept in game.ctl at once.
    EXPECT_NE(Saved().find("GameMode"), std::string::npos);
    Close();

    // A way that is no longer open starts on the campaign.
    Open(0, PlayHotSeat);
    EXPECT_EQ(newGame->Mode(), PlayCampaign);
    Close();
}

TEST_F(NewGameTest, InternetFocusesThePasswordWhenTheLoginIsKnown) {
    for (const char* last : {"", "Morgana"}) {
        GameControlFile().WriteString("Player\\LastLogin", last);
        Open(0x4, PlayInternet);
        EXPECT_EQ(Text("Login"), last);
        {
            TUILock lock;
            EXPECT_EQ(UI().focusedControl, Control(*last ? "Password" : "Login")) << last;
        }
        Close();
    }
}

TEST_F(NewGameTest, TheLevelAndPortraitArrows) {
    GameControlFile().WriteInt("Player\\aiLevel", 3);
    Open(0x4100, PlayComputer);
    EXPECT_EQ(newGame->ComputerLevel(), 3);
    GameControlFile().WriteInt("Player\\aiLevel", 99);  // a write would show
    ClickOn("NewGame\\Right2");  // already the highest: nothing, nothing written
    Wait(0);
    EXPECT_EQ(newGame->ComputerLevel(), 3);
    EXPECT_EQ(GameControlFile().ReadInt("Player\\AIlevel"), 99);
    ClickOn("NewGame\\Left2");
    Wait(0);
    EXPECT_EQ(newGame->ComputerLevel(), 2);
    EXPECT_EQ(GameControlFile().ReadInt("Player\\AIlevel"), 2);
    // The player's portrait wraps around the 40 portraits.
    ClickOn("NewGame\\Left1");
    Wait(0);
    EXPECT_EQ(newGame->PlayerPortrait(), 40);
    EXPECT_EQ(GameControlFile().ReadInt("Player\\avatar"), 40);
    ClickOn("NewGame\\Right1");
    Wait(200);
    EXPECT_EQ(newGame->PlayerPortrait(), 1);
    Close();

    // The opt-in Master level lies above the Archmage.
    GameControlFile().WriteBool("Player\\MasterLevel", true);
    Open(0x4100, PlayComputer);
    ClickOn("NewGame\\Right2");
    Wait(0);
    ClickOn("NewGame\\Right2");
    Wait(0);
    EXPECT_EQ(newGame->ComputerLevel(), 4);
    EXPECT_GT(ComputerLevelFace(4), 0);  // a portrait is drawn for it
    EXPECT_FALSE(ComputerLevelTitle(4).empty());
    Close();

    // Hot seat: both sides choose portraits; the first player's is its own.
    Open(0x4100, PlayHotSeat);
    const int player = newGame->PlayerPortrait();
    ClickOn("NewGame\\Right1");
    ClickOn("NewGame\\Left2");
    Wait(0);
    EXPECT_EQ(newGame->Portrait1(), 2);
    EXPECT_EQ(newGame->Portrait2(), 1);
    EXPECT_EQ(newGame->PlayerPortrait(), player);
    EXPECT_EQ(GameControlFile().ReadInt("Player\\avatar2"), 1);
}

TEST_F(NewGameTest, ItSlidesInAndOutAndEscapeCloses) {
    GameControlFile().WriteInt("Unlocked", 0);
    ShowNewGame();
    Wait(0);
    // 768 high: the window rests at y 29; it comes from 480 pixels above.
    EXPECT_EQ(newGame->WindowRect().top, 29 - 480);
    EXPECT_EQ(newGame->WindowRect().left, 0);
    Wait(540);
    EXPECT_EQ(newGame->WindowRect().top, 29 + 6);  // past its place, then back
    ShowNewGame();                                 // while it slides: ignored
    Wait(100);
    EXPECT_EQ(newGame->Slide(), 0);
    EXPECT_EQ(newGame->WindowRect().top, 29);
    Take();
    Key("NewGame", 27);
    EXPECT_EQ(newGame->Slide(), -1);
    EXPECT_EQ(Take("Sound"), Signals{"Sound\\Play\\WndClose 0"});
    Wait(260);
    EXPECT_LT(newGame->WindowRect().top, 29 - 100);
    Wait(260);
    EXPECT_EQ(newGame->status, SceneFrozen);
    EXPECT_EQ(newGame->Slide(), 0);
}

TEST_F(NewGameTest, PlayChecksTheChoiceAndKeepsTheNames) {
    Open(0x4100, PlayCampaign);
    ClickOn("NewGame\\Play");
    Wait(0);
    EXPECT_EQ(BoxLines(), std::vector<std::string>{"Please select a character!"});
    EXPECT_EQ(newGame->status, SceneActive);  // the window stays
    Key("MsgBox", 13);
    Wait(300);
    ClickOn("NewGame\\HotSeat");
    Wait(0);
    Type("Name1", "Tristan");
    Type("Name2", "Isolde");
    ClickOn("NewGame\\Play");
    Wait(600);
    EXPECT_EQ(newGame->status, SceneFrozen);  // on its way to the duel
    const std::string saved = Saved();
    EXPECT_NE(saved.find("Tristan"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Isolde"), std::string::npos) << saved;
}

TEST_F(NewGameTest, TheDifficultyWindowMakesTheHeroOrIsLeft) {
    struct Case {
        const char* action;
        Signals raised;
    } cases[] = {
        {"Difficulty\\Normal", {"UI\\NEWGAME\\CREATEHERO2 1"}},
        {"Difficulty\\Hard", {"UI\\NEWGAME\\CREATEHERO2 2"}},
        {"Escape", {}},
    };
    for (const Case& c : cases) {
        ShowDifficulty();
        Wait(500);
        {
            TUILock lock;
            EXPECT_EQ(UI().modalControl, difficulty->Window());
            EXPECT_EQ(difficulty->WindowRect(), (TRect{395, 298, 629, 470}));
        }
        if (std::string(c.action) == "Escape")
            Key("Difficulty", 27);
        else
            ClickOn(c.action);
        Wait(500);
        EXPECT_EQ(Take("UI\\NEWGAME\\CREATEHERO2"), c.raised) << c.action;
        EXPECT_FALSE(difficulty->Shown()) << c.action;
        TUILock lock;
        EXPECT_EQ(UI().modalControl, nullptr);
    }
}

TEST_F(NewGameTest, ABadHeroNameIsRefused) {
    Open();
    for (const char* name : {"Ann Lee", "", "Abcdefghijklmnopqrst"}) {
        Type("PlrName", name);
        ClickOn("NewGame\\CreateHero");
        Wait(400);
        EXPECT_EQ(BoxLines(),
                  (std::vector<std::string>{
                      "Sorry! You entered invalid character name.",
                      "Name can contain only letters, digits, dash or underscore symbols."}))
            << name;
        EXPECT_FALSE(difficulty->Shown());
        Key("MsgBox", 13);
        Wait(300);
    }
}

#ifdef ORV_TEST_HERO_FILES

class HeroFilesTest : public NewGameTest {
protected:
    void Hero(int slot, const std::string& name) {
        TPlayerRecord r = NewHero(name, NormalDifficulty);
        r.SetSlot(slot);
        ASSERT_TRUE(SavePlayer(SavesFolder, r));
    }
    void Damaged(int slot) { std::ofstream(PlayerFilePath(SavesFolder, slot)) << "not a hero"; }
    void Create(const std::string& name, const char* difficultyButton) {
        Type("PlrName", name);
        ClickOn("NewGame\\CreateHero");
        Wait(500);
        ASSERT_TRUE(difficulty->Shown());
        EXPECT_EQ(Text("PlrName"), "");
        ClickOn(difficultyButton);
        Wait(500);
    }
};

TEST_F(HeroFilesTest, TheListHoldsTheFilesThatLoad) {
    Hero(1, "Merlin");
    Hero(2, "Ann_Lee-2");
    Damaged(3);
    Hero(4, "Circe");
    Open();
    EXPECT_EQ(HeroSlots(), (std::vector<int>{1, 2, 4}));
    EXPECT_EQ(newGame->Heroes()[1].name, "Ann_Lee-2");
    EXPECT_EQ(newGame->SelectedHero(), 0);
    EXPECT_FALSE(Visible("DeleteHero"));
    // The damaged file keeps its number: the new hero takes file 5.
    Create("Morgana", "Difficulty\\Hard");
    EXPECT_EQ(HeroSlots(), (std::vector<int>{1, 2, 4, 5}));
    EXPECT_EQ(newGame->SelectedHero(), 4);
    const std::optional<TPlayerRecord> made = LoadPlayer(SavesFolder, 5);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->Name(), "Morgana");
    EXPECT_EQ(made->Campaign(), NewHero("x", HardDifficulty).Campaign());
}

TEST_F(HeroFilesTest, ANewHeroTakesTheFirstFreeFile) {
    Hero(1, "Merlin");
    Hero(2, "Nimue");
    Hero(4, "Circe");
    Open();
    Create("Ann_Lee-2", "Difficulty\\Normal");
    EXPECT_EQ(HeroSlots(), (std::vector<int>{1, 2, 4, 3}));
    EXPECT_TRUE(PlayerFileExists(SavesFolder, 3));
}

TEST_F(HeroFilesTest, SixFilesAreTheMostEvenWhenOneDoesNotLoad) {
    for (int slot = 1; slot <= 5; ++slot)
        Hero(slot, "Hero" + std::to_string(slot));
    Damaged(6);
    Open();
    EXPECT_EQ(newGame->Heroes().size(), 5u);
    Type("PlrName", "Seventh");
    ClickOn("NewGame\\CreateHero");
    Wait(400);
    EXPECT_EQ(BoxLines().front().rfind("Sorry! You can create up to 6 characters. ", 0), 0u);
    EXPECT_FALSE(difficulty->Shown());
    EXPECT_EQ(test::ReadFile(PlayerFilePath(SavesFolder, 6)), "not a hero");
}

TEST_F(HeroFilesTest, SelectingDeletingAndADoubleClickThatPlays) {
    Hero(1, "Merlin");
    Hero(2, "Nimue");
    Hero(3, "Circe");
    Open();
    ClickHero(2);
    EXPECT_EQ(newGame->SelectedHero(), 2);
    {
        TUILock lock;
        EXPECT_TRUE(Control("DeleteHero")->visible);
        EXPECT_EQ(Control("DeleteHero")->y, 2 * 22 + 279);
    }
    // Two clicks more than 500 ms apart only select.
    clock.Advance(600);
    ClickHero(2);
    EXPECT_EQ(Take("UI\\NewGame\\Play"), Signals{});
    ClickOn("NewGame\\DeleteHero");
    Wait(0);
    EXPECT_EQ(HeroSlots(), (std::vector<int>{1, 3}));
    EXPECT_EQ(newGame->SelectedHero(), 2);  // now Circe
    EXPECT_FALSE(PlayerFileExists(SavesFolder, 2));
    ClickOn("NewGame\\DeleteHero");
    Wait(0);
    EXPECT_EQ(newGame->SelectedHero(), 1);  // past the end: the last hero
    clock.Advance(600);
    ClickHero(1);
    clock.Advance(200);
    ClickHero(1);  // a double click plays
    EXPECT_EQ(Take("UI\\NewGame\\Play"), Signals{"UI\\NewGame\\Play\\Click 0"});
}

#endif  // ORV_TEST_HERO_FILES

}  // namespace
}  // namespace orv
