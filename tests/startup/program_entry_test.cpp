// The program run as a child process, in folders of its own.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "game/startup/version.h"
#include "tests/support/run_process.h"
#include "tests/support/test_folder.h"

namespace fs = std::filesystem;

namespace orv {
namespace {

using test::ReadFile;
using test::WriteFile;

// Builds the text of a small game.ctl: GameCtl(2, false) gives one options section with "vidmode
// 2" and "FullScreen OFF". The tests also compare whole files with this result, so a copy made by
// the program has to match it to the byte.
std::string GameCtl(int vidmode, bool fullScreen) {
    return "$Section options\n  vidmode " + std::to_string(vidmode) + "\n  FullScreen " +
           (fullScreen ? "ON" : "OFF") + "\n$EndOfSection\n";
}

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = test::TestFolder();
        install = root + "/install";
        xdg = root + "/xdg";
        // Only the installation is created. The xdg folder is left to the program, so a test can
        // tell from its mere existence whether the program touched the user's data.
        fs::create_directories(install);
        WriteFile(install + "/game.ctl", GameCtl(2, false));
    }

    // The installation cannot be written to: "writetest" cannot be created
    // (a folder of that name stops even root) and the folder is read-only.
    void MakeInstallReadOnly() {
        // This has to come before the chmod: once the folder is read-only, an ordinary user could
        // not create anything in it.
        fs::create_directory(install + "/writetest");
        chmod(install.c_str(), 0555);
    }

    // The program body alone (--check), on the offscreen video driver's 1024 x 768 desktop.
    test::TProcessResult Run(std::vector<std::string> args, std::vector<std::string> env = {}) {
        // Both go in front of the caller's arguments: {"--help"} becomes the program, --check,
        // --help.
        args.insert(args.begin(), {ORVANDEL_EXE, "--check"});
        env.insert(env.begin(), {"XDG_DATA_HOME=" + xdg,
                                 "SDL_VIDEODRIVER=offscreen"});  // the test's own come after
        return test::RunProcess(args, env, root);
    }
    // Adds --data and the folder in front of the caller's arguments, and Run then puts the program
    // and --check before those. The child sees: program, --check, --data, folder, args.
    test::TProcessResult RunIn(const std::string& folder, std::vector<std::string> args = {},
                               std::vector<std::string> env = {}) {
        args.insert(args.begin(), {"--data", folder});
        return Run(args, env);
    }

    std::string root, install, xdg;
};

// --help and --version answer on standard output and touch nothing; a usage
// error says what is wrong on standard error.
TEST_F(ProgramTest, HelpVersionAndUsageErrors) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string out, err;  // a piece of each
    } cases[] = {
        {{"--help"}, 0, "usage: orvandel [--data DIR]", ""},
        {{"--version"}, 0, std::string("orvandel ") + ProgramVersion + "\n", ""},
        {{"--data"}, 1, "", "orvandel: --data needs a folder\nusage:"},
    };
    for (const Case& c : cases) {
        // The command is put together here and not by Run, which would add --check to it.
        std::vector<std::string> args = {ORVANDEL_EXE};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const test::TProcessResult r = test::RunProcess(args, {"XDG_DATA_HOME=" + xdg}, root);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args[0] << r.err;
        // An empty piece is found at position 0 of any text, so "" in the table demands nothing of
        // that stream.
        EXPECT_NE(r.out.find(c.out), std::string::npos) << c.args[0] << ": " << r.out;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << c.args[0] << ": " << r.err;
        // The usage error writes to standard error by design, so silence there is asked only of
        // the cases that end with 0.
        if (c.exitCode == 0) {
            EXPECT_EQ(r.err, "") << c.args[0];
        }
    }
    EXPECT_NE(std::string(ProgramVersion).find('.'), std::string::npos);  // CMake's "major.minor"
    EXPECT_FALSE(fs::exists(xdg));                                        // no folder, no log
}

// Two runs. The first finds no user folder and has to make it, with a copy of game.ctl and the log
// inside; the second starts with two differing copies of game.ctl and shows which one counts.
TEST_F(ProgramTest, AReadOnlyInstallationWorksFromTheUserDataFolder) {
    MakeInstallReadOnly();
    test::TProcessResult r = RunIn(install);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string data = xdg + "/Orvandel/";
    EXPECT_TRUE(fs::is_directory(data + "Inf"));
    EXPECT_TRUE(fs::is_directory(data + "Saves"));
    EXPECT_EQ(ReadFile(data + "game.ctl"), GameCtl(2, false));
    std::string log = ReadFile(data + "Game.log");
    EXPECT_NE(log.find("Screen mode 2 (1280x800), windowed"), std::string::npos) << log;
    EXPECT_FALSE(fs::exists(install + "/Game.log"));

    // The user's copy is the one in use, and is never overwritten.
    WriteFile(data + "game.ctl", GameCtl(3, false));
    chmod(install.c_str(), 0755);
    // The numbers are kept apart: 2 in the first run, now 3 in the user's folder and 1 in the
    // installation. The mode in the log therefore tells which file was read.
    WriteFile(install + "/game.ctl", GameCtl(1, false));
    // Read-only again before the second run, so that it starts under the same conditions as the
    // first.
    chmod(install.c_str(), 0555);
    r = RunIn(install);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ReadFile(data + "game.ctl"), GameCtl(3, false));
    // The first run logged mode 2, so this line can only come from the second.
    EXPECT_NE(ReadFile(data + "Game.log").find("Screen mode 3 (1360x768)"), std::string::npos);
}

