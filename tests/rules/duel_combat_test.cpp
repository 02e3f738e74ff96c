// Damage, attacks, deaths and the trigger queue.
#include <gtest/gtest.h>

#include "engine/core/exceptions.h"
#include "game/rules/duel.h"
#include "tests/rules/duel_checks.h"

namespace orv::test {
namespace {

// Each row puts one target on an empty board, lets setup change the board and calls Damage once.
// Halves are rounded up: 5 on a building is 2.5 and becomes 3, and with the Dragon 7 is halved to
// 4 and then raised by half to 6, while on a creature 7 goes straight to 10.5 and becomes 11.
TEST(DuelDamage, Modifiers) {
    // An attackerSlot of 0 stands for damage that no unit on the board deals, such as a spell;
    // source is the card it comes from, or 0. Slots 1 to 6 are player 0's side and 7 to 12 player
    // 1's, so a card put on slot 6 or 12 takes the place of a Mage Tower.
    struct Case {
        const char* what;
        int targetCard;
        int targetSlot;
        int amount, attackerSlot, source;
        void (*setup)(TDuel&);
        int expected;
    };
    // A lambda without captures converts to the plain function pointer in Case; one with captures
    // would not compile here.
    auto none = [](TDuel&) {};
    // The result stays between 0 and the target's HP: 50 on 9 HP deals 9, -3 deals 0, and 1 on the
    // Mammoth, which takes 2 off, deals 0. Bonuses depend on the side: the Tower of Fire on slot 6
    // raises player 0's spell from 3 to 4, but on slot 12 it does not.
    const Case cases[] = {
        {"plain damage to a creature", 25, 7, 4, 0, 0, none, 4},
        {"more than its HP", 25, 7, 50, 0, 0, none, 9},
        {"negative amount", 25, 7, -3, 0, 0, none, 0},
        {"building halves a normal hit", 45, 7, 5, 1, 25, none, 3},
        {"plain damage to a building is whole", 45, 7, 5, 0, 0, none, 5},
        {"siege attacker", 76, 7, 8, 1, 20, none, 8},
        {"catapult doubles", 76, 7, 6, 1, 16, none, 12},
        {"catapult on a creature", 25, 7, 6, 1, 16, none, 6},
        {"Earthquake doubles on buildings", 136, 7, 10, 0, 63, none, 20},
        {"Tower of Eternal Ice on the other side", 76, 7, 5, 1, 25, [](TDuel& d) { Put(d, 6, 43); },
         5},
        {"Dark knight on a big creature", 20, 7, 9, 1, 84, none, 18},
        {"Dark knight on a small creature", 3, 7, 9, 1, 84, none, 9},
        {"Tower of Fire adds to spells", 25, 7, 3, 0, 4, [](TDuel& d) { Put(d, 6, 6); }, 4},
        {"Spell-caster adds to spells", 25, 7, 3, 0, 4, [](TDuel& d) { Put(d, 1, 9); }, 4},
        {"both add", 25, 7, 3, 0, 4,
         [](TDuel& d) {
             // The two bonuses add up: 3 + 1 + 1 = 5.
             Put(d, 6, 6);
             Put(d, 1, 9);
         },
         5},
        {"bonuses are for spells only", 25, 7, 3, 1, 1, [](TDuel& d) { Put(d, 6, 6); }, 3},
        {"enemy Tower of Fire adds nothing", 25, 7, 3, 0, 4, [](TDuel& d) { Put(d, 12, 6); }, 3},
        {"Dragon after halving: 7 -> 4 -> 6", 45, 7, 7, 0, 11, [](TDuel& d) { Put(d, 1, 20); }, 6},
        {"Dragon on a creature: 7 -> 11", 20, 7, 7, 0, 11, [](TDuel& d) { Put(d, 1, 20); }, 11},
        {"Ancient Tree of the target's owner", 25, 7, 5, 1, 25, [](TDuel& d) { Put(d, 8, 65); }, 4},
        {"Ancient Tree of the attacker's owner", 25, 7, 5, 1, 25, [](TDuel& d) { Put(d, 2, 65); },
         5},
        {"Fire Mastery on a Fire spell", 25, 7, 3, 0, 4,
         [](TDuel& d) { d.HeroFlags = HeroFireMastery; }, 5},
        {"Fire Mastery on a Death spell", 25, 7, 3, 0, 124,
         [](TDuel& d) { d.HeroFlags = HeroFireMastery; }, 3},
        {"Fire Mastery of the other player", 25, 7, 3, 0, 4,
         [](TDuel& d) { d.HeroFlags = HeroFireMastery << 16; }, 3},
        {"Demon Lord and a Fire spell", 18, 7, 10, 0, 4, none, 0},
        {"Demon Lord and a creature", 18, 7, 5, 1, 25, none, 5},
        {"Mammoth", 36, 7, 5, 1, 25, none, 3},
        {"Dwarf", 52, 7, 5, 1, 25, none, 4},
        {"Skeleton Warrior", 71, 7, 5, 1, 25, none, 4},
        {"Earth Elemental", 60, 7, 5, 1, 25, none, 4},
        {"Fortified Tower", 108, 7, 6, 1, 20, none, 5},
        {"Stone Golem and a spell", 104, 7, 3, 0, 124, none, 0},
        {"Stone Golem and a creature", 104, 7, 5, 1, 25, none, 5},
        {"Arcane Tower and Meteor", 107, 12, 10, 0, 13, none, 0},
        {"Arcane Tower and Arctic Spikes", 107, 12, 5, 0, 31, none, 0},
        {"Arcane Tower and Fireball", 107, 12, 10, 0, 7, none, 5},
        {"Mammoth takes at least 0", 36, 7, 1, 1, 25, none, 0},
    };
    for (const Case& c : cases) {
        TDuel d = EmptyBoard();
        Put(d, c.targetSlot, c.targetCard);
        c.setup(d);
        // HP is read after setup, so a change that setup made to the target does not count as
        // damage.
        int hp = d.Slots[c.targetSlot].HP;
        int dealt = d.Damage(c.targetSlot, c.amount, c.attackerSlot, c.source);
        EXPECT_EQ(dealt, c.expected) << c.what;
        // The returned value must be the HP really lost, not the amount asked for: the hit of 50
        // on 9 HP returns 9 and leaves 0.
        EXPECT_EQ(d.Slots[c.targetSlot].HP, hp - dealt) << c.what;
    }
}

// The hero is a copy of the template with FHARDENED added, given to this one duel as its
// catalogue. The flag takes 1 off the hit, so 4 becomes 3.
TEST(DuelDamage, HardenedTargets) {
    TCardInfo hero = CardInfo(HeroTemplateCard);
    hero.Flags |= FHARDENED;
    TDuel d = EmptyBoard();
    d.UseCatalogue(HeroCatalogue(hero));
    Put(d, 6, HeroCard);
    EXPECT_EQ(d.Damage(6, 4, 7, 25), 3);
}

// With no unit in the slot both calls return 0, and the damage must not leave the slot occupied.
TEST(DuelDamage, EmptySlotTakesNothing) {
    TDuel d = EmptyBoard();
    EXPECT_EQ(d.Damage(7, 5, 0, 0), 0);
    EXPECT_FALSE(d.Slots[7].Occupied());
    EXPECT_EQ(d.Heal(7, 5), 0);
}

// Damage leaves its follow-ups in the queue and does not run them, so the test can read the code
// that was pushed. A row with code 0 must push nothing, for example Stakes when the attacker is
// ranged, when a spell hits or when the target is a creature.
TEST(DuelDamage, PushesTheirTriggers) {
    struct Case {
        const char* what;
        int targetCard, targetSlot, attackerSlot, source;
        int enchantment;  // of player 1, the target's owner
        uint32_t code;    // expected in the queue, 0 none
    };
    // The Stakes code packs four numbers: 255 in the low byte, the slot that was hit (7) from bit
    // 8, the attacker's slot (1) from bit 12 and 2 from bit 16, together 0x217FF. The other codes
    // are plain small numbers.
    const Case cases[] = {
        {"Stakes on a building", 45, 7, 1, 25, 10, 255u | 7u << 8 | 1u << 12 | 2u << 16},
        {"Stakes and a ranged attacker", 45, 7, 4, 50, 10, 0},
        {"Stakes and a spell", 45, 7, 0, 4, 10, 0},
        {"Stakes and a creature target", 25, 7, 1, 1, 10, 0},
        {"Master Thief on a building", 45, 7, 1, 39, 0, 2},
        {"Master Thief on a creature", 25, 7, 1, 39, 0, 0},
        {"Thief on player 1's building", 45, 7, 1, 130, 0, 13},
        {"Stone Gargoyles and a hit tower", 0, 12, 0, 0, 109, 11},
        {"Stone Gargoyles and a building", 45, 7, 0, 0, 109, 0},
    };
    for (const Case& c : cases) {
        TDuel d = EmptyBoard();
        Put(d, c.targetSlot, c.targetCard);
        // Enchantments are numbered from 1, so the count is raised first and then serves as the
        // index of the new entry.
        if (c.enchantment)
            d.Players[1].Enchantments[++d.Players[1].EnchantCount] =
                static_cast<uint8_t>(c.enchantment);
        d.Damage(c.targetSlot, 2, c.attackerSlot, c.source);
        if (c.code) {
            // ASSERT leaves the test function, so Codes is not read when nothing was queued; the
            // rows after a failed one are then not run.
            ASSERT_EQ(d.Triggers.Count, 1) << c.what;
            EXPECT_EQ(d.Triggers.Codes[d.Triggers.Head], c.code) << c.what;
        } else {
            EXPECT_EQ(d.Triggers.Count, 0) << c.what;
        }
    }
}

// Each row places an attacker, calls UnitAttack once and compares the HP in the listed slots. Card
// 1 hits for 4: card 25 goes from 9 HP to 5, and a Wall of Ice, being a building, loses half of
// that and goes from 11 to 9.
TEST(DuelAttack, Targets) {
    struct Case {
        const char* what;
        int attackerSlot, attackerCard;
        void (*setup)(TDuel&);
        uint32_t seed;
        // Expected HP after the attack in up to four slots (slot, HP; HP 0 = empty).
        int expect[4][2];
    };
    auto enemyWolf = [](TDuel& d) { Put(d, 9, 25); };
    const Case cases[] = {
        {"melee behind an own unit waits",
         4,
         1,
         [](TDuel& d) {
             // Slot 1 lies in front of slot 4. A unit of the same owner there holds back a melee
             // attacker, so slot 9 keeps its 9 HP, while the ranged attacker of the next row
             // shoots past it.
             Put(d, 1, 45);
             Put(d, 9, 25);
         },
         0,
         {{9, 9}}},
        {"ranged behind an own unit shoots",
         4,
         50,
         [](TDuel& d) {
             Put(d, 1, 45);
             Put(d, 9, 25);
         },
         0,
         {{9, 4}}},
        {"melee behind an empty slot attacks", 4, 1, enemyWolf, 0, {{9, 5}}},
        {"melee behind an enemy unit attacks",
         4,
         1,
         [](TDuel& d) {
             // The last argument gives the wall to player 1 although it stands on player 0's side.
             // The unit in front is then the target: the wall drops from 11 to 9 and slot 9 is not
             // reached.
             Put(d, 1, 45, 1);
             Put(d, 9, 25);
         },
         0,
         {{1, 9}, {9, 9}}},
        {"attack 0 never attacks", 1, 56, enemyWolf, 0, {{9, 9}}},
        {"Watch Tower hurts first", 1, 1, [](TDuel& d) { Put(d, 9, 5); }, 0, {{1, 9}, {9, 12}}},
        {"Demon-Trapper hurts first", 1, 1, [](TDuel& d) { Put(d, 9, 14); }, 0, {{1, 7}, {9, 12}}},
        {"a retaliation that kills stops the attack",
         1,
         1,
         [](TDuel& d) {
             // The Watch Tower strikes before the attack lands. An attacker with 3 HP dies of it,
             // its slot is cleared within UnitAttack and the tower keeps all 14 HP; where the
             // attacker survives, the tower drops to 12.
             Put(d, 9, 5);
             d.Slots[1].HP = 3;
         },
         0,
         {{1, 0}, {9, 14}}},
        {"attacks all",
         1,
         49,
         [](TDuel& d) {
             // The attack of 2 reaches creature, building and Mage Tower together: 9 - 2 = 7, 14 -
             // 1 = 13 and 40 - 1 = 39, since buildings take half.
             Put(d, 7, 25);
             Put(d, 9, 5);
         },
         0,
         {{7, 7}, {9, 13}, {1, 7}, {12, 39}}},
        {"buildings only", 1, 30, enemyWolf, 0, {{9, 9}, {12, 34}}},
        {"the nearest of equals by the duel's draw",
         2,
         1,
         [](TDuel& d) {
             // Slots 7 and 9 are equally near to slot 2, so the draw from d.Seed decides: seed 0
             // picks slot 7, and the seed of the next row picks slot 9.
             Put(d, 7, 25);
             Put(d, 9, 25);
         },
         0,
         {{7, 5}, {9, 9}}},
        {"the other of equals with another seed",
         2,
         1,
         [](TDuel& d) {
             Put(d, 7, 25);
             Put(d, 9, 25);
         },
         134775814u,
         {{7, 9}, {9, 5}}},
        {"Fire Drake hits only the hero",
         1,
         131,
         [](TDuel& d) {
             Put(d, 9, 25);
             // The hero is written straight into the Mage Tower's slot, with the other slot fields
             // left as they were. It loses 2 of its 10 HP, and the creature in slot 9 is passed
             // by.
             d.Slots[12].Card = HeroCard;
             d.Slots[12].HP = d.Slots[12].MaxHP = 10;
         },
         0,
         {{9, 9}, {12, 8}}},
        {"Fire Drake without a hero", 1, 131, enemyWolf, 0, {{9, 9}, {12, 40}}},
    };
    for (const Case& c : cases) {
        TDuel d = EmptyBoard();
        Put(d, c.attackerSlot, c.attackerCard);
        c.setup(d);
        // Set after setup and just before the attack, so the draw starts from exactly this seed.
        d.Seed = c.seed;
        d.UnitAttack(c.attackerSlot);
        // Entries that a row leaves out are zero, and 0 is not a slot on the board, so the first
        // zero slot ends the list.
        for (const auto& e : c.expect) {
            if (e[0] == 0) break;
            if (e[1] == 0)
                EXPECT_FALSE(d.Slots[e[0]].Occupied()) << c.what << ", slot " << e[0];
            else
                EXPECT_EQ(d.Slots[e[0]].HP, e[1]) << c.what << ", slot " << e[0];
        }
    }
}

// UnitAttack draws even when there is nothing to choose between. The seed is part of the saved
// state, so a skipped draw would change the choices that come after it.
TEST(DuelAttack, EveryTargetChoiceDrawsOnce) {
    TDuel d = EmptyBoard();
    Put(d, 1, 1);
    d.UnitAttack(1);  // one candidate: the tower
    EXPECT_EQ(d.Seed, 1u);
}

// The retaliation is itself damage to a building whose owner also has Stakes. If it set off Stakes
// again, the two buildings could go on answering each other.
TEST(DuelAttack, StakesNeverAnswersStakes) {
    TDuel d = EmptyBoard();
    Put(d, 1, 108);  // Fortified Tower, a building that attacks
    Put(d, 9, 45);   // Wall of Ice
    for (int pl = 0; pl < 2; ++pl)
        d.Players[pl].Enchantments[++d.Players[pl].EnchantCount] = 10;
    TDuelOutput out("test");
    // Locals are destroyed in reverse order, so declaring reporting after out ends it before the
    // output it points to.
    TDuel::TReporting reporting(d, &out);
    d.UnitAttack(1);
    EXPECT_EQ(d.Slots[9].HP, 11 - 3);
    EXPECT_EQ(d.Slots[1].HP, 40);  // one retaliation: 2, halved, less 1 for the Fortified Tower
    EXPECT_EQ(d.Triggers.Count, 0);
    // The retaliation takes no HP in the end, so the HP check alone could not tell one from none.
    // The effects can: one hit for the attack and one for the answer.
    int hits = 0;
    for (const TEffect& e : out.Effects())
        hits += e.Kind == efHit;
    EXPECT_EQ(hits, 2);
}

// A full queue drops further pushes, so the last 5 codes are lost. Each code that was kept adds 1
// to the power, and the sum shows how many ran. RunTriggers returns true when it had something to
// run and false on an empty queue.
TEST(DuelTriggers, QueueNeverOverflows) {
    TDuel d = EmptyBoard();
    for (int i = 0; i < MaxTriggers + 5; ++i)
        d.PushTrigger(6);  // Dwarf: Craft +1
    EXPECT_EQ(d.Triggers.Count, MaxTriggers);
    EXPECT_TRUE(d.RunTriggers());
    EXPECT_EQ(d.Players[0].Powers[5], 10 + MaxTriggers);
    EXPECT_EQ(d.Triggers.Count, 0);
    EXPECT_FALSE(d.RunTriggers());
}

// The total damage of 6 says nothing about the order, so the order is read from the effects, whose
// Param names the card: 40 first, then 136.
TEST(DuelTriggers, RunInOrderOfPushing) {
    TDuel d = EmptyBoard();
    Put(d, 7, 25);
    // Both codes below contain the slot: 20 + 7 = 27 and 40 + 7 = 47, just as slot 1 gives 21 and
    // 41 in ComeIntoPlayTriggers.
    d.PushTrigger(27);  // Blizzard on slot 7
    d.PushTrigger(47);  // Frozen Totem on slot 7
    TDuelOutput out("test");
    TDuel::TReporting reporting(d, &out);
    d.RunTriggers();
    EXPECT_EQ(d.Slots[7].HP, 9 - 6);
    std::vector<TEffect> e = out.Effects();
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].Param, 40);
    EXPECT_EQ(e[1].Param, 136);
}

