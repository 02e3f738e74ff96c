// The combat screen's logic without a window, on the manual clock: clicks
// become moves, effects play back in time order with their combat-log lines
// and sounds, the computer's move comes from its worker, hot-seat duels hand
// the books over, online moves go out and come in, the end of a duel opens
// its box, and the duel is saved before every move.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/files.h"
#include "engine/core/threads.h"
#include "game/ai/brain.h"
#include "game/rules/card_catalogue.h"
#include "game/rules/duel_records.h"
#include "game/screens/combat/combat_logic.h"
#include "game/screens/combat/duel_start.h"
#include "tests/screens/combat/mission_one_fixture.h"
#include "tests/support/duel_fixtures.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
using test::Put;

int IdOf(const std::string& name) {
    for (int id = 0; id <= LastCardId; ++id)
        if (CardInfo(id).Name == name) return id;
    ADD_FAILURE() << "no card " << name;
    return 0;
}

const int Warrior = IdOf("Goblin Warrior"), FireRain = IdOf("Fire Rain");
const int Skeleton = IdOf("Skeleton"), Fireball = IdOf("Fireball");
const int TowerOfFire = IdOf("Tower of Fire"), Stakes = IdOf("Stakes");

struct TBox {
    std::string text, newDuel, exit;
};

// What the logic asks of the program, written down.
class TRecorder : public TCombatOutput {
public:
    void Signal(const std::string& name, TEventTag tag) override {
        signals.push_back(name);
        tags.push_back(tag);
    }
    void AskNewDuel(const std::string& text, const std::string& newDuel,
                    const std::string& exit) override {
        boxes.push_back({text, newDuel, exit});
    }
    void SendTurn(int card, int slot, int power) override {
        sent.push_back({card, slot, static_cast<uint8_t>(power)});
    }
    void SendSurrender() override { ++surrenders; }
    void SendChat(const std::string& text) override { chats.push_back(text); }
    std::optional<TTurnData> TakeOpponentMove() override {
        if (incoming.empty()) return std::nullopt;
        TTurnData t = incoming.front();
        incoming.pop_front();
        return t;
    }
    void AfterComputerMove(const TDuel&) override { ++computerMoves; }
    void ShowHint(const std::string& text, const TTutorialTarget& target) override {
        hints.push_back(text);
        targets.push_back(target);
    }
    void CloseHint() override { ++hintsClosed; }

    bool Raised(const std::string& name) const {
        return std::find(signals.begin(), signals.end(), name) != signals.end();
    }

    std::vector<std::string> signals;
    std::vector<TEventTag> tags;
    std::vector<TBox> boxes;
    std::vector<TTurnData> sent;
    int surrenders = 0;
    std::vector<std::string> chats;
    std::deque<TTurnData> incoming;
    int computerMoves = 0;
    std::vector<std::string> hints;
    std::vector<TTutorialTarget> targets;
    int hintsClosed = 0;
};

// Cards in a player's books at their next free positions.
void GiveCards(TDuel& d, int player, std::initializer_list<int> cards) {
    for (int card : cards) {
        const int book = CardInfo(card).Book;
        TDuelPlayer& p = d.Players[player];
        int pos = 1;
        while (p.Books[book][pos] != 0)
            ++pos;
        p.Books[book][pos] = static_cast<uint8_t>(card);
        p.Costs[book][pos] = static_cast<uint8_t>(CardInfo(card).Cost);
    }
    d.UpdateCosts();
    d.UpdatePlayable();
}

TDuel Board(int32_t controller1 = HumanController) {
    TDuel d = test::TowerBoard(10);
    d.Players[0].PlayerName.Set("Ann");
    d.Players[1].PlayerName.Set("Bob");
    d.Players[1].Controller = controller1;
    return d;
}

