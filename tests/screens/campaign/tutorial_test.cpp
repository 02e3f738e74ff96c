// The first mission's tutorial on the mission's board: the first hints follow
// one another from the start, the Gremlin's pick and summoning lead through
// their hints, each timed hint waits for its turn and for the board to agree
// with what it says, the catapult and pass hints come only when they are
// true, a step refuses the pass while its card can be played, and ticking
// the box ends it all.
#include <gtest/gtest.h>

#include <functional>

#include "game/rules/card_catalogue.h"
#include "game/screens/campaign/tutorial.h"
#include "tests/screens/combat/mission_one_fixture.h"
#include "tests/support/duel_fixtures.h"

namespace orv {
namespace {

using test::Put;

bool Shows(const TTutorialAction& a, int hint) {
    return a.kind == TTutorialAction::Show && a.hint == hint;
}

void Clear(TDuel& d, int slot) {
    d.Slots[slot] = TSlot{};
}

class TutorialTest : public ::testing::Test {
protected:
    void TearDown() override { ResetCardCatalogue(); }

    TTutorialAction Step(int64_t at, bool heroToMove = true, int selected = 0) {
        now = at;
        return tutorial.Step(duel, now, heroToMove, selected);
    }
    // Shows and closes the first three hints; now is past the quiet time after them.
    void ThroughIntro() {
        tutorial.Begin(0);
        ASSERT_TRUE(Shows(Step(TutorialTurnDelayMs), HintIntro));
        for (int hint : {HintNumbers, HintSummonGremlin}) {
            tutorial.HintClosed(false, now);
            ASSERT_TRUE(Shows(Step(now + TutorialGapMs), hint));
        }
        tutorial.HintClosed(false, now);
        now += TutorialGapMs;
    }
    // The hero's turn reached the screen.
    void Turn(int turnCount) {
        duel.TurnCount = static_cast<uint16_t>(turnCount);
        duel.CurPlayer = 0;
        tutorial.TurnStarted(duel, now);
    }
    void Power(int book, int value) { duel.Players[0].Powers[book] = value; }

