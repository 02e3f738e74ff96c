// The search tree: expansion of leaves into pool nodes, backup of scores
// with the pessimism rule, the prune modes and the search of each level.
#include <algorithm>

#include "engine/core/exceptions.h"
#include "engine/core/log.h"
#include "engine/core/math_utils.h"
#include "game/ai/brain.h"

namespace orv {

// Grows the tree in the pool and turns leaf scores into a score for the root. Expand appends
// children and scores each with Evaluate, Backup carries the scores upwards, and Prune marks
// children that later expansions and backups pass over. Scores are from the brain's side at every
// node, so its own turns take the highest child and the opponent's turns look for low ones.
// Children are linked by pool index, and nodes in use fill 0 to NodeCount without gaps. Level
// decides how these steps are combined.
void TBrain::Search() {
    switch (Level) {
        case 1:
            Expand();
            Backup(0);
            break;
        case 2:
            Expand();
            Expand();
            Backup(0);
            break;
        case MasterLevel:
            MasterSearch();
            break;
        default:  // 3, and any higher level the Master search does not cover
            ThreePlySearch();
            break;
    }
}

// The first Backup must come before Prune, which ranks children by backed-up scores and needs
// BestChild. Pruning then leaves the pool room of the third ply to the lines that survive.
void TBrain::ThreePlySearch() {
    Expand();
    Expand();
    Backup(0);
    Prune(0, 1);
    Expand();
    Backup(0);
}

void TBrain::Expand() {
    // Children made during this pass get indices above last, so one call deepens the tree by a
    // single ply.
    const int last = NodeCount;
    for (int i = 0; i <= last; ++i) {
        const TSearchLinks& n = Nodes(i).Node;
        if (n.Pruned || n.FirstChild >= 0) continue;
        // A finished duel has no moves to try. The test is exact for leaves because Evaluate gives
        // these two values to decided positions alone.
        if (n.Score <= -WinScore || n.Score >= WinScore) continue;
        if (ShouldStop() || !ExpandNode(i)) return;
    }
}

bool TBrain::ExpandNode(int index) {
    GenerateMoves(Nodes(index));
    // A leaf gets all its children or none: a part of them would back up a
    // score the leaf's other moves could beat.
    if (NodeCount + MoveCount > PoolLimit) {
        poolFull_ = true;
        return false;
    }
    // Indices run from 0, so 10 as the last index plus 5 moves needs 16 nodes.
    ReservePool(NodeCount + MoveCount + 1);
    const TDuel& parent = Nodes(index);
    const int first = NodeCount + 1;
    for (int k = 0; k < MoveCount; ++k) {
        const uint16_t move = Moves[k];
        TDuel& child = Nodes(NodeCount + 1);
        child = parent;
        // The copy brings along the parent's own links; without this reset the child would keep
        // its parent's move, score and siblings.
        child.Node = TSearchLinks{};
        child.Node.Parent = index;
        child.Node.Move = move;
        try {
            child.MakeMove(MoveCard(move), MoveSlot(move));
        } catch (const TBaseException& e) {
            // Moves come from CheckMoves, so this is a fault of ours: skip the move.
            LogLine("AI: move " + std::to_string(MoveCard(move)) + " to " +
                    std::to_string(MoveSlot(move)) + " failed: " + e.Text());
            // NodeCount has not advanced, so the next move overwrites this half-played copy.
            continue;
        }
        child.Node.Score = Evaluate(child);
        ++NodeCount;
    }
    int count = NodeCount - first + 1;
    // Trimming needs the scores, so all children are made first and the pool check above counts
    // the untrimmed number.
    if (count > MaxNodeMoves) {
        // Keep the pass and the children best for the mover, in the order made.
        const bool mine = parent.CurPlayer == AIPlayer;
        std::vector<int> order;
        order.reserve(count);
        for (int c = first; c <= NodeCount; ++c)
            if (Nodes(c).Node.Move != 0) order.push_back(c);
        std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
            return mine ? Nodes(x).Node.Score > Nodes(y).Node.Score
                        : Nodes(x).Node.Score < Nodes(y).Node.Score;
        });
        std::vector<char> keep(count, 0);
        int kept = 0;
        for (int c = first; c <= NodeCount; ++c)
            if (Nodes(c).Node.Move == 0) keep[c - first] = 1, ++kept;
        for (int c : order) {
            if (kept >= MaxNodeMoves) break;
            keep[c - first] = 1;
            ++kept;
        }
        int to = first;
        for (int c = first; c <= NodeCount; ++c) {
            if (!keep[c - first]) continue;
            // The target index is never above the source, so no kept child is overwritten before
            // it is copied. These children have none of their own yet, so no link points at the
            // old places.
            if (to != c) Nodes(to) = Nodes(c);
            ++to;
        }
        NodeCount = to - 1;
        count = NodeCount - first + 1;
    }
    TSearchLinks& links = Nodes(index).Node;
    links.BestChild = -1;
    // FirstChild stays -1, so the node remains a leaf with its own score.
    if (count == 0) return true;
    for (int c = first; c <= NodeCount; ++c)
        Nodes(c).Node.NextSibling = c < NodeCount ? c + 1 : -1;
    links.FirstChild = first;
    links.LastChild = NodeCount;
    return true;
}