class CombatLogicTest : public ::testing::Test {
protected:
    void SetUp() override {
        TCombatLogic::MusicTrack() = -1;
        autosave = (fs::path(std::getenv("ORV_TEST_TMP")) / "Autosave.sav").string();
        fs::create_directories(fs::path(autosave).parent_path());
        fs::remove(autosave);
    }
    void TearDown() override { ResetCardCatalogue(); }
    void Start(const TDuel& d, TDuelMode mode, TBrain* brain = nullptr, int local = 0,
               bool undo = true, bool tutorial = false) {
        TDuelSetup setup;
        setup.mode = mode;
        setup.localPlayer = local;
        setup.mission = mode == dmCampaign ? 1 : 0;
        setup.autosavePath = mode == dmOnline ? "" : autosave;
        setup.undo = undo && mode != dmOnline;
        setup.tutorial = tutorial;
        logic.StartDuel(d, setup, brain);
        rec.signals.clear();
        rec.tags.clear();
    }
    // The panel index of a card in the shown player's book.
    int Index(int card) {
        const auto& book = logic.Display().players[logic.ShownPlayer()].books[CardInfo(card).Book];
        for (size_t i = 0; i < book.size(); ++i)
            if (book[i].card == card) return static_cast<int>(i);
        ADD_FAILURE() << "card " << card << " not shown";
        return -1;
    }
    // Runs frames 10 ms apart until the move has played back.
    void Settle() {
        for (int i = 0; i < 3000 && logic.MoveState() == msPlaying; ++i) {
            clock.Advance(10);
            logic.Frame();
        }
        ASSERT_NE(logic.MoveState(), msPlaying);
    }
    // Runs frames 10 ms apart for ms.
    void Run(int ms) {
        for (int t = 0; t < ms; t += 10) {
            clock.Advance(10);
            logic.Frame();
        }
    }
    // Runs frames until the computer's move has been played back.
    void ComputerMoves() {
        for (int i = 0; i < 4000 && logic.Duel().CurPlayer == 1; ++i) {
            SleepMs(2);
            clock.Advance(10);
            logic.Frame();
        }
        ASSERT_EQ(logic.Duel().CurPlayer, 0);
        Settle();
    }
    std::vector<std::string> Log() const { return out.CombatLogLines(); }
    bool Logged(const std::string& line) const {
        const auto lines = Log();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    TManualClock clock{100000};
    TRecorder rec;
    TDuelOutput out{"TestCombatOutput"};
    TCombatLogic logic{rec, out};
    std::string autosave;
};

TEST_F(CombatLogicTest, ABookCardThenASlotBecomesTheMove) {
    TDuel d = Board();
    GiveCards(d, 0, {Warrior, FireRain});
    Start(d, dmHotSeat);
    EXPECT_FALSE(logic.ClickSlot(1));  // nothing chosen yet
    ASSERT_TRUE(logic.ClickBookCard(1, Index(Warrior)));
    EXPECT_EQ(logic.SelectedCard(), Warrior);
    EXPECT_TRUE(rec.Raised("Sound\\Play\\CardSel"));
    EXPECT_EQ(logic.MoveState(), msWaiting);
    // The other side and the tower slot refuse it; a free slot of its own takes it.
    EXPECT_FALSE(logic.CanPlaceSelected(7));
    EXPECT_FALSE(logic.ClickSlot(7));
    EXPECT_FALSE(logic.ClickSlot(6));
    EXPECT_TRUE(logic.CanPlaceSelected(2));
    ASSERT_TRUE(logic.ClickSlot(2));
    EXPECT_EQ(logic.Duel().Slots[2].Card, Warrior);
    EXPECT_EQ(logic.Duel().CurPlayer, 1);
    EXPECT_EQ(logic.SelectedCard(), 0);
    EXPECT_EQ(logic.MoveState(), msPlaying);
    EXPECT_TRUE(rec.Raised("Sound\\Play\\SummonCreature"));
    // The power is lowered at once, the slot fills when its effect plays.
    EXPECT_EQ(logic.Display().players[0].powers[1], 10 - CardInfo(Warrior).Cost);
    EXPECT_FALSE(logic.Display().slots[2].occupied);
    logic.Frame();
    EXPECT_TRUE(logic.Display().slots[2].occupied);
    EXPECT_TRUE(Logged("Ann summons Goblin Warrior"));
    // Clicks while it plays back do nothing.
    EXPECT_FALSE(logic.ClickBookCard(1, 0));
    EXPECT_FALSE(logic.Skip());
    Settle();
    EXPECT_EQ(logic.MoveState(), msWaiting);
    EXPECT_EQ(logic.ScreenPlayer(), 1);
}

TEST_F(CombatLogicTest, ASpellIsCastAtOnceAndItsLinesAndSoundsFollow) {
    TDuel d = Board();
    GiveCards(d, 0, {FireRain});
    Put(d, 9, Skeleton);
    test::Hurt(d, 9, 6);  // 2 HP left: Fire Rain kills it
    Start(d, dmHotSeat);
    ASSERT_TRUE(logic.ClickBookCard(1, Index(FireRain)));
    EXPECT_EQ(logic.SelectedCard(), 0);
    EXPECT_TRUE(rec.Raised("Sound\\Play\\SpellFireRain"));
    EXPECT_TRUE(Logged("Ann casts Fire Rain"));
    Settle();
    EXPECT_TRUE(Logged("Fire Rain deals 3 damage to all opponent's creatures"));
    EXPECT_TRUE(Logged("Skeleton dies"));
    EXPECT_TRUE(rec.Raised("Sound\\Play\\CreatureDie"));
    EXPECT_FALSE(logic.Display().slots[9].occupied);
}

TEST_F(CombatLogicTest, EffectsPlayBackInTimeOrder) {
    TDuel d = Board();
    Put(d, 1, Warrior);  // attacks the Skeleton facing it
    Put(d, 9, Skeleton);
    Start(d, dmHotSeat);
    ASSERT_TRUE(logic.Skip());
    const std::vector<TEffect> effects = out.Effects();
    const int64_t start = logic.PlaybackStart();
    ASSERT_GE(effects.size(), 3u);
    std::vector<int> kinds;
    for (size_t i = 0; i < effects.size(); ++i) {
        kinds.push_back(effects[i].Kind);
        if (effects[i].Start > 0) {
            clock.Set(start + effects[i].Start - 1);
            logic.Frame();
            EXPECT_EQ(logic.NextEffect(), static_cast<int>(i)) << "effect " << i << " too early";
        }
        clock.Set(start + effects[i].Start);
        logic.Frame();
        EXPECT_GT(logic.NextEffect(), static_cast<int>(i)) << "effect " << i << " not played";
        if (effects[i].Kind == efHit) {
            // The hit's sound, line and numbers come with it, not before.
            EXPECT_TRUE(rec.Raised("Sound\\Play\\AttackMelee"));
            EXPECT_EQ(Log().back(), "Goblin Warrior deals 4 damage to Skeleton");
            EXPECT_EQ(logic.Display().slots[9].hp, CardInfo(Skeleton).Life - 4);
        } else if (!rec.Raised("Sound\\Play\\AttackMelee")) {
            EXPECT_EQ(logic.Display().slots[9].hp, CardInfo(Skeleton).Life);
        }
    }
    EXPECT_EQ(kinds.front(), efTurnMarker);
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), efHit), kinds.end());
    const auto lines = Log();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Ann skips turn");
    EXPECT_EQ(lines[2], "--------------------- Ann ends turn ---------------------");
    clock.Set(start + effects.back().Start + effects.back().Duration);
    logic.Frame();
    EXPECT_EQ(logic.MoveState(), msWaiting);
    EXPECT_EQ(out.EffectCount(), 0);  // caught up: the list is empty again
}

