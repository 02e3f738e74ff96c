// orvandel-ctl run as a child process on files of its own.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/ctl_binary.h"
#include "tests/support/run_process.h"
#include "tests/support/test_folder.h"

namespace orv {
namespace {

using test::ReadFile;
using test::WriteFile;

// Holds one value of each kind the tool tells apart: integer, bool, real, string and list. The
// doubled quotes and the comma inside a quoted list item check that quoting survives, and the
// $Include line brings in a second file. Several tests compare exact output with this text, so a
// change here has to be carried into them.
const char* Sample =
    "# Orvandel settings\n"
    "$Section options\n"
    "  vidmode 0\n"
    "  FullScreen off\n"
    "  ratio 1.25\n"
    "  Name \"Joe \"\"the\"\" Mage\"\n"
    "$EndOfSection\n"
    "$Section fonts\n"
    "  fonts (main.fnt, \"big, bold.fnt\")\n"
    "$EndOfSection\n"
    "$Include sounds.ctl\n";

// Gives each test its own pair of control files, so commands that rewrite them cannot disturb
// another test. Tests run the real program through Tool and look only at its exit code, its output
// and the files it leaves; Failure adds the checks that every refused command has to meet.
class CtlToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = test::TestFolder();
        WriteFile(dir + "/game.ctl", Sample);
        // Written next to game.ctl because its $Include line gives a bare file name.
        WriteFile(dir + "/sounds.ctl",
                  "$Section SoundEvents\n  WndShow \"ui_open.ogg\"\n$EndOfSection\n");
    }
    test::TProcessResult Tool(std::vector<std::string> args) {
        args.insert(args.begin(), ORVANDEL_CTL_EXE);
        return test::RunProcess(args, {}, dir);
    }
    // Runs a command that must fail: exit code 1 and one line on standard error.
    std::string Failure(std::vector<std::string> args) {
        // These are EXPECT checks because googletest's ASSERT macros can only be used in functions
        // that return void.
        test::TProcessResult r = Tool(args);
        EXPECT_EQ(r.exitCode, 1) << r.out;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        // Searching backwards from position 0 can only match at the very start, which makes this a
        // test for the prefix.
        EXPECT_EQ(r.err.rfind("orvandel-ctl: ", 0), 0u) << r.err;
        return r.err;
    }
    std::string dir;
};

