// Each way to play as a player meets it, in the real game window: the game
// runs as a child process on the offscreen video driver and an input script
// clicks through the main menu, the new-game window and what they open, and
// comes back to the menu. The scripts wait for the events the screens raise
// (a window shows, a button was clicked) instead of for a time, so they do not
// depend on the machine's speed; the few fixed waits let an animation or the
// computer's move play out. A "waitfor" listens from the release of the click
// or key before it, so an event that the press raises (a latching button, a
// key) is awaited between "press" and "release" (or "down" and "up").
//
// Places on the 1024 x 768 screen of the offscreen driver: the main menu's
// buttons at the bottom right (Start game 880,524; Options 880,588; Exit
// 880,718); the new-game window 1024 x 550 at (0, 29), its controls where
// Windows\NewGame of data/layout.ctl puts them; the duel screen's Skip and
// Menu buttons at (960, 746) and (960, 716).
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "tests/startup/game_process.h"

namespace fs = std::filesystem;

namespace orv {
namespace {

using test::ReadFile;

class MenuPlayTest : public ::testing::Test {
protected:
    void SetUp() override { root = test::TestFolder(); }

    // Runs the game on a new installation (or the last one) and returns its log.
    std::string Play(const std::string& script, const std::string& gameCtlExtra = "",
                     bool sameInstall = false) {
        if (!sameInstall) install = test::MakeInstall(root, gameCtlExtra);
        fs::remove(install + "/Game.log");
        const test::TProcessResult r = test::RunGame(root, install, script);
        const std::string log = ReadFile(install + "/Game.log");
        EXPECT_EQ(r.exitCode, 0) << r.err << "\n" << log;
        EXPECT_EQ(test::LogFaults(log), "") << log;
        for (const char* line : {"Loading completed", "Game ended"})
            EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
        return log;
    }
    static bool Has(const std::string& log, const std::string& text) {
        return log.find(text) != std::string::npos;
    }
    std::string Saves() const { return root + "/xdg/Orvandel/Saves"; }

    std::string root, install;
};

// The start of every script: the menu's Start game, and the window slid in.
constexpr const char* OpenNewGame = R"(focus
wait 300
move 880 524
click left
waitfor Sound\Play\WndShow
wait 800
)";

// The end of every script: the main menu's Exit.
constexpr const char* ExitFromMenu = R"(move 880 718
click left
waitfor UI\MainMenu\Exit\Click
wait 3000
close
)";

TEST_F(MenuPlayTest, AgainstTheComputerAndBackToTheMenu) {
    const std::string log = Play(std::string(OpenNewGame) + R"(
# Against the computer: a latching button answers on the press.
move 555 127
press left
waitfor UI\NewGame\AI\Click
release left
move 846 519
click left
waitfor UI\NewGame\Play\Click
# The duel screen has come in once its transition is done.
waitfor Engine\EffectDone
wait 500
# A card of the first book and the first slot (a creature goes there, a spell
# is cast at once, a card that cannot be played does nothing), then Skip: one
# of them is the first move.
move 606 46
click left
wait 200
move 180 77
click left
wait 200
move 960 746
click left
# The computer's move, then Skip once more.
wait 4000
move 960 746
click left
wait 1000
# To the end: the opponent gives up (the console's SIGNAL), the end box.
key Win+Grave
wait 500
text SIGNAL COMBAT\SURRENDERED
down Enter
waitfor Sound\Play\DuelWon
up Enter
key Ctrl+Shift+Grave
wait 800
# Its Exit (Escape) goes back to the main menu.
key Esc
waitfor COMBAT\GAMEOVER
waitfor Engine\EffectDone
wait 500
)" + ExitFromMenu,
                                 "Unlocked 256\n");
    EXPECT_TRUE(Has(log, "Duel against the computer, level 1")) << log;
    EXPECT_TRUE(Has(log, "Player 0 casts")) << log;
    EXPECT_TRUE(Has(log, "Duel over! Player won!")) << log;
    EXPECT_TRUE(Has(log, "Scene MainMenu status changed to active")) << log;
}

