// orvandel-duel campaign run as a child process on campaign files of its own:
// the check names the mission at fault, play gives the same figures for a
// seed however many jobs share the games, and bad input is one line.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/run_process.h"
#include "tests/support/test_folder.h"

namespace orv {
namespace {

// Mission 1 a short duel, 2 a story step it unlocks, 3 a duel 2 unlocks.
const char* Campaign =
    "$Section Missions\n"
    "  $Section Mission1\n"
    "    Title \"First\"\n    Description \"One.\"\n    Goal KILLALL\n"
    "    Conditions \"SLOT01=137;SLOT08=70/2/6;MANA=0,0,0,1,0;MANAGROWTH=0,0,0,0,0\"\n"
    "    Deck \"70\"\n    unlocks 2\n    reward \"R3\"\n    location \"470,1150\"\n"
    "  $EndOfSection\n"
    "  $Section Mission2\n"
    "    Title \"Second\"\n    Description \"Two.\"\n    Goal NONE\n    unlocks 3\n"
    "    reward \"49\"\n    location \"640,1270\"\n"
    "  $EndOfSection\n"
    "  $Section Mission3\n"
    "    Title \"Third\"\n    Description \"Three.\"\n    Deck \"1,4\"\n"
    "    Conditions \"SLOT12=0/0/12;SLOT08=1;MANA=2,0,0,0,0;MANAGROWTH=1,0,0,0,0\"\n"
    "    location \"300,1000\"\n"
    "  $EndOfSection\n"
    "$EndOfSection\n";

// SetUp writes the campaign anew before each test, so a test may overwrite campaign1.ctl with a
// damaged text and the next one still starts from the good one.
class CampaignToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = test::TestFolder();
        test::WriteFile(dir + "/campaign1.ctl", Campaign);
    }
    // Puts the executable and "campaign" in front, so a test passes only what follows them. An
    // empty list runs the tool with no subcommand at all, which is itself one of the bad inputs.
    test::TProcessResult Tool(std::vector<std::string> args) {
        args.insert(args.begin(), {ORVANDEL_DUEL_EXE, "campaign"});
        return test::RunProcess(args, {}, dir);
    }
    std::string File() const { return dir + "/campaign1.ctl"; }
    std::string dir;
};

TEST_F(CampaignToolTest, PlayGivesTheSameFiguresForASeedWhateverTheJobs) {
    // The two runs differ in --jobs alone, so any difference in their output comes from how the
    // games are shared out.
    const test::TProcessResult one =
        Tool({"play", File(), "3", "--level", "2", "--games", "6", "--seed", "4", "--jobs", "1"});
    const test::TProcessResult three =
        Tool({"play", File(), "3", "--level", "2", "--games", "6", "--seed", "4", "--jobs", "3"});
    // Must hold before the outputs are compared: two runs that failed alike would also print the
    // same.
    ASSERT_EQ(one.exitCode, 0) << one.err;
    EXPECT_EQ(one.out, three.out);
    // Only the text around the number of wins is checked. The number itself depends on how the
    // games are played.
    EXPECT_NE(one.out.find("mission 3 (Third), hero at level 2: won "), std::string::npos)
        << one.out;
    EXPECT_NE(one.out.find(" of 6 ("), std::string::npos) << one.out;
    EXPECT_NE(one.out.find("95% interval"), std::string::npos) << one.out;
    // No seed is given here, so only the leading fields, which repeat the arguments and the title,
    // are compared.
    const test::TProcessResult json =
        Tool({"play", File(), "1", "--level", "1", "--games", "2", "--json"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    // rfind from position 0 can match only at the very start, which makes this a "starts with"
    // check.
    EXPECT_EQ(json.out.rfind("{\"mission\":1,\"title\":\"First\",\"level\":1,\"games\":2,", 0), 0u)
        << json.out;
}

TEST_F(CampaignToolTest, BadInputIsOneLine) {
    // In order: no subcommand, an unknown one, no file, a file that does not exist, a mission
    // without a duel, a mission number the campaign lacks, a level below 1, no level, and an
    // unknown option.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"fly"},
        {"check"},
        {"check", dir + "/missing.ctl"},
        {"play", File(), "2", "--level", "1", "--games", "3"},  // a story step
        {"play", File(), "4", "--level", "1", "--games", "3"},
        {"play", File(), "1", "--level", "0", "--games", "3"},
        {"play", File(), "1", "--games", "3"},
        {"play", File(), "1", "--level", "1", "--games", "3", "--speed", "9"},
    };
    for (const auto& args : cases) {
        const test::TProcessResult r = Tool(args);
        EXPECT_EQ(r.exitCode, 1) << r.out;
        // One newline in the whole of stderr means that no usage text or second message goes with
        // the error.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(r.err.rfind("orvandel-duel campaign: ", 0), 0u) << r.err;
    }
}

TEST_F(CampaignToolTest, TheCheckNamesTheMissionAtFault) {
    std::string text = Campaign;
    // Mission 3 off the map and no longer opened by mission 2.
    text.replace(text.find("unlocks 3\n"), 10, "");
    // The replacement has the same 10 characters. Only y leaves the map: 1600 is past 1536, while
    // x stays at 300.
    text.replace(text.find("\"300,1000\""), 10, "\"300,1600\"");
    // Mission 1 has SLOT08=70/2/6, so the search with "1;" finds mission 3 alone.
    text.replace(text.find("SLOT08=1;"), 9, "SLOT08=1;FOG=1;");
    test::WriteFile(File(), text);
    const test::TProcessResult r = Tool({"check", File()});
    EXPECT_EQ(r.exitCode, 1);
    // The summary goes to stdout even when the check fails; the faults go to stderr.
    EXPECT_NE(r.out.find("3 missions (2 duels, 1 story steps)"), std::string::npos) << r.out;
    // The first three faults come from the edits above. The last two hold for the unedited
    // campaign too: its rewards are only R3 and 49, and card 131 is in no slot or deck.
    for (const char* fault : {"mission 3: cannot be reached from mission 1 through unlocks",
                              "mission 3: location 300,1600 lies off the map (2048 x 1536)",
                              "mission 3: Conditions: the game ignores \"FOG=1\"",
                              "reward R1 (Lesser Toughness) is handed out by no mission",
                              "campaign card 131 (Fire Drake) is played by no opponent"})
        EXPECT_NE(r.err.find(fault), std::string::npos) << fault << "\n" << r.err;
    // Mission 1 hands out R3, so no complaint may name it.
    EXPECT_EQ(r.err.find("R3 "), std::string::npos) << r.err;

    // A value the game refuses to load: one line naming the mission and key.
    text = Campaign;
    text.replace(text.find("Deck \"1,4\""), 10, "Deck \"1,45\"");
    test::WriteFile(File(), text);
    const test::TProcessResult refused = Tool({"check", File()});
    EXPECT_EQ(refused.exitCode, 1);
    // The whole of stderr is compared, so no other fault may be listed beside the refusal. The
    // file appears without its folder although the full path was passed.
    EXPECT_EQ(
        refused.err,
        "orvandel-duel campaign: campaign1.ctl: mission 3, Deck: card 45 is in no spell book\n");
}

}  // namespace
}  // namespace orv
