// The new-game and difficulty windows driven by the host's events: the ways
// to play that campaign progress opens, switching between them, the hero
// list and its files, creating a hero through the difficulty window, the
// portrait and level arrows, the slides, and what Play checks first.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/script/command_processor.h"
#include "engine/script/console.h"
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

TEST_F(NewGameTest, ALockedWayToPlayIsNotTakenWhoeverClicks) {
    Open(0x4, PlayInternet);
    EXPECT_EQ(newGame->Mode(), PlayInternet);
    Take();
    for (const char* button : {"AI", "HotSeat"}) {
        Signal(std::string("UI\\NewGame\\") + button + "\\Click", 0);  // as SIGNAL would
        Wait(0);
        EXPECT_EQ(newGame->Mode(), PlayInternet) << button;
        TUILock lock;
        EXPECT_FALSE(dynamic_cast<TUIButton*>(Control(button))->pressed) << button;
        EXPECT_TRUE(dynamic_cast<TUIButton*>(Control("Internet"))->pressed) << button;
    }
    EXPECT_EQ(GameControlFile().ReadInt("Player\\GameMode"), PlayInternet);
}

TEST_F(NewGameTest, ThePasswordReachesNoEventConsoleOrSettings) {
    Open(0x4, PlayInternet);
    Type("Login", "Morgana");
    ClickOn("NewGame\\Password");
    Wait(0);
    Take();
    const std::string password = "Se_cret-42";
    for (char c : password) {
        KeyDown(0x1E);
        Char(c, 0x1E);
        KeyUp(0x1E);
    }
    Wait(0);
    EXPECT_EQ(Text("Password"), password);
    // The box raises nothing while it is typed into (its Enter alone would log in).
    EXPECT_EQ(Take("UI\\NewGame\\Password"), Signals{});
    // The console's query shows it as the box does.
    ExecuteConsoleInput("USE NewGame\\Password");
    ExecuteConsoleInput("TEXT?");
    const std::optional<TConsoleLine> shown = ConsoleLine(ConsoleLineCount());
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->text, std::string(password.size(), '*'));
    ExecuteConsoleInput("USE NONE");
    ClickOn("NewGame\\Play");  // the names are saved; no host here to log in from
    Wait(0);
    Close();
    EXPECT_EQ(Saved().find(password), std::string::npos);
    for (int64_t n = 1; n <= ConsoleLineCount(); ++n) {
        const std::optional<TConsoleLine> line = ConsoleLine(n);
        EXPECT_EQ(line ? line->text.find(password) : std::string::npos, std::string::npos)
            << (line ? line->text : "");
    }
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
    // The Master level is the fourth step, above the Archmage, with a face of its own.
    GameControlFile().WriteInt("Player\\aiLevel", 3);
    Open(0x4100, PlayComputer);
    EXPECT_EQ(newGame->ComputerLevel(), 3);
    ClickOn("NewGame\\Right2");
    Wait(0);
    EXPECT_EQ(newGame->ComputerLevel(), 4);
    EXPECT_EQ(GameControlFile().ReadInt("Player\\AIlevel"), 4);
    EXPECT_EQ(ComputerLevelTitle(4), "Grand Master");
    EXPECT_EQ(ComputerLevelFace(4), 23);
    for (int level = 1; level <= 3; ++level)
        EXPECT_NE(ComputerLevelFace(level), ComputerLevelFace(4)) << level;
    // Already the highest: the arrow is off, and its click (as SIGNAL would
    // raise it) changes nothing and writes nothing.
    EXPECT_FALSE(Enabled("Right2"));
    GameControlFile().WriteInt("Player\\aiLevel", 99);  // a write would show
    ClickOn("NewGame\\Right2");
    Signal("UI\\NewGame\\Right2\\Click", 0);
    Wait(0);
    EXPECT_EQ(newGame->ComputerLevel(), 4);
    EXPECT_EQ(GameControlFile().ReadInt("Player\\AIlevel"), 99);
    for (int n = 0; n < 3; ++n)
        ClickOn("NewGame\\Left2");
    Wait(0);
    EXPECT_EQ(newGame->ComputerLevel(), 1);
    EXPECT_FALSE(Enabled("Left2"));
    EXPECT_TRUE(Enabled("Right2"));
    ClickOn("NewGame\\Right2");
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

    // A saved level beyond the steps is taken as the highest.
    GameControlFile().WriteInt("Player\\aiLevel", 7);
    Open(0x4100, PlayComputer);
    EXPECT_EQ(newGame->ComputerLevel(), 4);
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

