// The main menu driven by the host's events: its buttons open the new-game
// window, the options and the help, and end the game; the splash and the
// menu music's return are timed on the manual clock.
#include <gtest/gtest.h>

#include "engine/script/command_processor.h"
#include "engine/ui/control_tree.h"
#include "engine/ui/ui_lock.h"
#include "game/lobby/protocol_password.h"
#include "tests/screens/menus/menu_fixture.h"

namespace orv {
namespace {

class MainMenuTest : public test::MenuTest {};

TEST_F(MainMenuTest, ItIsActiveWithItsMenuInTheBottomRightCorner) {
    EXPECT_EQ(menu->status, SceneActive);
    TUILock lock;
    const TUIControl* panel = FindControl("MainMenu\\Menu");
    EXPECT_EQ(panel->x, 1024 - 300);
    EXPECT_EQ(panel->y, 768 - 292);
    for (const char* name :
         {"MainMenu\\StartGame", "MainMenu\\Options", "MainMenu\\Help", "MainMenu\\Exit"})
        EXPECT_NE(FindControl(name), nullptr) << name;
}

TEST_F(MainMenuTest, TheMenuFollowsTheScreenMode) {
    VideoMode = 3;
    SetUIScreen(1360, 768);
    menu->onResize();
    TUILock lock;
    EXPECT_EQ(FindControl("MainMenu\\Menu")->x, 1360 - 300);
}

TEST_F(MainMenuTest, TheButtons) {
    Wait(0);
    Take();
    ClickOn("MainMenu\\Help");
    Wait(0);
    EXPECT_EQ(Take("UI\\Help\\Show"), Signals{"UI\\Help\\Show 1"});
    ClickOn("MainMenu\\Exit");
    Wait(0);
    EXPECT_EQ(Take("Engine\\Cmd\\Exit"), Signals{"Engine\\Cmd\\Exit 0"});
    ClickOn("MainMenu\\Options");
    Wait(500);
    EXPECT_TRUE(options->Shown());
    ClickOn("MainMenu\\StartGame");
    Wait(700);
    EXPECT_EQ(newGame->status, SceneActive);
    EXPECT_EQ(newGame->Slide(), 0);
}

// The console's SIGNAL drives the windows by the events their controls raise.
TEST_F(MainMenuTest, TheConsoleDrivesTheWindowsWithSignal) {
    GameControlFile().WriteInt("Unlocked", 0x100);
    ExecuteConsoleInput("SIGNAL UI\\MainMenu\\StartGame\\Click");
    Wait(700);
    EXPECT_EQ(newGame->status, SceneActive);
    ExecuteConsoleInput("SIGNAL UI\\NewGame\\AI\\Click");
    Wait(0);
    EXPECT_EQ(newGame->Mode(), PlayComputer);
    ExecuteConsoleInput("SIGNAL UI\\NewGame\\Right2\\Click");
    Wait(0);
    EXPECT_EQ(newGame->ComputerLevel(), 2);
    ExecuteConsoleInput("SIGNAL UI\\NewGame\\Scenario\\Click");
    ExecuteConsoleInput("SIGNAL UI\\NewGame\\Play\\Click");
    Wait(400);
    EXPECT_EQ(box->Lines(), std::vector<std::string>{"Please select a character!"});
    ExecuteConsoleInput("SIGNAL UI\\MsgBox\\Btn1\\Click");
    Wait(400);
    ShowDifficulty();
    Wait(500);
    ExecuteConsoleInput("SIGNAL UI\\Difficulty\\Normal\\Click");
    Wait(500);
    EXPECT_FALSE(difficulty->Shown());
    ExecuteConsoleInput("SIGNAL UI\\NewGame\\Close\\Click");
    Wait(600);
    EXPECT_EQ(newGame->status, SceneFrozen);
    Take();
    ExecuteConsoleInput("SIGNAL UI\\MainMenu\\Exit\\Click");
    Wait(0);
    EXPECT_EQ(Take("Engine\\Cmd\\Exit"), Signals{"Engine\\Cmd\\Exit 0"});
}

TEST_F(MainMenuTest, TheSplashFadesAndAKeyOrClickCutsItShort) {
    EXPECT_EQ(menu->SplashEnd(), 0);
    Wait(20);  // the first frame
    const int64_t start = clock.Now();
    EXPECT_EQ(menu->SplashEnd(), start + MenuSplashMs);
    Wait(500);
    Signal("Mouse\\BtnDown\\Left", 1);
    EXPECT_EQ(menu->SplashEnd(), clock.Now() + MenuSplashShortenedMs);
    const int64_t end = menu->SplashEnd();
    Wait(100);
    Signal("KBD\\KeyDown", 57);  // 150 ms left: nothing changes
    EXPECT_EQ(menu->SplashEnd(), end);
}

TEST_F(MainMenuTest, TheMenuMusicComesBackAtTheTimeOtherScreensLeft) {
    Wait(20);
    SetMenuMusicTime(clock.Now() + 100);
    Wait(60);
    EXPECT_EQ(Take("Sound\\PlayMusic"), Signals{});
    Wait(60);
    EXPECT_EQ(Take("Sound\\PlayMusic"), Signals{"Sound\\PlayMusic\\Menu 3"});
    EXPECT_EQ(MenuMusicTime(), 0);
    Wait(100);
    EXPECT_EQ(Take("Sound\\PlayMusic"), Signals{});
}

// The lobby server knows the client's data by the digest of lookup.dat, made
// by scripts/build-lookup: the menu's digest is that of the committed file.
TEST_F(MainMenuTest, TheLookupTableIsReadForTheLogin) {
    const std::string bytes =
        test::ReadFile(std::string(std::getenv("ORV_SOURCE_DIR")) + "/data/lookup.dat");
    ASSERT_EQ(bytes.size(), 262144u);
    const TLookupDigest digest =
        LookupTableDigest(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    EXPECT_EQ(MenuLookupDigest(), digest);
    EXPECT_NE(digest, TLookupDigest{});
}

}  // namespace
}  // namespace orv
