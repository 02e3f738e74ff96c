#include "tools/duel/commands.h"

namespace orv::duel_tool {

const std::vector<TCommand>& Commands() {
    static const std::vector<TCommand> commands = {
        {"new", "[--seed N] -o FILE", "deal a new duel and write its save record", RunNew},
        {"show", "FILE [--offset N | --all]",
         "show the duel in a save record, or every record of an autosave file", RunShow},
        {"moves", "FILE [--offset N]", "list the legal moves of the player to move", RunMoves},
        {"move", "FILE CARD SLOT [-o OUT] [--offset N]",
         "play one move (CARD: id, name or pass; SLOT 0 for cards without one) and write the duel "
         "to OUT or back",
         RunMove},
        {"play", "[--p1 SIDE] [--p2 SIDE] [--seed N] [--games N] [--turns N]",
         "play whole duels in memory between two sides (SIDE: random)", RunPlay},
    };
    return commands;
}

}  // namespace orv::duel_tool