TEST_F(MenuPlayTest, AHeroIsMadeAndDeletedAfterTheQuestion) {
    const std::string log = Play(std::string(OpenNewGame) + R"(
# A name with a space is refused with a message; OK (Enter) closes it. A box
# takes keys once its showing effect is done.
move 470 227
click left
text Ann Lee
move 635 227
click left
waitfor Sound\Play\WndShow
waitfor Engine\EffectDone
down Enter
waitfor Engine\EffectDone
up Enter
# The name mended (selected and typed over): the difficulty window, Hard.
move 470 227
click left
key Home
key Shift+End
text Ann_Lee-2
move 635 227
click left
waitfor Sound\Play\WndShow
waitfor Engine\EffectDone
move 512 430
click left
waitfor UI\Difficulty\Hard\Click
wait 600
# The new hero is the first of the list: selected, its delete button asks,
# Yes deletes it.
move 450 343
press left
waitfor UI\NewGame\MsBtnDown
release left
move 676 342
click left
waitfor Sound\Play\WndShow
waitfor Engine\EffectDone
down Enter
waitfor UI\NewGame\DeleteHero2
up Enter
wait 300
# Escape slides the window away.
down Esc
waitfor Sound\Play\WndClose
up Esc
wait 800
)" + ExitFromMenu);
    EXPECT_FALSE(Has(log, "NewGame: hero Ann Lee")) << log;
    EXPECT_TRUE(Has(log, "NewGame: hero Ann_Lee-2 in file 1")) << log;
    EXPECT_FALSE(fs::exists(Saves() + "/player1.plr"));
}

TEST_F(MenuPlayTest, HotSeatFromTheMenu) {
    const std::string log = Play(std::string(OpenNewGame) + R"(
move 713 127
press left
waitfor UI\NewGame\HotSeat\Click
release left
move 846 519
click left
waitfor UI\NewGame\Play\Click
waitfor Engine\EffectDone
wait 500
# Each player passes, then Menu leaves the duel for the main menu. Skip is
# pressed a few times, a while apart: a press while the last move still plays
# does nothing.
move 960 746
click left
wait 2500
click left
wait 2500
click left
wait 2500
move 960 716
click left
waitfor UI\Combat\Menu\Click
# "Leave the duel?": Yes (Enter) once the box has come in.
waitfor Engine\EffectDone
key Enter
waitfor COMBAT\LEAVE
waitfor Engine\EffectDone
wait 500
)" + ExitFromMenu,
                                 "Unlocked 16384\n");
    EXPECT_TRUE(Has(log, "Hot-seat duel")) << log;
    EXPECT_TRUE(Has(log, "Player 0 casts Skip")) << log;
    EXPECT_TRUE(Has(log, "Player 1 casts Skip")) << log;
}

TEST_F(MenuPlayTest, OptionsChangedFromTheMenuHoldAfterARestart) {
    // The options window: 675 x 479 at (174, 224); the sound switch at
    // (756, 478), OK at (512, 644).
    const std::string options = R"(focus
wait 300
move 880 588
click left
waitfor Sound\Play\WndShow
wait 600
move 756 478
press left
waitfor UI\Options\SoundEnabled\Click
release left
move 512 644
click left
waitfor UI\Options\OK\Click
wait 800
)";
    const auto sound = [this](const char* value) {
        return std::regex_search(ReadFile(install + "/game.ctl"),
                                 std::regex(std::string("SoundEnabled\\s+") + value));
    };
    Play(options + ExitFromMenu);
    EXPECT_TRUE(sound("OFF")) << ReadFile(install + "/game.ctl");
    // After the restart the window starts from what was kept: the same click
    // switches the sound on again.
    Play(options + ExitFromMenu, "", true);
    EXPECT_TRUE(sound("ON")) << ReadFile(install + "/game.ctl");
}

}  // namespace
}  // namespace orv
