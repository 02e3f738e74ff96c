// Matches for "play": whole duels in memory between two sides, spread over
// worker threads, with each deal optionally played from both sides, and the
// statistics of the result (win rates with 95% intervals, thinking times).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orv::duel_tool {

struct TMatchOptions {
    std::string Sides[2] = {"random", "random"};  // side A (--p1), side B (--p2)
    int Brain = 2;
    int Games = 1;  // deals
    uint64_t Seed = 1;
    bool Swap = false;  // each deal also with the sides changing places
    int Jobs = 1;
    int TurnLimit = 3000;
};

struct TDuelOutcome {
    int Index = 0;         // 1-based number of the duel in the match
    int Deal = 0;          // 0-based deal
    bool Swapped = false;  // side A played player 1
    int Winner = -1;       // the winning player, -1 none within the turn limit
    int WinnerSide = -1;   // 0 side A, 1 side B, -1 none
    int Turns = 0;
    int Moves = 0;
};

struct TSideStats {
    std::string Name;
    int Wins = 0;
    std::vector<double> MoveMs;  // thinking time of each of its moves
};

struct TMatchResult {
    std::vector<TDuelOutcome> Duels;  // in match order
    TSideStats Sides[2];
    int WinsOfPlayer[2] = {0, 0};
    int Unfinished = 0;
    long long Turns = 0;
    long long Moves = 0;
    double Seconds = 0;
};

// Plays the match; onDuel (if given) sees each duel as it ends, one at a
// time, from the job's thread. EBadInput for an unknown side.
TMatchResult RunMatch(const TMatchOptions& options,
                      const std::function<void(const TDuelOutcome&)>& onDuel = {});

// Wilson score interval of wins / n at 95%; [0, 1] for n = 0.
struct TInterval {
    double Low = 0;
    double High = 1;
};
TInterval WinInterval(int wins, int n);
// The q-quantile (0..1) of the values by nearest rank; 0 when empty.
double Quantile(std::vector<double> values, double q);

}  // namespace orv::duel_tool
