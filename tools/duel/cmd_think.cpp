// orvandel-duel think: the computer opponent's move for the player to move
// of a save record, with its root score, tree size and time.
#include <cstdio>

#include "game/ai/brain.h"
#include "tools/duel/cli.h"
#include "tools/duel/commands.h"
#include "tools/duel/duel_text.h"

namespace orv::duel_tool {

int RunThink(const std::vector<std::string>& argv, bool json) {
    TArgs args(argv, {"--level", "--brain", "--offset", "--seed", "--mission"}, {});
    args.ExpectPositional(1, 1, std::string("orvandel-duel think ") + ThinkUsage);
    TDuel d = ReadDuel(args.Positional()[0], args.Number("--offset", 0, 0, INT64_MAX));
    // Stops before any brain is built, as a finished duel has no move to look for.
    if (d.Winner >= 0)
        throw EBadInput("the duel is over: player " + std::to_string(d.Winner) + " won");
    int mission = static_cast<int>(args.Number("--mission", 0, 0, 1000));
    // The comparison turns the option into MakeBrain's flag: --brain 1 passes true, and the
    // default 2 passes false.
    std::unique_ptr<TBrain> brain = MakeBrain(args.Number("--brain", 2, 1, 2) == 1);
    brain->Level = static_cast<int>(args.Number("--level", 3, 1, MasterLevel));
    // The mission number goes to the brain as it is, and W9 depends only on whether it is above 0:
    // mission 5 sets KnowsCards 5 and W9 20, no mission sets 0 and 60.
    brain->KnowsCards = mission;
    brain->W9 = mission > 0 ? 20 : 60;
    // SeedChoice is called only when a seed is given; otherwise the brain keeps the state it was
    // made with.
    if (args.Has("--seed"))
        brain->SeedChoice(static_cast<uint64_t>(args.Number("--seed", 0, 0, INT64_MAX)));
    // Runs on this thread, unlike the online command's task. The result fields, score and tree
    // counts read below are valid only after it returns.
    brain->Think(d);
    TMove m{brain->ResultCard, brain->ResultSlot};
    // Both outputs report NodeCount + 1 as the tree size, so a NodeCount of 999 is shown as 1000
    // nodes. The move is described against d, the position it was chosen for; it isn't played or
    // written back.
    if (json) {
        std::printf("%s\n", TJson()
                                .Field("player", static_cast<int64_t>(d.CurPlayer))
                                .Field("level", static_cast<int64_t>(brain->Level))
                                .Field("card", static_cast<int64_t>(m.Card))
                                .Field("slot", static_cast<int64_t>(m.Slot))
                                .Field("move", MoveText(d, m))
                                .Field("rootScore", static_cast<int64_t>(brain->RootScore()))
                                .Field("treeSize", static_cast<int64_t>(brain->NodeCount + 1))
                                .Field("leaves", static_cast<int64_t>(brain->CountLeaves()))
                                .Field("ms", brain->ThinkMs())
                                .Str()
                                .c_str());
    } else {
        std::printf("player %d, level %d: %s\nroot score %d, tree %d nodes (%d leaves), %.1f ms\n",
                    d.CurPlayer, brain->Level, MoveText(d, m).c_str(), brain->RootScore(),
                    brain->NodeCount + 1, brain->CountLeaves(), brain->ThinkMs());
    }
    return 0;
}

}  // namespace orv::duel_tool
