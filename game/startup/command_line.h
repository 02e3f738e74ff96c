// The game's command line. Options are compared upper-cased, so case does not
// matter; arguments that match nothing are ignored.
//   -V<groups>    extra log groups ("1".."9", "A".."F", "*")
//   -FULLSCREEN   full screen, whatever game.ctl says
//   -DBG          debug mode
//   --data DIR    the working folder (default: the executable's folder)
//   --check       the program body only: folders, log, game.ctl, screen mode
//   --input FILE  an input script played into the window after loading
//   --help        what the options are; --version  the program's version
#pragma once

#include <string>
#include <vector>

namespace orv {

struct TCommandLine {
    std::string logGroups;  // the text after "-V", upper-cased
    bool fullScreen = false;
    bool debug = false;
    bool help = false;
    bool version = false;
    std::string dataFolder;  // "" for the executable's folder
    bool check = false;
    std::string inputScript;  // "" for none
    std::string error;        // a usage problem, "" when there is none
};

// args: the arguments without the program name.
TCommandLine ParseCommandLine(const std::vector<std::string>& args);

// What --help prints.
std::string CommandLineUsage();
// What --version prints: "orvandel " + the version and a line feed.
std::string VersionText();

}  // namespace orv
