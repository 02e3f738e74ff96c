/*
 * Holds the table that ties each subcommand's name to its argument text, its summary and the
 * function that runs it. Callers reach it through one accessor, and every row's function has the
 * same signature, so a command can be run from its row without knowing which one it is. A new
 * command needs its declaration in the header and a row here.
 */
#include "tools/duel/commands.h"

namespace orv::duel_tool {

// A const at namespace scope is private to its file by default. The extern declarations in
// commands.h make these visible to the commands, which put the same text in their own usage
// errors.
const char* const PlayUsage =
    "[--p1 SIDE] [--p2 SIDE] [--brain 1|2] [--seed N] [--games N] [--swap] [--jobs N] [--turns N]";
const char* const ThinkUsage =
    "FILE [--level N] [--brain 1|2] [--seed N] [--mission N] [--offset N]";

const std::vector<TCommand>& Commands() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The online row depends on the same macro as the declaration of RunOnline.
    static const std::vector<TCommand> commands = {
        {"new", "[--seed N] -o FILE", "deal a new duel and write its save record", RunNew},
        {"show", "FILE [--offset N | --all]",
         "show the duel in a save record, or every record of an autosave file", RunShow},
        {"moves", "FILE [--offset N]", "list the legal moves of the player to move", RunMoves},
        {"move", "FILE CARD SLOT [-o OUT] [--offset N]",
         "play one move (CARD: id, name or pass; SLOT 0 for cards without one) and write the duel "
         "to OUT or back",
         RunMove},
        {"play", PlayUsage,
         "play whole duels in memory between two sides (SIDE: random, ai1, ai2, ai3, ai4); "
         "--swap plays each deal from both sides, --jobs N duels at once",
         RunPlay},
        {"think", ThinkUsage,
         "the computer opponent's move for the player to move (level 4: Master), with its root "
         "score, tree size and time",
         RunThink},
        {"campaign", CampaignUsage,
         "check a campaign file as the game loads it (exit 1 naming the mission at fault), or "
         "play a mission N times with the computer at level L as the hero, who owns what the "
         "shortest path to it gives, and print the hero's win rate with its 95% interval",
         RunCampaign},
#ifdef ORV_DUEL_ONLINE
        {"online",
         "--server HOST[:PORT] --login NAME --password PW [--create] [--level N] [--games N] "
         "[--opponent NAME] [--loss P] [--config FILE] [--seed N]",
         "play duels in a lobby as a headless player with the computer opponent at level N "
         "(0: a quick one-ply player); --config names the server.cfg that holds the server's "
         "key, --loss drops that share of datagrams both ways",
         RunOnline},
#endif
    };
    return commands;
}

}  // namespace orv::duel_tool
