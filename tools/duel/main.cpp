// orvandel-duel: deal, inspect, play and replay duels from the command line.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/exceptions.h"
#include "tools/duel/cli.h"
#include "tools/duel/commands.h"

using namespace orv::duel_tool;

namespace {

void PrintHelp() {
    std::printf(
        "orvandel-duel: deal, inspect and play Orvandel duels.\n\n"
        "usage: orvandel-duel COMMAND [ARGS] [--json]\n\n");
    for (const TCommand& c : Commands())
        std::printf("  %-8s %s\n           %s\n", c.name, c.usage, c.summary);
    std::printf(
        "\nFILE is a duel save record (576 bytes) or an autosave file (one record every 768 "
        "bytes);\n"
        "for campaign, FILE is a campaign file (data/campaign1.ctl) and MISSION its number.\n"
        "Slots: 1..6 belong to player 0 (1-3 front line, 4 and 5 back line, 6 the tower), 7..12 to "
        "player 1.\n"
        "--json prints one JSON object a line. Exit status 0 on success, 1 on bad input.\n");
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    bool json = false;
    std::vector<std::string> rest;
    for (const std::string& a : args) {
        if (a == "--json")
            json = true;
        else if (a == "--help" || a == "-h") {
            PrintHelp();
            return 0;
        } else
            rest.push_back(a);
    }
    if (rest.empty()) {
        std::fprintf(stderr, "orvandel-duel: no command given (try --help)\n");
        return 1;
    }
    std::string name = rest[0];
    rest.erase(rest.begin());
    for (const TCommand& c : Commands()) {
        if (name != c.name) continue;
        try {
            return c.run(rest, json);
        } catch (const EBadInput& e) {
            std::fprintf(stderr, "orvandel-duel %s: %s\n", c.name, e.what());
        } catch (const orv::TBaseException& e) {
            std::fprintf(stderr, "orvandel-duel %s: %s\n", c.name, e.Text().c_str());
        } catch (const std::exception& e) {
            std::fprintf(stderr, "orvandel-duel %s: %s\n", c.name, e.what());
        }
        return 1;
    }
    std::fprintf(stderr, "orvandel-duel: unknown command %s (try --help)\n", name.c_str());
    return 1;
}