// Children are finished before their parent reads them. Pruned children and leaves are not
// entered, so they keep the scores they have.
void TBrain::Backup(int index) {
    for (int c = Nodes(index).Node.FirstChild; c >= 0; c = Nodes(c).Node.NextSibling) {
        const TSearchLinks& child = Nodes(c).Node;
        if (!child.Pruned && child.FirstChild >= 0) Backup(c);
    }
    BackupNode(index);
}

void TBrain::BackupNode(int index) {
    TDuel& node = Nodes(index);
    TSearchLinks& links = node.Node;
    if (links.FirstChild < 0) return;

    if (node.CurPlayer == AIPlayer) {
        int best = -1;
        for (int c = links.FirstChild; c >= 0; c = Nodes(c).Node.NextSibling) {
            const TSearchLinks& child = Nodes(c).Node;
            if (child.Pruned) continue;
            if (best < 0 || child.Score > Nodes(best).Node.Score) best = c;
        }
        // Children that are all pruned leave the node scored as a leaf.
        links.BestChild = best;
        // The floor is needed because an opponent node can score below -WinScore: a certain loss
        // becomes -WinScore - 1 at the end of this method.
        if (best >= 0) links.Score = std::max(-WinScore, Nodes(best).Node.Score);
        return;
    }

    // The opponent's turn: the lowest score of each card it may play; the
    // cards it certainly holds give S, the possible ones below S lower it by
    // the chance that the opponent holds one of them.
    int lowest[CardCount];
    int lowestChild[CardCount];
    std::fill(std::begin(lowestChild), std::end(lowestChild), -1);
    for (int c = links.FirstChild; c >= 0; c = Nodes(c).Node.NextSibling) {
        const TSearchLinks& child = Nodes(c).Node;
        if (child.Pruned) continue;
        // The low byte is the card id + 1, the same index as in EnemyCards. All slots for one card
        // collapse into one entry, since they share one chance that the card is held.
        int card = child.Move & 255;
        if (lowestChild[card] < 0 || child.Score < lowest[card]) {
            lowest[card] = child.Score;
            lowestChild[card] = c;
        }
    }
    int certain = -1;
    int fallback = -1;
    for (int card = 0; card < CardCount; ++card) {
        if (lowestChild[card] < 0) continue;
        if (EnemyCards[card] >= 100 || card == 0) {
            if (certain < 0 || lowest[card] < lowest[certain]) certain = card;
        } else if (fallback < 0 || lowest[card] > lowest[fallback]) {
            fallback = card;
        }
    }
    // Without a certain card left (all pruned), the best of the possible ones stands in.
    if (certain < 0) certain = fallback;
    if (certain < 0) {
        links.BestChild = -1;
        return;
    }
    const int s = lowest[certain];
    links.BestChild = lowestChild[certain];
    struct TOption {
        int m;
        double e;
    };
    TOption options[CardCount];
    int k = 0;
    for (int card = 0; card < CardCount; ++card) {
        // A possible card that scores no lower than s cannot hurt: the opponent would rather play
        // the certain one.
        if (lowestChild[card] < 0 || card == certain || lowest[card] >= s) continue;
        if (EnemyCards[card] >= 100 || card == 0) continue;
        double w = EnemyCards[card] / 100.0;
        // With weight 50, w is 0.5: Pessimism 0 gives a chance of 0.5, and 0.8 gives 0.25 * 0.8 +
        // 0.5 * 0.2 = 0.3.
        options[k++] = {lowest[card], w * w * Pessimism + w * (1 - Pessimism)};
    }
    std::stable_sort(options, options + k,
                     [](const TOption& x, const TOption& y) { return x.m < y.m; });
    double f = 0, d = 0;
    for (int i = 0; i < k; ++i) {
        // f is the chance that at least one option up to i is held, taking them as independent,
        // and d adds up the expected drop below s. With s 100, options at 40 and 70 and chances of
        // 0.5, d is 30 * 0.5 + 30 * 0.75 = 37.5.
        f = 1 - (1 - f) * (1 - options[i].e);
        int next = i + 1 < k ? options[i + 1].m : s;
        d += static_cast<double>(next - options[i].m) * f;
    }
    // The extra 1 makes a win that comes after an opponent's turn score less than an immediate
    // one, so the quicker win ranks first.
    links.Score = s - static_cast<int>(Round(d)) - 1;
}

