// The Master level: the tree of level 3, then best-first deepening of the
// lines that decide the scores of the leading root moves.
//
// Each round follows, from each of the leading root moves, the line the
// backed-up scores predict (the best child at every node) and, at the
// opponent's nodes, also the line of its strongest reply below that one (a
// card it may hold); the leaves reached are expanded whole and their new
// scores backed up to the root. A root move whose lines are all exhausted
// (decided, or at the depth limit) gives way to the next one. Rounds go on
// until the time budget, the pool or the lines run out.
#include <vector>

#include "engine/core/clock.h"
#include "game/ai/brain.h"

namespace orv {
namespace {

constexpr int MasterLines = 6;  // root moves deepened in each round
constexpr int MasterDepth = 9;  // deepest ply a leaf is expanded at

}  // namespace

void TBrain::MasterSearch() {
    ThreePlySearch();

    const double deadline = MasterBudgetMs > 0 ? startMs_ + MasterBudgetMs : 0;
    std::vector<int> leaves;
    std::vector<std::pair<int, int>> stack;  // node, depth
    auto collect = [&](int root) {
        stack.assign(1, {root, 1});
        while (!stack.empty()) {
            auto [n, depth] = stack.back();
            stack.pop_back();
            const TSearchLinks& links = Nodes(n).Node;
            if (links.FirstChild < 0) {
                if (depth <= MasterDepth && links.Score > -WinScore && links.Score < WinScore)
                    leaves.push_back(n);
                continue;
            }
            const int best = links.BestChild;
            if (best < 0) continue;
            if (Nodes(n).CurPlayer != AIPlayer) {
                int strongest = -1;
                for (int c = links.FirstChild; c >= 0; c = Nodes(c).Node.NextSibling) {
                    const TSearchLinks& child = Nodes(c).Node;
                    if (child.Pruned || c == best || child.Score >= Nodes(best).Node.Score)
                        continue;
                    if (strongest < 0 || child.Score < Nodes(strongest).Node.Score) strongest = c;
                }
                if (strongest >= 0) stack.push_back({strongest, depth + 1});
            }
            stack.push_back({best, depth + 1});  // taken first
        }
    };
    while (!ShouldStop() && !(deadline > 0 && PreciseTickMs() >= deadline)) {
        leaves.clear();
        std::vector<int> ranked = RankChildren(0, MaxRootChildren, true);
        int lines = 0;
        for (size_t i = 0; i < ranked.size() && lines < MasterLines; ++i) {
            const size_t before = leaves.size();
            collect(ranked[i]);
            if (leaves.size() > before) ++lines;
        }
        if (leaves.empty()) return;
        const int made = NodeCount;
        for (int leaf : leaves) {
            if (Nodes(leaf).Node.FirstChild >= 0) continue;
            if (ShouldStop() || !ExpandNode(leaf)) return;
            for (int n = leaf; n >= 0; n = Nodes(n).Node.Parent)
                BackupNode(n);
        }
        if (NodeCount == made) return;  // nothing could be expanded
    }
}

}  // namespace orv