TEST_F(CombatLogicTest, HotSeatHandsTheBooksOver) {
    TDuel d = Board();
    GiveCards(d, 0, {Warrior});
    GiveCards(d, 1, {FireRain});
    Start(d, dmHotSeat);
    EXPECT_EQ(logic.ShownPlayer(), 0);
    ASSERT_TRUE(logic.Skip());
    Settle();
    EXPECT_EQ(logic.ShownPlayer(), 1);
    EXPECT_EQ(logic.Display().players[1].books[1].front().card, FireRain);
    ASSERT_TRUE(logic.Skip());  // player 1 acts now
    Settle();
    EXPECT_EQ(logic.ShownPlayer(), 0);
}

// A hot-seat duel taken up where the second player is to move shows that
// player's books, so someone can act.
TEST_F(CombatLogicTest, HotSeatStartsWithTheBooksOfThePlayerToMove) {
    TDuel d = Board();
    GiveCards(d, 1, {FireRain});
    d.CurPlayer = 1;
    Start(d, dmHotSeat);
    EXPECT_EQ(logic.ShownPlayer(), 1);
    EXPECT_TRUE(logic.CanAct());
    ASSERT_TRUE(logic.Skip());
    Settle();
    EXPECT_EQ(logic.ShownPlayer(), 0);
}

TEST_F(CombatLogicTest, AgainstTheComputerItsMoveComesFromTheWorkerAndIsPlayed) {
    TDuel d = Board(1);
    GiveCards(d, 1, {Warrior});
    auto brain = MakeBrain(false);
    brain->SeedChoice(7);
    Start(d, dmComputer, brain.get());
    EXPECT_EQ(logic.ShownPlayer(), 0);
    ASSERT_TRUE(logic.Skip());
    Settle();
    // The display has caught up with the computer's turn: it thinks on its worker.
    logic.Frame();
    EXPECT_EQ(logic.MoveState(), msThinking);
    EXPECT_FALSE(logic.CanAct());
    for (int i = 0; i < 2000 && logic.MoveState() == msThinking; ++i) {
        SleepMs(5);
        logic.Frame();
    }
    // Its result first (the music looks at the score), then the move.
    EXPECT_EQ(logic.MoveState(), msThought);
    EXPECT_TRUE(logic.EvaluationDone());
    logic.Frame();
    EXPECT_EQ(logic.MoveState(), msPlaying);
    EXPECT_EQ(logic.Duel().CurPlayer, 0);
    EXPECT_EQ(logic.Duel().TurnCount, 2);
    EXPECT_EQ(logic.AutosaveIndex(), 2);  // its move was saved before, like the player's
    Settle();
    EXPECT_EQ(logic.ShownPlayer(), 0);  // the computer's books are never shown
    EXPECT_TRUE(logic.CanAct());
}

TEST_F(CombatLogicTest, TheDuelIsSavedBeforeEveryMoveAndAMoveCanBeTakenBack) {
    TDuel d = Board();
    Start(d, dmHotSeat);
    const TDuel first = logic.Duel();
    ASSERT_TRUE(logic.Skip());
    ASSERT_EQ(FileSize64(autosave), 576);
    Settle();
    const TDuel second = logic.Duel();
    ASSERT_TRUE(logic.Skip());
    EXPECT_EQ(FileSize64(autosave), 768 + 576);
    TDuel read;
    ASSERT_TRUE(LoadRecord(read, autosave, 0));
    EXPECT_EQ(BuildSaveRecord(read), BuildSaveRecord(first));
    ASSERT_TRUE(LoadRecord(read, autosave, 768));
    EXPECT_EQ(BuildSaveRecord(read), BuildSaveRecord(second));
    Settle();
    // Taking back: the record before the last move, the file cut before it.
    ASSERT_TRUE(logic.Undo());
    EXPECT_EQ(BuildSaveRecord(logic.Duel()), BuildSaveRecord(second));
    EXPECT_EQ(logic.MoveState(), msUndoPause);
    EXPECT_EQ(logic.ShownPlayer(), 1);
    EXPECT_EQ(FileSize64(autosave), 767);
    EXPECT_EQ(logic.AutosaveIndex(), 1);
    clock.Advance(UndoPauseMs);
    logic.Frame();
    EXPECT_EQ(logic.MoveState(), msWaiting);
}

