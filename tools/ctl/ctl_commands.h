// The commands of orvandel-ctl, for people who edit the game's control files:
// dump, get, set and convert. Each returns the exit code.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace orv {

// args: the arguments without the program name. Results go to out, the one
// line of an error to err.
int RunCtlTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace orv
