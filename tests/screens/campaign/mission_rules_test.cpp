// What a mission does to the duel and the hero: the prepared duel, the goals,
// the end of a mission won, lost or without a duel, rewards (cards taken away,
// HP that lasts). The hero of a campaign duel lives in the duel's own
// catalogue: duels of other modes, copies on other threads and duels read back
// from records see what they should.
#include "game/screens/campaign/mission_rules.h"

#include <gtest/gtest.h>

#include <thread>

#include "engine/core/exceptions.h"

#include "game/rules/duel_records.h"

namespace orv {
namespace {

TMission TowerMission() {
    TMission m;
    m.Number = 2;
    m.Deck = "";
    m.ParsedDeck = ParseDeck(m.Deck);
    return m;
}

// A mission as LoadCampaign makes it from these values.
TMission MakeMission(int number, const std::string& goal, const std::string& deck,
                     const std::string& conditions, const std::string& reward = "",
                     const std::string& unlocks = "") {
    TMission m;
    m.Number = number;
    m.Goal = goal;
    m.Deck = deck;
    m.Conditions = conditions;
    m.Reward = reward;
    m.Unlocks = unlocks;
    m.MsgAfter = "After " + std::to_string(number);
    m.ParsedGoal = ParseGoal(goal);
    m.ParsedDeck = ParseDeck(deck);
    m.ParsedConditions = ParseConditions(conditions);
    m.Rewards = ParseRewards(reward);
    m.UnlockList = ParseMissionList(unlocks);
    return m;
}

TEST(MissionCatalogue, TheHeroStaysInTheDuelsOwnCatalogue) {
    TPlayerRecord record = NewHero("Allister", NormalDifficulty);
    record.SetOwnsReward(2, true);   // +6 HP
    record.SetOwnsReward(11, true);  // hardened
    record.SetOwnsReward(15, true);  // attack 5
    const TCardInfo shared = CardInfo(HeroCard);
    TRandomGenerator random(7);
    TDuel campaign;
    SetupMissionDuel(campaign, TowerMission(), record, random);

    const TCardInfo& hero = campaign.Info(HeroCard);
    EXPECT_EQ(hero.Life, 16);
    EXPECT_EQ(hero.Attack, 5);
    EXPECT_TRUE(hero.Flags & FHARDENED);
    EXPECT_EQ(campaign.Slots[6].HP, 16);
    // The shared catalogue, and a duel of another mode made after it, are untouched.
    EXPECT_EQ(CardInfo(HeroCard).Life, shared.Life);
    EXPECT_EQ(CardInfo(HeroCard).Flags, shared.Flags);
    TDuel other;
    other.Create(random);
    EXPECT_EQ(other.Info(HeroCard).Flags, shared.Flags);

    // A copy searched on another thread, and the duel read back from its
    // compact record (as an undo or the player file does), keep the hero.
    int lifeSeen = 0;
    std::thread([copy = campaign, &lifeSeen] { lifeSeen = copy.Info(HeroCard).Life; }).join();
    EXPECT_EQ(lifeSeen, 16);
    const auto compact = StoreCompact(campaign);
    TDuel reread = campaign;
    LoadCompact(compact.data(), compact.size(), reread);
    EXPECT_EQ(reread.Info(HeroCard).Life, 16);

    // A duel read into a fresh object gets the hero from the record again;
    // the same hero shares one table.
    TDuel fresh;
    LoadCompact(compact.data(), compact.size(), fresh);
    UseHeroCatalogue(fresh, record);
    EXPECT_EQ(fresh.Catalogue(), campaign.Catalogue());

    // Another hero gets a table of its own; the first one's stays as it was.
    TPlayerRecord plain = NewHero("Bren", NormalDifficulty);
    TDuel second;
    SetupMissionDuel(second, TowerMission(), plain, random);
    EXPECT_NE(second.Catalogue(), campaign.Catalogue());
    EXPECT_EQ(second.Info(HeroCard).Life, 10);
    EXPECT_EQ(campaign.Info(HeroCard).Life, 16);
}

TEST(MissionSetup, TheDuelIsTheMissionsBoardDeckAndHero) {
    TPlayerRecord record = NewHero("Allister", NormalDifficulty);
    record.SetSlot(1);
    record.SetOwnsReward(5, true);   // Fire storage
    record.SetOwnsReward(18, true);  // Arcane storage
    record.SetOwnsReward(13, true);  // War Banner
    record.SetOwnsCard(1, true);     // Goblin Warrior: an ordinary Fire card after Firebolt
    const TMission m = MakeMission(
        4, "SLOTS:10", "1,4,5,7,8,9,70",
        "SLOT01=137;SLOT10=16/2/10;SLOT12=0/0/20;MANA=1,2,3,4,5;MANAGROWTH=0,1,0,2,0", "", "5");
    TRandomGenerator random(3);
    TDuel d;
    SetupMissionDuel(d, m, record, random);

    // The hero in its slot with its life, its powers 3 + the bonuses, its abilities.
    EXPECT_EQ(d.Slots[6].Card, HeroCard);
    EXPECT_EQ(d.Slots[6].HP, 10);
    EXPECT_EQ(d.Players[0].Powers[1], 5);
    EXPECT_EQ(d.Players[0].Powers[2], 4);
    EXPECT_EQ(d.HeroFlags, HeroWarBanner);
    EXPECT_EQ(record.PowerBonus(1), 2);
    // Its books hold the owned cards, the campaign cards after the ordinary one.
    EXPECT_EQ(d.Players[0].Books[1][0], 1);
    EXPECT_EQ(d.Players[0].Books[1][1], 127);
    EXPECT_EQ(d.Players[0].TopIndex[1], 1);
    EXPECT_EQ(d.Players[0].Books[5][0], 96);
    // The opponent's books in deck order, at most five cards of each visible.
    EXPECT_EQ(d.Players[1].Books[1][5], 9);
    EXPECT_EQ(d.Players[1].TopIndex[1], 4);
    EXPECT_EQ(d.Players[1].Books[4][0], 70);
    EXPECT_EQ(d.Players[1].TopIndex[4], 0);
    EXPECT_EQ(d.Players[1].TopIndex[2], -1);
    // The conditions: units ready, given numbers, the opponent's powers and growth.
    EXPECT_EQ(d.Slots[1].Card, 137);
    EXPECT_EQ(d.Slots[1].Owner, 0);
    EXPECT_EQ(d.Slots[1].Attack, 3);  // 2 and the War Banner
    EXPECT_EQ(d.Slots[10].Card, 16);
    EXPECT_EQ(d.Slots[10].Owner, 1);
    EXPECT_EQ(d.Slots[10].State, ssReady);
    EXPECT_EQ(d.Slots[10].Attack, 2);
    EXPECT_EQ(d.Slots[10].HP, 10);
    EXPECT_EQ(d.Slots[10].MaxHP, 18);
    EXPECT_EQ(d.Slots[12].Card, 0);
    EXPECT_EQ(d.Slots[12].HP, 20);
    for (int s : {2, 3, 4, 5, 7, 8, 9, 11})
        EXPECT_FALSE(d.Slots[s].Occupied()) << s;
    EXPECT_EQ(d.Players[1].Powers[4], 4);
    EXPECT_EQ(d.Players[1].Growth[4], 2);
    EXPECT_EQ(d.Players[1].Growth[1], 0);
    EXPECT_EQ(d.VitalSlots, 0x2000u | (1u << 3));
    // Who plays: the hero here, the campaign's opponent at level 3.
    EXPECT_EQ(d.Players[0].Controller, HumanController);
    EXPECT_EQ(d.Players[1].Controller, 3);
    EXPECT_EQ(d.Players[0].PlayerName.Str(), "Allister");
    EXPECT_EQ(record.DuelMission(), 4);

    // A deck that cannot be dealt is refused before anything changes.
    TMission bad = m;
    bad.Deck = "1,45";
    TDuel untouched = d;
    EXPECT_THROW(SetupMissionDuel(untouched, bad, record, random), EError);
    EXPECT_TRUE(untouched.SameState(d));
}

// With KILLALL the opponent's board needs no tower: the duel ends only when
// its last unit is gone. The towers' goal on the same board ends at once.
TEST(MissionSetup, KillAllOnATowerlessBoard) {
    const std::string board = "SLOT08=70/0/5;SLOT09=70/0/5;MANAGROWTH=0,0,0,0,0";
    TPlayerRecord record = NewHero("Allister", NormalDifficulty);
    TRandomGenerator random(5);
    TDuel d;
    SetupMissionDuel(d, MakeMission(2, "KILLALL", "", board), record, random);
    EXPECT_FALSE(d.Slots[12].Occupied());
    d.MakeMove(127, 0);  // Firebolt: one skeleton
    EXPECT_EQ(d.Winner, -1);
    int left = 0;
    for (int s = 7; s <= 12; ++s)
        left += d.Slots[s].Occupied();
    EXPECT_EQ(left, 1);
    while (d.Winner < 0 && !d.IsLegalMove(127, 0))
        d.MakeMove(SkipCard, 0);
    ASSERT_EQ(d.Winner, -1);
    d.MakeMove(127, 0);
    EXPECT_EQ(d.Winner, 0);

    TDuel towers;
    SetupMissionDuel(towers, MakeMission(2, "", "", board), record, random);
    towers.MakeMove(SkipCard, 0);
    EXPECT_EQ(towers.Winner, 0);
}

TEST(MissionFinish, ANoneMissionCompletesAtOnceWithItsRewards) {
    TPlayerRecord record = NewHero("Allister", NormalDifficulty);
    record.SetMissionState(4, MissionAvailable);
    record.SetMissionState(6, MissionRevealed);
    TMission story = MakeMission(4, "NONE", "", "", "R7;133;HP+2", "5,6");
    story.Reveals = "7";
    story.RevealList = {7};
    const TMissionOutcome out = FinishMission(record, story, false, 0);
    EXPECT_TRUE(out.Won);
    EXPECT_EQ(record.MissionState(4), MissionCompleted);
    EXPECT_EQ(record.MissionState(5), MissionAvailable);
    EXPECT_EQ(record.MissionState(6), MissionAvailable);  // revealed before, now playable
    EXPECT_EQ(record.MissionState(7), MissionRevealed);
    EXPECT_TRUE(record.OwnsReward(7));
    EXPECT_TRUE(record.OwnsCard(133));
    EXPECT_EQ(record.EarnedHP(), 2);
    EXPECT_EQ(out.MsgAfter, "After 4");
    EXPECT_EQ(out.RewardText, Reward(6).Name + "\r\n" + Reward(6).Description +
                                  "~Lesser Cure (card) +2 HP for your tower.~");
    EXPECT_EQ(out.Unlocked, 1u << 3);
}

TEST(MissionFinish, ALostDuelGivesNothingButSetsItsUnlockedBit) {
    struct Case {
        int mission;
        bool won;
        uint32_t unlockedBefore;
        uint32_t unlockedAfter;
        std::vector<std::string> notices;
    } cases[] = {
        {9, false, 0, 0x100, {AINotice}},
        {9, true, 0x100, 0x100, {}},
        {15, false, 0x1, 0x4001, {HotseatNotice}},
        {3, true, 0, 0x4, {InternetNotice}},
        {7, false, 0x4, 0x44, {}},  // the Internet was open already
        {17, false, 0, 0, {}},      // beyond the sixteen bits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mission) + (c.won ? " won" : " lost"));
        TPlayerRecord record = NewHero("Allister", NormalDifficulty);
        record.SetMissionState(c.mission, MissionAvailable);
        record.SetDuelMission(c.mission);
        const TMission m = MakeMission(c.mission, "", "", "SLOT12=0", "R2;96", "20");
        const TMissionOutcome out = FinishMission(record, m, c.won, c.unlockedBefore);
        EXPECT_EQ(out.Won, c.won);
        EXPECT_EQ(out.Unlocked, c.unlockedAfter);
        EXPECT_EQ(out.Notices, c.notices);
        EXPECT_EQ(record.DuelMission(), 0);
        EXPECT_EQ(record.MissionState(c.mission), c.won ? MissionCompleted : MissionAvailable);
        EXPECT_EQ(record.MissionState(20), c.won ? MissionAvailable : MissionHidden);
        EXPECT_EQ(record.OwnsReward(2), c.won);
        EXPECT_EQ(out.RewardText.empty(), !c.won);
        EXPECT_EQ(out.MsgAfter.empty(), !c.won);
    }
}

TEST(MissionFinish, ARewardCardOfZeroOrBelowTakesTheCardAway) {
    TPlayerRecord record = NewHero("Allister", NormalDifficulty);
    ASSERT_TRUE(record.OwnsCard(127));
    const TMission m = MakeMission(2, "NONE", "", "", "-127;0;49", "");
    const TMissionOutcome out = FinishMission(record, m, true, 0);
    EXPECT_FALSE(record.OwnsCard(127));
    EXPECT_TRUE(record.OwnsCard(49));
    EXPECT_EQ(out.RewardText, "Dryad (card) ");
    // The next duel deals no Firebolt.
    TRandomGenerator random(1);
    TDuel d;
    SetupMissionDuel(d, MakeMission(3, "", "", "SLOT12=0"), record, random);
    EXPECT_EQ(d.Players[0].TopIndex[1], -1);
    EXPECT_EQ(d.Players[0].Books[3][1], 49);  // after the basic Rejuvenation
}

// "HP+" rewards last: every later duel gives the hero the HP earned so far on
// top of what its owned rewards give, through saving and loading.
TEST(MissionFinish, HPRewardsLastAcrossLaterMissionsAndThePlayerFile) {
    TPlayerRecord record = NewHero("Allister", NormalDifficulty);
    record.SetSlot(2);
    FinishMission(record, MakeMission(1, "NONE", "", "", "HP+5;R1"), true, 0);
    EXPECT_EQ(record.EarnedHP(), 5);
    TRandomGenerator random(2);
    TDuel d;
    SetupMissionDuel(d, MakeMission(2, "", "", "SLOT12=0", "HP+3"), record, random);
    EXPECT_EQ(d.Slots[6].HP, 10 + 4 + 5);
    EXPECT_EQ(record.HPBonus(), 9);

    // A lost duel earns nothing; a won one adds to what lasts.
    FinishMission(record, MakeMission(2, "", "", "SLOT12=0", "HP+3"), false, 0);
    EXPECT_EQ(record.EarnedHP(), 5);
    FinishMission(record, MakeMission(2, "", "", "SLOT12=0", "HP+3"), true, 0);
    EXPECT_EQ(record.EarnedHP(), 8);

    const auto bytes = EncodePlayerFile(record);
    std::optional<TPlayerRecord> loaded =
        DecodePlayerFile(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->EarnedHP(), 8);
    TDuel later;
    SetupMissionDuel(later, MakeMission(3, "KILLALL", "", "SLOT08=70"), *loaded, random);
    EXPECT_EQ(later.Slots[6].HP, 10 + 4 + 8);
    EXPECT_EQ(later.Info(HeroCard).Life, 22);
}

}  // namespace
}  // namespace orv
