// Every spell and every magic tower, cast or built by player 0.
#include <gtest/gtest.h>

#include "game/rules/duel.h"
#include "tests/rules/duel_checks.h"

namespace orv::test {
namespace {

// An empty slot reads as 0, so a check against 0 accepts both a unit that has left the board and
// one standing at 0 HP.
int HP(const TDuel& d, int slot) {
    return d.Slots[slot].Occupied() ? d.Slots[slot].HP : 0;
}

// A mixed board: player 0 has a wolf (1), a wall (4); player 1 a wolf (7), a
// troll (8), a wall (9), a skeleton (10).
void MixedBoard(TDuel& d) {
    // The checks below count from these HP: wolf 9, wall 11, troll 16, skeleton 8, and 40 for the
    // towers in slots 6 and 12. Another card here shifts the numbers of every row that uses this
    // board.
    Put(d, 1, 25);
    Put(d, 4, 45);
    Put(d, 7, 25);
    Put(d, 8, 34);
    Put(d, 9, 45);
    Put(d, 10, 70);
}

// setup prepares an empty board, the spell is cast, then check reads the result. Both are plain
// function pointers, so the lambdas in the table must not capture anything.
struct Case {
    const char* what;
    int spell;
    void (*setup)(TDuel&);
    void (*check)(const TDuel&);
};

const Case Cases[] = {
    {"Fire Rain", 4, MixedBoard,
     [](const TDuel& d) {
         // Enemy creatures lose 3 each (9 to 6, 16 to 13), while the wall and the caster's own
         // wolf are untouched.
         EXPECT_EQ(HP(d, 7), 6);
         EXPECT_EQ(HP(d, 8), 13);
         EXPECT_EQ(HP(d, 9), 11);
         EXPECT_EQ(HP(d, 1), 9);
     }},
    {"Fireball", 7, MixedBoard,
     [](const TDuel& d) {
         // The troll loses 10 and the wall beside it 5, the same damage halved for a building.
         // Slot 10 is not next to the troll, so the skeleton keeps its 8.
         EXPECT_EQ(HP(d, 7), 0);
         EXPECT_EQ(HP(d, 8), 6);
         EXPECT_EQ(HP(d, 9), 6);
         EXPECT_EQ(HP(d, 10), 8);
     }},
    {"Fire Storm", 11, MixedBoard,
     [](const TDuel& d) {
         // Creatures lose 7 and the wall 4: half of 7, rounded up.
         EXPECT_EQ(HP(d, 7), 2);
         EXPECT_EQ(HP(d, 9), 7);
         EXPECT_EQ(HP(d, 10), 1);
         EXPECT_EQ(HP(d, 12), 40);
     }},
    {"Burnout removes enchantments", 12,
     [](TDuel& d) {
         MixedBoard(d);
         Enchant(d, 1, 61);
         Enchant(d, 1, 97);
     },
     [](const TDuel& d) {
         // With enchantments to strip, the spell does only that: the skeleton and the tower keep
         // their HP.
         EXPECT_EQ(d.Players[1].EnchantCount, 0);
         EXPECT_EQ(HP(d, 10), 8);
         EXPECT_EQ(HP(d, 12), 40);
     }},
    {"Burnout without enchantments", 12, MixedBoard,
     [](const TDuel& d) {
         // With nothing to strip, the spell deals damage instead: the skeleton's 8 HP are gone and
         // the tower loses 6, but the wolf is spared.
         EXPECT_EQ(HP(d, 10), 0);
         EXPECT_EQ(HP(d, 12), 34);
         EXPECT_EQ(HP(d, 7), 9);
     }},
    {"Burnout with Tower of Eternal Ice", 12, [](TDuel& d) { Put(d, 6, 43); },
     [](const TDuel& d) { EXPECT_EQ(HP(d, 12), 28); }},
    {"Burnout on an Arcane Tower", 12,
     [](TDuel& d) {
         Put(d, 12, 107);
         Enchant(d, 1, 61);
     },
     [](const TDuel& d) {
         // The tower card in the target's slot 12 blocks the spell completely: the enchantment
         // stays, and the damage of the other branch does not replace its removal.
         EXPECT_EQ(d.Players[1].EnchantCount, 1);
         EXPECT_EQ(HP(d, 12), 60);
     }},
    {"Meteor", 13, [](TDuel& d) { d.Players[0].Powers[1] = 7; },
     [](const TDuel& d) { EXPECT_EQ(HP(d, 12), 33); }},
    {"Inferno", 19, MixedBoard,
     [](const TDuel& d) {
         // Both sides are hit. The wall (11 to 4) and the enemy tower (40 to 33) lose 7 each, but
         // the caster's own tower is left out.
         EXPECT_EQ(HP(d, 1), 0);
         EXPECT_EQ(HP(d, 4), 4);
         EXPECT_EQ(HP(d, 6), 40);
         EXPECT_EQ(HP(d, 12), 33);
     }},
    {"Consume Life", 27,
     [](TDuel& d) {
         MixedBoard(d);
         Put(d, 2, 34);
         // After these wounds the wall stands at 6 HP and the tower at 38.
         Hurt(d, 4, 5);
         Hurt(d, 6, 2);
     },
     [](const TDuel& d) {
         // The weakest creature is eaten: the wolf at 9, not the troll at 16. The wall is lower
         // still at 6, but a building is no candidate. It gains 4, while the tower gains only 2
         // because healing stops at its maximum of 40.
         EXPECT_EQ(HP(d, 1), 0);
         EXPECT_EQ(HP(d, 4), 10);
         EXPECT_EQ(HP(d, 6), 40);
     }},
    {"Consume Life takes the undead too", 27,
     [](TDuel& d) {
         Put(d, 1, 34);
         Put(d, 2, 70);
     },
     [](const TDuel& d) {
         EXPECT_EQ(HP(d, 2), 0);
         EXPECT_EQ(HP(d, 1), 16);
     }},
    {"Frozen Barrier", 29, [](TDuel& d) { Put(d, 2, 25); },
     [](const TDuel& d) {
         // Walls appear in the free slots on both sides of the wolf, and the occupied slot keeps
         // its unit.
         EXPECT_EQ(d.Slots[1].Card, 45);
         EXPECT_EQ(d.Slots[3].Card, 45);
         EXPECT_EQ(d.Slots[2].Card, 25);
     }},
    {"Arctic Spikes", 31, MixedBoard,
     [](const TDuel& d) {
         // The wall loses the same 5 as the wolf: this damage is not halved for buildings.
         EXPECT_EQ(HP(d, 7), 4);
         EXPECT_EQ(HP(d, 9), 6);
         EXPECT_EQ(HP(d, 12), 40);
         EXPECT_EQ(HP(d, 1), 9);
     }},
    {"Mind Control takes the two strongest", 32,
     [](TDuel& d) {
         MixedBoard(d);
         Put(d, 11, 34);
     },
     [](const TDuel& d) {
         // A controlled unit changes Owner but stays in its slot, so a slot number alone does not
         // tell whose side a unit fights on.
         EXPECT_EQ(d.Slots[8].Owner, 0);
         EXPECT_EQ(d.Slots[8].Control, 2);
         EXPECT_EQ(d.Slots[11].Owner, 0);
         EXPECT_EQ(d.Slots[7].Owner, 1);
     }},
    {"Mind Control with one creature", 32,
     [](TDuel& d) {
         Put(d, 9, 45);
         Put(d, 7, 25);
     },
     [](const TDuel& d) {
         // The wall has more HP (11 against 9) but is not taken, since only creatures qualify.
         EXPECT_EQ(d.Slots[7].Owner, 0);
         EXPECT_EQ(d.Slots[9].Owner, 1);
     }},
    {"Sabotage", 33,
     [](TDuel& d) {
         MixedBoard(d);
         Put(d, 11, 76);
     },
     [](const TDuel& d) {
         // Only one building is replaced. Its successor stands in player 1's half but belongs to
         // player 0.
         EXPECT_EQ(d.Slots[9].Card, 44);
         EXPECT_EQ(d.Slots[9].Owner, 0);
         EXPECT_EQ(d.Slots[11].Card, 76);
     }},
    {"Avalanche", 37, MixedBoard,
     [](const TDuel& d) {
         EXPECT_EQ(HP(d, 1), 0);
         EXPECT_EQ(HP(d, 4), 0);  // siege damage: the wall takes all 13
         EXPECT_EQ(HP(d, 8), 3);
         EXPECT_EQ(HP(d, 6), 40);
     }},
    {"Ice Age", 42,
     [](TDuel& d) {
         MixedBoard(d);
         Hurt(d, 1, 5);
         Put(d, 12, 28);
         Hurt(d, 12, 5);
     },
     [](const TDuel& d) {
         // The spell reaches both sides, even the caster's tower (40 to 25). The wolf and the
         // tower card 28 are healed instead, each regaining the 5 HP lost in the setup.
         EXPECT_EQ(HP(d, 1), 9);
         EXPECT_EQ(HP(d, 10), 0);
         EXPECT_EQ(HP(d, 6), 25);
         EXPECT_EQ(HP(d, 12), 40);
     }},
    {"Cure", 48,
     [](TDuel& d) {
         Put(d, 1, 25);
         Hurt(d, 1, 5);
     },
     [](const TDuel& d) {
         // The power rises from 10 to 13, and the wolf, wounded to 4, regains 2.
         EXPECT_EQ(Power(d, 0, 3), 13);
         EXPECT_EQ(HP(d, 1), 6);
     }},
    {"Cure on a Nature tower", 48, [](TDuel& d) { Put(d, 6, 51); },
     [](const TDuel& d) { EXPECT_EQ(Power(d, 0, 3), 14); }},
    {"Rejuvenation", 53,
     [](TDuel& d) {
         MixedBoard(d);
         Hurt(d, 1, 6);
         Hurt(d, 6, 10);
         Hurt(d, 7, 6);
     },
     [](const TDuel& d) {
         // Own units regain 5 (3 to 8, 30 to 35); the enemy wolf stays at 3.
         EXPECT_EQ(HP(d, 1), 8);
         EXPECT_EQ(HP(d, 6), 35);
         EXPECT_EQ(HP(d, 7), 3);
     }},
    {"Reconstruction", 55,
     [](TDuel& d) {
         // The tower drops to 10, so a gain of 25 ends at 35, below the maximum of 40, and the cap
         // cannot hide a wrong amount.
         Hurt(d, 6, 30);
         d.Players[0].Powers[3] = 20;
     },
     [](const TDuel& d) { EXPECT_EQ(HP(d, 6), 35); }},
    {"Earthquake", 63, MixedBoard,
     [](const TDuel& d) {
         // Enemy creatures lose 10 (troll 16 to 6), but walls fall on both sides. The caster's own
         // wolf and the enemy tower are spared.
         EXPECT_EQ(HP(d, 7), 0);
         EXPECT_EQ(HP(d, 8), 6);
         EXPECT_EQ(HP(d, 9), 0);
         EXPECT_EQ(HP(d, 4), 0);
         EXPECT_EQ(HP(d, 1), 9);
         EXPECT_EQ(HP(d, 12), 40);
     }},
    {"Sacrifice skips the undead", 74,
     [](TDuel& d) {
         Put(d, 1, 70);
         Put(d, 2, 25);
         Put(d, 3, 34);
     },
     [](const TDuel& d) {
         // The skeleton is the weakest with 8 HP but does not count, so the wolf (9) dies rather
         // than the troll (16), and the power grows by 6.
         EXPECT_EQ(HP(d, 2), 0);
         EXPECT_EQ(HP(d, 1), 8);
         EXPECT_EQ(Power(d, 0, 4), 16);
     }},
    {"Sacrifice without a living creature", 74, [](TDuel& d) { Put(d, 1, 70); },
     [](const TDuel& d) { EXPECT_EQ(Power(d, 0, 4), 10); }},
    {"Skeleton Army", 77, [](TDuel& d) { Put(d, 2, 25); },
     [](const TDuel& d) {
         EXPECT_EQ(d.Slots[1].Card, 70);
         EXPECT_EQ(d.Slots[3].Card, 70);
     }},
    {"Skeleton Army under a Death tower", 77, [](TDuel& d) { Put(d, 6, 80); },
     [](const TDuel& d) { EXPECT_EQ(d.Slots[2].Card, 71); }},
    {"Curse", 82,
     [](TDuel& d) {
         MixedBoard(d);
         d.Players[1].Powers[2] = 1;
         d.Players[1].Powers[3] = 0;
     },
     [](const TDuel& d) {
         // Powers 1 to 3 start at 10, 1 and 0: each drops by one but never below 0.
         EXPECT_EQ(Power(d, 1, 1), 9);
         EXPECT_EQ(Power(d, 1, 2), 0);
         EXPECT_EQ(Power(d, 1, 3), 0);
         // The caster's own wolf loses 3 as well, while the skeleton and the wall are immune.
         EXPECT_EQ(HP(d, 1), 6);
         EXPECT_EQ(HP(d, 10), 8);
         EXPECT_EQ(HP(d, 9), 11);
     }},
    {"Assassination", 86,
     [](TDuel& d) {
         MixedBoard(d);
         Put(d, 11, 110);
         Put(d, 2, 76);
     },
     [](const TDuel& d) {
         // The victim's slot receives card 91, owned by the caster although it lies in the enemy
         // half.
         EXPECT_EQ(d.Slots[8].Card, 91);
         EXPECT_EQ(d.Slots[8].Owner, 0);
         EXPECT_EQ(d.Slots[11].Card, 110);
     }},
    {"Assassination prefers the higher attack", 86,
     [](TDuel& d) {
         Put(d, 7, 25);
         Put(d, 8, 49);
         // HP now equals the wolf's 9, so only the attack can decide between the two.
         d.Slots[8].HP = 9;
     },
     [](const TDuel& d) { EXPECT_EQ(d.Slots[7].Card, 91); }},
    {"Plague", 88,
     [](TDuel& d) {
         MixedBoard(d);
         Put(d, 11, 110);
         d.Players[1].Powers[2] = 0;
     },
     [](const TDuel& d) {
         EXPECT_EQ(HP(d, 7), 0);
         EXPECT_EQ(HP(d, 8), 0);
         EXPECT_EQ(HP(d, 10), 0);
         EXPECT_EQ(d.Slots[11].Card, 110);
         EXPECT_EQ(d.Slots[9].Card, 45);
         // The caster's own wolf died too, which freed slot 1. Exactly two skeletons rise, in the
         // first free slots, so slot 3 stays empty.
         EXPECT_EQ(d.Slots[1].Card, 70);
         EXPECT_EQ(d.Slots[2].Card, 70);
         EXPECT_FALSE(d.Slots[3].Occupied());
     }},
    {"Rust removes enchantments", 89, [](TDuel& d) { Enchant(d, 1, 61); },
     [](const TDuel& d) {
         EXPECT_EQ(d.Players[1].EnchantCount, 0);
         EXPECT_EQ(Power(d, 1, 1), 10);
     }},
    {"Rust without enchantments", 89, [](TDuel& d) { d.Players[1].Powers[5] = 1; },
     [](const TDuel& d) {
         // Each power loses 2 and stops at 0, so a power of 1 becomes 0, not negative.
         EXPECT_EQ(Power(d, 1, 1), 8);
         EXPECT_EQ(Power(d, 1, 5), 0);
     }},
    {"Rust on an Arcane Tower", 89, [](TDuel& d) { Put(d, 12, 107); },
     [](const TDuel& d) { EXPECT_EQ(Power(d, 1, 1), 10); }},
    {"Acid Fog", 124, MixedBoard,
     [](const TDuel& d) {
         EXPECT_EQ(HP(d, 7), 6);
         EXPECT_EQ(HP(d, 9), 11);
     }},
    {"Ice Arrow", 126, MixedBoard, [](const TDuel& d) { EXPECT_EQ(HP(d, 8), 11); }},
    {"Firebolt on one of two", 127,
     [](TDuel& d) {
         Put(d, 7, 45);
         Put(d, 9, 25);
     },
     [](const TDuel& d) {
         // Seed 0 draws index 0 of (7, 9).
         EXPECT_EQ(HP(d, 7), 8);
         EXPECT_EQ(HP(d, 9), 9);
     }},
    {"Firebolt with no target", 127, [](TDuel&) {},
     [](const TDuel& d) {
         // With no target no random number is drawn. The seed must stay put, or every later draw
         // of the duel would shift.
         EXPECT_EQ(HP(d, 12), 40);
         EXPECT_EQ(d.Seed, 0u);
     }},
    {"Lesser Fire Storm", 132, MixedBoard,
     [](const TDuel& d) {
         // The full damage is 5; the wall and the tower take half of it rounded up, 3 each.
         EXPECT_EQ(HP(d, 7), 4);
         EXPECT_EQ(HP(d, 9), 8);
         EXPECT_EQ(HP(d, 12), 37);
     }},
    {"Lesser Cure", 133,
     [](TDuel& d) {
         Put(d, 6, 51);
         Put(d, 1, 25);
         Hurt(d, 1, 5);
     },
     [](const TDuel& d) {
         // The tower card that raises Cure's gain to 4 adds nothing here: the power still grows by
         // 3.
         EXPECT_EQ(Power(d, 0, 3), 13);
         EXPECT_EQ(HP(d, 1), 6);
     }},
    {"Greater Curse", 138, [](TDuel& d) { d.Players[1].Powers[1] = 1; },
     [](const TDuel& d) {
         EXPECT_EQ(Power(d, 1, 1), 0);
         EXPECT_EQ(Power(d, 1, 2), 8);
     }},
};

TEST(DuelSpells, Effects) {
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.what);
        TDuel d = EmptyBoard();
        c.setup(d);
        // out must outlive reporting, which holds its address; declared in this order, reporting
        // is destroyed first.
        TDuelOutput out("test");
        TDuel::TReporting reporting(d, &out);
        d.CastSpell(c.spell);
        c.check(d);
        // Every trigger a spell raises has to be worked off before CastSpell returns.
        EXPECT_EQ(d.Triggers.Count, 0);
    }
}

