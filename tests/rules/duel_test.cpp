// The deal, the duel's generator, costs, legal moves, the move and the turn,
// the effect list and the end of the duel.
#include "game/rules/duel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>

#include "engine/core/exceptions.h"
#include "game/rules/board_tables.h"
#include "tests/rules/duel_checks.h"

namespace orv::test {
namespace {

TEST(DuelRandom, FollowsTheSharedFormula) {
    TDuel d;
    d.Seed = 0;
    // The rows form one sequence, each starting from the seed the row before left, so they cannot
    // be reordered. A draw sets seed = seed * 134775813 + 1 modulo 2^32 and returns the upper 32
    // bits of seed * n. From seed 1 the second row gets 134775814, and 134775814 * 100 / 2^32 is
    // 3.1, which gives 3.
    const struct {
        uint32_t n, value, seed;
    } draws[] = {{100, 0, 1u},
                 {100, 3, 134775814u},
                 {100, 86, 3698175007u},
                 {2, 0, 870078620u},
                 {5, 1, 1172187917u},
                 {12, 8, 2884733762u},
                 {1000000, 318691, 1368768587u},
                 {7, 1, 694906232u}};
    for (const auto& draw : draws) {
        EXPECT_EQ(d.Random(draw.n), draw.value);
        EXPECT_EQ(d.Seed, draw.seed);
    }
}

TEST(DuelDeal, BooksPowersAndBoard) {
    for (uint64_t seed : {1u, 2u, 3u, 99u}) {
        SCOPED_TRACE(seed);
        TRandomGenerator random(seed);
        TDuel d;
        d.Create(random);
        EXPECT_EQ(d.Winner, -1);
        EXPECT_EQ(d.Seed, 0u);
        // The high byte stands for player 0 and the low byte for player 1; bit 5 of each is the
        // tower.
        EXPECT_EQ(d.VitalSlots, 0x2020u);
        EXPECT_EQ(d.CurPlayer, 0);
        // A multiset keeps duplicates, so a card dealt twice shows up below as a difference
        // between its size and that of a set.
        std::multiset<int> dealt;
        int enchantments0 = 0;
        for (int pl = 0; pl < 2; ++pl) {
            const TDuelPlayer& p = d.Players[pl];
            int sum = 0;
            for (int b = 1; b <= 4; ++b) {
                EXPECT_GE(p.Powers[b], 2);
                EXPECT_LE(p.Powers[b], 5);
                sum += p.Powers[b];
            }
            // The four element powers vary between 2 and 5, but both players get the same total.
            EXPECT_EQ(sum, 16);
            EXPECT_EQ(p.Powers[5], 4);
            const int towers[] = {0, 6, 28, 51, 75, 102};
            for (int b = 1; b <= BookCount; ++b) {
                EXPECT_EQ(p.Growth[b], 1);
                EXPECT_EQ(p.TopIndex[b], 4);
                EXPECT_EQ(p.Books[b][0], towers[b]);
                for (int i = 0; i < BookSize; ++i) {
                    int c = p.Books[b][i];
                    // 0 marks a blank entry, which has no catalogue data to compare.
                    if (!c) continue;
                    EXPECT_EQ(p.Costs[b][i], CardInfo(c).Cost);
                    EXPECT_EQ(CardInfo(c).Book, b);
                    EXPECT_FALSE(CardInfo(c).Flags & (FDERIVED | FCAMPAIGN)) << c;
                    // Entry 0 is the book's first tower, which both players hold, so it would
                    // break the check for unique cards.
                    if (i > 0) dealt.insert(c);
                    if (pl == 0 && i > 0 && CardInfo(c).Kind == ckEnchantment) ++enchantments0;
                }
            }
            EXPECT_EQ(d.Slots[TDuel::TowerSlot(pl)].Card, MageTowerCard);
            EXPECT_EQ(d.Slots[TDuel::TowerSlot(pl)].HP, 40);
        }
        // Every element card once, and the twelve Craft cards.
        EXPECT_EQ(dealt.size(), 4u * 16 + 12);
        EXPECT_EQ(std::set<int>(dealt.begin(), dealt.end()).size(), dealt.size());
        EXPECT_EQ(enchantments0, 4);
        // Exactly one card of each pair must be in player 0's books. EXPECT_NE on the two flags
        // fails when he holds both and also when he holds neither.
        for (const auto& pair : BalancePairs) {
            bool first = false, second = false;
            for (int b = 1; b <= BookCount; ++b)
                for (int i = 1; i < BookSize; ++i) {
                    first = first || d.Players[0].Books[b][i] == pair[0];
                    second = second || d.Players[0].Books[b][i] == pair[1];
                }
            EXPECT_NE(first, second) << int(pair[0]) << "/" << int(pair[1]);
        }
        // Basic cards keep their dealt order at the front of each book.
        TRandomGenerator again(seed);
        // The deal depends on nothing but the generator: the same seed must give an identical
        // duel.
        TDuel same;
        same.Create(again);
        EXPECT_TRUE(same.SameState(d));
    }
}

TEST(DuelCosts, Modifiers) {
    struct Case {
        const char* what;
        int card;
        int towerCard;  // player 0's tower
        int extraUnit;  // a unit of player 0 in slot 1, 0 none
        uint32_t hero;  // player 0's hero abilities
        int expected;
    };
    // Discounts add up: card 84 costs 9 on tower 80, 8 on tower 90, and 7 on tower 90 with the
    // hero's ability. A Cultist takes 2 off a demon (8 to 6). The result never drops below 0.
    const Case cases[] = {
        {"plain", 14, 0, 0, 0, 8},
        {"demon with a Cultist", 14, 0, 8, 0, 6},
        {"Demon Lord with a Cultist", 18, 0, 8, 0, 9},
        {"not a demon with a Cultist", 16, 0, 8, 0, 8},
        {"Death card on Tower of Darkness", 84, 80, 0, 0, 9},
        {"Death card on Tower of Death", 84, 90, 0, 0, 8},
        {"cheap Death card stays at 0", 70, 90, 0, 0, 0},
        {"Knowledge of Death, creature", 84, 90, 0, HeroKnowledgeOfDeath, 7},
        {"Knowledge of Death, spell", 86, 0, 0, HeroKnowledgeOfDeath, 10},
        {"Knowledge of Death, building", 76, 0, 0, HeroKnowledgeOfDeath, 7},
        {"Knowledge of Death, other book", 14, 0, 0, HeroKnowledgeOfDeath, 8},
    };
    for (const Case& c : cases) {
        TDuel d = EmptyBoard();
        Put(d, 6, c.towerCard);
        if (c.extraUnit) Put(d, 1, c.extraUnit);
        d.HeroFlags = c.hero;
        EXPECT_EQ(d.CardCost(0, c.card), c.expected) << c.what;
        // The same rule for player 1 reads player 1's half.
        TDuel m = EmptyBoard();
        Put(m, 12, c.towerCard);
        if (c.extraUnit) Put(m, 7, c.extraUnit);
        // HeroFlags holds player 0's abilities in the lower 16 bits and player 1's in the upper
        // 16.
        m.HeroFlags = c.hero << 16;
        EXPECT_EQ(m.CardCost(1, c.card), c.expected) << c.what << " (player 1)";
    }
}

TEST(DuelCheckMoves, PlayabilityRules) {
    struct Case {
        const char* what;
        int card;
        void (*setup)(TDuel&);
        bool expected;
    };
    const Case cases[] = {
        {"affordable creature", 25, [](TDuel&) {}, true},
        {"too expensive", 20, [](TDuel&) {}, false},
        {"creature on a full side", 25,
         [](TDuel& d) {
             for (int s = 1; s <= 5; ++s)
                 Put(d, s, 45);
         },
         false},
        {"spell on a full side", 4,
         [](TDuel& d) {
             for (int s = 1; s <= 5; ++s)
                 Put(d, s, 45);
         },
         true},
        {"fifth enchantment", 61,
         [](TDuel& d) {
             // Entries are counted from 1 and four is the limit. The fillers are cards 97 to 100,
             // so card 61 is refused for lack of room and not as a duplicate.
             d.Players[0].EnchantCount = 4;
             for (int i = 1; i <= 4; ++i)
                 d.Players[0].Enchantments[i] = static_cast<uint8_t>(96 + i);
         },
         false},
        {"same enchantment twice", 61,
         [](TDuel& d) { d.Players[0].Enchantments[++d.Players[0].EnchantCount] = 61; }, false},
        {"other enchantment", 10,
         [](TDuel& d) { d.Players[0].Enchantments[++d.Players[0].EnchantCount] = 61; }, true},
        {"first tower on the Mage Tower", 6, [](TDuel&) {}, true},
        {"second tower on the Mage Tower", 15, [](TDuel&) {}, false},
        {"next tower of the line", 15, [](TDuel& d) { Put(d, 6, 6); }, true},
        {"tower of another line", 35, [](TDuel& d) { Put(d, 6, 6); }, false},
        {"nothing after the last tower", 21, [](TDuel& d) { Put(d, 6, 21); }, false},
        {"no tower on the hero", 6, [](TDuel& d) { Put(d, 6, 119); }, false},
        {"kind 0 never", 103, [](TDuel&) {}, false},
        {"blank entry never", 23, [](TDuel&) {}, false},
    };
    for (const Case& c : cases) {
        TDuel d = EmptyBoard();
        c.setup(d);
        EXPECT_EQ(d.CanPlay(0, c.card), c.expected) << c.what;
    }
    TDuel d = EmptyBoard();
    // The 0 ends the list early although the count is 5. The last 25 is as playable as the first,
    // so its mark shows that nothing after the 0 was looked at.
    const int list[] = {25, 20, 6, 0, 25};
    bool marks[5] = {false, false, false, false, false};
    d.CheckMoves(0, list, 5, marks);
    EXPECT_TRUE(marks[0]);
    EXPECT_FALSE(marks[1]);
    EXPECT_TRUE(marks[2]);
    EXPECT_FALSE(marks[4]);  // the list ended at the 0
}

TEST(DuelCanPlace, OwnEmptySlotsOnly) {
    TDuel d = EmptyBoard();
    Put(d, 2, 45);
    // Player 0 may place in slots 1 to 5 only. Slot 6 is his tower, 7 is in the enemy half, and 0
    // and 13 lie outside the board.
    EXPECT_TRUE(d.CanPlace(25, 1));
    EXPECT_FALSE(d.CanPlace(25, 2));
    EXPECT_FALSE(d.CanPlace(25, 6));
    EXPECT_FALSE(d.CanPlace(25, 7));
    EXPECT_FALSE(d.CanPlace(25, 0));
    EXPECT_FALSE(d.CanPlace(25, 13));
    // The side comes from CurPlayer, not from an argument, so the same card now fits slot 7.
    d.CurPlayer = 1;
    EXPECT_TRUE(d.CanPlace(25, 7));
    EXPECT_FALSE(d.CanPlace(25, 12));
}

// A duel where player 0 holds a few known cards.
TDuel SmallDuel() {
    TDuel d = EmptyBoard();
    TDuelPlayer& p = d.Players[0];
    p.Books[1][0] = 6;
    p.Books[1][1] = 4;   // Fire Rain
    p.Books[1][2] = 20;  // Dragon, too expensive
    p.Books[1][5] = 8;   // Cultist, hidden
    p.Books[2][1] = 25;  // Snow Wolf
    p.Books[5][1] = 97;  // Extension
    for (int b = 1; b <= BookCount; ++b)
        for (int i = 0; i < BookSize; ++i)
            if (p.Books[b][i]) p.Costs[b][i] = static_cast<uint8_t>(CardInfo(p.Books[b][i]).Cost);
    // Runs last because it depends on the books and costs filled in above.
    d.UpdatePlayable();
    return d;
}

TEST(DuelMakeMove, IllegalMovesChangeNothing) {
    struct Case {
        int card, slot;
        const char* message;
    };
    // Each row pins the exact message. A hidden card (8) gets the same answer as one the player
    // does not hold (30), and numbers outside the catalogue (147, -5) are rejected without being
    // looked up in a book.
    const Case cases[] = {
        {20, 1, "Can't use card: 20 mana=10"},
        {8, 1, "Card is not in the spell book: 8"},
        {30, 1, "Card is not in the spell book: 30"},
        {25, 0, "Wrong slot"},
        {25, 13, "Wrong slot"},
        {25, 7, "Wrong slot"},
        {25, 6, "Slot is taken: 6"},
        {25, 2, "Slot is taken: 2"},
        {147, 0, "Unknown card: 147"},
        {-5, 0, "Unknown card: -5"},
        {97, 0, "Card is not playable now: 97"},
    };
    for (const Case& c : cases) {
        TDuel d = SmallDuel();
        Put(d, 2, 45);
        // Card 97 is active already, so playing it again must fail in the last row.
        d.Players[0].Enchantments[++d.Players[0].EnchantCount] = 97;
        TDuel before = d;
        TDuelOutput out("test");
        try {
            d.MakeMove(c.card, c.slot, &out);
            ADD_FAILURE() << "accepted " << c.card << " to " << c.slot;
        } catch (const EError& e) {
            EXPECT_EQ(e.Text(), c.message);
        }
        // Comparing raw bytes covers every field of the duel, including those added later, so a
        // move that fails halfway cannot leave a trace unnoticed.
        EXPECT_EQ(std::memcmp(&before, &d, sizeof d), 0) << c.card << " to " << c.slot;
        EXPECT_EQ(out.EffectCount(), 0);
    }
    // Once there is a winner even a pass is refused.
    TDuel over = SmallDuel();
    over.Winner = 1;
    EXPECT_THROW(over.MakeMove(SkipCard, 0), EError);
}

TEST(DuelMakeMove, CreaturePaysAndHandsOver) {
    TDuel d = SmallDuel();
    TDuelOutput out("test");
    d.MakeMove(25, 1, &out);
    EXPECT_EQ(d.Slots[1].Card, 25);
    // Only the cost of 3 is taken. The mover's own powers do not grow here; growth goes to the
    // player whose turn begins.
    EXPECT_EQ(d.Players[0].Powers[2], 10 - 3);
    EXPECT_TRUE(d.Players[0].Used(25));
    EXPECT_EQ(d.CurPlayer, 1);
    EXPECT_EQ(d.TurnCount, 1);
    EXPECT_EQ(d.Players[1].Powers[2], 11);  // growth of the player now to move
    // Snow Wolf attacks at once: it hits the nearest enemy, the tower, for half.
    EXPECT_EQ(d.Slots[12].HP, 40 - 3);
    std::vector<TEffect> e = out.Effects();
    // ASSERT stops the test here, since the lines below index into the list.
    ASSERT_GE(e.size(), 3u);
    EXPECT_EQ(e[0].Kind, efPlaced);
    EXPECT_EQ(e[0].Param, 25);
    EXPECT_EQ(e[0].Target, 1);
    // The bytes match the wolf's attack of 5 and its life of 9.
    EXPECT_EQ(e[0].Bytes(), (std::vector<uint8_t>{5, 9, 9}));
    // Effects play back to back: each starts where the durations before it add up to, and EndTime
    // is the total. There are no gaps or overlaps.
    int start = 0;
    for (const TEffect& x : e) {
        EXPECT_EQ(x.Start, start);
        start += x.Duration;
    }
    EXPECT_EQ(out.EndTime(), start);
    EXPECT_EQ(e.back().Kind, efTurnMarker);
    EXPECT_EQ(e.back().Param, 1);
}

TEST(DuelMakeMove, PassStillAttacksAndNewUnitsWait) {
    TDuel d = SmallDuel();
    Put(d, 2, 1);  // a ready Goblin Warrior
    d.MakeMove(25, 1);
    // The wolf deals 3 and the goblin 2.
    EXPECT_EQ(d.Slots[12].HP, 40 - 3 - 2);
    d.Players[1].Books[2][1] = 34;  // North Troll for player 1
    // Player 1 has 10 + 1 of this power after growth, enough for the 8.
    d.Players[1].Costs[2][1] = 8;
    d.MakeMove(34, 8);
    EXPECT_EQ(d.Slots[8].State, ssPlaced);
    int towerBefore = d.Slots[6].HP;
    // A unit placed this turn stays in ssPlaced and skips the attack, unlike the Snow Wolf, which
    // struck on arrival. It turns ssReady when its owner's next turn begins.
    EXPECT_EQ(towerBefore, 40);  // the troll waits for its next turn
    TDuelOutput out("test");
    d.MakeMove(SkipCard, 0, &out);
    std::vector<TEffect> e = out.Effects();
    ASSERT_FALSE(e.empty());
    // With no card played, the list opens with the turn marker instead of efPlaced.
    EXPECT_EQ(e[0].Kind, efTurnMarker);
    EXPECT_EQ(e[0].Param, 0);
    EXPECT_EQ(d.CurPlayer, 1);
    EXPECT_EQ(d.Slots[8].State, ssReady);
    EXPECT_LT(d.Slots[8].HP, 16);  // hit by the goblin and the wolf during the pass
}

TEST(DuelMakeMove, NoOutputPostsNothing) {
    // DuelOutput() is one list shared by the whole program. It is cleared first so that leftovers
    // do not count, and again at the end so that later tests start with it empty.
    DuelOutput().Clear();
    TDuel d = SmallDuel();
    d.MakeMove(4, 0);
    d.MakeMove(SkipCard, 0);
    EXPECT_EQ(DuelOutput().EffectCount(), 0);
    TDuel e = SmallDuel();
    // The same move with the list passed explicitly does post, which shows that the 0 above is not
    // just a move without effects.
    e.MakeMove(4, 0, &DuelOutput());
    EXPECT_GT(DuelOutput().EffectCount(), 0);
    DuelOutput().Clear();
}

TEST(DuelOutputList, DropsPastTheLimit) {
    TDuelOutput out("test");
    for (int i = 0; i < MaxEffects + 5; ++i)
        out.PostEffect(efPause, 10, i);
    EXPECT_EQ(out.EffectCount(), MaxEffects);
    TEffect last;
    ASSERT_TRUE(out.EffectAt(MaxEffects - 1, last));
    // The surplus is dropped at the end rather than pushing out older entries: the last one kept
    // is number MaxEffects - 1.
    EXPECT_EQ(last.Param, MaxEffects - 1);
    // Dropped effects do not advance the clock either.
    EXPECT_EQ(out.EndTime(), 10 * MaxEffects);
    out.CombatLog("a line");
    EXPECT_EQ(out.CombatLogLines(), std::vector<std::string>{"a line"});
    out.Clear();
    EXPECT_EQ(out.EffectCount(), 0);
    out.PostEffect(efPause, 5, 0);
    // Clear also resets the clock, so the next effect starts at 0 again.
    EXPECT_EQ(out.Effects()[0].Start, 0);
}

TEST(DuelEnd, WinnerDecision) {
    struct Case {
        const char* what;
        bool tower0, tower1;
        uint32_t vital;
        int extra1;  // a unit of player 1 in slot 7
        int winner;
    };
    // A player loses when none of his vital slots is occupied. 0x2020 marks just the two towers;
    // 0x203F adds player 1's five unit slots, so the unit in slot 7 keeps him in the duel without
    // a tower.
    const Case cases[] = {
        {"both alive", true, true, 0x2020, 0, -1},
        {"player 1's tower fell", true, false, 0x2020, 0, 0},
        {"player 0's tower fell", false, true, 0x2020, 0, 1},
        {"both fell: the mover wins", false, false, 0x2020, 0, 0},
        {"all of player 1's slots vital, one left", true, false, 0x203F, 45, -1},
        {"all of player 1's slots vital, none left", true, false, 0x203F, 0, 0},
    };
    for (const Case& c : cases) {
        TDuel d = EmptyBoard();
        d.VitalSlots = c.vital;
        if (!c.tower0) d.Slots[6] = TSlot{};
        if (!c.tower1) d.Slots[12] = TSlot{};
        if (c.extra1) Put(d, 7, c.extra1);
        // The check runs after the turn has passed on, so the mover is the player who is not
        // CurPlayer. That decides the row where both towers fell.
        d.CurPlayer = 1;  // player 0 has just moved
        TDuelOutput out("test");
        TDuel::TReporting reporting(d, &out);
        d.CheckEndOfDuel();
        EXPECT_EQ(d.Winner, c.winner) << c.what;
        if (c.winner >= 0) {
            // The end is announced by a single effect that carries the winner in Target.
            ASSERT_EQ(out.EffectCount(), 1) << c.what;
            EXPECT_EQ(out.Effects()[0].Kind, efDuelOver);
            EXPECT_EQ(out.Effects()[0].Target, c.winner);
        }
    }
}

TEST(DuelEnd, DestroyingTheTowerEndsTheDuelAtTheEndOfTheTurn) {
    TDuel d = SmallDuel();
    // Exactly the wolf's strike on a tower: its attack of 5 halved and rounded up.
    d.Slots[12].HP = 3;
    d.MakeMove(25, 1);  // the wolf strikes the last HP
    EXPECT_EQ(d.Winner, 0);
    EXPECT_FALSE(d.Slots[12].Occupied());
    // A finished duel offers no moves at all, not even the pass.
    EXPECT_TRUE(d.LegalMoves().empty());
}

TEST(DuelRecompute, MaxHPAndAttackBonuses) {
    TDuel d = EmptyBoard();
    Put(d, 1, 70);  // Skeleton, undead
    Put(d, 2, 25);  // Snow Wolf
    Put(d, 3, 45);  // Wall of Ice, building
    Put(d, 4, 76);  // Cemetery
    Put(d, 5, 85);  // Necromancer
    Put(d, 6, 15);  // Flaming Tower
    // The tower starts wounded to show that a higher maximum also lifts current HP by the same
    // amount, 30 to 33.
    d.Slots[6].HP = 30;
    TDuelPlayer& p = d.Players[0];
    p.Enchantments[++p.EnchantCount] = 97;  // Extension
    p.Enchantments[++p.EnchantCount] = 61;  // Forest Protection
    d.HeroFlags = HeroWarBanner;
    d.UpdateMaxHP();
    d.UpdateAttacks();
    // One 3 goes to creatures through Forest Protection; the other goes to the undead skeleton but
    // not to the wolf. The wall and the tower get theirs from Extension instead.
    EXPECT_EQ(d.Slots[1].MaxHP, 8 + 3 + 3);
    EXPECT_EQ(d.Slots[1].HP, 14);
    EXPECT_EQ(d.Slots[2].MaxHP, 9 + 3);
    EXPECT_EQ(d.Slots[3].MaxHP, 11 + 3);
    EXPECT_EQ(d.Slots[6].MaxHP, 55 + 3);
    EXPECT_EQ(d.Slots[6].HP, 33);
    EXPECT_EQ(d.Slots[1].Attack, 3 + 1 + 1 + 1);  // banner, tower, necromancer
    // The wolf gets the banner and tower bonuses but not the Necromancer's, which is for undead.
    // The wall's attack stays 0, so the bonuses do not arm a building.
    EXPECT_EQ(d.Slots[2].Attack, 5 + 1 + 1);
    EXPECT_EQ(d.Slots[3].Attack, 0);
    // Losing the enchantment shrinks the maximum, HP follows it down.
    d.RemoveEnchantment(0, 2);
    // No UpdateMaxHP call comes before this, so RemoveEnchantment has to refresh the maximum
    // itself.
    EXPECT_EQ(d.Slots[2].MaxHP, 9);
    EXPECT_EQ(d.Slots[2].HP, 9);
    // The Necromancer's bonus goes with it.
    d.Slots[5].HP = 0;
    // RemoveDead must also recompute attacks, or the skeleton would keep the bonus of a unit that
    // is gone.
    d.RemoveDead();
    EXPECT_EQ(d.Slots[1].Attack, 3 + 1 + 1);
}

}  // namespace
}  // namespace orv::test
