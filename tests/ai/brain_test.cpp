// Think: the choice by level, winning moves, the duel left as it was, moves
// that are legal, brains on two threads, and the card values of TBrain2.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <thread>

#include "engine/core/exceptions.h"
#include "game/ai/brain.h"
#include "game/rules/duel_output.h"
#include "game/rules/duel_records.h"
#include "tests/ai/ai_fixtures.h"

namespace orv::test {
namespace {

// A brain whose search makes n root children scoring n, n - 1, ..., 1; the
// move of child i plays card 100 + i, so the rank chosen can be read back.
class TChoiceBrain : public TOpenBrain<TBrain> {
public:
    int Children = 10;
    void Search() override {
        for (int i = 0; i < Children; ++i)
            AddChild(0, 1, MoveWord(i + 1, 1), Children - i);
        Backup(0);
    }
};

int RankOf(const TChoiceBrain& brain) {
    return brain.ResultCard;
}

TEST(Choice, RanksByLevelFromASeededGenerator) {
    struct Case {
        int level, children, lowest, highest;
    };
    // Level 1: lo = max(1, RoundEven(0.15 n)), hi = min(n, RoundEven(0.75 n)),
    // rank lo .. hi - 1 (hi = lo + 1 when they meet); level 2: 1 .. 1 + n div 3;
    // level 3: the best.
    const Case cases[] = {{1, 10, 2, 7},     {1, 1, 1, 1}, {1, 2, 1, 1},  {1, 4, 1, 2},
                          {2, 10, 1, 4},     {2, 2, 1, 1}, {3, 10, 1, 1}, {1, 200, 30, 149},
                          {1, 230, 30, 149},  // only the best 200 root children are looked at
                          {2, 230, 1, 67}};
    const TDuel d = Board();
    for (const Case& c : cases) {
        TChoiceBrain brain;
        brain.Level = c.level;
        brain.Children = c.children;
        brain.SeedChoice(99);
        std::set<int> seen;
        std::vector<int> sequence;
        for (int i = 0; i < 1500; ++i) {
            brain.Think(d);
            seen.insert(RankOf(brain));
            sequence.push_back(RankOf(brain));
        }
        EXPECT_EQ(*seen.begin(), c.lowest) << c.level << "/" << c.children;
        EXPECT_EQ(*seen.rbegin(), c.highest) << c.level << "/" << c.children;
        // The same seed gives the same choices.
        brain.SeedChoice(99);
        for (int i = 0; i < 20; ++i) {
            brain.Think(d);
            EXPECT_EQ(RankOf(brain), sequence[i]);
        }
    }
}

TDuel MeteorPosition() {
    // Player 0 can finish the enemy tower (9 HP) with Meteor (Fire power 10);
    // Dragon, Fire Rain and Stakes are playable too.
    TDuel d = Board();
    for (int b = 1; b <= BookCount; ++b)
        d.Players[0].Powers[b] = 10;
    GiveCards(d, 0, {13, 4, 10, 1, 25});
    d.Players[0].Powers[2] = 12;
    GiveCards(d, 0, {41});
    d.Slots[12].HP = 9;
    Put(d, 9, 34);
    Put(d, 7, 36);
    d.Players[1].Powers[2] = 9;
    return d;
}

TEST(Think, AWinningMoveIsAlwaysTakenAtLevel3AndAbove) {
    const TDuel d = MeteorPosition();
    for (int variant = 1; variant <= 2; ++variant)
        for (int level : {3, MasterLevel}) {
            std::unique_ptr<TBrain> brain = MakeBrain(variant == 1);
            brain->Level = level;
            brain->W9 = 60;
            brain->PoolLimit = 20000;
            brain->MasterBudgetMs = 0;
            brain->Think(d);
            EXPECT_EQ(brain->ResultCard, 13) << "brain " << variant << " level " << level;
            EXPECT_EQ(brain->RootScore(), AIWinScore);
        }
}

TEST(Think, WithOnlyThePassEveryLevelPasses) {
    TDuel d = Board();
    GiveCards(d, 0, {20, 41});  // nothing affordable
    Put(d, 7, 25);
    for (int level = 1; level <= MasterLevel; ++level) {
        TBrain2 brain;
        brain.Level = level;
        brain.MasterBudgetMs = 0;
        brain.PoolLimit = 5000;
        brain.Think(d);
        EXPECT_EQ(brain.ResultCard, SkipCard) << level;
        EXPECT_EQ(brain.ResultSlot, 0) << level;
    }
}

TEST(Think, LeavesTheDuelAndTheScreensOutputAlone) {
    DuelOutput().Clear();
    TDuel d = SeededPosition(11, 14);
    d.HeroFlags = HeroRegeneration | (HeroWarBanner << 16);
    d.Players[1].Controller = 2;
    ASSERT_LT(d.Winner, 0);
    alignas(TDuel) unsigned char before[sizeof(TDuel)];
    std::memcpy(before, &d, sizeof d);
    for (int level = 1; level <= 3; ++level) {
        TBrain2 brain;
        brain.Level = level;
        brain.Think(d);
        EXPECT_EQ(std::memcmp(before, &d, sizeof d), 0) << level;
    }
    EXPECT_EQ(DuelOutput().EffectCount(), 0);
    EXPECT_EQ(DuelOutput().CombatLogCount(), 0);
}

TEST(Think, ChoosesLegalMovesThroughWholeDuels) {
    // Level 3 against level 1 from a deal: every move chosen is legal in
    // the real duel (MakeMove would raise otherwise), both brains stay usable.
    for (uint64_t seed : {5u}) {
        TRandomGenerator random(seed);
        TDuel d;
        d.Create(random);
        TBrain2 sides[2];
        sides[0].Level = 3;
        sides[1].Level = 1;
        for (TBrain2& b : sides)
            b.SeedChoice(seed);
        while (d.Winner < 0 && d.TurnCount < 30) {
            TBrain2& b = sides[d.CurPlayer];
            b.Think(d);
            ASSERT_EQ(d.MoveError(b.ResultCard, b.ResultSlot), "") << "turn " << d.TurnCount;
            d.MakeMove(b.ResultCard, b.ResultSlot);
        }
    }
}

TEST(Think, TwoBrainsSearchAtOnceOnTwoThreads) {
    const TDuel positions[2] = {SeededPosition(21, 10), SeededPosition(22, 9)};
    TMove alone[2];
    int scores[2];
    for (int i = 0; i < 2; ++i) {
        TBrain2 b;
        b.Level = 3;
        b.Think(positions[i]);
        alone[i] = {b.ResultCard, b.ResultSlot};
        scores[i] = b.RootScore();
    }
    TBrain2 brains[2];
    std::thread threads[2];
    for (int i = 0; i < 2; ++i) {
        brains[i].Level = 3;
        threads[i] = std::thread([&, i]() {
            for (int k = 0; k < 2; ++k)
                brains[i].Think(positions[i]);
        });
    }
    for (std::thread& t : threads)
        t.join();
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(brains[i].ResultCard, alone[i].Card);
        EXPECT_EQ(brains[i].ResultSlot, alone[i].Slot);
        EXPECT_EQ(brains[i].RootScore(), scores[i]);
    }
}

TEST(Think, AMasterDuelSavesAndLoads) {
    TDuel d = SeededPosition(40, 3);
    d.Players[1].Controller = MasterLevel;
    auto record = BuildSaveRecord(d);
    TDuel loaded;
    ParseSaveRecord(record.data(), record.size(), loaded);
    EXPECT_EQ(loaded.Players[1].Controller, MasterLevel);
}

TEST(Think, NoMoveInADecidedDuel) {
    TDuel d = Board();
    d.Winner = 1;
    TBrain brain;
    try {
        brain.Think(d);
        FAIL() << "no error";
    } catch (const EError& e) {
        EXPECT_EQ(e.Text(), "No move!");
    }
}

TEST(Brain2, CardValuesAreWrittenOnceWhenTheBrainIsMade) {
    ResetCardCatalogue();
    const int before = CardInfo(5).AIValue;
    { TBrain2 plain; }
    EXPECT_EQ(CardInfo(5).AIValue, before) << "no card values: the catalogue stays";
    std::array<int32_t, CardValueCount> values{};
    for (int i = 0; i < CardValueCount; ++i)
        values[i] = i + 1;
    values[CardValueCount - 1] = 500;  // beyond the 8-bit field: kept at its limit
    TBrain2 brain(values);
    EXPECT_EQ(CardInfo(5).AIValue, 1);
    EXPECT_EQ(CardInfo(6).AIValue, 2);
    EXPECT_EQ(CardInfo(109).AIValue, CardValueCount - 1);
    EXPECT_EQ(CardInfo(110).AIValue, 127);
    EXPECT_EQ(CompiledCardInfo(5).AIValue, before);
    ResetCardCatalogue();
}

}  // namespace
}  // namespace orv::test