TEST(DuelSpells, MindControlledUnitsFightAndReturn) {
    TDuel d = EmptyBoard();
    // Unlike CastSpell, MakeMove demands that the card is in the book and can be paid for, hence
    // the power of 11.
    d.Players[0].Books[2][1] = 32;
    d.Players[0].Powers[2] = 11;
    Put(d, 7, 34);  // a ready North Troll of player 1
    d.MakeMove(32, 0);
    // The troll fought for player 0 in this turn's attack phase, against its own tower.
    EXPECT_EQ(d.Slots[12].HP, 40 - 4);
    // Control went from 2 after the cast to 0 at the end of the turn, which hands the troll back.
    EXPECT_EQ(d.Slots[7].Owner, 1);
    EXPECT_EQ(d.Slots[7].Control, 0);
    EXPECT_EQ(d.CurPlayer, 1);
}

TEST(DuelSpells, KilledByAssassinationStillTriggersDeathEffects) {
    TDuel d = EmptyBoard();
    Put(d, 7, 25);
    Put(d, 8, 84);  // player 1's Dark knight, the strongest
    Put(d, 9, 62);  // player 1's Elf Spiritualist
    // Lowered so that the knight in slot 8 remains the strongest target.
    d.Slots[9].HP = 5;
    d.CastSpell(86);
    EXPECT_EQ(d.Slots[8].Card, 91);
    EXPECT_EQ(d.Players[0].Powers[4], 9);  // the Spiritualist's toll for a living death
}

