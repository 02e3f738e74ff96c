// The subcommands of orvandel-duel. Each lives in its own file (cmd_*.cpp)
// and is listed in the table of commands.cpp.
#pragma once

#include <string>
#include <vector>

namespace orv::duel_tool {

struct TCommand {
    const char* name;
    const char* usage;    // the arguments after the name
    const char* summary;  // one line for --help
    int (*run)(const std::vector<std::string>& args, bool json);
};

const std::vector<TCommand>& Commands();

int RunNew(const std::vector<std::string>& args, bool json);
int RunShow(const std::vector<std::string>& args, bool json);
int RunMoves(const std::vector<std::string>& args, bool json);
int RunMove(const std::vector<std::string>& args, bool json);
int RunPlay(const std::vector<std::string>& args, bool json);
#ifdef ORV_DUEL_ONLINE
int RunOnline(const std::vector<std::string>& args, bool json);
#endif
int RunThink(const std::vector<std::string>& args, bool json);
int RunCampaign(const std::vector<std::string>& args, bool json);

extern const char* const PlayUsage;
extern const char* const ThinkUsage;
extern const char* const CampaignUsage;

}  // namespace orv::duel_tool
