// What the map shows apart from drawing: the dot under a point, the scroll
// limits and centring, the panel's wrapped texts, the reward line and the
// hero page's lists.
#include <gtest/gtest.h>

#include "game/rules/card_catalogue.h"
#include "game/screens/campaign/campaign_layout.h"
#include "game/screens/campaign/campaign_map.h"

namespace orv {
namespace {

TMission Mission(int number, int x, int y, const std::string& reward = "") {
    TMission m;
    m.Number = number;
    m.Place = {x, y};
    m.Reward = reward;
    m.Rewards = ParseRewards(reward);
    return m;
}

// Eight pixels a character.
int Fixed(const std::string& s) {
    return static_cast<int>(s.size()) * 8;
}

TEST(CampaignMapTest, TheDotUnderAPointPrefersAnAvailableMission) {
    TCampaign c;
    c.Missions = {Mission(1, 100, 100), Mission(2, 110, 100), Mission(3, 400, 400),
                  Mission(4, 600, 600)};
    TPlayerRecord r;
    r.SetMissionState(1, MissionCompleted);
    r.SetMissionState(2, MissionAvailable);
    r.SetMissionState(3, MissionRevealed);  // 4 stays hidden
    struct Case {
        int x, y, mission;
    } cases[] = {
        {92, 100, 1},   // only mission 1's dot
        {105, 100, 2},  // both: the available one
        {125, 115, 2},  // the last pixel of mission 2's dot
        {126, 100, 0},  // just outside it
        {400, 384, 3},  // revealed missions have a dot too
        {600, 600, 0},  // hidden
    };
    for (const Case& k : cases)
        EXPECT_EQ(MissionAt(c, r, k.x, k.y), k.mission) << k.x << "," << k.y;
    EXPECT_EQ(AvailableMissions(c, r), std::vector<int>{2});
    EXPECT_EQ(AvailableCentre(c, r), (TPoint{110, 100}));
    r.SetMissionState(2, MissionCompleted);
    EXPECT_EQ(AvailableCentre(c, r), (TPoint{CampaignMapWidth / 2, CampaignMapHeight / 2}));
}

TEST(CampaignMapTest, TheWindowStaysOnTheMap) {
    struct Case {
        TPoint in;
        int w, h;
        TPoint clamped;
    } cases[] = {
        {{-5, -5}, 692, 736, {0, 0}},
        {{5000, 5000}, 692, 736, {2048 - 692, 1536 - 736}},
        {{300, 200}, 692, 736, {300, 200}},
        {{300, 200}, 3000, 2000, {0, 0}},  // a window larger than the map
    };
    for (const Case& k : cases)
        EXPECT_EQ(ClampMapScroll(k.in, k.w, k.h), k.clamped) << k.in.x << "," << k.in.y;
    EXPECT_EQ(CentreMapScroll({1000, 700}, 692, 736), (TPoint{1000 - 346, 700 - 368}));
    EXPECT_EQ(CentreMapScroll({100, 1500}, 692, 736), (TPoint{0, 1536 - 736}));
}

TEST(CampaignMapTest, TextIsWrappedToTheBox) {
    struct Case {
        const char* text;
        int width;
        std::vector<std::string> lines;
    } cases[] = {
        {"The dead walk in the fields", 80, {"The dead", "walk in", "the fields"}},
        {"One~Two\r\nThree\nFour", 200, {"One", "Two", "Three", "Four"}},
        {"A~~B", 200, {"A", "", "B"}},
        {"Abcdefghijklmnop qr", 48, {"Abcdef", "ghijkl", "mnop", "qr"}},
        {"  spaced   words  ", 200, {"spaced words"}},
        {"", 200, {""}},
    };
    for (const Case& k : cases)
        EXPECT_EQ(WrapText(k.text, k.width, Fixed), k.lines) << k.text;
}

TEST(CampaignMapTest, TheRewardLineNamesWhatTheMissionGives) {
    EXPECT_EQ(MissionRewardText(Mission(1, 0, 0, "R4;127;HP+3;-53")),
              "Reward: Regeneration, Firebolt (card), +3 HP");
    EXPECT_EQ(MissionRewardText(Mission(1, 0, 0, "")), "");
    EXPECT_EQ(MissionRewardText(Mission(1, 0, 0, "-53")), "");
}

TEST(CampaignMapTest, TheHeroPageListsAbilitiesAndBooks) {
    TPlayerRecord r = NewHero("Allister", NormalDifficulty);
    EXPECT_EQ(HeroAbilityLines(r), std::vector<std::string>{"Tower life: 10"});
    r.SetOwnsReward(1, true);   // +4
    r.SetOwnsReward(10, true);  // magic missile
    r.SetOwnsReward(5, true);   // fire storage
    r.SetEarnedHP(3);
    EXPECT_EQ(HeroAbilityLines(r), (std::vector<std::string>{"Tower life: 17", "Attack: 3 (ranged)",
                                                             BookName(1) + " power: +1"}));
    // Towers first, then the others by class (Fireball is advanced) and id.
    r.SetOwnsCard(6, true);  // Tower of Fire
    r.SetOwnsCard(7, true);  // Fireball
    EXPECT_EQ(OwnedBookCards(r, 1), (std::vector<int>{6, 127, 7}));
    EXPECT_EQ(OwnedBookCards(r, 5), std::vector<int>{96});
    EXPECT_TRUE(OwnedBookCards(r, 3).size() == 1u);  // Rejuvenation
}

TEST(CampaignMapTest, ABookRowOverlapsItsCardsOnlyWhenTheyDoNotFit) {
    EXPECT_EQ(BookRowPitch(0, 406), 47);
    EXPECT_EQ(BookRowPitch(8, 406), 47);  // 7 x 47 + 45 = 374
    EXPECT_EQ(BookRowPitch(9, 406), 45);  // 8 x 47 + 45 = 421 is too wide
    EXPECT_EQ(BookRowPitch(40, 406), 9);
    EXPECT_EQ(BookRowPitch(200, 406), 8);
}

}  // namespace
}  // namespace orv