TEST(DuelSpells, TakingSpellsNeverPickTheHero) {
    for (int spell : {32, 86, 88}) {
        TDuel d = EmptyBoard();
        d.Slots[12].Card = HeroCard;
        d.UseCompiledCatalogue(false);
        // The catalogue entry is shared by all duels, so it is copied here and put back below. The
        // checks are EXPECT, not ASSERT, so that a mismatch still reaches the restore.
        TCardInfo saved = CardInfo(HeroCard);
        MutableCardInfo(HeroCard) = CardInfo(HeroTemplateCard);
        d.CastSpell(spell);
        EXPECT_EQ(d.Slots[12].Owner, 1) << spell;
        EXPECT_EQ(d.Slots[12].Card, HeroCard) << spell;
        MutableCardInfo(HeroCard) = saved;
    }
}

// Magic towers: the books after building, player 0's books holding known cards.
TDuel TowerDuel() {
    TDuel d = EmptyBoard();
    // Index 0 is padding, because books are numbered from 1.
    const int towers[] = {0, 6, 28, 51, 75, 102};
    for (int b = 1; b <= BookCount; ++b) {
        d.Players[0].Books[b][0] = static_cast<uint8_t>(towers[b]);
        for (int i = 1; i < BookSize; ++i)
            d.Players[0].Books[b][i] = static_cast<uint8_t>(b * 20 + i);
    }
    // Real undead cards, which the Death tower test expects to be upgraded inside the book.
    d.Players[0].Books[4][1] = 70;
    d.Players[0].Books[4][2] = 72;
    d.Players[0].Books[5][1] = 96;  // real ids do not matter elsewhere
    return d;
}

