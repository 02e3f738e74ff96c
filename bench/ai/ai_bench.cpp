// Thinking time of the computer opponent on one core: Think at each level
// over fixed positions taken from seeded duels early, in the middle and late.
// Counters: median and worst milliseconds per Think, nodes made per second,
// pool memory after the phase.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "game/ai/brain.h"

namespace orv {
namespace {

constexpr int Deals = 12;
constexpr int PhaseTurns[3] = {4, 12, 20};
const char* const PhaseNames[3] = {"early", "middle", "late"};

// Positions of duels between two level-2 brains with seeded choices: for
// each deal, the duel before the move of turn 4, 12 and 20 (or its last
// undecided position when it ends sooner).
const std::vector<TDuel>& Positions(int phase) {
    static const std::vector<std::vector<TDuel>> positions = [] {
        std::vector<std::vector<TDuel>> out(3);
        for (int deal = 0; deal < Deals; ++deal) {
            TRandomGenerator dealer(1000 + deal);
            TDuel d;
            d.Create(dealer);
            TBrain2 sides[2];
            for (int k = 0; k < 2; ++k) {
                sides[k].Level = 2;
                sides[k].W9 = 60;
                sides[k].SeedChoice(77 + 2 * deal + k);
            }
            TDuel last = d;
            int phase = 0;
            while (phase < 3) {
                if (d.Winner >= 0 || d.TurnCount == PhaseTurns[phase]) {
                    out[phase].push_back(d.Winner >= 0 ? last : d);
                    ++phase;
                    continue;
                }
                last = d;
                TBrain2& b = sides[d.CurPlayer];
                b.Think(d);
                d.MakeMove(b.ResultCard, b.ResultSlot);
            }
        }
        return out;
    }();
    return positions[phase];
}

void BM_Think(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    const int phase = static_cast<int>(state.range(1));
    const std::vector<TDuel>& positions = Positions(phase);
    TBrain2 brain;
    brain.Level = level;
    brain.W9 = 60;
    brain.SeedChoice(5);
    std::vector<double> ms;
    double nodes = 0, seconds = 0;
    for (auto _ : state) {
        for (const TDuel& d : positions) {
            auto t0 = std::chrono::steady_clock::now();
            brain.Think(d);
            double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            ms.push_back(1000 * s);
            seconds += s;
            nodes += brain.NodeCount + 1;
            benchmark::DoNotOptimize(brain.ResultCard);
        }
    }
    std::sort(ms.begin(), ms.end());
    state.SetLabel(std::string(PhaseNames[phase]) + ", " + std::to_string(positions.size()) +
                   " positions");
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["worst_ms"] = ms.back();
    state.counters["nodes_per_s"] = seconds > 0 ? nodes / seconds : 0;
    state.counters["mean_nodes"] = nodes / static_cast<double>(ms.size());
    state.counters["pool_MB"] = static_cast<double>(brain.PoolBytes()) / (1 << 20);
}
BENCHMARK(BM_Think)
    ->ArgsProduct({{1, 2, 3, MasterLevel}, {0, 1, 2}})
    ->ArgNames({"level", "phase"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The evaluation alone, over the positions of every phase.
void BM_Evaluate(benchmark::State& state) {
    std::vector<TDuel> all;
    for (int phase = 0; phase < 3; ++phase)
        all.insert(all.end(), Positions(phase).begin(), Positions(phase).end());
    TBrain2 brain;
    size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(brain.Evaluate(all[next]));
        next = (next + 1) % all.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Evaluate);

}  // namespace
}  // namespace orv
