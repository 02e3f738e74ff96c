// The Master level: the level-3 tree, then best-first deepening of the lines
// that decide the scores of the leading root moves, within a time budget.
#include <cstdlib>
#include <functional>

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
    const int keep = EnvInt("ORV_M_ROOT", 16);
    {
        std::vector<int> ranked = RankChildren(0, MaxPruneChildren, true);
        for (int i = 0; i < static_cast<int>(ranked.size()); ++i) {
            const uint16_t move = Nodes(ranked[i]).Node.Move;
            int kind = move == 0 ? int{ckNone} : int{Nodes(0).Info(MoveCard(move)).Kind};
            if (keep == 0 || i < keep || move == 0 || kind == ckEnchantment || kind == ckTower)
                Prune(ranked[i], 2);
            else
                PruneSubtree(ranked[i]);
        }
    }
    Expand();
    Backup(0);

    if (const char* beam = std::getenv("ORV_M_BEAM")) {
        PoolLimit = EnvInt("ORV_M_POOL", 400000);
        std::vector<int> widths;
        for (const char* p = beam; *p;) {
            widths.push_back(std::atoi(p));
            while (*p && *p != ',')
                ++p;
            if (*p == ',') ++p;
        }
        // widths[d]: children kept at nodes of depth d (opponent nodes: the
        // best child and the lowest-scored others).
        std::function<void(int, int)> beamPrune = [&](int n, int depth) {
            if (Nodes(n).Node.FirstChild < 0 || depth >= static_cast<int>(widths.size())) return;
            std::vector<int> ranked = RankChildren(n, MaxRootChildren, true);
            const int w = widths[depth];
            const int best = Nodes(n).Node.BestChild;
            std::vector<int> kept;
            if (Nodes(n).CurPlayer == AIPlayer) {
                for (int i = 0; i < static_cast<int>(ranked.size()); ++i)
                    if (i < w)
                        kept.push_back(ranked[i]);
                    else
                        PruneSubtree(ranked[i]);
            } else {
                int taken = 0;
                for (int i = static_cast<int>(ranked.size()) - 1; i >= 0; --i) {
                    if (ranked[i] == best || taken < w) {
                        if (ranked[i] != best) ++taken;
                        kept.push_back(ranked[i]);
                    } else {
                        PruneSubtree(ranked[i]);
                    }
                }
            }
            for (int c : kept)
                beamPrune(c, depth + 1);
        };
        int plies = EnvInt("ORV_M_PLIES", 2);
        for (int i = 0; i < plies && !ShouldStop(); ++i) {
            beamPrune(0, 0);
            Expand();
            Backup(0);
        }
        if (EnvInt("ORV_M_BEAMONLY", 1)) return;
    }
    if (EnvInt("ORV_M_MODE11", 0)) {
        PoolLimit = EnvInt("ORV_M_POOL", 400000);
        Prune(0, 11);
        Expand();
        Backup(0);
        if (EnvInt("ORV_M_MODE11", 0) == 2) return;
    }
    const int lines = EnvInt("ORV_M_LINES", 3);
    const int maxDepth = EnvInt("ORV_M_DEPTH", 7);
    const bool skipDone = EnvInt("ORV_M_SKIP", 0) != 0;
    const bool opponentOptions = EnvInt("ORV_M_OPP", 0) != 0;
    const double deadline = MasterBudgetMs > 0 ? startMs_ + MasterBudgetMs : 0;
    std::vector<int> leaves;
    auto expandable = [&](int n, int depth) {
        const TSearchLinks& leaf = Nodes(n).Node;
        return leaf.FirstChild < 0 && depth <= maxDepth && leaf.Score > -WinScore &&
               leaf.Score < WinScore;
    };
    // The leaf of the principal line below n, and at opponent nodes also the
    // line of its strongest possible card.
    std::function<void(int, int)> collect = [&](int n, int depth) {
        if (Nodes(n).Node.FirstChild < 0) {
            if (expandable(n, depth)) leaves.push_back(n);
            return;
        }
        int best = Nodes(n).Node.BestChild;
        if (best < 0) return;
        collect(best, depth + 1);
        if (opponentOptions && Nodes(n).CurPlayer != AIPlayer) {
            int lowest = -1;
            for (int c = Nodes(n).Node.FirstChild; c >= 0; c = Nodes(c).Node.NextSibling) {
                const TSearchLinks& child = Nodes(c).Node;
                if (child.Pruned || c == best) continue;
                if (child.Score < Nodes(best).Node.Score &&
                    (lowest < 0 || child.Score < Nodes(lowest).Node.Score))
                    lowest = c;
            }
            if (lowest >= 0) collect(lowest, depth + 1);
        }
    };
    while (!ShouldStop()) {
        if (deadline > 0 && PreciseTickMs() >= deadline) break;
        leaves.clear();
        std::vector<int> ranked = RankChildren(0, MaxRootChildren, true);
        int used = 0;
        for (int i = 0; i < static_cast<int>(ranked.size()) && used < lines; ++i) {
            size_t before = leaves.size();
            collect(ranked[i], 1);
            if (leaves.size() > before || !skipDone) ++used;
        }
        if (leaves.empty()) break;
        for (int leaf : leaves) {
            if (Nodes(leaf).Node.FirstChild >= 0) continue;
            if (!ExpandNode(leaf)) return;
            for (int n = leaf; n >= 0; n = Nodes(n).Node.Parent)
                BackupNode(n);
        }
    }
}

}  // namespace orv
