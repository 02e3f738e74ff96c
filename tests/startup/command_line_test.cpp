#include "game/startup/command_line.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(CommandLine, OptionsAreUpperCasedFirst) {
    struct Case {
        std::vector<std::string> args;
        std::string groups;
        bool fullScreen, debug;
        std::string data;
    };
    const Case cases[] = {
        {{"-V3"}, "3", false, false, ""},
        {{"-va"}, "A", false, false, ""},  // lower-case a is group 10
        {{"-v*", "-fullscreen"}, "*", true, false, ""},
        {{"-DbG", "-V12", "-v5"}, "125", false, true, ""},
        {{"--data", "/Opt/Orvandel Data", "-V"}, "", false, false, "/Opt/Orvandel Data"},
        {{"--DATA", "-dbg"}, "", false, false, "-dbg"},  // the folder is taken as given
        {{"fullscreen", "-FULL", "-dbgx", "x"}, "", false, false, ""},  // matches nothing
        {{}, "", false, false, ""},
    };
    for (const Case& c : cases) {
        TCommandLine cmd = ParseCommandLine(c.args);
        std::string shown = c.args.empty() ? "(none)" : c.args[0];
        EXPECT_EQ(cmd.logGroups, c.groups) << shown;
        EXPECT_EQ(cmd.fullScreen, c.fullScreen) << shown;
        EXPECT_EQ(cmd.debug, c.debug) << shown;
        EXPECT_EQ(cmd.dataFolder, c.data) << shown;
        EXPECT_EQ(cmd.error, "") << shown;
    }
}

TEST(CommandLine, DataWithoutAFolderIsAUsageError) {
    EXPECT_EQ(ParseCommandLine({"--data"}).error, "--data needs a folder");
    EXPECT_TRUE(ParseCommandLine({"--help"}).help);
}

}  // namespace
}  // namespace orv