TEST_F(CombatLogicTest, TheEndOfTheDuelOpensTheBox) {
    struct Case {
        TDuelMode mode;
        int32_t controller1;
        std::string newDuel;  // empty: one button
        std::string text;     // the winner's name for two people at one computer
    };
    const Case cases[] = {
        {dmHotSeat, HumanController, "COMBAT\\NEWDUEL", "Ann won!"},
        {dmComputer, 1, "COMBAT\\NEWDUEL", "You won!"},
        {dmCampaign, 3, "", "You won!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        TDuel d = Board(c.controller1);
        test::Hurt(d, 12, 39);  // Bob's tower has 1 HP left
        Put(d, 2, Warrior);     // and nothing stands between
        rec.boxes.clear();
        Start(d, c.mode);
        ASSERT_TRUE(logic.Skip());
        EXPECT_TRUE(rec.boxes.empty());  // not before its effect plays
        Settle();
        ASSERT_EQ(rec.boxes.size(), 1u);
        EXPECT_EQ(rec.boxes[0].text, c.text);
        EXPECT_EQ(rec.boxes[0].newDuel, c.newDuel);
        EXPECT_EQ(rec.boxes[0].exit, "COMBAT\\GAMEOVER");
        EXPECT_TRUE(rec.Raised("Sound\\Play\\DuelWon"));
        EXPECT_TRUE(rec.Raised("Sound\\PlayMusic\\None"));
        EXPECT_EQ(Log().back(), "--- Duel over! Ann won! ---");
        EXPECT_FALSE(logic.CanAct());
        EXPECT_EQ(MenuMusicDue().load() > TickCount(), true);
    }
}

TEST_F(CombatLogicTest, AfterTheDuelIsOverTheBoardStaysAsItEnded) {
    TDuel d = Board(1);
    test::Hurt(d, 12, 39);
    Put(d, 2, Warrior);
    Start(d, dmComputer);
    const TDuelDisplay before = logic.Display();
    ASSERT_TRUE(logic.Skip());
    ASSERT_GE(logic.Duel().Winner, 0);
    // The rules have decided it, the display has not yet: no "Duel over" before its effect.
    EXPECT_FALSE(logic.DuelOverShown());
    Settle();
    EXPECT_TRUE(logic.DuelOverShown());
    // The rules began Bob's turn (its powers grew); the board does not show it.
    EXPECT_EQ(logic.Duel().Players[1].Powers[1], 11);
    for (int b = 1; b <= BookCount; ++b)
        EXPECT_EQ(logic.Display().players[1].powers[b], before.players[1].powers[b]) << b;
    EXPECT_FALSE(logic.Display().slots[12].occupied);
    Run(2000);
    EXPECT_EQ(logic.Display().players[1].powers[1], 10);
    EXPECT_FALSE(logic.CanAct());
}

TEST_F(CombatLogicTest, WhenTheComputerWinsTheDuelIsLost) {
    TDuel d = Board(1);
    test::Hurt(d, 6, 39);
    Put(d, 8, Warrior);  // faces Ann's tower across the empty slot 2
    d.CurPlayer = 1;
    auto brain = MakeBrain(false);
    Start(d, dmComputer, brain.get());
    for (int i = 0; i < 2000 && logic.MoveState() != msPlaying; ++i) {
        SleepMs(5);
        logic.Frame();
    }
    Settle();
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(rec.boxes[0].text, "You lost!");
    EXPECT_TRUE(rec.Raised("Sound\\Play\\DuelLost"));
    EXPECT_FALSE(rec.Raised("Sound\\Play\\DuelWon"));
}

TEST_F(CombatLogicTest, OnlineMovesGoOutAndComeIn) {
    TDuel d = Board(RemoteController);
    GiveCards(d, 0, {FireRain});
    Start(d, dmOnline, nullptr, 0);
    ASSERT_TRUE(logic.ClickBookCard(1, Index(FireRain)));
    ASSERT_EQ(rec.sent.size(), 1u);
    EXPECT_EQ(rec.sent[0], (TTurnData{FireRain, 0, static_cast<uint8_t>(10 - 2)}));
    EXPECT_FALSE(fs::exists(autosave));  // online duels are not saved
    // The opponent's move waits until the display has caught up.
    rec.incoming.push_back({Warrior, 9, 4});
    logic.Frame();
    EXPECT_EQ(logic.Duel().CurPlayer, 1);
    for (int i = 0; i < 3000 && logic.Duel().CurPlayer == 1; ++i) {
        clock.Advance(10);
        logic.Frame();
    }
    EXPECT_EQ(logic.Duel().CurPlayer, 0);
    EXPECT_EQ(logic.Duel().Slots[9].Card, Warrior);
    // Shown as the opponent sent it until its effects have played.
    EXPECT_EQ(logic.Display().players[1].powers[1], 4);
    Settle();
    EXPECT_EQ(logic.Display().players[1].powers[1], logic.Duel().Players[1].Powers[1]);
    // Leaving a running duel gives it up; an ended one not.
    logic.Leaving();
    EXPECT_EQ(rec.surrenders, 1);
    logic.OpponentSurrendered();
    Settle();
    EXPECT_EQ(logic.Duel().Winner, 0);
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(rec.boxes[0].newDuel, "");
    logic.Leaving();
    EXPECT_EQ(rec.surrenders, 1);
}

TEST_F(CombatLogicTest, OnlineTimeOuts) {
    struct Case {
        int value;
        std::string line;
        int winner;
    };
    const Case cases[] = {
        {15, "You have 15 seconds left to make your turn!", -1},
        {0, "Your time is over! You lost the game!", 1},
        {255, "Your opponent's time is over! You won the game!", 0},
    };
    for (const Case& c : cases) {
        Start(Board(RemoteController), dmOnline, nullptr, 0);
        rec.boxes.clear();
        logic.Timeout(c.value);
        Settle();
        EXPECT_EQ(Log().front(), c.line);
        EXPECT_EQ(logic.Duel().Winner, c.winner);
        EXPECT_EQ(rec.boxes.size(), c.winner < 0 ? 0u : 1u) << c.value;
    }
}

TEST_F(CombatLogicTest, ThePassObeysTheTutorial) {
    Start(Board(), dmCampaign);
    logic.skipAllowed = [] { return false; };
    EXPECT_FALSE(logic.Skip());
    logic.skipAllowed = [] { return true; };
    EXPECT_TRUE(logic.Skip());
}

TEST_F(CombatLogicTest, EachDuelPlaysTheOtherCombatTrack) {
    Start(Board(), dmHotSeat);
    const int first = TCombatLogic::MusicTrack();
    ASSERT_TRUE(first == 1 || first == 2);
    logic.StartPresentation();
    EXPECT_EQ(TCombatLogic::MusicTrack(), 3 - first);
    EXPECT_TRUE(rec.Raised("Sound\\PlayMusic\\Combat" + std::to_string(3 - first)));
    EXPECT_EQ(rec.tags.back(), 1);
}

TEST_F(CombatLogicTest, TheFirstMissionShowsItsHintsAndThePassWaitsForTheirSteps) {
    auto brain = MakeBrain(true);
    Start(test::MissionOneDuel(), dmCampaign, brain.get(), 0, false, true);
    Run(TutorialTurnDelayMs - 20);
    EXPECT_TRUE(rec.hints.empty());
    Run(40);
    ASSERT_EQ(rec.hints.size(), 1u);
    EXPECT_EQ(rec.hints[0], TutorialHints[HintIntro]);
    EXPECT_EQ(logic.HintShown(), HintIntro);
    // Each close of the box ("COMBAT\AFTERHINT") brings the next of the first three.
    for (int hint : {HintNumbers, HintSummonGremlin}) {
        logic.AfterHint(false);
        Run(TutorialGapMs + 20);
        ASSERT_EQ(rec.hints.back(), TutorialHints[hint]);
    }
    EXPECT_EQ(rec.targets.back(), (TTutorialTarget{TTutorialTarget::BookCard, 0, TutorialGremlin}));
    // It asks for the Gremlin: no pass; the Gremlin's pick puts the slot hint in its place.
    EXPECT_FALSE(logic.CanSkip());
    EXPECT_FALSE(logic.Skip());
    EXPECT_EQ(logic.StepCard(), TutorialGremlin);
    ASSERT_TRUE(logic.ClickBookCard(5, Index(TutorialGremlin)));
    logic.Frame();
    ASSERT_EQ(rec.hints.size(), 4u);
    EXPECT_EQ(rec.hints[3], TutorialHints[HintGremlinSlot]);
    EXPECT_EQ(rec.targets[3], (TTutorialTarget{TTutorialTarget::Slot, 5, 0}));
    ASSERT_TRUE(logic.ClickSlot(5));
    logic.Frame();
    ASSERT_EQ(rec.hints.size(), 5u);
    EXPECT_EQ(rec.hints[4], TutorialHints[HintOneAction]);
    EXPECT_EQ(rec.hintsClosed, 0);  // each took the other's place in the box
    // Ticking the box ends the tutorial.
    logic.AfterHint(true);
    Settle();
    ComputerMoves();
    EXPECT_TRUE(logic.CanSkip());
    Run(5000);
    EXPECT_EQ(rec.hints.size(), 5u);
    EXPECT_FALSE(logic.TutorialOn());
}

TEST_F(CombatLogicTest, WithTipsOffTheFirstMissionHasNoHints) {
    Start(test::MissionOneDuel(), dmCampaign, nullptr, 0, false, false);
    Run(3000);
    EXPECT_TRUE(rec.hints.empty());
    EXPECT_TRUE(logic.Skip());
}

TEST_F(CombatLogicTest, UndoTakesBackTheComputersReplyWithThePlayersMove) {
    struct Case {
        TDuelMode mode;
        int32_t controller1;
        bool campaignBrain;
    };
    for (const Case& c : {Case{dmComputer, 1, false}, Case{dmCampaign, 3, true}}) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        TDuel d = Board(c.controller1);
        GiveCards(d, 0, {FireRain});
        GiveCards(d, 1, {Warrior});
        auto brain = MakeBrain(c.campaignBrain);
        Start(d, c.mode, brain.get());
        EXPECT_FALSE(logic.CanUndo());  // nothing to take back yet
        const TDuel before = logic.Duel();
        ASSERT_TRUE(logic.ClickBookCard(1, Index(FireRain)));
        EXPECT_FALSE(logic.CanUndo());  // while the move plays back
        Settle();
        logic.Frame();
        ASSERT_EQ(logic.MoveState(), msThinking);
        EXPECT_FALSE(logic.CanUndo());  // while the computer thinks
        EXPECT_FALSE(logic.UndoMove());
        ComputerMoves();
        const int storedMoves = rec.computerMoves;
        ASSERT_TRUE(logic.CanUndo());
        ASSERT_TRUE(logic.UndoMove());
        EXPECT_EQ(BuildSaveRecord(logic.Duel()), BuildSaveRecord(before));
        EXPECT_EQ(logic.Duel().TurnCount, 0);
        EXPECT_EQ(logic.ScreenPlayer(), 0);
        EXPECT_EQ(logic.Display().players[0].powers[1], 10);
        EXPECT_EQ(logic.AutosaveIndex(), 0);
        EXPECT_EQ(Log().back(), "--- Ann takes the move back ---");
        // The campaign stores the duel as it is now.
        EXPECT_EQ(rec.computerMoves, storedMoves + (c.mode == dmCampaign ? 1 : 0));
        EXPECT_FALSE(logic.CanUndo());  // that was the duel's first move
        Run(UndoPauseMs + 100);
        EXPECT_EQ(logic.MoveState(), msWaiting);  // the player's turn: the computer waits
        EXPECT_TRUE(logic.CanAct());
        // The duel goes on from there, saved from its start again.
        ASSERT_TRUE(logic.Skip());
        EXPECT_EQ(FileSize64(autosave), 576);
    }
}