    TDuel duel = test::MissionOneDuel();
    TTutorial tutorial{true};
    int64_t now = 0;
};

TEST_F(TutorialTest, TheMissionBoardIsTheOneTheHintsSpeakOf) {
    EXPECT_EQ(duel.Slots[6].Card, HeroCard);
    EXPECT_EQ(duel.Slots[6].HP, 10);
    EXPECT_EQ(duel.Players[1].Controller, 3);
    for (int card : {TutorialFirebolt, TutorialWallOfIce, TutorialGremlin, TutorialAcidFog, 53})
        EXPECT_TRUE(TTutorial::HeroHasCard(duel, card)) << card;
    EXPECT_EQ(duel.Slots[10].Card, TutorialCatapult);
    EXPECT_EQ(CardInfo(TutorialCatapult).Name, "Goblin Catapult");
    EXPECT_EQ(CardInfo(TutorialPeasant).Name, "Peasant");
    EXPECT_EQ(CardInfo(TutorialDryad).Name, "Dryad");
}

TEST_F(TutorialTest, TheFirstHintsFollowOneAnotherFromTheStart) {
    tutorial.Begin(0);
    EXPECT_EQ(Step(TutorialTurnDelayMs - 1).kind, TTutorialAction::None);
    EXPECT_EQ(Step(TutorialTurnDelayMs, false).kind,
              TTutorialAction::None);  // not while the opponent moves
    ASSERT_TRUE(Shows(Step(TutorialTurnDelayMs), HintIntro));
    // It points at one of the enemy's creatures.
    const TTutorialTarget intro = tutorial.Target(duel);
    ASSERT_EQ(intro.kind, TTutorialTarget::Slot);
    EXPECT_EQ(duel.Slots[intro.slot].Owner, 1);
    EXPECT_EQ(Step(5000).kind, TTutorialAction::None);  // one at a time
    EXPECT_TRUE(tutorial.SkipAllowed(duel));

    tutorial.HintClosed(false, 5000);
    EXPECT_EQ(Step(5000 + TutorialGapMs - 1).kind, TTutorialAction::None);
    ASSERT_TRUE(Shows(Step(5000 + TutorialGapMs), HintNumbers));
    const TTutorialTarget numbers = tutorial.Target(duel);
    ASSERT_EQ(numbers.kind, TTutorialTarget::Slot);
    EXPECT_EQ(duel.Slots[numbers.slot].Card, TutorialPeasant);

    tutorial.HintClosed(false, 6000);
    ASSERT_TRUE(Shows(Step(6000 + TutorialGapMs), HintSummonGremlin));
    EXPECT_EQ(tutorial.Target(duel),
              (TTutorialTarget{TTutorialTarget::BookCard, 0, TutorialGremlin}));
    // It asks for the Gremlin: no pass while the Gremlin can be summoned.
    EXPECT_FALSE(tutorial.SkipAllowed(duel));
    EXPECT_EQ(tutorial.StepCard(duel), TutorialGremlin);
    Power(5, 1);  // Craft power below its cost
    EXPECT_TRUE(tutorial.SkipAllowed(duel));
}

TEST_F(TutorialTest, PickingAndPlacingTheGremlinLeadThroughItsHints) {
    tutorial.Begin(0);
    for (int hint : {HintIntro, HintNumbers}) {
        ASSERT_TRUE(Shows(Step(now + TutorialTurnDelayMs), hint));
        tutorial.HintClosed(false, now);
    }
    ASSERT_TRUE(Shows(Step(now + TutorialGapMs), HintSummonGremlin));
    // Picking the Gremlin answers the hint: the slot hint takes its place at once.
    tutorial.CardSelected(TutorialGremlin, now);
    ASSERT_TRUE(Shows(Step(now, true, TutorialGremlin), HintGremlinSlot));
    EXPECT_EQ(tutorial.Target(duel),
              (TTutorialTarget{TTutorialTarget::Slot, 5, 0}));  // second line
    EXPECT_FALSE(tutorial.SkipAllowed(duel));
    // Placing it: the news of the attack phase comes while the move plays.
    duel.MakeMove(TutorialGremlin, 5);
    tutorial.MovePlayed(0, TutorialGremlin, now);
    ASSERT_TRUE(Shows(Step(now + 10, false), HintOneAction));
    EXPECT_TRUE(tutorial.SkipAllowed(duel));
    tutorial.HintClosed(false, now);
    // A second pick of the Gremlin brings no second slot hint.
    duel.TurnCount = 2;
    duel.CurPlayer = 0;
    tutorial.CardSelected(TutorialGremlin, now);
    EXPECT_EQ(Step(now + TutorialGapMs, true, TutorialGremlin).kind, TTutorialAction::None);
}

TEST_F(TutorialTest, TheGremlinHintIsLeftOutWhenTheArmyIsNoLongerPeasantsOnly) {
    tutorial.Begin(0);
    for (int hint : {HintIntro, HintNumbers}) {
        ASSERT_TRUE(Shows(Step(now + TutorialTurnDelayMs), hint));
        tutorial.HintClosed(false, now);
    }
    Put(duel, 2, TutorialGremlin);  // the player summoned one without being asked
    EXPECT_EQ(Step(now + TutorialGapMs).kind, TTutorialAction::None);
    // The turn hints still come.
    Turn(2);
    EXPECT_TRUE(Shows(Step(now + TutorialTurnDelayMs), HintPower));
    EXPECT_EQ(tutorial.Target(duel).kind, TTutorialTarget::Powers);
}

TEST_F(TutorialTest, EachTimedHintWaitsForItsTurnAndForTheBoard) {
    struct Case {
        int turn;
        int hint;
        int card;                            // the card it points at, 0 none
        std::function<void(TDuel&)> untrue;  // a board where what it says is not so
        std::function<void(TDuel&)> truth;   // and the board that makes it so
    };
    const Case cases[] = {
        {2, HintSecondGremlin, TutorialGremlin, [](TDuel&) {},
         [](TDuel& d) { Put(d, 4, TutorialGremlin); }},
        {4, HintFirebolt, TutorialFirebolt, [](TDuel& d) { d.Players[0].Powers[1] = 2; },
         [](TDuel& d) { d.Players[0].Powers[1] = 3; }},
        {6, HintWallPower, TutorialWallOfIce, [](TDuel& d) { Put(d, 2, TutorialPeasant); },
         [](TDuel& d) { Clear(d, 1); }},
        {8, HintAcidFog, TutorialAcidFog,
         [](TDuel& d) {
             for (int s = 7; s <= 11; ++s)
                 Clear(d, s);
             Put(d, 7, TutorialWallOfIce);  // a building is no creature
         },
         [](TDuel& d) { Put(d, 8, 70); }},
        {10, HintDryads, 0, [](TDuel&) {}, [](TDuel&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hint);
        duel = test::MissionOneDuel();
        tutorial = TTutorial(true);
        ThroughIntro();
        for (int b = 1; b <= BookCount; ++b)
            Power(b, 6);
        if (c.hint == HintSecondGremlin) {
            // Turn 2 begins with the news about power.
            Turn(2);
            ASSERT_TRUE(Shows(Step(now + TutorialTurnDelayMs), HintPower));
            tutorial.HintClosed(false, now);
            now += TutorialGapMs;
        }
        c.untrue(duel);
        Turn(c.turn - 1);  // an odd turn count never belongs to the hero: no timer
        Turn(c.turn);
        EXPECT_EQ(Step(now + TutorialTurnDelayMs - 1).kind, TTutorialAction::None);
        if (c.hint != HintDryads) {
            EXPECT_EQ(Step(now + TutorialTurnDelayMs).kind, TTutorialAction::None);
            // Two turns on, the board agrees: the hint comes then.
            c.truth(duel);
            Turn(c.turn + 2);
        }
        ASSERT_TRUE(Shows(Step(now + TutorialTurnDelayMs), c.hint));
        if (c.card) {
            EXPECT_EQ(tutorial.Target(duel),
                      (TTutorialTarget{TTutorialTarget::BookCard, 0, c.card}));
            EXPECT_EQ(tutorial.StepCard(duel), c.card);
        }
    }
}

TEST_F(TutorialTest, TheDryadHintIsLeftOutForAHeroWithDryads) {
    ThroughIntro();
    TDuelPlayer& hero = duel.Players[0];
    hero.Books[3][++hero.TopIndex[3]] = TutorialDryad;
    Turn(10);
    EXPECT_EQ(Step(now + TutorialTurnDelayMs).kind, TTutorialAction::None);
    EXPECT_EQ(Step(now + 60000).kind, TTutorialAction::None);
}

TEST_F(TutorialTest, TheWallHintsFollowThePickAndCloseWhenItIsPlaced) {
    ThroughIntro();
    Power(2, 6);
    Turn(6);
    ASSERT_TRUE(Shows(Step(now + TutorialTurnDelayMs), HintWallPower));
    tutorial.CardSelected(TutorialWallOfIce, now);
    ASSERT_TRUE(Shows(Step(now, true, TutorialWallOfIce), HintWallLine));
    EXPECT_EQ(tutorial.Target(duel), (TTutorialTarget{TTutorialTarget::Slot, 2, 0}));  // first line
    // Another pick takes the hint away.
    EXPECT_EQ(Step(now + 10, true, TutorialGremlin).kind, TTutorialAction::Close);
    EXPECT_EQ(tutorial.Shown(), -1);
}

TEST_F(TutorialTest, TheCatapultHintNeedsABuildingOfTheHerosToHit) {
    ThroughIntro();
    Turn(12);
    EXPECT_EQ(Step(now + TutorialTurnDelayMs).kind, TTutorialAction::None);
    Put(duel, 2, TutorialWallOfIce);
    Turn(14);
    // Like a turn's own hints, it waits a moment after the turn began.
    EXPECT_EQ(Step(now + TutorialTurnDelayMs - 1).kind, TTutorialAction::None);
    ASSERT_TRUE(Shows(Step(now + 1), HintCatapult));
    EXPECT_EQ(tutorial.Target(duel), (TTutorialTarget{TTutorialTarget::Slot, 10, 0}));
}

TEST(TutorialBoard, PassingWinsOnlyWhenTheOpponentCanDoNothingAboutIt) {
    struct Case {
        const char* what;
        int skeletonHP;  // the opponent's one unit, facing a Peasant
        int enemyPower;  // in every book, and its growth
        bool wins;
    };
    const Case cases[] = {
        {"the Peasant kills it now", 2, 5, true},
        {"in two rounds, the opponent without power", 4, 0, true},
        {"in two rounds, but the opponent could summon", 4, 1, false},
        {"too strong to fall", 100, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TDuel d = test::MissionOneDuel("SLOT01=137;SLOT09=70");
        d.Slots[9].HP = static_cast<int8_t>(c.skeletonHP);
        for (int b = 1; b <= BookCount; ++b) {
            d.Players[1].Powers[b] = c.enemyPower;
            d.Players[1].Growth[b] = static_cast<uint8_t>(c.enemyPower);
        }
        EXPECT_EQ(TTutorial::PassingWins(d), c.wins);
    }
    ResetCardCatalogue();
}

TEST_F(TutorialTest, ThePassHintComesFirstAndOnlyWhenPassingWins) {
    duel = test::MissionOneDuel("SLOT01=137;SLOT09=70/3/2");
    ThroughIntro();
    Power(1, 6);
    Turn(4);  // the Firebolt is due too
    ASSERT_TRUE(Shows(Step(now + TutorialTurnDelayMs), HintSkip));
    EXPECT_EQ(tutorial.Target(duel).kind, TTutorialTarget::SkipButton);
    EXPECT_TRUE(tutorial.SkipAllowed(duel));
    // Playing something else instead takes it away.
    tutorial.MovePlayed(0, TutorialFirebolt, now);
    EXPECT_EQ(Step(now + 10, false).kind, TTutorialAction::Close);

    // Not when the opponent still has a chance.
    duel = test::MissionOneDuel("SLOT01=137;SLOT09=70/3/8");
    tutorial = TTutorial(true);
    ThroughIntro();
    Turn(12);
    EXPECT_EQ(Step(now + TutorialTurnDelayMs).kind, TTutorialAction::None);
}

TEST_F(TutorialTest, AStepRefusesThePassUntilTheHerosMove) {
    ThroughIntro();
    Power(1, 5);
    Turn(4);
    ASSERT_TRUE(Shows(Step(now + TutorialTurnDelayMs), HintFirebolt));
    EXPECT_FALSE(tutorial.SkipAllowed(duel));
    // Closing the box does not end the step: the turn it asks for does.
    tutorial.HintClosed(false, now);
    EXPECT_FALSE(tutorial.SkipAllowed(duel));
    Power(1, 2);  // cannot be cast now
    EXPECT_TRUE(tutorial.SkipAllowed(duel));
    Power(1, 5);
    EXPECT_FALSE(tutorial.SkipAllowed(duel));
    tutorial.MovePlayed(0, TutorialFirebolt, now);
    EXPECT_TRUE(tutorial.SkipAllowed(duel));

    // Cast while it is shown: it closes.
    duel = test::MissionOneDuel();
    tutorial = TTutorial(true);
    ThroughIntro();
    Power(1, 5);
    Turn(4);
    ASSERT_TRUE(Shows(Step(now + TutorialTurnDelayMs), HintFirebolt));
    duel.MakeMove(TutorialFirebolt, 0);
    tutorial.MovePlayed(0, TutorialFirebolt, now);
    EXPECT_EQ(Step(now + 10, false).kind, TTutorialAction::Close);
}

TEST_F(TutorialTest, TickingTheBoxEndsTheTutorial) {
    tutorial.Begin(0);
    ASSERT_TRUE(Shows(Step(TutorialTurnDelayMs), HintIntro));
    tutorial.HintClosed(true, 1000);
    EXPECT_FALSE(tutorial.Enabled());
    EXPECT_EQ(tutorial.Shown(), -1);
    Turn(4);
    EXPECT_EQ(Step(60000).kind, TTutorialAction::None);
    EXPECT_TRUE(tutorial.SkipAllowed(duel));

    TTutorial off;  // tips were off from the start
    off.Begin(0);
    EXPECT_EQ(off.Step(duel, 60000, true, 0).kind, TTutorialAction::None);
}

}  // namespace
}  // namespace orv
