// The computer opponent. A brain chooses one move (a card and a slot, or the
// pass) for the player to move of a duel: it searches a tree of duel copies a
// few plies deep, scores positions with a weighted sum, treats the opponent's
// hidden cards as probabilities and picks the best move or, at the easier
// levels, a random one among the better ones. TBrain plays campaign duels,
// TBrain2 (its own evaluation and weights) every other mode.
//
// Threads: a brain owns its node pool and its random generator, and reads
// nothing shared but the card catalogue, so brains on different threads may
// search at the same time. One brain runs one Think at a time; think_task.h
// runs it on a worker thread while the screen polls.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "game/rules/card_catalogue.h"
#include "game/rules/duel.h"
#include "game/rules/random.h"

namespace orv {

constexpr int MaxSearchNodes = 120000;    // last pool index a search uses
constexpr int InitialSearchNodes = 1001;  // nodes made by the first search
constexpr int MaxNodeMoves = 250;         // children kept per node
constexpr int MaxPruneChildren = 180;     // children ranked by Prune
constexpr int MaxRootChildren = 200;      // root children the choice looks at
constexpr int AIWinScore = 24000;
constexpr int MasterLevel = MaxComputerLevel;  // opt-in level above the three of the menus
constexpr int CardValueCount = 54;

// A move word: slot * 256 + card id + 1 (0 = the pass).
constexpr uint16_t MoveWord(int card, int slot) {
    return static_cast<uint16_t>(slot * 256 + card + 1);
}
constexpr int MoveCard(uint16_t move) {
    return (move & 255) - 1;
}
constexpr int MoveSlot(uint16_t move) {
    return (move >> 8) & 255;
}

class TBrain {
public:
    TBrain();
    virtual ~TBrain();
    TBrain(const TBrain&) = delete;
    TBrain& operator=(const TBrain&) = delete;

    // Set by the caller before each Think: the level (the Controller of the
    // player to move, 1..3, or MasterLevel; others search and choose as 3),
    // the campaign mission number
    // (above 0: the brain sees the opponent's books) and W9 (60 outside the
    // campaign, 20 in it).
    int32_t Level = 3;
    int32_t KnowsCards = 0;

    // Evaluation weights, named by their place in the formulas.
    int32_t W1 = 400;   // tower HP
    int32_t W2 = 180;   // power value
    int32_t W3 = 40;    // power beyond 10 (TBrain2: saturation)
    int32_t W4 = 10;    // enchantment AI value
    int32_t W5 = 120;   // attack
    int32_t W6 = 40;    // HP
    int32_t W7 = 24;    // attacks-all multiplier
    int32_t W8 = 12;    // siege multiplier
    int32_t W9 = 50;    // melee unit in the back line
    int32_t W10 = 40;   // blocked melee unit
    int32_t W11 = 100;  // ranged unit in the front line, fixed
    int32_t W12 = 10;   // ranged unit in the front line, per HP
    int32_t W13 = 15;   // card AI value
    int32_t W14 = 0;    // pessimism x 10
    int32_t W15 = 15;   // building HP multiplier
    int32_t W16 = 25;   // back-line HP multiplier

    // State of the last search.
    double Pessimism = 0;  // W14 / 10
    uint8_t AIPlayer = 0;  // the player the brain moves for
    int32_t ResultCard = SkipCard;
    int32_t ResultSlot = 0;
    std::vector<uint16_t> Moves;  // moves of the node last generated, all of them
    int MoveCount = 0;
    int32_t NodeCount = 0;  // index of the last pool node in use
    int32_t WinScore = AIWinScore;
    // Weights by card id + 1 (index 0 is the pass): 100 certain or available,
    // 50 possible, 0 not.
    std::array<uint8_t, CardCount> OwnCards{};
    std::array<uint8_t, CardCount> EnemyCards{};

    // Chooses a move for the duel's player to move: ResultCard, ResultSlot and
    // the root score. Reads the duel and never changes it. EError "No move!"
    // when the duel is over.
    virtual void Think(const TDuel& duel);
    // The score of a node for AIPlayer: +-WinScore when decided, else strictly
    // between them.
    virtual int Evaluate(const TDuel& node) const;
    // Fills Moves with the moves of the node's player to move: the pass, then
    // the candidate cards that are playable, in ascending id, creatures and
    // buildings once per empty slot.
    virtual void GenerateMoves(const TDuel& node);
    // Fills EnemyCards from the duel (the opponent of its player to move).
    virtual void EstimateEnemyCards(const TDuel& duel);
    // The node's score from its unpruned children, deepest first.
    virtual void Backup(int node);
    // Gives every unpruned undecided leaf all its children (at most
    // MaxNodeMoves, the best for its mover); stops at the first leaf whose
    // children do not fit in the pool, leaving it as it was.
    virtual void Expand();
    // Prunes the node's children by mode (1, 2, 11, 12, 13).
    virtual void Prune(int node, int mode);
    // Unpruned nodes without children.
    virtual int CountLeaves() const;
    virtual int PowerValue(int power) const;
    // The search of the current Level on the tree rooted at node 0.
    virtual void Search();

