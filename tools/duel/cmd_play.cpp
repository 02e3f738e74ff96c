// orvandel-duel play: whole duels in memory between two sides.
#include <cstdio>

#include "tools/duel/ai_sides.h"
#include "tools/duel/cli.h"
#include "tools/duel/commands.h"
#include "tools/duel/match.h"

namespace orv::duel_tool {

// Fills the match options, lets RunMatch play and prints in two stages: one line for each outcome
// handed to the callback, then a summary of the whole match. With json both stages print one
// object per line, and the summary is the one with a "games" field.
int RunPlay(const std::vector<std::string>& argv, bool json) {
    TArgs args(argv, {"--p1", "--p2", "--seed", "--games", "--turns", "--brain", "--jobs"},
               {"--swap"});
    args.ExpectPositional(0, 0, std::string("orvandel-duel play ") + PlayUsage);
    TMatchOptions options;
    options.Sides[0] = args.Value("--p1", "random");
    options.Sides[1] = args.Value("--p2", "random");
    // The default is a fixed 1, not the clock as in the new command, so two runs without --seed
    // start from the same number.
    options.Seed = static_cast<uint64_t>(args.Number("--seed", 1, 0, INT64_MAX));
    options.Games = static_cast<int>(args.Number("--games", 1, 1, 100000000));
    options.TurnLimit = static_cast<int>(args.Number("--turns", 3000, 1, 65000));
    options.Brain = static_cast<int>(args.Number("--brain", 2, 1, 2));
    options.Jobs = static_cast<int>(args.Number("--jobs", 1, 1, 256));
    options.Swap = args.Has("--swap");

    TMatchResult r = RunMatch(options, [&](const TDuelOutcome& o) {
        // The two branches have different types, so the result is a temporary string, a copy of
        // the side's name or empty. Binding it to a const reference keeps it alive to the end of
        // the callback.
        const std::string& winner = o.WinnerSide >= 0 ? options.Sides[o.WinnerSide] : "";
        // Winner is the player number in the duel, WinnerSide the index into Sides. With --swap a
        // side doesn't keep one player number, so both are reported.
        if (json)
            std::printf("%s\n", TJson()
                                    .Field("duel", static_cast<int64_t>(o.Index))
                                    .Field("deal", static_cast<int64_t>(o.Deal))
                                    .Field("swapped", o.Swapped)
                                    .Field("winner", static_cast<int64_t>(o.Winner))
                                    .Field("winnerSide", winner)
                                    .Field("turns", static_cast<int64_t>(o.Turns))
                                    .Str()
                                    .c_str());
        else if (o.Winner >= 0)
            std::printf("duel %d: player %d (%s) wins after %d turns\n", o.Index, o.Winner,
                        winner.c_str(), o.Turns);
        else
            std::printf("duel %d: no winner after %d turns\n", o.Index, o.Turns);
        // Lets a reader of a pipe follow a long match duel by duel.
        std::fflush(stdout);
    });

    // The averages and rates below divide by this count, so it must not be zero. The option keeps
    // --games at 1 or more.
    const int duels = static_cast<int>(r.Duels.size());
    const double averageTurns = static_cast<double>(r.Turns) / duels;
    // A match too short for the clock to measure reports 0 duels per second instead of dividing by
    // zero.
    const double perSecond = r.Seconds > 0 ? duels / r.Seconds : 0;
    if (json) {
        TJson summary;
        summary.Field("games", static_cast<int64_t>(duels))
            .Field("wins0", static_cast<int64_t>(r.WinsOfPlayer[0]))
            .Field("wins1", static_cast<int64_t>(r.WinsOfPlayer[1]))
            .Field("unfinished", static_cast<int64_t>(r.Unfinished))
            .Field("averageTurns", averageTurns)
            .Field("moves", static_cast<int64_t>(r.Moves))
            .Field("seconds", r.Seconds)
            .Field("duelsPerSecond", perSecond);
        // These wins belong to the sides, while wins0 and wins1 above belong to the player
        // numbers. The index k runs from 0 but the field names from 1, to match --p1 and --p2.
        for (int k = 0; k < 2; ++k) {
            const TSideStats& s = r.Sides[k];
            // The rate and both ends of the interval are shares of all duels. With 40 duels, 30
            // wins give a rate of 0.75 here, and the text output below multiplies by 100 to print
            // 75.0%.
            TInterval i = WinInterval(s.Wins, duels);
            const std::string p = k == 0 ? "side1" : "side2";
            summary.Field(p, s.Name)
                .Field(p + "Wins", static_cast<int64_t>(s.Wins))
                .Field(p + "WinRate", static_cast<double>(s.Wins) / duels)
                .Field(p + "Low", i.Low)
                .Field(p + "High", i.High)
                .Field(p + "MedianMs", Quantile(s.MoveMs, 0.5))
                .Field(p + "P99Ms", Quantile(s.MoveMs, 0.99));
        }
        std::printf("%s\n", summary.Str().c_str());
        return 0;
    }
    std::printf(
        "%d duels%s, %s against %s (brain %d): %.1f turns on average, %d unfinished; "
        "%.1f s, %.2f duels per second\n",
        duels, options.Swap ? " (each deal from both sides)" : "", options.Sides[0].c_str(),
        options.Sides[1].c_str(), options.Brain, averageTurns, r.Unfinished, r.Seconds, perSecond);
    std::printf("player 0 won %d, player 1 won %d\n", r.WinsOfPlayer[0], r.WinsOfPlayer[1]);
    for (int k = 0; k < 2; ++k) {
        const TSideStats& s = r.Sides[k];
        TInterval i = WinInterval(s.Wins, duels);
        // Quantile takes a share, so 0.5 is the median and 0.99 the 99th percentile. The move
        // count printed last tells how many timings they rest on.
        std::printf(
            "side %d %-6s won %4d (%5.1f%%, 95%% interval %5.1f%%..%5.1f%%); "
            "thinking per move: median %.2f ms, 99th percentile %.2f ms over %zu moves\n",
            k + 1, s.Name.c_str(), s.Wins, 100.0 * s.Wins / duels, 100 * i.Low, 100 * i.High,
            Quantile(s.MoveMs, 0.5), Quantile(s.MoveMs, 0.99), s.MoveMs.size());
    }
    return 0;
}

}  // namespace orv::duel_tool
