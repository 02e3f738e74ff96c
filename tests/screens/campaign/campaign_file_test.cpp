// The campaign file: missions read with their defaults, values that break a
// rule refused at load with the mission and key named, the parsers' forms, the
// binary form read with the campaign's key, and the shipped campaigns: every
// duel they hold can be set up and played.
#include "game/screens/campaign/campaign_file.h"

#include <gtest/gtest.h>

#include "engine/core/ctl_store.h"
#include "engine/core/exceptions.h"
#include "game/rules/random.h"
#include "game/screens/campaign/mission_rules.h"
#include "tests/support/test_folder.h"

namespace orv {
namespace {

// A campaign file of the given missions' bodies (key and value lines).
std::string CampaignText(const std::vector<std::string>& missions, const std::string& extra = "") {
    // A body's place in the list gives its number, so the second one becomes Mission2, and an
    // empty body makes a mission with nothing but defaults. The extra text goes after the closed
    // Missions section, at the top level of the file.
    std::string text = "$Section Missions\n";
    for (size_t m = 0; m < missions.size(); ++m)
        text += "  $Section Mission" + std::to_string(m + 1) + "\n" + missions[m] +
                "\n  $EndOfSection\n";
    return text + "$EndOfSection\n" + extra;
}

// Returns the full path for LoadCampaign. Tests that check error texts rely on the file name given
// here, since the message begins with it.
std::string WriteCampaign(const std::string& name, const std::string& text) {
    const std::string path = test::TestFolder() + "/" + name;
    test::WriteFile(path, text);
    return path;
}

TEST(CampaignFile, MissionsAreReadWithTheirDefaults) {
    const std::string path = WriteCampaign(
        "campaign7.ctl",
        CampaignText(
            {"    Title \"The Mill\"\n    Face 16\n    Description \"Two, three words.\"\n"
             "    msgAfter \"After.\"\n    Goal \"SLOTS:10,5\"\n    Deck \"1,4,70\"\n"
             "    Conditions \"slot10=16/2/10;Mana=1,2,3,4,5;MANAGROWTH=0,0,1,0,0;Fog=1\"\n"
             "    unlocks \"2,3\"\n    reveals 3\n    reward \"R1;96;-128;HP+3\"\n"
             "    location \"640,1270\"",
             "", "    Goal NONE"},
            "$Section MapItems\n  Item1 \"100,200\"\n  $Section Item3\n"
            "    location \"5,6\"\n  $EndOfSection\n$EndOfSection\n"
            // A gap in the numbering ends the missions.
            "$Section Missions\n  $Section Mission5\n  $EndOfSection\n$EndOfSection\n"));
    const TCampaign c = LoadCampaign(path);
    // Stops the test on a wrong count, because the lines below dereference missions 1 to 3.
    ASSERT_EQ(c.Missions.size(), 3u);
    const TMission& m = *c.Mission(1);
    EXPECT_EQ(m.Title, "The Mill");
    EXPECT_EQ(m.Face, 16);
    EXPECT_EQ(m.Description, "Two, three words.");
    EXPECT_EQ(m.ParsedGoal.Kind, TGoalKind::Slots);
    EXPECT_EQ(m.ParsedGoal.Slots, (std::vector<int>{10, 11}));  // 5 counts as 11
    // The opponent's slots 7 to 12 are bits 0 to 5, so slot 10 is bit 3 and slot 11 is bit 4. Bit
    // 13 (0x2000) is set as well, as it is for the towers and kill-all goals.
    EXPECT_EQ(m.ParsedGoal.VitalSlots(), 0x2000u | (1u << 3) | (1u << 4));
    EXPECT_EQ(m.ParsedDeck, (std::vector<int>{1, 4, 70}));
    ASSERT_EQ(m.ParsedConditions.Slots.size(), 1u);
    // The form is slot=card/attack/HP, so slot10=16/2/10 puts card 16 there with attack 2 and 10
    // HP. The key is accepted in lower case.
    EXPECT_EQ(m.ParsedConditions.Slots[0].Slot, 10);
    EXPECT_EQ(m.ParsedConditions.Slots[0].Card, 16);
    EXPECT_EQ(m.ParsedConditions.Slots[0].Attack, 2);
    EXPECT_EQ(m.ParsedConditions.Slots[0].HP, 10);
    EXPECT_EQ(m.ParsedConditions.Mana, (std::array<int, 5>{1, 2, 3, 4, 5}));
    EXPECT_EQ(m.ParsedConditions.Growth, (std::array<int, 5>{0, 0, 1, 0, 0}));
    // A condition the parser does not know is no error: it is kept, in upper case, among the
    // ignored ones.
    EXPECT_EQ(m.ParsedConditions.Ignored, (std::vector<std::string>{"FOG=1"}));
    EXPECT_EQ(m.UnlockList, (std::vector<int>{2, 3}));
    EXPECT_EQ(m.RevealList, (std::vector<int>{3}));
    // The four reward forms in file order: R and a number, a plain card number, a negative card
    // number for a card taken away, and HP+. The removed card is stored without its sign, so -128
    // becomes 128.
    EXPECT_EQ(m.Rewards, (std::vector<TRewardItem>{{TRewardKind::Reward, 1},
                                                   {TRewardKind::Card, 96},
                                                   {TRewardKind::RemoveCard, 128},
                                                   {TRewardKind::HP, 3}}));
    EXPECT_EQ(m.Place, (TMapPoint{640, 1270}));

    // An empty mission takes the defaults: the towers, portrait 2, the map's corner.
    const TMission& plain = *c.Mission(2);
    EXPECT_EQ(plain.Face, 2);
    EXPECT_EQ(plain.ParsedGoal.Kind, TGoalKind::Towers);
    EXPECT_EQ(plain.ParsedGoal.VitalSlots(), 0x2020u);
    EXPECT_TRUE(plain.Title.empty());
    EXPECT_EQ(plain.Location, "0,0");
    EXPECT_EQ(plain.Place, (TMapPoint{0, 0}));
    EXPECT_EQ(plain.Opponent, "Opponent");
    EXPECT_FALSE(c.Mission(3)->ParsedGoal.HasDuel());
    // Asking for a number past the last mission gives null instead of throwing.
    EXPECT_EQ(c.Mission(4), nullptr);
    // Both ways to write an item are read, a plain value and a section with a location. Unlike the
    // missions, the items go on after a gap: Item2 is absent and Item3 still counts.
    EXPECT_EQ(c.MapItems, (std::vector<TMapPoint>{{100, 200}, {5, 6}}));
}

TEST(CampaignFile, AValueThatBreaksARuleIsRefusedNamingTheMissionAndKey) {
    // Ten cards of one book, one more than the nine a deck may take from it.
    const std::string tenFire = "1,4,5,7,8,9,10,11,12,13";
    // Each line is the sole content of mission 2, key is the name the message must give, and why
    // is a piece of the reason it must contain.
    struct Case {
        std::string line;  // in mission 2
        std::string key;
        std::string why;
    } cases[] = {
        {"Deck \"" + tenFire + "\"", "Deck", "more than 9 cards in book Fire"},
        {"Deck \"1,45\"", "Deck", "card 45 is in no spell book"},  // Wall of Ice token
        {"Deck \"23\"", "Deck", "card 23 is in no spell book"},    // a blank entry
        {"Deck \"1,fire\"", "Deck", "not a number"},
        {"Deck \"147\"", "Deck", "outside"},
        {"Conditions \"SLOT13=1\"", "Conditions", "no such slot"},
        {"Conditions \"SLOT06=1\"", "Conditions", "holds the hero"},
        {"Conditions \"SLOT07=abc\"", "Conditions", "not a number"},
        {"Conditions \"SLOT07=6\"", "Conditions", "only slot 12"},  // a tower in a unit slot
        {"Conditions \"SLOT07=4\"", "Conditions", "no creature or building"},
        {"Conditions \"SLOT07=1/200\"", "Conditions", "attack 200 is outside"},
        {"Conditions \"SLOT07=1/2/0\"", "Conditions", "HP 0 is outside"},
        {"Conditions \"SLOT07=1;SLOT07=2\"", "Conditions", "given twice"},
        {"Conditions \"MANA=1,2\"", "Conditions", "five numbers"},
        {"Conditions \"MANAGROWTH=0,0,0,0,300\"", "Conditions", "Craft 300 is outside"},
        {"Goal \"SLOTS:0\"", "Goal", "outside"},
        {"Goal \"SLOTS:\"", "Goal", "names no slot"},
        {"reward \"R19\"", "reward", "reward 19 is outside"},
        {"reward \"45\"", "reward", "in no spell book"},
        {"reward \"HP+x\"", "reward", "not a number"},
        {"reward \"Q5\"", "reward", "not a number"},
        {"unlocks \"3\"", "unlocks", "mission 3 does not exist"},
        {"reveals \"two\"", "reveals", "not a number"},
        {"unlocks \"121\"", "unlocks", "outside"},
        {"location \"12\"", "location", "x,y"},
        {"location (1, 2)", "location", "not a text"},
        {"Face 0", "Face", "below 1"},
        {"Face \"old\"", "Face", "not a number"},
    };
    // The file holds two missions, the first empty, so the message has to name the right one. It
    // also separates two kinds of bad reference: mission 3 is an allowed number that does not
    // exist here, while 121 is outside the range itself.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string path =
            WriteCampaign("campaign8.ctl", CampaignText({"", "    " + c.line}));
        try {
            LoadCampaign(path);
            // Reached when the load accepts the bad line, which would otherwise pass unnoticed.
            ADD_FAILURE() << "loaded";
        } catch (const EError& e) {
            // Place and reason are checked separately, so a line refused for the wrong reason
            // fails too. For Deck "147" the text must contain "campaign8.ctl: mission 2, Deck: "
            // and also "outside".
            EXPECT_NE(e.Text().find("campaign8.ctl: mission 2, " + c.key + ": "), std::string::npos)
                << e.Text();
            EXPECT_NE(e.Text().find(c.why), std::string::npos) << e.Text();
        }
    }
    // A map item that is not a position names the item.
    const std::string path = WriteCampaign(
        "campaign9.ctl", CampaignText({""}, "$Section MapItems\n  Item1 \"x\"\n$EndOfSection\n"));
    EXPECT_THROW(
        {
            try {
                LoadCampaign(path);
            } catch (const EError& e) {
                EXPECT_NE(e.Text().find("map item 1"), std::string::npos) << e.Text();
                // Thrown again after its text is checked, because EXPECT_THROW has to see the
                // exception itself.
                throw;
            }
        },
        EError);
}

// The binary file is made from the text one: the control store loads the text with the campaign's
// key, serializes it as binary, and the bytes are written under another name. Both forms must then
// give the same mission.
TEST(CampaignFile, TheBinaryFormIsReadWithTheCampaignsKey) {
    const std::string text =
        CampaignText({"    Title \"Sealed\"\n    Deck \"1,4\"\n    Goal KILLALL"});
    const std::string textPath = WriteCampaign("campaign5.ctl", text);
    // The text form needs no key: any key text reads it.
    EXPECT_EQ(LoadCampaign(textPath, "").Mission(1)->Title, "Sealed");
    std::string binary;
    {
        const int handle = LoadControlFile(textPath, CampaignKeyText);
        binary = SerializeControlFile(handle, CtlBinary);
        // The bytes are already copied into binary, so the handle can be given back before the
        // file is read again.
        UnloadControlFile(handle);
    }
    // "$Section " is nine characters long and opens the text form. If the serializer had written
    // text, the load below would succeed without a key and prove nothing.
    ASSERT_NE(binary.substr(0, 9), "$Section ");
    const std::string binaryPath = test::TestFolder() + "/campaign6.ctl";
    test::WriteFile(binaryPath, binary);
    // No key is passed, so the default one must open what was written with CampaignKeyText.
    const TCampaign c = LoadCampaign(binaryPath);
    EXPECT_EQ(c.Mission(1)->Title, "Sealed");
    EXPECT_EQ(c.Mission(1)->ParsedDeck, (std::vector<int>{1, 4}));
}

// Both shipped campaigns load as the game loads them, and every duel of
// theirs is set up and played a while without an error.
TEST(CampaignFile, EveryShippedDuelCanBePlayed) {
    const char* source = std::getenv("ORV_SOURCE_DIR");
    // Ends the test before a null pointer is turned into a std::string.
    ASSERT_NE(source, nullptr);
    for (int n : {1, 2}) {
        const TCampaign c = LoadCampaign(std::string(source) + "/data/" + CampaignFileName(n));
        // Guards against a campaign that loads with few or no missions, for which the loop below
        // would pass without checking much.
        ASSERT_GE(c.Missions.size(), 25u);
        for (const TMission& m : c.Missions) {
            SCOPED_TRACE("campaign " + std::to_string(n) + " mission " + std::to_string(m.Number));
            if (!m.ParsedGoal.HasDuel()) continue;
            TPlayerRecord hero = NewHero("Allister", n);
            // Seeded with the mission number, so a failing duel plays out the same way when the
            // test runs again. The same generator serves the setup and the choice of moves.
            TRandomGenerator random(m.Number);
            TDuel d;
            SetupMissionDuel(d, m, hero, random);
            // A duel must start undecided; otherwise the move loop would end at once and test
            // nothing.
            EXPECT_EQ(d.Winner, -1);
            EXPECT_EQ(d.Slots[6].Card, HeroCard);
            // Plays up to 60 random legal moves and stops early when somebody wins. The aim is to
            // reach many card effects without an error, not to finish the duel.
            for (int move = 0; move < 60 && d.Winner < 0; ++move) {
                const std::vector<TMove> moves = d.LegalMoves();
                // An undecided duel must offer at least one move, and the pick below needs a list
                // that is not empty.
                ASSERT_FALSE(moves.empty());
                const TMove& pick = moves[random.Next(static_cast<int>(moves.size()))];
                d.MakeMove(pick.Card, pick.Slot);
            }
        }
    }
}

TEST(CampaignFile, GoalsRewardsAndListsInTheirForms) {
    EXPECT_EQ(ParseGoal(" killall ").Kind, TGoalKind::KillAll);
    // 0x203F is bits 0 to 5, all of the opponent's slots 7 to 12, together with bit 13.
    EXPECT_EQ(ParseGoal("KILLALL").VitalSlots(), 0x203Fu);
    EXPECT_EQ(ParseGoal("none").Kind, TGoalKind::None);
    EXPECT_EQ(ParseGoal("the towers").Kind, TGoalKind::Towers);
    // 6 counts as 12, as 5 counts as 11, and repeated slots are merged, so three entries leave a
    // single 12.
    EXPECT_EQ(ParseGoal("SLOTS:12,6,12").Slots, (std::vector<int>{12}));
    // Letter case and spaces around the entries do not matter. A plain 0 is read as a card
    // removal, not as a card gained.
    EXPECT_EQ(
        ParseRewards("r18; 0 ;hp+100"),
        (std::vector<TRewardItem>{
            {TRewardKind::Reward, 18}, {TRewardKind::RemoveCard, 0}, {TRewardKind::HP, 100}}));
    // A bonus of zero HP is refused, although HP+ with a positive number is valid.
    EXPECT_THROW(ParseRewards("HP+0"), EError);
    // A blank list is valid and means no missions, which lets a mission unlock nothing.
    EXPECT_TRUE(ParseMissionList(" ").empty());
    EXPECT_EQ(ParseMissionList("4, 5"), (std::vector<int>{4, 5}));
    // A tower may stand in the opponent's tower slot, with fewer HP than its life.
    const TMissionConditions c = ParseConditions("SLOT12=15/0/20");
    // The same slot=card/attack/HP form as for units, here with attack 0 accepted. Slot 12 is what
    // makes it valid: the refusal test above puts tower card 6 in slot 7 and expects an error.
    ASSERT_EQ(c.Slots.size(), 1u);
    EXPECT_EQ(c.Slots[0].Card, 15);
    EXPECT_EQ(c.Slots[0].HP, 20);
}

}  // namespace
}  // namespace orv
