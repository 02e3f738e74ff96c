/*
 * Checks how ParseCommandLine turns arguments into log groups, flags, a data folder or an error
 * text, and what the groups do once SetLogMode receives them. Two tests walk a table of cases and
 * name the failing argument in their messages. Parsing returns a plain value, while SetLogMode
 * changes shared log state that LogGroupEnabled then reads.
 */
#include "game/startup/command_line.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"

namespace orv {
namespace {

TEST(CommandLine, OptionsAreUpperCasedFirst) {
    struct Case {
        std::vector<std::string> args;
        std::string groups;
        bool fullScreen, debug;
        std::string data;
    };
    // Groups from several -V options are joined in order, so "-V12" and "-v5" give "125".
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
        // An empty argument list has no first element to show.
        std::string shown = c.args.empty() ? "(none)" : c.args[0];
        EXPECT_EQ(cmd.logGroups, c.groups) << shown;
        EXPECT_EQ(cmd.fullScreen, c.fullScreen) << shown;
        EXPECT_EQ(cmd.debug, c.debug) << shown;
        EXPECT_EQ(cmd.dataFolder, c.data) << shown;
        EXPECT_EQ(cmd.error, "") << shown;
    }
}

// The program adds "268" to the groups of "-V" (see the program body).
TEST(CommandLine, GroupsOfVEnableLogGroups) {
    struct Case {
        std::string arg;
        std::vector<int> enabled, disabled;
    };
    // Each character is one group, with letters going on from 9: "-Vf1" becomes "F1268", which
    // enables 15, 1, 2, 6 and 8.
    const Case cases[] = {
        {"-V3", {2, 3, 6, 8}, {1, 4, 5, 7, 9, 10}},
        {"-va", {2, 6, 8, 10}, {3, 11}},
        {"-Vf1", {1, 15}, {14}},
        {"-V*", {1, 4, 9, 13, 15}, {}},
    };
    for (const Case& c : cases) {
        // Each call replaces the groups of the case before: 3 is on after "-V3" and must be off
        // after "-va".
        SetLogMode(2, ParseCommandLine({c.arg}).logGroups + "268");
        for (int g : c.enabled)
            EXPECT_TRUE(LogGroupEnabled(g)) << c.arg << " group " << g;
        for (int g : c.disabled)
            EXPECT_FALSE(LogGroupEnabled(g)) << c.arg << " group " << g;
    }
}

TEST(CommandLine, DataWithoutAFolderIsAUsageError) {
    EXPECT_EQ(ParseCommandLine({"--data"}).error, "--data needs a folder");
    EXPECT_TRUE(ParseCommandLine({"--help"}).help);
    EXPECT_TRUE(ParseCommandLine({"-h"}).help);
    EXPECT_TRUE(ParseCommandLine({"--Version"}).version);
}

}  // namespace
}  // namespace orv
