// orvandel-duel moves: the legal moves of the player to move.
#include <cstdio>

#include "tools/duel/cli.h"
#include "tools/duel/commands.h"
#include "tools/duel/duel_text.h"

namespace orv::duel_tool {

int RunMoves(const std::vector<std::string>& argv, bool json) {
    TArgs args(argv, {"--offset"}, {});
    args.ExpectPositional(1, 1, "orvandel-duel moves FILE [--offset N]");
    TDuel d = ReadDuel(args.Positional()[0], args.Number("--offset", 0, 0, INT64_MAX));
    std::vector<TMove> moves = d.LegalMoves();
    // An empty list is reported as a finished duel. The heading is for text output only: with json
    // each move is one object on its own line, and a duel without legal moves prints nothing at
    // all.
    if (!json) {
        if (moves.empty())
            std::printf("The duel is over: player %d won.\n", d.Winner);
        else
            std::printf("Player %d to move, %zu legal moves:\n", d.CurPlayer, moves.size());
    }
    for (const TMove& m : moves) {
        if (json)
            std::printf("%s\n", MoveJson(d, m).c_str());
        else
            std::printf("  %s\n", MoveText(d, m).c_str());
    }
    return 0;
}

}  // namespace orv::duel_tool