    // The node pool; nodes 0..NodeCount are in use, node 0 is the root.
    TDuel& Nodes(int index) { return chunks_[index >> ChunkBits][index & ChunkMask]; }
    const TDuel& Nodes(int index) const { return chunks_[index >> ChunkBits][index & ChunkMask]; }
    int PoolSize() const { return static_cast<int>(chunks_.size()) << ChunkBits; }
    size_t PoolBytes() const { return static_cast<size_t>(PoolSize()) * sizeof(TDuel); }
    // Last pool index a search may use (MaxSearchNodes unless changed).
    int PoolLimit = MaxSearchNodes;

    int RootScore() const { return Nodes(0).Node.Score; }
    double ThinkMs() const { return thinkMs_; }
    // True when the last search stopped expanding for want of pool room.
    bool PoolWasFull() const { return poolFull_; }
    // Weight of a card id (-1..146) in OwnCards or EnemyCards.
    int OwnWeight(int card) const { return OwnCards[card + 1]; }
    int EnemyWeight(int card) const { return EnemyCards[card + 1]; }

    // The generator of the level choice: seeded from the process-wide one
    // when the brain is made, or here by a test or a tool.
    void SeedChoice(uint64_t seed) { choice_.SetSeed(seed); }

    // From any thread: the running search (or, when none runs, the next one)
    // stops expanding and chooses from the tree it has. Cleared when that
    // search ends.
    void RequestStop() { stop_ = true; }
    // The time budget of the Master level in milliseconds of the program's
    // clock (0, or a manual clock that stands still: the pool alone limits it).
    double MasterBudgetMs = 700;

protected:
    static constexpr int ChunkBits = 12;
    static constexpr int ChunkMask = (1 << ChunkBits) - 1;

    // The node's score from the scores its children have now.
    void BackupNode(int index);
    // Evaluate's sum for both variants: second selects TBrain2's formula.
    int EvaluateWith(const TDuel& node, bool second) const;
    // Makes the pool hold at least count nodes.
    void ReservePool(int count);
    // Expands one leaf whole; false (the leaf untouched) when its children do not fit.
    bool ExpandNode(int index);
    // Unpruned children ranked by score, highest first (ties in the order
    // made), at most capacity of them: children beyond it, the worst for the
    // node's mover, are pruned (with their subtrees when withSubtree).
    std::vector<int> RankChildren(int node, int capacity, bool withSubtree);
    void PruneSubtree(int node);
    bool ShouldStop() const;
    // The tree of level 3: two plies, a backup, a prune of the root's
    // children, a third ply and a backup.
    void ThreePlySearch();
    // The search of MasterLevel (master_search.cpp).
    void MasterSearch();
    // The move of the level choice among the root's children.
    uint16_t ChooseMove();

    std::vector<std::unique_ptr<TDuel[]>> chunks_;
    TRandomGenerator choice_;
    std::atomic<bool> stop_{false};
    double startMs_ = 0;
    double thinkMs_ = 0;
    bool poolFull_ = false;
};

// The evaluation and weights of every mode but the campaign. Optional card
// values replace the AI values of 54 cards in the catalogue in use: they are
// written once, when the brain is made, so make it before any search runs.
class TBrain2 : public TBrain {
public:
    TBrain2();
    explicit TBrain2(const std::array<int32_t, CardValueCount>& cardValues);

    std::array<int32_t, CardValueCount> CardValues{};  // 0 in the first: not used

    int Evaluate(const TDuel& node) const override;
    int PowerValue(int power) const override;

    // The cards whose AI values CardValues replace, in order.
    static const std::array<int, CardValueCount>& CardValueIds();
};

// The variant of a mode: TBrain for campaign duels, TBrain2 otherwise.
std::unique_ptr<TBrain> MakeBrain(bool campaign);

// An undecided score kept strictly inside +-(winScore - 1); scores far from
// zero are compressed so that their order is kept.
int BoundUndecided(int64_t score, int winScore);

}  // namespace orv