TEST(DuelTowers, TowerOfFireOnTheMageTower) {
    TDuel d = TowerDuel();
    TDuelOutput out("test");
    TDuel::TReporting reporting(d, &out);
    d.BuildTower(6);
    const TDuelPlayer& p = d.Players[0];
    EXPECT_EQ(d.Slots[6].Card, 6);
    // The line that was chosen keeps a tower in front, now its next level, and shows two more
    // cards.
    EXPECT_EQ(p.Books[1][0], 15);
    EXPECT_EQ(p.TopIndex[1], 6);
    // The other books lose their first tower: the cards move down by one, the last entry becomes 0
    // and one card fewer is visible (4 to 3).
    for (int b = 2; b <= 4; ++b) {
        EXPECT_EQ(p.TopIndex[b], 3) << b;
        EXPECT_EQ(p.Books[b][0], b == 4 ? 70 : b * 20 + 1) << b;
        EXPECT_EQ(p.Books[b][8], 0) << b;
    }
    EXPECT_EQ(p.TopIndex[5], 3);
    EXPECT_EQ(p.Books[5][0], 96);
    int revealed = 0;
    for (const TEffect& e : out.Effects())
        revealed += e.Kind == efCardsRevealed;
    EXPECT_EQ(revealed, 2);
}

TEST(DuelTowers, Lines) {
    struct Case {
        const char* what;
        int onTower;   // already standing
        int topIndex;  // of its book before
        int card;
        int book;
        int expectTop, expectFirst;  // of its book after
        int otherTop;                // of the Craft book after (from 4)
    };
    // 21 means two things here. After the second Fire level it is the next tower of the line;
    // after the third it is the filler card 1 * 20 + 1 that moved to the front. The visible count
    // tells them apart: 6 to 8 when the tower is replaced, 8 to 7 when it is removed.
    const Case cases[] = {
        {"second Fire level", 6, 6, 15, 1, 8, 21, 4},
        {"third Fire level", 15, 8, 21, 1, 7, 21, 5},
        {"third Ice level", 35, 8, 43, 2, 7, 41, 5},
        {"Arcane Tower", 102, 4, 107, 5, 3, 96, 3},
    };
    for (const Case& c : cases) {
        TDuel d = TowerDuel();
        Put(d, 6, c.onTower);
        d.Players[0].TopIndex[c.book] = static_cast<int8_t>(c.topIndex);
        d.Players[0].Books[c.book][0] = static_cast<uint8_t>(c.card);
        if (c.card == 107) d.Players[0].Books[5][0] = 107;
        d.BuildTower(c.card);
        const TDuelPlayer& p = d.Players[0];
        EXPECT_EQ(d.Slots[6].Card, c.card) << c.what;
        EXPECT_EQ(d.Slots[6].MaxHP, CardInfo(c.card).Life) << c.what;
        EXPECT_EQ(p.TopIndex[c.book], c.expectTop) << c.what;
        EXPECT_EQ(p.Books[c.book][0], c.expectFirst) << c.what;
        if (c.book != 5) {
            EXPECT_EQ(p.TopIndex[5], c.otherTop) << c.what;
        }
    }
}

