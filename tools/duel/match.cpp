#include "tools/duel/match.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

#include "game/rules/duel.h"
#include "tools/duel/ai_sides.h"

namespace orv::duel_tool {
namespace {

uint64_t Mix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

}  // namespace

TInterval WinInterval(int wins, int n) {
    if (n <= 0) return {};
    const double z = 1.959964;
    double p = static_cast<double>(wins) / n;
    double denominator = 1 + z * z / n;
    double centre = (p + z * z / (2.0 * n)) / denominator;
    double half = z * std::sqrt(p * (1 - p) / n + z * z / (4.0 * n * n)) / denominator;
    return {std::max(0.0, centre - half), std::min(1.0, centre + half)};
}

double Quantile(std::vector<double> values, double q) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    size_t rank = static_cast<size_t>(std::ceil(q * static_cast<double>(values.size())));
    if (rank < 1) rank = 1;
    if (rank > values.size()) rank = values.size();
    return values[rank - 1];
}

TMatchResult RunMatch(const TMatchOptions& options,
                      const std::function<void(const TDuelOutcome&)>& onDuel) {
    // Sides are made here first, so a bad name fails before any thread starts.
    for (const std::string& name : options.Sides)
        MakeMatchSide(name, options.Brain);

    const int total = options.Games * (options.Swap ? 2 : 1);
    const int jobs = std::max(1, std::min(options.Jobs, total));
    TMatchResult result;
    result.Duels.resize(total);
    for (int k = 0; k < 2; ++k)
        result.Sides[k].Name = options.Sides[k];
    std::atomic<int> next{0};
    std::mutex lock;  // guards result, error and the onDuel calls
    std::exception_ptr error;
    auto start = std::chrono::steady_clock::now();

    auto job = [&]() {
        try {
            std::unique_ptr<TMatchSide> sides[2] = {MakeMatchSide(options.Sides[0], options.Brain),
                                                    MakeMatchSide(options.Sides[1], options.Brain)};
            std::vector<double> times[2];
            for (;;) {
                int index = next.fetch_add(1);
                if (index >= total) break;
                TDuelOutcome outcome;
                outcome.Index = index + 1;
                outcome.Deal = options.Swap ? index / 2 : index;
                outcome.Swapped = options.Swap && index % 2 == 1;
                uint64_t dealSeed = Mix(options.Seed * 0x100000001B3ull + outcome.Deal);
                TRandomGenerator dealer(dealSeed);
                TDuel d;
                d.Create(dealer);
                // sideOf[player]: the side that plays it.
                const int sideOf[2] = {outcome.Swapped ? 1 : 0, outcome.Swapped ? 0 : 1};
                for (int pl = 0; pl < 2; ++pl) {
                    TMatchSide& side = *sides[sideOf[pl]];
                    side.Reseed(Mix(dealSeed + 17 * (pl + 1) + (outcome.Swapped ? 1000 : 0)));
                    d.Players[pl].PlayerName.Set(side.Name());
                }
                while (d.Winner < 0 && d.TurnCount < options.TurnLimit) {
                    const int k = sideOf[d.CurPlayer];
                    auto t0 = std::chrono::steady_clock::now();
                    TMove m = sides[k]->ChooseMove(d);
                    times[k].push_back(std::chrono::duration<double, std::milli>(
                                           std::chrono::steady_clock::now() - t0)
                                           .count());
                    d.MakeMove(m.Card, m.Slot);
                    ++outcome.Moves;
                }
                outcome.Turns = d.TurnCount;
                outcome.Winner = d.Winner;
                outcome.WinnerSide = d.Winner >= 0 ? sideOf[d.Winner] : -1;
                std::lock_guard<std::mutex> guard(lock);
                result.Duels[index] = outcome;
                if (onDuel) onDuel(outcome);
            }
            std::lock_guard<std::mutex> guard(lock);
            for (int k = 0; k < 2; ++k)
                result.Sides[k].MoveMs.insert(result.Sides[k].MoveMs.end(), times[k].begin(),
                                              times[k].end());
        } catch (...) {
            std::lock_guard<std::mutex> guard(lock);
            if (!error) error = std::current_exception();
            next = total;  // the other jobs stop after their current duel
        }
    };
    std::vector<std::thread> threads;
    for (int j = 1; j < jobs; ++j)
        threads.emplace_back(job);
    job();
    for (std::thread& t : threads)
        t.join();
    if (error) std::rethrow_exception(error);

    for (const TDuelOutcome& o : result.Duels) {
        if (o.WinnerSide >= 0) {
            ++result.Sides[o.WinnerSide].Wins;
            ++result.WinsOfPlayer[o.Winner];
        } else {
            ++result.Unfinished;
        }
        result.Turns += o.Turns;
        result.Moves += o.Moves;
    }
    result.Seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return result;
}

}  // namespace orv::duel_tool