TEST_F(CombatLogicTest, UndoInHotSeatTakesBackTheLastMoveOnly) {
    Start(Board(), dmHotSeat);
    const TDuel first = logic.Duel();
    ASSERT_TRUE(logic.Skip());
    Settle();
    const TDuel second = logic.Duel();
    ASSERT_TRUE(logic.Skip());
    Settle();
    ASSERT_TRUE(logic.UndoMove());  // the second player's pass
    EXPECT_EQ(BuildSaveRecord(logic.Duel()), BuildSaveRecord(second));
    EXPECT_EQ(logic.Duel().TurnCount, 1);
    EXPECT_EQ(logic.ShownPlayer(), 1);
    ASSERT_TRUE(logic.UndoMove());  // and the first one's, while the pause runs
    EXPECT_EQ(BuildSaveRecord(logic.Duel()), BuildSaveRecord(first));
    EXPECT_EQ(logic.Duel().TurnCount, 0);
    EXPECT_EQ(logic.ShownPlayer(), 0);
    EXPECT_FALSE(logic.CanUndo());
}

TEST_F(CombatLogicTest, UndoIsNotThereOnlineNorWhereTheDuelForbidsItNorAfterTheEnd) {
    // Online the opponent has seen the move.
    Start(Board(RemoteController), dmOnline, nullptr, 0);
    ASSERT_TRUE(logic.Skip());
    rec.incoming.push_back({SkipCard, 0, 0});
    for (int i = 0; i < 3000 && !logic.CanAct(); ++i) {
        clock.Advance(10);
        logic.Frame();
    }
    ASSERT_TRUE(logic.CanAct());
    EXPECT_FALSE(logic.CanUndo());
    EXPECT_FALSE(logic.UndoMove());
    // A duel that does not allow it (the campaign with the option off).
    Start(Board(), dmHotSeat, nullptr, 0, false);
    ASSERT_TRUE(logic.Skip());
    Settle();
    EXPECT_FALSE(logic.CanUndo());
    EXPECT_FALSE(logic.UndoMove());
    // The duel is over: its result stands.
    TDuel d = Board();
    test::Hurt(d, 12, 39);
    Put(d, 2, Warrior);
    Start(d, dmHotSeat);
    ASSERT_TRUE(logic.Skip());
    Settle();
    ASSERT_EQ(logic.Duel().Winner, 0);
    EXPECT_FALSE(logic.CanUndo());
    EXPECT_FALSE(logic.UndoMove());
}