TEST_F(ProgramTest, AWritableInstallationKeepsItsFilesButSavesGoToTheUserFolder) {
    test::TProcessResult r = RunIn(install);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // SetUp does not make writetest, so finding it shows that the program tried to write here and
    // succeeded.
    EXPECT_TRUE(fs::exists(install + "/writetest"));
    std::string log = ReadFile(install + "/Game.log");
    EXPECT_NE(log.find("Screen mode 2 (1280x800)"), std::string::npos) << log;
    EXPECT_NE(log.find("Check done; exiting."), std::string::npos);
    EXPECT_NE(log.find("saves: " + xdg + "/Orvandel/Saves"), std::string::npos) << log;
    EXPECT_TRUE(fs::is_directory(xdg + "/Orvandel/Saves"));
    // Only the saves move to the user's folder; a second game.ctl or log there would mean the
    // program had treated the installation as read-only.
    EXPECT_FALSE(fs::exists(xdg + "/Orvandel/game.ctl"));
    EXPECT_FALSE(fs::exists(xdg + "/Orvandel/Game.log"));
}

TEST_F(ProgramTest, WithoutXdgOrHomeTheUserFolderIsInTheWorkingFolder) {
    // The bare names follow the XDG_DATA_HOME value that Run puts first. The test relies on them
    // taking both variables away from the child.
    test::TProcessResult r = RunIn(install, {}, {"XDG_DATA_HOME", "HOME"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The child is started with root, yet the folder appears under install: the relative path is
    // resolved after the program has moved to its --data folder.
    EXPECT_TRUE(fs::is_directory(install + "/Orvandel/Saves"));
}

TEST_F(ProgramTest, TheLogModeLineShowsTheGroups) {
    struct Case {
        std::vector<std::string> args;
        std::string line;
    };
    // The character after -v or -V goes in front of the standard 268, letters in upper case: -va
    // gives A268. Each text runs from the label to the line's end, so "2 268" cannot be satisfied
    // by a line saying "2 3268".
    const Case cases[] = {
        {{}, "LogMode: 2 268\r\n"},
        {{"-V3"}, "LogMode: 2 3268\r\n"},
        {{"-va"}, "LogMode: 2 A268\r\n"},
        {{"-v*"}, "LogMode: 2 *268\r\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        test::TProcessResult r = RunIn(install, args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        std::string log = ReadFile(install + "/Game.log");
        EXPECT_NE(log.find(c.line), std::string::npos) << log;
    }
}

TEST_F(ProgramTest, TheScreenModeFollowsGameCtlThenTheCommandLine) {
    struct Case {
        std::string ctl;
        std::vector<std::string> args;
        std::string line;
    };
    // Mode 9 does not exist and is treated like 0, chosen from the desktop. Mode 2 is kept
    // although its 1280 x 800 is larger than the 1024 x 768 desktop. A control file without
    // options gives mode 1 in a window.
    const Case cases[] = {
        // Automatic in full screen on the 1024 x 768 desktop: ratio 1.33.
        {GameCtl(0, true), {}, "Screen mode 1 (1024x768), full screen"},
        {GameCtl(0, false), {}, "Screen mode 1 (1024x768), windowed"},
        // -FULLSCREEN turns full screen on after the mode was chosen.
        {GameCtl(0, false), {"-fullscreen"}, "Screen mode 1 (1024x768), full screen"},
        {GameCtl(9, true), {}, "Screen mode 1 (1024x768), full screen"},
        {GameCtl(2, true), {}, "Screen mode 2 (1280x800), full screen"},
        {"# no options\n", {"-DBG"}, "Screen mode 1 (1024x768), windowed, debug"},
    };
    for (const Case& c : cases) {
        WriteFile(install + "/game.ctl", c.ctl);
        test::TProcessResult r = RunIn(install, c.args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        std::string log = ReadFile(install + "/Game.log");
        EXPECT_NE(log.find(c.line), std::string::npos) << c.ctl << log;
    }
}

// The program is copied into the installation and started from root without --data. The log
// appearing beside the copy shows that the folder comes from where the executable lies, not from
// where it was started.
TEST_F(ProgramTest, WithoutDataTheProgramsOwnFolderIsTheWorkingFolder) {
    const std::string copy = install + "/orvandel";
    fs::copy_file(ORVANDEL_EXE, copy);
    // Run always starts ORVANDEL_EXE, so its arguments and environment are repeated here for the
    // copy.
    test::TProcessResult r = test::RunProcess(
        {copy, "--check"}, {"XDG_DATA_HOME=" + xdg, "SDL_VIDEODRIVER=offscreen"}, root);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(fs::exists(install + "/Game.log"));
}

TEST_F(ProgramTest, FailuresEndWithOneClearLineAndExitCodeOne) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // Needed by the first case, where the folder is usable but its control file is gone. The other
    // two fail before a control file matters.
    fs::remove(install + "/game.ctl");
    const Case cases[] = {
        {{"--data", install}, "CTL2: Can't load control file: game.ctl"},
        {{"--data", root + "/nowhere"}, "Cannot use the folder " + root + "/nowhere"},
        {{"--data"}, "--data needs a folder"},
    };
    for (const Case& c : cases) {
        // Run and not RunIn, which would put a valid --data in front of the one being tested.
        test::TProcessResult r = Run(c.args);
        EXPECT_EQ(r.exitCode, 1) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    // Help still answers with exit code 0 when --check stands before it.
    test::TProcessResult help = Run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("usage: orvandel"), std::string::npos);
}

}  // namespace
}  // namespace orv
