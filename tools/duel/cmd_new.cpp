// orvandel-duel new: deal a duel and write its save record.
#include <chrono>
#include <cstdio>

#include "tools/duel/cli.h"
#include "tools/duel/commands.h"
#include "tools/duel/duel_text.h"

namespace orv::duel_tool {

int RunNew(const std::vector<std::string>& argv, bool json) {
    TArgs args(argv, {"--seed", "-o"}, {});
    args.ExpectPositional(0, 0, "orvandel-duel new [--seed N] -o FILE");
    if (!args.Has("-o")) throw EBadInput("new: the output file is missing (-o FILE)");
    // The option stops at INT64_MAX, so its value survives the cast to int64_t in the JSON output
    // below. Without it the steady clock gives the seed, which is printed so that the same deal
    // can be asked for again.
    uint64_t seed =
        args.Has("--seed")
            ? static_cast<uint64_t>(args.Number("--seed", 0, 0, INT64_MAX))
            : static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    // Must come before Create, or the deal would not follow from the seed reported below.
    SeedProcessRandom(seed);
    TDuel d;
    d.Create();
    d.Players[0].PlayerName.Set("Player 0");
    d.Players[1].PlayerName.Set("Player 1");
    std::string path = args.Value("-o");
    WriteDuel(path, d);
    if (json)
        std::printf(
            "%s\n",
            TJson().Field("written", path).Field("seed", static_cast<int64_t>(seed)).Str().c_str());
    else
        std::printf("New duel (seed %llu) written to %s\n", static_cast<unsigned long long>(seed),
                    path.c_str());
    return 0;
}

}  // namespace orv::duel_tool