// A unit can be gone by the time its trigger runs. Slots 7, 9 and 1 are empty here, so neither the
// plain code nor the packed one may report an effect.
TEST(DuelTriggers, OnAnEmptiedSlotDoNothing) {
    TDuel d = EmptyBoard();
    d.PushTrigger(27);
    d.PushTrigger(255u | 9u << 8 | 1u << 12 | 2u << 16);
    TDuelOutput out("test");
    TDuel::TReporting reporting(d, &out);
    d.RunTriggers();
    EXPECT_EQ(out.EffectCount(), 0);
}

// Placing a card over a unit must clear Control, or the new card would inherit it from the old
// one. Card 26 is left in ssPlaced, while card 25 is ssReady at once. Slot 13 is one past the
// board and throws.
TEST(DuelPlace, ResetsControlAndUpgradesUndead) {
    TDuel d = EmptyBoard();
    Put(d, 1, 25);
    d.Slots[1].Control = 3;
    d.PlaceCard(26, 1, 0);
    EXPECT_EQ(d.Slots[1].Control, 0);
    EXPECT_EQ(d.Slots[1].State, ssPlaced);
    // With card 75 on the same side, card 70 enters play as 71.
    Put(d, 6, 75);
    d.PlaceCard(70, 2, 0);
    EXPECT_EQ(d.Slots[2].Card, 71);
    d.PlaceCard(25, 3, 0);
    EXPECT_EQ(d.Slots[3].State, ssReady);
    EXPECT_THROW(d.PlaceCard(25, 13, 0), EError);
}

