// orvandel-ctl: see ctl_commands.h.
#include <iostream>

#include "tools/ctl/ctl_commands.h"

int main(int argc, char** argv) {
    // The program name is skipped; with argc 0 the range is empty.
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return orv::RunCtlTool(args, std::cout, std::cerr);
}
