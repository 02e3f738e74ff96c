// A duel the game left undecided: which autosave files hold one that can be
// taken up again, the new-game window's offer to continue it, and the end of
// a duel, after which its autosave holds nothing to continue.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/files.h"
#include "game/rules/duel_records.h"
#include "game/screens/combat/duel_start.h"
#include "tests/screens/menus/menu_fixture.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

// A dealt duel with its two sides as the new-game window fills them.
TDuel Dealt(int32_t opponentController, uint64_t seed = 7) {
    TRandomGenerator random(seed);
    TDuel d;
    d.Create(random);
    d.Players[0].PlayerName.Set("Merlin");
    d.Players[0].Avatar = 5;
    d.Players[1].PlayerName.Set(opponentController == HumanController ? "Nimue" : "Archmage");
    d.Players[1].Avatar = 38;
    d.Players[1].Controller = opponentController;
    return d;
}

class UnfinishedDuelTest : public test::MenuTest {
protected:
    std::string Autosave() const { return JoinPath(SavesFolder, "Autosave.sav"); }
    // The autosave of a duel in which `moves` moves were made: the records before each.
    void Save(const TDuel& d, int moves = 2) {
        TAutosave file(Autosave());
        TDuel at = d;
        for (int i = 0; i < moves; ++i) {
            if (i > 0) at.MakeMove(SkipCard, 0);
            ASSERT_TRUE(file.SaveBeforeMove(at, i));
        }
    }
    void Open(int32_t unlocked) {
        GameControlFile().WriteInt("Unlocked", unlocked);
        ShowNewGame();
        Wait(700);
    }
};

TEST_F(UnfinishedDuelTest, OnlyAnUndecidedDuelOfThisComputerCanBeTakenUpAgain) {
    struct Case {
        const char* what;
        int32_t controller;
        void (*change)(TDuel&);
        bool continuable;
    } cases[] = {
        {"against the computer", 2, [](TDuel&) {}, true},
        {"at the Master level", MaxComputerLevel, [](TDuel&) {}, true},
        {"hot seat", HumanController, [](TDuel&) {}, true},
        {"decided", 2, [](TDuel& d) { d.Winner = 1; }, false},
        {"online", RemoteController, [](TDuel&) {}, false},
        {"a level there is not", MaxComputerLevel + 1, [](TDuel&) {}, false},
        {"campaign hero on the board", 3, [](TDuel& d) { d.Slots[6].Card = HeroCard; }, false},
        {"campaign hero abilities", 3, [](TDuel& d) { d.HeroFlags = HeroRegeneration; }, false},
        {"player 0 not at this computer", 2, [](TDuel& d) { d.Players[0].Controller = 1; }, false},
    };
    for (const Case& c : cases) {
        fs::remove(Autosave());
        EXPECT_FALSE(UnfinishedDuel()) << "no file";
        TDuel d = Dealt(c.controller);
        c.change(d);
        Save(d, 1);
        const std::optional<TDuel> found = UnfinishedDuel();
        ASSERT_EQ(found.has_value(), c.continuable) << c.what;
        if (found) {
            EXPECT_EQ(found->Players[0].PlayerName.Str(), "Merlin") << c.what;
            EXPECT_EQ(found->Players[1].Controller, c.controller) << c.what;
        }
        EXPECT_EQ(ContinueDuel(d, nullptr), c.continuable) << c.what;
    }
}

TEST_F(UnfinishedDuelTest, TheLastWholeRecordIsTheDuelToContinue) {
    const TDuel d = Dealt(1);
    Save(d, 3);
    TDuel third = d;
    third.MakeMove(SkipCard, 0);
    third.MakeMove(SkipCard, 0);
    std::optional<TDuel> found = UnfinishedDuel();
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Seed, third.Seed);
    EXPECT_EQ(found->CurPlayer, third.CurPlayer);
    // A crash while the fourth record was written leaves part of it: the third counts.
    fs::resize_file(Autosave(), 3 * AutosaveStride + 100);
    found = UnfinishedDuel();
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Seed, third.Seed);
    // A file that holds no duel.
    test::WriteFile(Autosave(), std::string(2000, 'x'));
    EXPECT_FALSE(UnfinishedDuel());
}

TEST_F(UnfinishedDuelTest, AHotSeatDuelIsTakenUpWithWhoeverIsToMove) {
    const TDuel d = Dealt(HumanController);
    Save(d, 2);  // the second record: the second player to move
    std::optional<TDuel> found = UnfinishedDuel();
    ASSERT_TRUE(found);
    EXPECT_EQ(found->CurPlayer, 1);
    Save(d, 3);  // the third: the first player to move again, a turn later
    found = UnfinishedDuel();
    ASSERT_TRUE(found);
    EXPECT_EQ(found->CurPlayer, 0);
    EXPECT_GT(found->Players[0].Powers[1], d.Players[0].Powers[1]);
}

TEST_F(UnfinishedDuelTest, TheNewGameWindowOffersItOnceAndContinuesIt) {
    const TDuel d = Dealt(3);
    Save(d);
    // Against the computer is locked: no offer.
    Open(0);
    EXPECT_FALSE(box->Shown());
    Key("NewGame", 27);
    Wait(600);

    Open(0x100);
    ASSERT_TRUE(box->Shown());
    EXPECT_EQ(box->Lines(), (std::vector<std::string>{"Your last duel was not finished:",
                                                      "Merlin against Archmage", "Continue it?"}));
    CurrentDuel() = TDuel{};
    Key("MsgBox", 13);  // Yes
    Wait(600);
    EXPECT_EQ(newGame->status, SceneFrozen);  // the window slid away, to the duel
    EXPECT_EQ(CurrentDuel().Players[1].PlayerName.Str(), "Archmage");
    EXPECT_EQ(CurrentDuel().Players[1].Controller, 3);
    EXPECT_TRUE(fs::exists(Autosave()));

    // Once a run: the window does not ask again.
    Open(0x100);
    EXPECT_FALSE(box->Shown());
}

TEST_F(UnfinishedDuelTest, DecliningTheOfferForgetsTheDuel) {
    Save(Dealt(HumanController));
    Open(0x4000);
    ASSERT_TRUE(box->Shown());
    EXPECT_EQ(box->Lines().at(1), "Merlin against Nimue");
    Key("MsgBox", 27);  // No
    Wait(400);
    EXPECT_EQ(newGame->status, SceneActive);
    EXPECT_FALSE(fs::exists(Autosave()));
}

TEST_F(UnfinishedDuelTest, TheEndOfADuelLeavesNothingToContinue) {
    // The end box's Exit and New duel; an online duel writes no autosave, so
    // the file of an earlier duel stays.
    struct Case {
        const char* event;
        int32_t controller;
        bool kept;
    } cases[] = {
        {"COMBAT\\GAMEOVER", 1, false},
        {"COMBAT\\NEWDUEL", HumanController, false},
        {"COMBAT\\GAMEOVER", RemoteController, true},
    };
    for (const Case& c : cases) {
        Save(Dealt(1));
        CurrentDuel() = Dealt(c.controller);
        CurrentDuel().Winner = 0;
        Signal(c.event, 0);
        Wait(0);
        EXPECT_EQ(fs::exists(Autosave()), c.kept) << c.event << " " << c.controller;
    }
}

}  // namespace
}  // namespace orv
