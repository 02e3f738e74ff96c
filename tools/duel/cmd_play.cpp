// orvandel-duel play: whole duels in memory between two sides.
#include <chrono>
#include <cstdio>

#include "tools/duel/cli.h"
#include "tools/duel/commands.h"
#include "tools/duel/sides.h"

namespace orv::duel_tool {

int RunPlay(const std::vector<std::string>& argv, bool json) {
    TArgs args(argv, {"--p1", "--p2", "--seed", "--games", "--turns"}, {});
    args.ExpectPositional(
        0, 0, "orvandel-duel play [--p1 SIDE] [--p2 SIDE] [--seed N] [--games N] [--turns N]");
    uint64_t seed = static_cast<uint64_t>(args.Number("--seed", 1, 0, INT64_MAX));
    int games = static_cast<int>(args.Number("--games", 1, 1, 100000000));
    int turnLimit = static_cast<int>(args.Number("--turns", 3000, 1, 65000));
    std::unique_ptr<TSide> sides[2] = {MakeSide(args.Value("--p1", "random"), seed * 2 + 1),
                                       MakeSide(args.Value("--p2", "random"), seed * 2 + 2)};
    TRandomGenerator dealer(seed);
    int wins[2] = {0, 0}, unfinished = 0;
    long long totalTurns = 0, totalMoves = 0;
    auto start = std::chrono::steady_clock::now();
    for (int game = 1; game <= games; ++game) {
        TDuel d;
        d.Create(dealer);
        for (int pl = 0; pl < 2; ++pl)
            d.Players[pl].PlayerName.Set(sides[pl]->Name());
        while (d.Winner < 0 && d.TurnCount < turnLimit) {
            TMove m = sides[d.CurPlayer]->ChooseMove(d);
            d.MakeMove(m.Card, m.Slot);
            ++totalMoves;
        }
        totalTurns += d.TurnCount;
        if (d.Winner >= 0)
            ++wins[d.Winner];
        else
            ++unfinished;
        if (json)
            std::printf("%s\n", TJson()
                                    .Field("duel", static_cast<int64_t>(game))
                                    .Field("winner", static_cast<int64_t>(d.Winner))
                                    .Field("turns", static_cast<int64_t>(d.TurnCount))
                                    .Str()
                                    .c_str());
        else if (d.Winner >= 0)
            std::printf("duel %d: player %d (%s) wins after %d turns\n", game, d.Winner,
                        sides[d.Winner]->Name().c_str(), d.TurnCount);
        else
            std::printf("duel %d: no winner after %d turns\n", game, d.TurnCount);
    }
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    double perSecond = seconds > 0 ? games / seconds : 0;
    if (json)
        std::printf("%s\n", TJson()
                                .Field("games", static_cast<int64_t>(games))
                                .Field("wins0", static_cast<int64_t>(wins[0]))
                                .Field("wins1", static_cast<int64_t>(wins[1]))
                                .Field("unfinished", static_cast<int64_t>(unfinished))
                                .Field("averageTurns", static_cast<double>(totalTurns) / games)
                                .Field("moves", static_cast<int64_t>(totalMoves))
                                .Field("seconds", seconds)
                                .Field("duelsPerSecond", perSecond)
                                .Str()
                                .c_str());
    else
        std::printf(
            "%d duels: player 0 (%s) won %d, player 1 (%s) won %d, unfinished %d; %.1f turns on "
            "average; "
            "%.3f s, %.1f duels per second\n",
            games, sides[0]->Name().c_str(), wins[0], sides[1]->Name().c_str(), wins[1], unfinished,
            static_cast<double>(totalTurns) / games, seconds, perSecond);
    return 0;
}

}  // namespace orv::duel_tool
