// Evaluate and PowerValue of both variants against values worked out by hand.
#include <gtest/gtest.h>

#include "game/ai/brain.h"
#include "tests/ai/ai_fixtures.h"

namespace orv::test {
namespace {

// Player 0: towers 40 HP, powers 3 4 5 2 6, Stakes; Goblin Warrior (1),
// Dragon (2), Elven Archer behind slot 1 (4), Dwarf behind slot 3 (5).
// Player 1: tower 20 HP, powers 12 0 1 10 4, Blizzard Totem; Snow Wolf taken
// over in slot 3, Cultist (7), Stone Circle (8), Fortified Tower (9), Dryad
// behind slot 7 (10), Watch Tower behind slot 9 (11).
TDuel HandPosition() {
    TDuel d = Board();
    const int powers[2][5] = {{3, 4, 5, 2, 6}, {12, 0, 1, 10, 4}};
    for (int pl = 0; pl < 2; ++pl)
        for (int b = 1; b <= BookCount; ++b)
            d.Players[pl].Powers[b] = powers[pl][b - 1];
    d.Slots[12].HP = 20;
    d.Players[0].EnchantCount = 1;
    d.Players[0].Enchantments[1] = 10;
    d.Players[1].EnchantCount = 1;
    d.Players[1].Enchantments[1] = 40;
    Put(d, 1, 1);
    Put(d, 2, 20);
    Put(d, 3, 25, 1);
    Put(d, 4, 50);
    Put(d, 5, 52);
    Put(d, 7, 8);
    Put(d, 8, 57);
    Put(d, 9, 108);
    Put(d, 10, 49);
    Put(d, 11, 5);
    return d;
}

TEST(Evaluate, HandWorkedPosition) {
    // TBrain, W9 60. Player 0: tower RoundEven(sqrt(41) * 400 - 600) = 1961;
    // powers 180 each point = 3600; Stakes 10 * 10 = 100; Goblin Warrior
    // 4 * 120 + 12 * 40 = 960; Dragon (siege: a = 120 * 12 / 10 = 144)
    // 8 * 144 + 40 * 40 + 10 * 15 = 2902; Archer (back line: h = 40 * 25 / 100)
    // 5 * 120 + 10 * 10 = 700; Dwarf (h = 40 * 12 / 10 * 25 / 100 = 12,
    // a = 120 * 60 / 100 * 40 / 100 = 28, blocked by the wolf) 2 * 28 + 12 * 12 = 200;
    // Mage Tower 40 * 10 = 400: 10823.
    // Player 1: tower 1233; powers 1880 + 0 + 180 + 1800 + 720 = 4580; Totem
    // 150; wolf 960; Cultist (ranged in front: -(100 + 12 * 10), AI value
    // 20 * 15) 800; Stone Circle (h = 40 * 15 / 10) 16 * 60 + 35 * 15 = 1485;
    // Fortified Tower (h = 60 * 12 / 10 = 72) 5 * 120 + 40 * 72 + 8 * 15 = 3600;
    // Dryad (attacks all: a = 120 * 24 / 10 = 288) 2 * 288 + 10 * 10 = 676;
    // Watch Tower 14 * 15 + 10 * 15 = 360; Mage Tower 20 * 10 = 200: 14044.
    TDuel d = HandPosition();
    TBrain first;
    first.W9 = 60;
    first.AIPlayer = 0;
    EXPECT_EQ(first.Evaluate(d), 10823 - 14044);
    first.AIPlayer = 1;
    EXPECT_EQ(first.Evaluate(d), 14044 - 10823);

    // TBrain2, W9 60: the same units with its weights and divisions by 100
    // (Dragon 8 * 190 + 40 * 34 + 10 * 40 * 141 / 100 = 3444, Cultist
    // 2 * 136 + 12 * 34 - (127 + 12 * 117 / 10) + 20 * 12 * 141 / 100 = 751,
    // Fortified Tower 5 * 136 + 40 * 54 + 8 * 40 * 141 / 100 = 3291 ...):
    // 11306 against 13714.
    TBrain2 second;
    second.W9 = 60;
    second.AIPlayer = 0;
    EXPECT_EQ(second.Evaluate(d), 11306 - 13714);
}

TEST(Evaluate, DecidedDuelsScoreTheWinScore) {
    TDuel d = HandPosition();
    TBrain2 brain;
    for (int ai = 0; ai < 2; ++ai)
        for (int winner = 0; winner < 2; ++winner) {
            d.Winner = winner;
            brain.AIPlayer = static_cast<uint8_t>(ai);
            EXPECT_EQ(brain.Evaluate(d), winner == ai ? AIWinScore : -AIWinScore);
        }
}

TEST(Evaluate, PowerValues) {
    struct Case {
        int power, first, second;
    };
    // TBrain: p * 180 up to 10, then 40 a point. TBrain2:
    // RoundEven(p / (p + 48) * 53 * 135).
    const Case cases[] = {{0, 0, 0},        {1, 180, 146},    {2, 360, 286},    {5, 900, 675},
                          {10, 1800, 1234}, {11, 1840, 1334}, {12, 1880, 1431}, {30, 2600, 2752}};
    TBrain first;
    TBrain2 second;
    for (const Case& c : cases) {
        EXPECT_EQ(first.PowerValue(c.power), c.first) << c.power;
        EXPECT_EQ(second.PowerValue(c.power), c.second) << c.power;
    }
}

TEST(Evaluate, UndecidedScoresStayInsideTheWinBounds) {
    // Five Hydras, full powers and a full tower against a bare tower of 1 HP:
    // the sum passes 24000 by far, yet the duel is not decided.
    TDuel d = Board();
    for (int b = 1; b <= BookCount; ++b)
        d.Players[0].Powers[b] = 60;
    for (int s : {1, 2, 3, 4, 5})
        Put(d, s, 64);
    d.Slots[6].HP = d.Slots[6].MaxHP = 127;
    d.Slots[12].HP = 1;
    TBrain2 brain;
    brain.AIPlayer = 0;
    int score = brain.Evaluate(d);
    EXPECT_GT(score, 20000);
    EXPECT_LT(score, AIWinScore);
    brain.AIPlayer = 1;
    EXPECT_GT(brain.Evaluate(d), -AIWinScore);
    EXPECT_EQ(brain.Evaluate(d), -score);

    // The bound keeps small scores and the order of large ones.
    const int64_t raw[] = {0, 1500, 19999, 20000, 20001, 24000, 30000, 100000, 10000000000LL};
    int previous = -1;
    for (int64_t r : raw) {
        int b = BoundUndecided(r, AIWinScore);
        if (r <= 20000) {
            EXPECT_EQ(b, r);
        }
        EXPECT_LT(b, AIWinScore);
        EXPECT_GE(b, previous) << r;
        EXPECT_EQ(BoundUndecided(-r, AIWinScore), -b);
        previous = b;
    }
}

}  // namespace
}  // namespace orv::test