TEST(DuelTowers, ElementalAndArcaneShowMoreOfEveryElementBook) {
    TDuel d = TowerDuel();
    d.BuildTower(102);
    const TDuelPlayer& p = d.Players[0];
    EXPECT_EQ(p.Books[5][0], 107);
    for (int b = 1; b <= 4; ++b) {
        // The count stays at 4 because each book loses its tower and reveals one more card.
        EXPECT_EQ(p.TopIndex[b], 4) << b;
        EXPECT_EQ(p.Books[b][0], b == 4 ? 70 : b * 20 + 1) << b;
    }
    EXPECT_EQ(d.Slots[6].MaxHP, 50);
    EXPECT_EQ(d.Slots[6].HP, 50);
    // p is a reference, so the checks below see the books after this second build.
    d.BuildTower(107);
    for (int b = 1; b <= 4; ++b)
        EXPECT_EQ(p.TopIndex[b], 5) << b;
    EXPECT_EQ(p.Books[5][0], 96);
    EXPECT_EQ(d.Slots[6].MaxHP, 60);
}

TEST(DuelTowers, DeathTowersRaiseTheUndead) {
    TDuel d = TowerDuel();
    Put(d, 1, 70);
    Put(d, 2, 72);
    d.Slots[2].HP = 5;
    Put(d, 7, 70);  // the enemy's stays
    d.BuildTower(75);
    const TDuelPlayer& p = d.Players[0];
    EXPECT_EQ(p.Books[4][1], 71);
    EXPECT_EQ(p.Books[4][2], 73);
    EXPECT_EQ(d.Slots[1].Card, 71);
    // The upgrade raises HP along with the card: 8 to 10 here, and 5 to 9 for the wounded unit in
    // slot 2.
    EXPECT_EQ(d.Slots[1].HP, 10);
    EXPECT_EQ(d.Slots[2].Card, 73);
    EXPECT_EQ(d.Slots[2].HP, 9);
    EXPECT_EQ(d.Slots[2].Attack, 4);
    EXPECT_EQ(d.Slots[7].Card, 70);
}

TEST(DuelTowers, ExtensionRaisesTheNewTower) {
    TDuel d = TowerDuel();
    Enchant(d, 0, 97);
    d.UpdateMaxHP();
    // The maximum is 43 by now, so this tower is wounded.
    d.Slots[6].HP = 30;
    d.BuildTower(6);
    EXPECT_EQ(d.Slots[6].MaxHP, 43);
    EXPECT_EQ(d.Slots[6].HP, 30);
    d.BuildTower(15);
    // The maximum grows from 43 to 55 + 3 = 58, and HP grows by the same 15, from 30 to 45. The
    // damage taken carries over to the new tower.
    EXPECT_EQ(d.Slots[6].MaxHP, 58);
    EXPECT_EQ(d.Slots[6].HP, 45);
}

}  // namespace
}  // namespace orv::test