TEST_F(CombatLogicTest, AChosenCardCanBePutBack) {
    TDuel d = Board();
    GiveCards(d, 0, {Warrior});
    Start(d, dmHotSeat);
    EXPECT_FALSE(logic.CancelSelection());  // nothing chosen
    ASSERT_TRUE(logic.ClickBookCard(1, Index(Warrior)));
    ASSERT_EQ(logic.SelectedCard(), Warrior);
    EXPECT_TRUE(logic.CanPlaceSelected(2));
    // Escape, a right click or a click beside the board: the free slots go dark.
    EXPECT_TRUE(logic.CancelSelection());
    EXPECT_EQ(logic.SelectedCard(), 0);
    EXPECT_FALSE(logic.CanPlaceSelected(2));
    EXPECT_FALSE(logic.ClickSlot(2));
    EXPECT_EQ(logic.MoveState(), msWaiting);
    // A second click on the chosen card puts it back too.
    ASSERT_TRUE(logic.ClickBookCard(1, Index(Warrior)));
    ASSERT_TRUE(logic.ClickBookCard(1, Index(Warrior)));
    EXPECT_EQ(logic.SelectedCard(), 0);
    EXPECT_FALSE(logic.Duel().Slots[2].Occupied());
}

TEST_F(CombatLogicTest, ACardThatCannotBePlayedSaysWhy) {
    TDuel d = Board(1);
    GiveCards(d, 0, {Fireball, Warrior});
    for (int b = 1; b <= BookCount; ++b)
        d.Players[0].Powers[b] = 3;
    d.UpdateCosts();
    d.UpdatePlayable();
    Start(d, dmComputer);
    ASSERT_FALSE(logic.Display().players[0].books[1][Index(Fireball)].playable);
    EXPECT_FALSE(logic.ClickBookCard(1, Index(Fireball)));
    EXPECT_EQ(logic.MoveState(), msWaiting);
    EXPECT_EQ(logic.SelectedCard(), 0);
    EXPECT_TRUE(rec.Raised("Sound\\Play\\CardDenied"));
    EXPECT_EQ(logic.Notice(), "Not enough Fire Power: Fireball costs 5, you have 3");
    EXPECT_EQ(logic.NoticeCard(), Fireball);
    // It stays a while, and goes when the mouse comes to another card.
    clock.Advance(NoticeMs - 10);
    EXPECT_FALSE(logic.Notice().empty());
    logic.HoverBookCard(1, Index(Warrior));
    EXPECT_TRUE(logic.Notice().empty());
    EXPECT_FALSE(logic.ClickBookCard(1, Index(Fireball)));
    clock.Advance(NoticeMs);
    EXPECT_TRUE(logic.Notice().empty());
    // A creature that is affordable but has nowhere to go.
    for (int s : {1, 2, 3, 4, 5})
        Put(d, s, Skeleton);
    for (int b = 1; b <= BookCount; ++b)
        d.Players[0].Powers[b] = 10;
    d.UpdateCosts();
    d.UpdatePlayable();
    Start(d, dmComputer);
    EXPECT_FALSE(logic.ClickBookCard(1, Index(Warrior)));
    EXPECT_EQ(logic.Notice(), "No free slot for Goblin Warrior");
    // Not the player's turn: no answer at all.
    rec.signals.clear();
    ASSERT_TRUE(logic.Skip());
    EXPECT_FALSE(logic.ClickBookCard(1, Index(Fireball)));
    EXPECT_FALSE(rec.Raised("Sound\\Play\\CardDenied"));
}

