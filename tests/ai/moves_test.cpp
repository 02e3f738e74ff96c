// The estimate of the opponent's cards and move generation.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/ai/brain.h"
#include "tests/ai/ai_fixtures.h"

namespace orv::test {
namespace {

TEST(EstimateEnemyCards, OrdinaryDuel) {
    // The brain moves for player 0; player 1 has played Snow Wolf (25) and
    // built Tower of Ice (28).
    TDuel d = Board();
    d.Players[1].MarkUsed(25);
    d.Players[1].MarkUsed(28);
    Put(d, 12, 28);
    GiveCards(d, 0, {26});          // visible in the brain's Ice book
    d.Players[0].Books[2][6] = 30;  // in the brain's book, but hidden
    TBrain brain;
    brain.EstimateEnemyCards(d);
    struct Case {
        int card;
        int weight;
        const char* why;
    };
    const Case cases[] = {
        {SkipCard, 100, "the pass"},
        {25, 100, "played already"},
        {28, 0, "a tower it played: only the next step counts"},
        {35, 100, "the next tower of its line"},
        {43, 0, "two steps up its line"},
        {6, 0, "a first tower of another line"},
        {32, 50, "an advanced card of its tower's book"},
        {7, 0, "an advanced card of another book"},
        {26, 0, "visible in the brain's books"},
        {30, 50, "in the brain's books at a hidden position"},
        {50, 50, "an ordinary card"},
        {126, 0, "a campaign card"},
        {2, 0, "a derived card"},
        {23, 0, "a blank entry"},
        {103, 0, "a card without a kind"},
        {119, 0, "a Special book card"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(brain.EnemyWeight(c.card), c.weight) << c.why;
}

TEST(EstimateEnemyCards, MageTowerOpensTheFirstTowersAndNoAdvancedCard) {
    TDuel d = Board();
    TBrain brain;
    brain.EstimateEnemyCards(d);
    for (int tower : {6, 28, 51, 75, 102})
        EXPECT_EQ(brain.EnemyWeight(tower), 100) << tower;
    for (int tower : {15, 107, 103})
        EXPECT_EQ(brain.EnemyWeight(tower), 0) << tower;
    for (int advanced : {7, 32, 64, 88})
        EXPECT_EQ(brain.EnemyWeight(advanced), 0) << advanced;
}

TEST(EstimateEnemyCards, CampaignListsExactlyTheOpponentsBooks) {
    TDuel d = Board();
    GiveCards(d, 1, {25, 50, 64, 126});  // 64 and 126 would be 0 in an ordinary duel
    d.Players[1].Books[3][8] = 53;       // hidden positions count too
    d.Players[1].MarkUsed(20);           // played, but not in its books
    TBrain brain;
    brain.KnowsCards = 2;
    brain.EstimateEnemyCards(d);
    std::vector<int> listed;
    for (int c = FirstCardId; c <= LastCardId; ++c) {
        if (brain.EnemyWeight(c) == 0) continue;
        EXPECT_EQ(brain.EnemyWeight(c), 100) << c;
        listed.push_back(c);
    }
    EXPECT_EQ(listed, (std::vector<int>{SkipCard, 25, 50, 53, 64, 126}));
}

TEST(GenerateMoves, PassFirstThenCardsInIdOrderOncePerEmptySlot) {
    TDuel d = Board();
    for (int b = 1; b <= BookCount; ++b)
        d.Players[0].Powers[b] = 10;
    Put(d, 1, 25);
    Put(d, 3, 25);
    TBrain brain;
    brain.AIPlayer = 0;
    // Snow Wolf, Fire Rain, Watch Tower, Stakes, Tower of Fire, and Dragon
    // that costs more than the power.
    for (int c : {25, 4, 5, 10, 6, 20})
        brain.OwnCards[c + 1] = 100;
    brain.GenerateMoves(d);
    const std::vector<uint16_t> expected = {
        0,
        MoveWord(4, 0),
        MoveWord(5, 2),
        MoveWord(5, 4),
        MoveWord(5, 5),
        MoveWord(6, 0),
        MoveWord(10, 0),
        MoveWord(25, 2),
        MoveWord(25, 4),
        MoveWord(25, 5),
    };
    EXPECT_EQ(brain.Moves, expected);
    EXPECT_EQ(brain.MoveCount, static_cast<int>(expected.size()));

    // The opponent's moves come from the estimate, on its own side.
    d.CurPlayer = 1;
    for (int b = 1; b <= BookCount; ++b)
        d.Players[1].Powers[b] = 3;
    brain.EnemyCards.fill(0);
    brain.EnemyCards[0] = 100;
    brain.EnemyCards[25 + 1] = 50;
    brain.EnemyCards[48 + 1] = 100;
    brain.GenerateMoves(d);
    std::vector<uint16_t> theirs = {0,
                                    MoveWord(25, 7),
                                    MoveWord(25, 8),
                                    MoveWord(25, 9),
                                    MoveWord(25, 10),
                                    MoveWord(25, 11),
                                    MoveWord(48, 0)};
    EXPECT_EQ(brain.Moves, theirs);
}

TEST(Expand, ANodeWithMoreThan250MovesKeepsThePassAndTheMoversBest) {
    // The opponent with high powers, an empty side and every possible card.
    TDuel d = Board();
    d.CurPlayer = 1;
    for (int b = 1; b <= BookCount; ++b)
        d.Players[1].Powers[b] = 20;
    TOpenBrain<TBrain2> brain;
    brain.W9 = 60;
    brain.SetRoot(d);
    brain.AIPlayer = 0;
    brain.EnemyCards.fill(0);
    brain.EnemyCards[0] = 100;
    for (int c = 1; c <= LastCardId; ++c) {
        const TCardInfo& info = d.Info(c);
        if (info.Kind != ckNone && info.Book != 0 && !(info.Flags & FDERIVED))
            brain.EnemyCards[c + 1] = 50;
    }
    brain.GenerateMoves(d);
    const std::vector<uint16_t> all = brain.Moves;
    ASSERT_GT(all.size(), 300u);

    ASSERT_TRUE(brain.ExpandNode(0));
    std::vector<int> children = brain.Children(0);
    ASSERT_EQ(children.size(), static_cast<size_t>(MaxNodeMoves));
    EXPECT_EQ(brain.Nodes(children[0]).Node.Move, 0);
    EXPECT_EQ(brain.NodeCount, MaxNodeMoves);
    // Every move that was left out scores at least as high (as good for the
    // brain, as bad for the opponent) as every kept one but the pass.
    std::vector<uint16_t> kept;
    int highestKept = -AIWinScore;
    for (int c : children) {
        kept.push_back(brain.Nodes(c).Node.Move);
        if (brain.Nodes(c).Node.Move != 0)
            highestKept = std::max(highestKept, brain.Nodes(c).Node.Score);
        EXPECT_EQ(brain.Nodes(c).Node.Parent, 0);
    }
    EXPECT_TRUE(std::is_sorted(kept.begin() + 1, kept.end(), [&](uint16_t a, uint16_t b) {
        return std::find(all.begin(), all.end(), a) < std::find(all.begin(), all.end(), b);
    })) << "children stay in the order of generation";
    for (uint16_t m : all) {
        if (std::find(kept.begin(), kept.end(), m) != kept.end()) continue;
        TDuel copy = d;
        for (TDuelPlayer& p : copy.Players)
            p.Controller = RemoteController;
        copy.MakeMove(MoveCard(m), MoveSlot(m));
        EXPECT_GE(brain.Evaluate(copy), highestKept)
            << "move " << MoveCard(m) << " to " << MoveSlot(m);
    }
}

}  // namespace
}  // namespace orv::test