// PlaceCard queues reactions without running them. In the first four rows the placed card brings
// the trigger itself; in the last two it comes from player 1, whose enchantment 40 or card 136
// answers player 0's card.
TEST(DuelPlace, ComeIntoPlayTriggers) {
    struct Case {
        int card;
        void (*setup)(TDuel&);
        uint32_t code;
    };
    const Case cases[] = {
        {41, [](TDuel&) {}, 4},
        {52, [](TDuel&) {}, 6},
        {87, [](TDuel&) {}, 7},
        {99, [](TDuel&) {}, 5},
        {25, [](TDuel& d) { d.Players[1].Enchantments[++d.Players[1].EnchantCount] = 40; }, 21},
        {25, [](TDuel& d) { Put(d, 10, 136); }, 41},
    };
    for (const Case& c : cases) {
        TDuel d = EmptyBoard();
        c.setup(d);
        d.PlaceCard(c.card, 1, 0);
        ASSERT_EQ(d.Triggers.Count, 1) << c.card;
        EXPECT_EQ(d.Triggers.Codes[0], c.code) << c.card;
    }
}

// Units are killed by setting HP to 0 and calling RemoveDead, so no attack takes part. Powers
// start at 10, and a row that expects 11 or 9 therefore shows exactly one death counted.
TEST(DuelDeath, Effects) {
    struct Case {
        const char* what;
        void (*setup)(TDuel&);
        int dying;  // slot whose unit is killed
        void (*check)(const TDuel&);
    };
    const Case cases[] = {
        {"North Troll revives for 3 Ice",
         [](TDuel& d) {
             // Reviving spends all 3 Ice and puts the troll back into the same slot with 16 HP.
             Put(d, 1, 34);
             d.Players[0].Powers[2] = 3;
         },
         1,
         [](const TDuel& d) {
             EXPECT_EQ(d.Slots[1].State, ssPlaced);
             EXPECT_EQ(d.Slots[1].HP, 16);
             EXPECT_EQ(d.Players[0].Powers[2], 0);
         }},
        {"North Troll with 2 Ice stays dead",
         [](TDuel& d) {
             Put(d, 1, 34);
             // The enemy's Grim Reaper shows that this death counted: its owner's Death power goes
             // from 10 to 11, while the 2 Ice are not spent.
             Put(d, 8, 78);
             d.Players[0].Powers[2] = 2;
         },
         1,
         [](const TDuel& d) {
             EXPECT_FALSE(d.Slots[1].Occupied());
             EXPECT_EQ(d.Players[0].Powers[2], 2);
             EXPECT_EQ(d.Players[1].Powers[4], 11);  // the enemy's Grim Reaper
         }},
        {"Clay Golem hits nearby creatures",
         [](TDuel& d) {
             // The hit is 9. The Earth Elemental in slot 9 takes 1 less, so 50 becomes 42; card 25
             // in slot 4 has 9 HP, dies too and is cleared in the same RemoveDead call.
             Put(d, 1, 54);
             Put(d, 9, 60);
             Put(d, 2, 45);
             Put(d, 4, 25);
         },
         1,
         [](const TDuel& d) {
             EXPECT_EQ(d.Slots[9].HP, 50 - 8);
             EXPECT_EQ(d.Slots[2].HP, 11);  // a building
             EXPECT_FALSE(d.Slots[4].Occupied());
         }},
        {"Cemetery raises an own living creature",
         [](TDuel& d) {
             Put(d, 1, 25);
             Put(d, 2, 76);
         },
         1,
         [](const TDuel& d) {
             EXPECT_EQ(d.Slots[1].Card, 72);
             EXPECT_EQ(d.Slots[1].MaxHP, 11 + 3);
         }},
        {"Cemetery leaves the undead",
         [](TDuel& d) {
             Put(d, 1, 70);
             Put(d, 2, 76);
         },
         1, [](const TDuel& d) { EXPECT_FALSE(d.Slots[1].Occupied()); }},
        {"two Cemeteries raise one zombie",
         [](TDuel& d) {
             Put(d, 1, 25);
             Put(d, 2, 76);
             Put(d, 3, 76);
         },
         1, [](const TDuel& d) { EXPECT_EQ(d.Slots[1].Card, 72); }},
        {"a fallen hero is not raised",
         [](TDuel& d) {
             // The check of this row is empty because the loop below tests slot 6 itself when
             // dying is 6.
             d.Slots[6].Card = HeroCard;
             Put(d, 2, 76);
             d.UseCompiledCatalogue(false);
         },
         6, [](const TDuel&) {}},
        {"Elf Spiritualist costs the enemy Death power",
         [](TDuel& d) {
             // The Elf Spiritualist in slot 8 belongs to player 1 and lowers the Death power of
             // the dead unit's owner from 10 to 9.
             Put(d, 1, 25);
             Put(d, 8, 62);
         },
         1, [](const TDuel& d) { EXPECT_EQ(d.Players[0].Powers[4], 9); }},
        {"Grim Reaper gains on a non-Death death",
         [](TDuel& d) {
             Put(d, 1, 25);
             Put(d, 2, 78);
         },
         1, [](const TDuel& d) { EXPECT_EQ(d.Players[0].Powers[4], 11); }},
        {"Grim Reaper ignores a Death creature",
         [](TDuel& d) {
             Put(d, 1, 70);
             Put(d, 2, 78);
         },
         1, [](const TDuel& d) { EXPECT_EQ(d.Players[0].Powers[4], 10); }},
    };
    // The card table is shared with other tests, so the old entry is copied first and put back
    // after the loop. Keep ASSERT out of the loop body: it would return from the test before the
    // entry is restored.
    TCardInfo saved = CardInfo(HeroCard);
    MutableCardInfo(HeroCard) = CardInfo(HeroTemplateCard);
    for (const Case& c : cases) {
        // The checks are plain functions that do not know their row, so the trace adds its name to
        // their failures.
        SCOPED_TRACE(c.what);
        TDuel d = EmptyBoard();
        c.setup(d);
        d.Slots[c.dying].HP = 0;
        d.RemoveDead();
        c.check(d);
        if (c.dying == 6) {
            EXPECT_FALSE(d.Slots[6].Occupied());
        }
    }
    MutableCardInfo(HeroCard) = saved;
}

}  // namespace
}  // namespace orv::test