TEST_F(CombatLogicTest, LeavingARunningDuelIsAskedFirst) {
    Start(Board(1), dmComputer);
    EXPECT_EQ(logic.LeaveQuestion(), "Leave the duel?");
    Start(Board(RemoteController), dmOnline, nullptr, 0);
    EXPECT_EQ(logic.LeaveQuestion(), "Surrender and leave?");
    // Over: nothing to ask.
    logic.OpponentSurrendered();
    EXPECT_EQ(logic.LeaveQuestion(), "");
}

TEST_F(CombatLogicTest, TheTurnCounterCountsTheSameInEveryMode) {
    // Each player's first move is turn 1, while its effects play back too;
    // the next move of the first player is turn 2.
    auto brain = MakeBrain(false);
    for (const auto& [mode, controller] :
         {std::pair{dmHotSeat, HumanController}, std::pair{dmComputer, 1}}) {
        SCOPED_TRACE(static_cast<int>(mode));
        Start(Board(controller), mode, brain.get());
        EXPECT_EQ(logic.TurnNumber(), 1);
        ASSERT_TRUE(logic.Skip());
        EXPECT_EQ(logic.TurnNumber(), 1);
        Settle();
        EXPECT_EQ(logic.TurnNumber(), 1);  // the second player's first move
        if (mode == dmHotSeat) {
            ASSERT_TRUE(logic.Skip());
        } else {
            for (int i = 0; i < 2000 && logic.MoveState() != msPlaying; ++i) {
                SleepMs(2);
                logic.Frame();
            }
        }
        ASSERT_EQ(logic.MoveState(), msPlaying);
        EXPECT_EQ(logic.Duel().TurnCount, 2);
        EXPECT_EQ(logic.TurnNumber(), 1);  // its playback
        Settle();
        EXPECT_EQ(logic.TurnNumber(), 2);
    }
    logic.StopThinking();
}