std::vector<int> TBrain::RankChildren(int index, int capacity, bool withSubtree) {
    std::vector<int> ranked;
    for (int c = Nodes(index).Node.FirstChild; c >= 0; c = Nodes(c).Node.NextSibling)
        if (!Nodes(c).Node.Pruned) ranked.push_back(c);
    std::stable_sort(ranked.begin(), ranked.end(),
                     [&](int x, int y) { return Nodes(x).Node.Score > Nodes(y).Node.Score; });
    if (static_cast<int>(ranked.size()) > capacity) {
        // The mover's worst go: the lowest for the brain, the highest for the
        // opponent; the best child always stays.
        const bool mine = Nodes(index).CurPlayer == AIPlayer;
        const int best = Nodes(index).Node.BestChild;
        std::vector<int> kept;
        std::vector<int> dropped;
        int excess = static_cast<int>(ranked.size()) - capacity;
        if (mine) {
            for (int i = static_cast<int>(ranked.size()) - 1; i >= 0 && excess > 0; --i)
                if (ranked[i] != best) dropped.push_back(ranked[i]), ranked[i] = -1, --excess;
        } else {
            for (int i = 0; i < static_cast<int>(ranked.size()) && excess > 0; ++i)
                if (ranked[i] != best) dropped.push_back(ranked[i]), ranked[i] = -1, --excess;
        }
        for (int c : ranked)
            if (c >= 0) kept.push_back(c);
        for (int c : dropped) {
            if (withSubtree)
                PruneSubtree(c);
            else
                Nodes(c).Node.Pruned = 1;
        }
        ranked.swap(kept);
    }
    return ranked;
}

// Expand scans the whole pool and checks each node's own flag, so marking only the top would leave
// the leaves below it open to expansion.
void TBrain::PruneSubtree(int index) {
    std::vector<int> stack{index};
    while (!stack.empty()) {
        int n = stack.back();
        stack.pop_back();
        Nodes(n).Node.Pruned = 1;
        for (int c = Nodes(n).Node.FirstChild; c >= 0; c = Nodes(c).Node.NextSibling)
            stack.push_back(c);
    }
}

void TBrain::Prune(int index, int mode) {
    const bool subtreeMode = mode == 1 || mode == 11 || mode == 12;
    // Checked before RankChildren, which may already prune, so an unknown mode leaves the tree
    // unchanged.
    if (mode != 1 && mode != 2 && mode != 11 && mode != 12 && mode != 13)
        throw ERangeError("Unknown prune mode: " + std::to_string(mode));
    std::vector<int> ranked = RankChildren(index, MaxPruneChildren, subtreeMode);
    const int n = static_cast<int>(ranked.size());
    const int best = Nodes(index).Node.BestChild;
    // Returns 0 when the best child is not in the list, and the modes that use it then cut
    // nothing.
    auto rankOfBest = [&]() {
        for (int i = 0; i < n; ++i)
            if (ranked[i] == best) return i + 1;
        return 0;
    };
    const int nodes = NodeCount > 0 ? NodeCount : 1;
    switch (mode) {
        case 1:
            for (int i = 0; i < n; ++i) {
                const uint16_t move = Nodes(ranked[i]).Node.Move;
                // The pass has no card to look up, so it is handled before Info is called.
                int kind = move == 0 ? int{ckNone} : int{Nodes(0).Info(MoveCard(move)).Kind};
                // The pass, enchantments and towers survive at any rank; other cards must be among
                // the first 16.
                if (i < 16 || move == 0 || kind == ckEnchantment || kind == ckTower)
                    Prune(ranked[i], 2);
                else
                    PruneSubtree(ranked[i]);
            }
            break;
        case 2: {
            int r = rankOfBest();
            if (r > 9) {
                // Ranks start with the highest score, so at an opponent's node the cut takes its
                // worst replies. With the best at rank 20 the cut is 12 - 5 = 7; it stays below r,
                // so the best child survives.
                int cut = static_cast<int>(Round(0.6 * r)) - 5;
                for (int i = 0; i < cut && i < n; ++i)
                    Nodes(ranked[i]).Node.Pruned = 1;
            }
            break;
        }
        case 11: {
            // The larger the tree, the fewer children stay: 16000 nodes keep 5, and 30000 are held
            // at the minimum of 4.
            int k = Clamp(80000 / nodes, 4, 6);
            for (int i = 0; i < n; ++i) {
                if (i < k)
                    Prune(ranked[i], 12);
                else
                    PruneSubtree(ranked[i]);
            }
            break;
        }
        case 12: {
            int r = rankOfBest();
            // Cuts harder than mode 2: with the best at rank 20 it drops 12 - 3 = 9 children, and
            // it starts at rank 7 with one.
            int cut = r > 6 ? static_cast<int>(Round(0.6 * r)) - 3 : 0;
            for (int i = 0; i < n; ++i) {
                if (i < cut)
                    PruneSubtree(ranked[i]);
                else
                    Prune(ranked[i], 13);
            }
            break;
        }
        case 13: {
            // With 12500 nodes the first 16 children stay. The rest are only flagged themselves,
            // without walking below them.
            int k = Clamp(200000 / nodes, 10, 20);
            for (int i = k; i < n; ++i)
                Nodes(ranked[i]).Node.Pruned = 1;
            break;
        }
    }
}

}  // namespace orv
