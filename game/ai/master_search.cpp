// The Master level: the level-3 tree, then best-first deepening of the lines
// that decide the scores of the leading root moves, within a time budget.
#include <cstdlib>

#include "engine/core/clock.h"
#include "game/ai/brain.h"

namespace orv {
namespace {

int EnvInt(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v ? std::atoi(v) : fallback;
}

}  // namespace

void TBrain::MasterSearch() {
    Expand();
    Expand();
    Backup(0);
    Prune(0, 1);
    Expand();
    Backup(0);

    const int lines = EnvInt("ORV_M_LINES", 3);
    const int maxDepth = EnvInt("ORV_M_DEPTH", 7);
    const double deadline = MasterBudgetMs > 0 ? startMs_ + MasterBudgetMs : 0;
    std::vector<int> leaves;
    while (!ShouldStop()) {
        if (deadline > 0 && PreciseTickMs() >= deadline) break;
        // The principal line of each leading root move, down to its leaf.
        leaves.clear();
        std::vector<int> ranked = RankChildren(0, MaxRootChildren, true);
        for (int i = 0; i < static_cast<int>(ranked.size()) && i < lines; ++i) {
            int n = ranked[i];
            int depth = 1;
            while (Nodes(n).Node.FirstChild >= 0 && Nodes(n).Node.BestChild >= 0) {
                n = Nodes(n).Node.BestChild;
                ++depth;
            }
            const TSearchLinks& leaf = Nodes(n).Node;
            if (leaf.FirstChild >= 0 || depth > maxDepth) continue;
            if (leaf.Score <= -WinScore || leaf.Score >= WinScore) continue;
            leaves.push_back(n);
        }
        if (leaves.empty()) break;
        for (int leaf : leaves) {
            if (!ExpandNode(leaf)) return;
            for (int n = leaf; n >= 0; n = Nodes(n).Node.Parent) BackupNode(n);
        }
    }
}

}  // namespace orv
