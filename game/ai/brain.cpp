// TBrain: the pool, Think with the choice by level, the estimate of the
// opponent's cards and move generation.
#include "game/ai/brain.h"

#include <algorithm>

#include "engine/core/clock.h"
#include "engine/core/exceptions.h"
#include "engine/core/log.h"
#include "engine/core/math_utils.h"

namespace orv {

// Carries one move choice from start to finish. Think copies the duel into node 0, fills the two
// weight tables, lets Search grow and score the tree, and splits the move word picked by
// ChooseMove into ResultCard and ResultSlot. GenerateMoves reads those tables for each leaf being
// expanded, so they must be filled before Search runs. Moves and MoveCount are scratch that the
// next generation overwrites, while the node pool is kept from one search to the next.
TBrain::TBrain() {
    uint64_t high = static_cast<uint64_t>(ProcessRandom(1 << 30));
    uint64_t low = static_cast<uint64_t>(ProcessRandom(1 << 30));
    choice_.SetSeed(high << 30 | low);
    Moves.reserve(1024);
}

TBrain::~TBrain() = default;

void TBrain::ReservePool(int count) {
    // Grows by whole chunks of 4096 nodes, so a request for 1001 makes one chunk. Existing chunks
    // stay in place when the vector grows, which keeps references to nodes valid across the call.
    while (PoolSize() < count)
        chunks_.push_back(std::make_unique<TDuel[]>(1 << ChunkBits));
}

bool TBrain::ShouldStop() const {
    return stop_.load(std::memory_order_relaxed);
}

void TBrain::Think(const TDuel& duel) {
    startMs_ = PreciseTickMs();
    // The destructor clears the flag on every way out, the throw below included, so a stop request
    // ends one search and does not carry over to the next.
    struct TClearStop {
        std::atomic<bool>& stop;
        ~TClearStop() { stop = false; }
    } clearStop{stop_};
    poolFull_ = false;
    Pessimism = W14 / 10.0;
    WinScore = AIWinScore;
    AIPlayer = duel.CurPlayer;
    LogLine("AI player " + std::to_string(AIPlayer) + " level=" + std::to_string(Level));
    if (duel.Winner >= 0) throw EError("No move!");
    ReservePool(InitialSearchNodes);

    OwnCards.fill(0);
    OwnCards[SkipCard + 1] = 100;
    const TDuelPlayer& me = duel.Players[AIPlayer];
    for (int b = 1; b <= BookCount; ++b)
        for (int i = 0; i <= me.TopIndex[b] && i < BookSize; ++i)
            if (me.Books[b][i]) OwnCards[me.Books[b][i] + 1] = 100;
    EstimateEnemyCards(duel);

    // The root is a copy without hero abilities or pending triggers. Both
    // players count as remote in the tree, so that a card the opponent may
    // hold is played from the estimate rather than looked up in its books.
    TDuel& root = Nodes(0);
    root = duel;
    root.Triggers = TTriggerQueue{};
    root.HeroFlags = 0;
    root.Node = TSearchLinks{};
    for (TDuelPlayer& p : root.Players)
        p.Controller = RemoteController;
    // Needs WinScore and AIPlayer, set above. This score stands as the root score if the search
    // stops before its first expansion.
    root.Node.Score = Evaluate(root);
    // Drops the previous tree by index alone; its memory is reused.
    NodeCount = 0;
    Search();

    thinkMs_ = PreciseTickMs() - startMs_;
    LogLine("AI time: " + std::to_string(static_cast<int64_t>(Round(thinkMs_))) +
            ", treesize: " + std::to_string(NodeCount));
    uint16_t move = ChooseMove();
    ResultCard = MoveCard(move);
    ResultSlot = MoveSlot(move);
}

uint16_t TBrain::ChooseMove() {
    const TDuel& root = Nodes(0);
    if (root.Node.FirstChild < 0) return 0;  // nothing was made: the pass
    std::vector<int> ranked = RankChildren(0, MaxRootChildren, true);
    if (ranked.empty()) throw EError("No move!");
    int n = static_cast<int>(ranked.size());
    int rank = 1;
    if (Level == 1) {
        // With 20 ranked children lo is 3 and hi is 15, so the two best are left out. With one
        // child both are 1, and raising hi gives Next a bound of 1 instead of 0.
        int lo = std::max<int>(1, static_cast<int>(Round(0.15 * n)));
        int hi = std::min<int>(n, static_cast<int>(Round(0.75 * n)));
        if (hi == lo) hi = lo + 1;
        rank = lo + choice_.Next(hi - lo);
    } else if (Level == 2) {
        rank = 1 + choice_.Next(n / 3 + 1);
    }
    return Nodes(ranked[rank - 1]).Node.Move;
}

void TBrain::EstimateEnemyCards(const TDuel& duel) {
    const int enemy = 1 - duel.CurPlayer;
    const TDuelPlayer& e = duel.Players[enemy];
    const TDuelPlayer& me = duel.Players[duel.CurPlayer];
    EnemyCards.fill(0);
    EnemyCards[SkipCard + 1] = 100;
    if (KnowsCards > 0) {
        for (int b = 1; b <= BookCount; ++b)
            for (int i = 0; i < BookSize; ++i)
                if (e.Books[b][i]) EnemyCards[e.Books[b][i] + 1] = 100;
        return;
    }
    // Weight 100 makes BackupNode treat a card as certainly available. Towers are left out here
    // because the loop below weighs them by the tower now standing.
    for (int c = 1; c <= LastCardId; ++c)
        if (e.Used(c) && duel.Info(c).Kind != ckTower) EnemyCards[c + 1] = 100;

    const TSlot& towerSlot = duel.Slots[TDuel::TowerSlot(enemy)];
    int tower = towerSlot.Occupied() ? towerSlot.Card : -1;
    bool hasTower = tower >= 0 && duel.Info(tower).Kind == ckTower;
    int towerBook = hasTower ? duel.Info(tower).Book : -1;
    auto visibleToMe = [&](int card) {
        for (int b = 1; b <= BookCount; ++b)
            for (int i = 0; i <= me.TopIndex[b] && i < BookSize; ++i)
                if (me.Books[b][i] == card) return true;
        return false;
    };
    for (int c = 1; c <= LastCardId; ++c) {
        if (EnemyCards[c + 1]) continue;
        const TCardInfo& info = duel.Info(c);
        if (info.Kind == ckNone || info.Book == 0 || (info.Flags & FDERIVED)) continue;
        if (info.Kind == ckTower) {
            // A tower is either the successor of the standing one or impossible, so it never gets
            // the 50 of a merely possible card.
            EnemyCards[c + 1] = hasTower && IsNextTower(tower, c) ? 100 : 0;
            continue;
        }
        if (info.Flags & FCAMPAIGN) continue;
        // Without a tower towerBook is -1, which matches no real book, so advanced cards keep
        // weight 0.
        if ((info.Flags & FADVANCED) && towerBook != info.Book) continue;
        EnemyCards[c + 1] = visibleToMe(c) ? 0 : 50;
    }
}

void TBrain::GenerateMoves(const TDuel& node) {
    const int p = node.CurPlayer;
    int empty[6];
    int emptyCount = 0;
    // Player 0 has slots 1 to 6 and player 1 slots 7 to 12.
    for (int s = p * 6 + 1; s <= p * 6 + 6; ++s)
        if (!node.Slots[s].Occupied()) empty[emptyCount++] = s;
    Moves.clear();
    Moves.push_back(0);
    const std::array<uint8_t, CardCount>& weights = p == AIPlayer ? OwnCards : EnemyCards;
    int candidates[LastCardId + 1];
    bool playable[LastCardId + 1] = {};
    int count = 0;
    for (int c = 1; c <= LastCardId; ++c)
        if (weights[c + 1]) candidates[count++] = c;
    node.CheckMoves(p, candidates, count, playable);
    for (int i = 0; i < count; ++i) {
        if (!playable[i]) continue;
        int c = candidates[i];
        int kind = node.Info(c).Kind;
        if (kind == ckCreature || kind == ckBuilding) {
            // With no empty slot the loop adds nothing, so creatures and buildings drop out of the
            // moves.
            for (int k = 0; k < emptyCount; ++k)
                Moves.push_back(MoveWord(c, empty[k]));
        } else {
            Moves.push_back(MoveWord(c, 0));
        }
    }
    MoveCount = static_cast<int>(Moves.size());
}

int TBrain::CountLeaves() const {
    int leaves = 0;
    for (int i = 0; i <= NodeCount; ++i) {
        const TSearchLinks& n = Nodes(i).Node;
        if (!n.Pruned && n.FirstChild < 0) ++leaves;
    }
    return leaves;
}

std::unique_ptr<TBrain> MakeBrain(bool campaign) {
    if (campaign) return std::make_unique<TBrain>();
    return std::make_unique<TBrain2>();
}

}  // namespace orv
