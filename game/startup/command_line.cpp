/*
 * Reads the arguments in one left-to-right pass into a TCommandLine and builds the texts for help
 * and version. Nothing is thrown or printed here: a missing value only fills the error field and
 * parsing goes on, so a caller learns of it by looking at error. For --data and --input the last
 * value given wins.
 */
#include "game/startup/command_line.h"

#include "engine/core/text_utils.h"
#include "game/startup/version.h"

namespace orv {

TCommandLine ParseCommandLine(const std::vector<std::string>& args) {
    TCommandLine cmd;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string arg = UpperCase(args[i]);
        if (arg == "--DATA") {
            // An empty value counts as missing. The index stays put then, so the empty argument is
            // read next as an option and matches nothing.
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                cmd.error = "--data needs a folder";
            } else {
                cmd.dataFolder = args[++i];  // a path keeps its case
            }
        } else if (arg == "--INPUT") {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                cmd.error = "--input needs a file";
            } else {
                // The value is taken whatever it looks like: in "--input -DBG" the file is "-DBG"
                // and debug stays false.
                cmd.inputScript = args[++i];
            }
        } else if (arg == "--CHECK") {
            cmd.check = true;
        } else if (arg == "--HELP" || arg == "-H") {
            cmd.help = true;
        } else if (arg == "--VERSION") {
            cmd.version = true;
        } else if (arg.rfind("-V", 0) == 0) {
            // Repeated options add up: "-v1 -va" gives "1A", and a bare "-V" adds nothing.
            cmd.logGroups += arg.substr(2);
        } else if (arg == "-FULLSCREEN") {
            cmd.fullScreen = true;
        } else if (arg == "-DBG") {
            cmd.debug = true;
        }
    }
    return cmd;
}

std::string CommandLineUsage() {
    return "usage: orvandel [--data DIR] [-FULLSCREEN] [-DBG] [-V<groups>] [--check] [--input "
           "FILE]\n"
           "       orvandel --help | --version\n"
           "  --data DIR    run with DIR as the working folder (default: the program's folder)\n"
           "  -FULLSCREEN   full screen, whatever game.ctl says\n"
           "  -DBG          debug mode\n"
           "  -V<groups>    extra log groups: 1-9, A-F, or * for all (2, 6 and 8 are always on)\n"
           "  --check       set up the folders, the log and game.ctl, log the screen mode and "
           "exit\n"
           "  --input FILE  play the input script FILE into the window once the game has loaded\n"
           "  --help        this text; --version  the program's version\n"
           "Options are not case-sensitive.\n";
}

std::string VersionText() {
    return std::string("orvandel ") + ProgramVersion + "\n";
}

}  // namespace orv