TEST_F(CtlToolTest, DumpListsEveryKeyWithItsTypeAndValue) {
    // Values are printed in the tool's own form, not as typed: "off" becomes OFF, 1.25 gets six
    // decimals and the list is padded. Names keep their case, and keys from the included file
    // carry its name in front.
    test::TProcessResult r = Tool({"dump", dir + "/game.ctl"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out,
              "options\tsection\n"
              "options\\vidmode\tinteger\t0\n"
              "options\\FullScreen\tbool\tOFF\n"
              "options\\ratio\treal\t1.250000\n"
              "options\\Name\tstring\t\"Joe \"\"the\"\" Mage\"\n"
              "fonts\tsection\n"
              "fonts\\fonts\tlist\t(main.fnt,       \"big, bold.fnt\")\n"
              "sounds.ctl:\\SoundEvents\tsection\n"
              "sounds.ctl:\\SoundEvents\\WndShow\tstring\t\"ui_open.ogg\"\n");
}

TEST_F(CtlToolTest, GetPrintsOneValue) {
    struct Case {
        std::string key, out;
    };
    // Keys are found whatever their case. Unlike dump, get prints a string without its quotes and
    // a list with one item to a line; for a section it prints the names of its keys.
    const Case cases[] = {
        {"options\\VIDMODE", "0\n"},
        {"options\\fullscreen", "OFF\n"},
        {"options\\Name", "Joe \"the\" Mage\n"},
        {"fonts\\fonts", "main.fnt\nbig, bold.fnt\n"},
        {"options", "vidmode FullScreen ratio Name\n"},
        {"sounds.ctl:\\soundevents\\wndshow", "ui_open.ogg\n"},
    };
    for (const Case& c : cases) {
        test::TProcessResult r = Tool({"get", dir + "/game.ctl", c.key});
        EXPECT_EQ(r.exitCode, 0) << c.key << r.err;
        EXPECT_EQ(r.out, c.out) << c.key;
    }
}

TEST_F(CtlToolTest, SetTypesTheValueAndSavesTheFileInItsOwnForm) {
    // The type comes from the form of the value: "2" is stored as an integer and "on" as a bool.
    test::TProcessResult r = Tool({"set", dir + "/game.ctl", "options\\vidmode", "2"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "options\\vidmode\tinteger\t2\n");
    // There is no Player section yet, so set has to create it along with the key. The value has a
    // blank in it and is therefore saved in quotes.
    EXPECT_EQ(Tool({"set", dir + "/game.ctl", "Player\\name", "Ann Smith"}).exitCode, 0);
    EXPECT_EQ(Tool({"set", dir + "/game.ctl", "options\\FullScreen", "on"}).out,
              "options\\FullScreen\tbool\tON\n");
    EXPECT_EQ(Tool({"get", dir + "/game.ctl", "player\\NAME"}).out, "Ann Smith\n");
    std::string text = ReadFile(dir + "/game.ctl");
    // A line the tool writes itself pads the name to 14 columns: "vidmode" is followed by 7 blanks
    // and "name" by 10.
    EXPECT_NE(text.find("  vidmode       2\n"), std::string::npos) << text;
    EXPECT_NE(text.find("$Section Player\n  name          \"Ann Smith\"\n$EndOfSection\n"),
              std::string::npos)
        << text;

    // A binary file stays binary.
    ASSERT_EQ(
        Tool({"convert", dir + "/game.ctl", dir + "/game.bin", "--binary", "--key", "k"}).exitCode,
        0);
    // No --binary is given here; set has to notice the file's form and keep it. The key is needed
    // again to read the file back.
    ASSERT_EQ(Tool({"set", dir + "/game.bin", "options\\vidmode", "3", "--key", "k"}).exitCode, 0);
    EXPECT_TRUE(IsBinaryCtl(ReadFile(dir + "/game.bin")));
    EXPECT_EQ(Tool({"get", dir + "/game.bin", "options\\vidmode", "--key", "k"}).out, "3\n");
}

TEST_F(CtlToolTest, TextToBinaryAndBackGivesTheSameDump) {
    const std::string game = dir + "/game.ctl", bin = dir + "/game.bin", back = dir + "/back.ctl";
    for (const char* key : {"", "campaign key"}) {
        std::vector<std::string> keyArgs;
        if (*key) keyArgs = {"--key", key};
        // Adds the key option to the commands that touch the binary file. The text files are
        // dumped without it.
        auto with = [&](std::vector<std::string> args) {
            args.insert(args.end(), keyArgs.begin(), keyArgs.end());
            return args;
        };
        ASSERT_EQ(Tool(with({"convert", game, bin, "--binary"})).exitCode, 0);
        EXPECT_TRUE(IsBinaryCtl(ReadFile(bin)));
        // Looks at the raw bytes: a key's name must not stand in the binary file as plain text.
        EXPECT_EQ(ReadFile(bin).find("vidmode"), std::string::npos);
        ASSERT_EQ(Tool(with({"convert", bin, back, "--text"})).exitCode, 0);
        // The dumps are compared, not the files, because the text written from the binary form may
        // be laid out differently while its values are the same.
        std::string dumpText = Tool({"dump", game}).out;
        EXPECT_EQ(Tool(with({"dump", bin})).out, dumpText) << key;
        EXPECT_EQ(Tool({"dump", back}).out, dumpText) << key;
        // Text made from text keeps the lines as they were; the binary form
        // keeps the values, whose text is then the writer's own and stays so.
        ASSERT_EQ(Tool({"convert", game, dir + "/again.ctl", "--text"}).exitCode, 0);
        EXPECT_EQ(ReadFile(dir + "/again.ctl"), ReadFile(game));
        ASSERT_EQ(Tool({"convert", back, dir + "/again.ctl", "--text"}).exitCode, 0);
        EXPECT_EQ(ReadFile(dir + "/again.ctl"), ReadFile(back));
    }
}

TEST_F(CtlToolTest, ProblemsEndWithOneClearLine) {
    ASSERT_EQ(Tool({"convert", dir + "/game.ctl", dir + "/full.bin", "--binary"}).exitCode, 0);
    std::string full = ReadFile(dir + "/full.bin");
    // Cutting off the last five bytes leaves the start intact, so the file is still taken for a
    // binary one and reported as damaged.
    WriteFile(dir + "/damaged.bin", full.substr(0, full.size() - 5));

    EXPECT_NE(Failure({"dump", dir + "/missing.ctl"})
                  .find("Can't load control file: " + dir + "/missing.ctl"),
              std::string::npos);
    EXPECT_NE(
        Failure({"dump", dir + "/damaged.bin"}).find("damaged binary file " + dir + "/damaged.bin"),
        std::string::npos);
    EXPECT_NE(
        Failure({"get", dir + "/game.ctl", "options\\nothing"}).find("no key options\\nothing"),
        std::string::npos);
    // "fonts" is a section here, and a section cannot be given a value.
    EXPECT_NE(
        Failure({"set", dir + "/game.ctl", "fonts", "1"}).find("operation requires another type"),
        std::string::npos);
    // These are mistakes in the command line itself: convert without a target form, get without a
    // key, an unknown command, no command at all, and --key without its value.
    Failure({"convert", dir + "/game.ctl", dir + "/out.ctl"});
    Failure({"get", dir + "/game.ctl"});
    Failure({"frobnicate"});
    Failure({});
    Failure({"dump", dir + "/game.ctl", "--key"});
    EXPECT_EQ(ReadFile(dir + "/game.ctl"), Sample);  // nothing was changed by the failures

    // Asking for help is not an error, so the usage text goes to standard output with exit code 0.
    test::TProcessResult help = Tool({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("usage: orvandel-ctl"), std::string::npos);
}

}  // namespace
}  // namespace orv
