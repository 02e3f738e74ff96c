// Speed of the duel rules on one core: single moves on copies of a duel (as the
// computer opponent's search makes them) and whole duels between random sides.
#include <benchmark/benchmark.h>

#include <vector>

#include "game/rules/duel.h"

namespace orv {
namespace {

// Mid-duel positions from random play, to apply moves to.
std::vector<TDuel> Positions() {
    std::vector<TDuel> positions;
    TRandomGenerator random(42);
    for (int game = 0; game < 16; ++game) {
        TDuel d;
        d.Create(random);
        for (int turn = 0; turn < 40 && d.Winner < 0; ++turn) {
            std::vector<TMove> moves = d.LegalMoves();
            TMove m = moves[random.Next(static_cast<int>(moves.size()))];
            d.MakeMove(m.Card, m.Slot);
            if (turn % 5 == 4 && d.Winner < 0) positions.push_back(d);
        }
    }
    return positions;
}

// One move applied to a fresh copy, every legal move of each position in turn.
void BM_MoveOnCopy(benchmark::State& state) {
    std::vector<TDuel> positions = Positions();
    std::vector<std::pair<int, TMove>> work;
    for (int i = 0; i < static_cast<int>(positions.size()); ++i)
        for (const TMove& m : positions[i].LegalMoves())
            work.push_back({i, m});
    size_t next = 0;
    TDuel copy;
    for (auto _ : state) {
        const auto& [index, move] = work[next];
        copy = positions[index];
        copy.MakeMove(move.Card, move.Slot);
        benchmark::DoNotOptimize(copy.Seed);
        next = (next + 1) % work.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MoveOnCopy);

// Listing the legal moves, as a search does before expanding a node.
void BM_LegalMoves(benchmark::State& state) {
    std::vector<TDuel> positions = Positions();
    size_t next = 0;
    for (auto _ : state) {
        std::vector<TMove> moves = positions[next].LegalMoves();
        benchmark::DoNotOptimize(moves.data());
        next = (next + 1) % positions.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LegalMoves);

// A whole duel: the deal and random moves until the end (or 3000 turns).
void BM_WholeRandomDuel(benchmark::State& state) {
    TRandomGenerator random(7);
    int64_t moves = 0;
    for (auto _ : state) {
        TDuel d;
        d.Create(random);
        while (d.Winner < 0 && d.TurnCount < 3000) {
            std::vector<TMove> legal = d.LegalMoves();
            TMove m = legal[random.Next(static_cast<int>(legal.size()))];
            d.MakeMove(m.Card, m.Slot);
            ++moves;
        }
        benchmark::DoNotOptimize(d.Winner);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["moves/duel"] =
        benchmark::Counter(static_cast<double>(moves) / state.iterations());
}
BENCHMARK(BM_WholeRandomDuel)->Unit(benchmark::kMicrosecond);

// The deal alone, with its redeals until the balance checks pass.
void BM_Deal(benchmark::State& state) {
    TRandomGenerator random(9);
    for (auto _ : state) {
        TDuel d;
        d.Create(random);
        benchmark::DoNotOptimize(d.Players[0].Books[1][1]);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Deal)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orv
