// orvandel-duel show: the duel in a save record, or every record of an autosave file.
#include <cstdio>

#include "tools/duel/cli.h"
#include "tools/duel/commands.h"
#include "tools/duel/duel_text.h"

namespace orv::duel_tool {

int RunShow(const std::vector<std::string>& argv, bool json) {
    TArgs args(argv, {"--offset"}, {"--all"});
    args.ExpectPositional(1, 1, "orvandel-duel show FILE [--offset N | --all]");
    // Refused because --all would otherwise silently win over the offset.
    if (args.Has("--all") && args.Has("--offset"))
        throw EBadInput("show: give --offset or --all, not both");
    const std::string& path = args.Positional()[0];
    // Both ways of reading fill the same list of offsets and duels, so one loop prints them. A
    // single record is just a list of one.
    std::vector<std::pair<int64_t, TDuel>> duels;
    if (args.Has("--all"))
        duels = ReadAllDuels(path);
    else {
        int64_t offset = args.Number("--offset", 0, 0, INT64_MAX);
        duels.emplace_back(offset, ReadDuel(path, offset));
    }
    for (size_t i = 0; i < duels.size(); ++i) {
        const auto& [offset, d] = duels[i];
        if (json) {
            std::printf("%s\n", TJson()
                                    .Field("offset", offset)
                                    .Field("record", static_cast<int64_t>(i))
                                    .Raw("duel", DuelJson(d))
                                    .Str()
                                    .c_str());
        } else {
            // The heading appears only when there are several records, so --all on a file with one
            // record prints the same as a plain show. Records count from 0, and the offset shown
            // can be given to --offset later. A blank line goes before each record but the first.
            if (duels.size() > 1)
                std::printf("%s== Record %zu (offset %lld) ==\n", i ? "\n" : "", i,
                            static_cast<long long>(offset));
            std::printf("%s", DuelText(d).c_str());
        }
    }
    return 0;
}

}  // namespace orv::duel_tool