TEST_F(CombatLogicTest, TheLogTellsWhoBuiltAndEnchanted) {
    // Fire books longer than their open part, so a tower opens two more cards.
    const int fire[] = {TowerOfFire,       Warrior,         FireRain,
                        Fireball,          IdOf("Cultist"), IdOf("Goblin Spell-caster"),
                        IdOf("Fire Storm")};
    TDuel d = Board(RemoteController);
    for (int player = 0; player < 2; ++player) {
        for (int i = 0; i < 7; ++i) {
            d.Players[player].Books[1][i + 1] = static_cast<uint8_t>(fire[i]);
            d.Players[player].Costs[1][i + 1] = static_cast<uint8_t>(CardInfo(fire[i]).Cost);
        }
    }
    GiveCards(d, 1, {Stakes});
    Start(d, dmOnline, nullptr, 0);
    ASSERT_TRUE(logic.ClickBookCard(1, Index(TowerOfFire)));
    Settle();
    EXPECT_TRUE(Logged("Ann builds Tower of Fire on Mage Tower"));
    EXPECT_TRUE(Logged("Ann receives a card: Cultist"));
    EXPECT_TRUE(Logged("Ann receives a card: Goblin Spell-caster"));
    // The opponent's enchantment, then its tower: its new cards stay unnamed.
    rec.incoming.push_back({Stakes, 0, 3});
    for (int i = 0; i < 3000 && logic.Duel().CurPlayer == 1; ++i) {
        clock.Advance(10);
        logic.Frame();
    }
    Settle();
    EXPECT_TRUE(Logged("Tower enchantment installed by Bob: Stakes"));
    ASSERT_TRUE(logic.Skip());
    Settle();
    rec.incoming.push_back({TowerOfFire, 0, 10});
    for (int i = 0; i < 3000 && logic.Duel().CurPlayer == 1; ++i) {
        clock.Advance(10);
        logic.Frame();
    }
    Settle();
    EXPECT_TRUE(Logged("Bob builds Tower of Fire on Mage Tower"));
    const auto lines = Log();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Bob receives a new card"), 2);
}

TEST_F(CombatLogicTest, TheLogScrollsBackToItsFirstLineAndNoFurther) {
    TDuel d = Board();
    Start(d, dmHotSeat);
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(logic.Skip());
        Settle();
    }
    const int lines = out.CombatLogCount();
    ASSERT_GE(lines, 12);
    // Without the screen's word: 19 pixels a line.
    logic.ScrollLog(100000);
    EXPECT_EQ(logic.LogScroll(), CombatLogLineHeight * lines);
    // The screen has 20 rows of which 13 show: it goes back 7 rows, no more.
    logic.SetLogScrollLimit((20 - 13) * CombatLogLineHeight);
    EXPECT_EQ(logic.LogScroll(), 7 * CombatLogLineHeight);
    logic.ScrollLog(100000);
    EXPECT_EQ(logic.LogScroll(), 7 * CombatLogLineHeight);
    logic.ScrollLog(-100000);
    EXPECT_EQ(logic.LogScroll(), 0);
}

TEST(CombatLogRows, LongLinesWrapAtBlanksAndGoOnIndented) {
    // 6 pixels a character, 120 pixels a row, 12 less on the rows that go on.
    const auto measure = [](const std::string& s) { return static_cast<int>(s.size()) * 6; };
    using Rows = std::vector<std::string>;
    EXPECT_EQ(TCombatLogic::WrapLogLine("Skeleton dies", 120, 12, measure), Rows{"Skeleton dies"});
    EXPECT_EQ(
        TCombatLogic::WrapLogLine(
            "Ann receives cards: Demon Tech-Priest, North Troll, Earth Elemental, Ancient Dragon",
            120, 12, measure),
        (Rows{"Ann receives cards:", "\tDemon Tech-Priest,", "\tNorth Troll, Earth",
              "\tElemental, Ancient", "\tDragon"}));
    // A word wider than a row stands alone; a turn line is never cut.
    EXPECT_EQ(TCombatLogic::WrapLogLine(std::string(30, 'x') + " y", 120, 12, measure),
              (Rows{std::string(30, 'x'), "\ty"}));
    const std::string turn = "--------------------- Ann ends turn ---------------------";
    EXPECT_EQ(TCombatLogic::WrapLogLine(turn, 120, 12, measure), Rows{turn});
}

TEST(CombatChat, LongLinesAreCutAtABlankInTheSecondHalf) {
    // (1024 div 4 + 30) div 8 = 35 characters a line.
    const std::string text = "one two three four five six seven eight nine ten";
    const auto parts = TCombatLogic::WrapChat(text, 1024);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0], "one two three four five six seven");
    EXPECT_EQ(parts[1], "eight nine ten");
    const auto word = TCombatLogic::WrapChat(std::string(80, 'x'), 1024);
    EXPECT_EQ(word.size(), 3u);
    EXPECT_EQ(word[0].size(), 35u);
}

}  // namespace
}  // namespace orv
