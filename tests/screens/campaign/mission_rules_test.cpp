// What a mission does to the duel and the hero. The hero of a campaign duel
// lives in the duel's own catalogue: duels of other modes, copies on other
// threads and duels read back from records see what they should.
#include "game/screens/campaign/mission_rules.h"

#include <gtest/gtest.h>

#include <thread>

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

}  // namespace
}  // namespace orv