TEST_F(NewGameTest, OnlyTheDifficultyButtonsMakeAHero) {
    struct Case {
        const char* action;
        Signals raised;  // 0: left without a hero
    } cases[] = {
        {"Difficulty\\Normal", {"UI\\NEWGAME\\CREATEHERO2 1"}},
        {"Difficulty\\Hard", {"UI\\NEWGAME\\CREATEHERO2 2"}},
        {"Enter", {"UI\\NEWGAME\\CREATEHERO2 1"}},
        {"Escape", {"UI\\NEWGAME\\CREATEHERO2 0"}},
    };
    for (const Case& c : cases) {
        ShowDifficulty();
        Wait(500);
        {
            TUILock lock;
            EXPECT_EQ(UI().modalControl, difficulty->Window());
            EXPECT_EQ(difficulty->WindowRect(), (TRect{395, 298, 629, 470}));
        }
        // Nothing else of the window answers: the mouse over it and on its
        // picture, other keys, other events of its controls.
        Take("UI\\NEWGAME");
        const TRect r = difficulty->WindowRect();
        Move(r.left + 20, r.top + 20);
        Press();
        Release();
        Key("Difficulty", 'H');
        Key("Difficulty", 32);
        Signal("UI\\Difficulty\\MsMove", 0);
        Signal("UI\\Difficulty\\Hard\\Focus", 1);
        Signal("UI\\Difficulty\\Close\\Click", 0);
        Wait(100);
        EXPECT_EQ(Take("UI\\NEWGAME"), Signals{}) << c.action;
        EXPECT_TRUE(difficulty->Shown()) << c.action;

        const std::string action = c.action;
        if (action == "Escape")
            Key("Difficulty", 27);
        else if (action == "Enter")
            Key("Difficulty", 13);
        else
            ClickOn(action);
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

TEST_F(HeroFilesTest, SixHeroesAreTheMost) {
    for (int slot = 1; slot <= 6; ++slot)
        Hero(slot, "Hero" + std::to_string(slot));
    Open();
    Type("PlrName", "Seventh");
    ClickOn("NewGame\\CreateHero");
    Wait(400);
    EXPECT_EQ(BoxLines().front().rfind("Sorry! You can create up to 6 characters. ", 0), 0u);
    EXPECT_FALSE(difficulty->Shown());
    EXPECT_EQ(LoadPlayer(SavesFolder, 1)->Name(), "Hero1");
}

TEST_F(HeroFilesTest, ADamagedFileIsGivenToANewHeroOnlyWhenThePlayerAgrees) {
    // Five heroes load; the sixth file is damaged, so every file exists.
    for (int slot = 1; slot <= 5; ++slot)
        Hero(slot, "Hero" + std::to_string(slot));
    Damaged(6);
    Open();
    EXPECT_EQ(newGame->Heroes().size(), 5u);
    for (const bool agree : {false, true}) {
        Type("PlrName", "Seventh");
        ClickOn("NewGame\\CreateHero");
        Wait(400);
        EXPECT_EQ(BoxLines(),
                  (std::vector<std::string>{"A character file is damaged and unreadable.",
                                            "Replace it with Seventh?"}));
        EXPECT_EQ(box->ButtonKind(1), MsgYes);
        EXPECT_FALSE(difficulty->Shown());
        Key("MsgBox", agree ? 13 : 27);
        Wait(500);
        EXPECT_EQ(difficulty->Shown(), agree);
        if (!agree) {
            EXPECT_EQ(test::ReadFile(PlayerFilePath(SavesFolder, 6)), "not a hero");
            // The difficulty of an earlier question cannot make the hero now.
            Signal("UI\\NEWGAME\\CREATEHERO2", 1);
            Wait(0);
            EXPECT_EQ(test::ReadFile(PlayerFilePath(SavesFolder, 6)), "not a hero");
        }
    }
    ClickOn("Difficulty\\Normal");
    Wait(500);
    EXPECT_EQ(HeroSlots(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(LoadPlayer(SavesFolder, 6)->Name(), "Seventh");
    for (int slot = 1; slot <= 5; ++slot)  // no listed hero was written over
        EXPECT_EQ(LoadPlayer(SavesFolder, slot)->Name(), "Hero" + std::to_string(slot));
}

TEST_F(HeroFilesTest, SelectingDeletingAfterTheQuestionAndADoubleClickThatPlays) {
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
    // The delete button asks first, naming the hero; No (or Escape) keeps it.
    for (const int key : {27, 13}) {
        ClickOn("NewGame\\DeleteHero");
        Wait(400);
        EXPECT_EQ(BoxLines(),
                  (std::vector<std::string>{"Delete the character Nimue?",
                                            "All progress in the campaign will be lost."}));
        EXPECT_TRUE(PlayerFileExists(SavesFolder, 2));
        Key("MsgBox", key);
        Wait(400);
    }
    EXPECT_EQ(HeroSlots(), (std::vector<int>{1, 3}));
    EXPECT_EQ(newGame->SelectedHero(), 2);  // now Circe
    EXPECT_FALSE(PlayerFileExists(SavesFolder, 2));
    // Without the question's Yes nothing is deleted, whoever raises the answer.
    Signal("UI\\NewGame\\DeleteHero2", 0);
    Wait(0);
    EXPECT_EQ(HeroSlots(), (std::vector<int>{1, 3}));
    ClickOn("NewGame\\DeleteHero");
    Wait(400);
    Key("MsgBox", 13);
    Wait(400);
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
