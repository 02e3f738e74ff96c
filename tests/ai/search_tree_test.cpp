// Backup, the prune modes and expansion on small trees.
#include <gtest/gtest.h>

#include "engine/core/exceptions.h"
#include "game/ai/brain.h"
#include "tests/ai/ai_fixtures.h"

namespace orv::test {
namespace {

constexpr int Me = 0;
constexpr int Them = 1;

template <typename Brain>
void PrepareBackup(Brain& brain) {
    brain.SetRoot(Board());
    brain.EnemyCards.fill(0);
    brain.EnemyCards[0] = 100;       // the pass
    brain.EnemyCards[25 + 1] = 100;  // A: certain
    brain.EnemyCards[26 + 1] = 50;   // B
    brain.EnemyCards[27 + 1] = 50;   // C
    brain.EnemyCards[29 + 1] = 20;   // D
}

// An opponent node whose cards score: pass 1000; A 800 and 600; B 300;
// C 700; D 500. S = 600 (A, the lowest certain card); B and D lie below it.
template <typename Brain>
int OpponentNode(Brain& brain, int parent, int* bestChild) {
    int node = brain.AddChild(parent, Them, MoveWord(4, 0), 0);
    brain.AddChild(node, Me, 0, 1000);
    brain.AddChild(node, Me, MoveWord(25, 7), 800);
    *bestChild = brain.AddChild(node, Me, MoveWord(25, 8), 600);
    brain.AddChild(node, Me, MoveWord(26, 7), 300);
    brain.AddChild(node, Me, MoveWord(27, 0), 700);
    brain.AddChild(node, Me, MoveWord(29, 0), 500);
    return node;
}

TEST(Backup, OpponentNodeWeighsThePossibleCards) {
    // TBrain (pessimism 0): e = w; F1 = 0.5, D = 200 * 0.5; F2 = 1 - 0.5 * 0.8,
    // D += 100 * 0.6: 160; score 600 - 160 - 1.
    TOpenBrain<TBrain> first;
    PrepareBackup(first);
    first.Pessimism = 0;
    int best = 0;
    int node = OpponentNode(first, 0, &best);
    first.Backup(node);
    EXPECT_EQ(first.Nodes(node).Node.Score, 439);
    EXPECT_EQ(first.Nodes(node).Node.BestChild, best);

    // TBrain2 (pessimism 0.8): e(0.5) = 0.3, e(0.2) = 0.072; D = 200 * 0.3 +
    // 100 * (1 - 0.7 * 0.928) = 95.04; score 600 - 95 - 1.
    TOpenBrain<TBrain2> second;
    PrepareBackup(second);
    second.Pessimism = 0.8;
    node = OpponentNode(second, 0, &best);
    second.Backup(node);
    EXPECT_EQ(second.Nodes(node).Node.Score, 504);

    // Pruned children do not count: without B only D lowers S.
    second.Nodes(second.Children(node)[3]).Node.Pruned = 1;
    second.Backup(node);
    EXPECT_EQ(second.Nodes(node).Node.Score, 600 - 7 - 1);  // 100 * 0.072 = 7.2
}

TEST(Backup, WholeTreeFromTheLeavesUp) {
    TOpenBrain<TBrain> brain;
    PrepareBackup(brain);
    // Root (the brain to move) with three opponent nodes:
    int x = brain.AddChild(0, Them, MoveWord(4, 0), 0);
    brain.AddChild(x, Me, 0, 50);
    brain.AddChild(x, Me, MoveWord(25, 7), 40);  // x: 40 - 1
    int y = brain.AddChild(0, Them, MoveWord(5, 2), 0);
    int yPass = brain.AddChild(y, Me, 0, 0);
    brain.AddChild(yPass, Them, MoveWord(6, 0), 90);
    brain.AddChild(yPass, Them, MoveWord(6, 0), 70);  // the pass line: 90 for the brain
    int pruned = brain.AddChild(y, Me, MoveWord(25, 8), -500);
    brain.Nodes(pruned).Node.Pruned = 1;                  // y: 90 - 1
    int z = brain.AddChild(0, Them, MoveWord(6, 0), 89);  // a leaf
    brain.Backup(0);
    EXPECT_EQ(brain.Nodes(x).Node.Score, 39);
    EXPECT_EQ(brain.Nodes(yPass).Node.Score, 90);
    EXPECT_EQ(brain.Nodes(y).Node.Score, 89);
    EXPECT_EQ(brain.RootScore(), 89);
    EXPECT_EQ(brain.Nodes(0).Node.BestChild, y) << "the first child with the highest score";
    EXPECT_EQ(brain.Nodes(z).Node.Score, 89);
}

// A node with children scoring count, count - 1, ..., 1 (made in that order).
template <typename Brain>
std::vector<int> Fan(Brain& brain, int parent, int player, int count,
                     uint16_t move = MoveWord(25, 7)) {
    std::vector<int> out;
    for (int i = 0; i < count; ++i)
        out.push_back(brain.AddChild(parent, player, move, count - i));
    return out;
}

TEST(Prune, Mode1KeepsSixteenAndThePassEnchantmentsAndTowers) {
    TOpenBrain<TBrain> brain;
    brain.SetRoot(Board());
    std::vector<int> c = Fan(brain, 0, Them, 20, MoveWord(25, 1));
    brain.Nodes(c[17]).Node.Move = 0;                // the pass
    brain.Nodes(c[18]).Node.Move = MoveWord(10, 0);  // Stakes, an enchantment
    brain.Nodes(c[19]).Node.Move = MoveWord(6, 0);   // Tower of Fire
    int grandchild = brain.AddChild(c[16], Me, 0, 1);
    // c[0]'s replies: the best reply ranks 12th, so mode 2 prunes ranks 1 and 2.
    std::vector<int> replies = Fan(brain, c[0], Me, 14);
    brain.Nodes(c[0]).Node.BestChild = replies[11];
    brain.Prune(0, 1);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(brain.Pruned(c[i]), i == 16) << i;
    EXPECT_TRUE(brain.Pruned(grandchild)) << "pruned with its subtree";
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(brain.Pruned(replies[i]), i < 2) << i;
}

TEST(Prune, Mode2PrunesTheHighestAboveAFarBestChild) {
    struct Case {
        int bestRank;
        int pruned;  // ranks 1..RoundEven(0.6 r) - 5
    };
    const Case cases[] = {{9, 0}, {10, 1}, {12, 2}, {15, 4}, {20, 7}};
    for (const Case& k : cases) {
        TOpenBrain<TBrain> brain;
        brain.SetRoot(Board());
        int node = brain.AddChild(0, Them, MoveWord(4, 0), 0);
        std::vector<int> c = Fan(brain, node, Me, 24);
        int below = brain.AddChild(c[0], Them, 0, 1);
        brain.Nodes(node).Node.BestChild = c[k.bestRank - 1];
        brain.Prune(node, 2);
        for (int i = 0; i < 24; ++i)
            EXPECT_EQ(brain.Pruned(c[i]), i < k.pruned) << k.bestRank << " " << i;
        EXPECT_FALSE(brain.Pruned(below)) << "each alone";
    }
}

TEST(Prune, Modes11To13) {
    TOpenBrain<TBrain> brain;
    brain.SetRoot(Board());
    std::vector<int> root = Fan(brain, 0, Them, 8);
    // The best root child's replies: the best reply ranks 10th, so mode 12
    // prunes ranks 1..RoundEven(6) - 3 = 3 with their subtrees.
    std::vector<int> replies = Fan(brain, root[0], Me, 12);
    brain.Nodes(root[0]).Node.BestChild = replies[9];
    int underPruned = brain.AddChild(replies[0], Them, 0, 5);
    // A reply kept by mode 12 gets mode 13: 25 own moves of which the first k stay.
    std::vector<int> own = Fan(brain, replies[5], Them, 25);
    int underRoot7 = brain.AddChild(root[7], Me, 0, 0);

    // k = 80000 div NodeCount: many nodes make it 4 (never below), few make it 6.
    const int made = brain.NodeCount;
    brain.NodeCount = 16000;  // 80000 div 16000 = 5; 200000 div 16000 = 12
    brain.Prune(0, 11);
    brain.NodeCount = made;
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(brain.Pruned(root[i]), i >= 5) << i;
    EXPECT_TRUE(brain.Pruned(underRoot7)) << "mode 11 prunes with the subtree";
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(brain.Pruned(replies[i]), i < 3) << i;
    EXPECT_TRUE(brain.Pruned(underPruned)) << "mode 12 prunes with the subtree";
    for (int i = 0; i < 25; ++i)
        EXPECT_EQ(brain.Pruned(own[i]), i >= 12) << i;

    struct Case {
        int nodeCount, rootKept, ownKept;
    };
    const Case limits[] = {{100, 6, 20}, {40000, 4, 10}};
    for (const Case& k : limits) {
        TOpenBrain<TBrain> b;
        b.SetRoot(Board());
        std::vector<int> r = Fan(b, 0, Them, 8);
        std::vector<int> reply = Fan(b, r[0], Me, 1);
        b.Nodes(r[0]).Node.BestChild = reply[0];
        std::vector<int> mine = Fan(b, reply[0], Them, 25);
        const int n = b.NodeCount;
        b.NodeCount = k.nodeCount;
        b.Prune(0, 11);
        b.NodeCount = n;
        int rootKept = 0, ownKept = 0;
        for (int c : r)
            rootKept += !b.Pruned(c);
        for (int c : mine)
            ownKept += !b.Pruned(c);
        EXPECT_EQ(rootKept, k.rootKept) << k.nodeCount;
        EXPECT_EQ(ownKept, k.ownKept) << k.nodeCount;
    }
    EXPECT_THROW(brain.Prune(0, 3), ERangeError);
}

TEST(Prune, RanksAtMost180ChildrenAndDropsTheMoversWorst) {
    // An opponent node with 250 children: the 70 highest (the opponent's
    // worst) are pruned before the mode looks at the rest.
    TOpenBrain<TBrain> brain;
    brain.SetRoot(Board());
    int node = brain.AddChild(0, Them, MoveWord(4, 0), 0);
    std::vector<int> c = Fan(brain, node, Me, MaxNodeMoves);
    brain.Nodes(node).Node.BestChild = c.back();  // the lowest, rank 180 of those left
    brain.Prune(node, 2);
    int cut = 70 + 108 - 5;  // RoundEven(0.6 * 180) - 5 more
    for (int i = 0; i < MaxNodeMoves; ++i)
        EXPECT_EQ(brain.Pruned(c[i]), i < cut) << i;

    // The brain's own node keeps its highest 180, and its best child in any case.
    TOpenBrain<TBrain> own;
    own.SetRoot(Board());
    std::vector<int> mine = Fan(own, 0, Them, 200);
    own.Nodes(0).Node.BestChild = mine.back();
    std::vector<int> ranked = own.RankChildren(0, MaxPruneChildren, false);
    EXPECT_EQ(ranked.size(), static_cast<size_t>(MaxPruneChildren));
    EXPECT_EQ(ranked.back(), mine.back());
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(own.Pruned(mine[i]), i >= 179 && i < 199) << i;
}

TEST(Expand, AFullPoolLeavesLeavesUntouched) {
    // A mid-duel position; the pool holds the root's children and only some
    // of the second ply.
    TDuel d = SeededPosition(3, 12);
    ASSERT_LT(d.Winner, 0);
    TOpenBrain<TBrain2> brain;
    brain.W9 = 60;
    brain.SetRoot(d);
    brain.EstimateEnemyCards(d);
    brain.OwnCards.fill(0);
    brain.OwnCards[0] = 100;
    for (int b = 1; b <= BookCount; ++b)
        for (int i = 0; i <= d.Players[d.CurPlayer].TopIndex[b]; ++i)
            brain.OwnCards[d.Players[d.CurPlayer].Books[b][i] + 1] = 100;
    brain.Expand();
    const int rootChildren = brain.NodeCount;
    ASSERT_GT(rootChildren, 3);
    brain.GenerateMoves(brain.Nodes(1));
    brain.PoolLimit = rootChildren + brain.MoveCount + 1;  // room for the first child's moves
    brain.Expand();
    EXPECT_TRUE(brain.PoolWasFull());
    EXPECT_LE(brain.NodeCount, brain.PoolLimit);
    int expanded = 0, untouched = 0;
    for (int c : brain.Children(0)) {
        const TDuel& node = brain.Nodes(c);
        if (node.Node.FirstChild >= 0) {
            ++expanded;
            brain.GenerateMoves(node);
            EXPECT_EQ(static_cast<int>(brain.Children(c).size()),
                      std::min(brain.MoveCount, MaxNodeMoves));
        } else {
            ++untouched;
            EXPECT_EQ(node.Node.Score, brain.Evaluate(node))
                << "an untouched leaf keeps its own score";
            EXPECT_LT(std::abs(node.Node.Score), AIWinScore);
        }
    }
    EXPECT_GT(expanded, 0);
    EXPECT_GT(untouched, 0);
    brain.Backup(0);
    EXPECT_LT(std::abs(brain.RootScore()), AIWinScore);
}

}  // namespace
}  // namespace orv::test
