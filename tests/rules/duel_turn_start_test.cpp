// Start-of-turn abilities of units, enchantments and hero rewards (player 0 to move).
#include <gtest/gtest.h>

#include "game/rules/duel.h"
#include "tests/rules/duel_checks.h"

namespace orv::test {
namespace {

// Table-driven checks of what a single start of turn does to a board. A case arranges an otherwise
// empty duel with its setup function, the loop runs StartOfTurn once with an output attached, and
// the case's check function reads slots, powers or the seed. A fresh board is made for every case,
// so no state passes between them. The second test looks at the effect posted to that output
// instead of the board. Expected values are absolute results, so they depend on the starting board
// as well as on the ability.
struct Case {
    const char* what;
    // A plain function pointer: the lambdas in the table convert to it only because they capture
    // nothing. Anything a check needs must therefore be in the duel itself.
    void (*setup)(TDuel&);
    void (*check)(const TDuel&);
};

// The arithmetic below starts from powers of 10 and player 0's tower at 40 HP in slot 6. Slots 1
// to 5 are that player's row; slots 7 to 11 are the enemy's row and 12 the enemy's tower.
const Case Cases[] = {
    {"Cultist", [](TDuel& d) { Put(d, 1, 8); },
     [](const TDuel& d) { EXPECT_EQ(Power(d, 0, 1), 11); }},
    {"Demon Tech-Priest",
     [](TDuel& d) {
         Put(d, 4, 17);
         Hurt(d, 6, 5);
     },
     [](const TDuel& d) {
         // Hurt took the tower from 40 to 35, so 38 means 3 HP were restored.
         EXPECT_EQ(d.Slots[6].HP, 38);
         // The summoned card takes the first free slot of the row, not one beside the summoner in
         // slot 4.
         EXPECT_EQ(d.Slots[1].Card, 22);
     }},
    {"Demon Tech-Priest keeps one golem",
     [](TDuel& d) {
         Put(d, 4, 17);
         // Slot 9 is on the enemy's side, so a card 22 there is enough to stop another from being
         // summoned.
         Put(d, 9, 22);
     },
     [](const TDuel& d) { EXPECT_FALSE(d.Slots[1].Occupied()); }},
    {"Ice Elemental below 5 Ice",
     [](TDuel& d) {
         Put(d, 1, 26);
         d.Players[0].Powers[2] = 4;
     },
     [](const TDuel& d) { EXPECT_EQ(d.Slots[6].HP, 37); }},
    {"Ice Elemental with 5 Ice",
     [](TDuel& d) {
         Put(d, 1, 26);
         // Exactly 5 already spares the tower; at 4 it loses 3 HP (40 to 37). The two cases
         // together pin both sides of the threshold.
         d.Players[0].Powers[2] = 5;
     },
     [](const TDuel& d) { EXPECT_EQ(d.Slots[6].HP, 40); }},
    {"Tower of Ice hits the strongest non-tower",
     [](TDuel& d) {
         Put(d, 6, 28);
         Put(d, 7, 25);
         Put(d, 9, 34);
     },
     [](const TDuel& d) {
         EXPECT_EQ(d.Slots[9].HP, 14);
         // Card 25 starts with 9 HP, so slot 7 was not touched: a single target is hit.
         EXPECT_EQ(d.Slots[7].HP, 9);
     }},
    {"Frozen Tower",
     [](TDuel& d) {
         Put(d, 6, 35);
         Put(d, 7, 25);
     },
     [](const TDuel& d) { EXPECT_EQ(d.Slots[7].HP, 6); }},
    {"Tower of Eternal Ice, first of equals",
     [](TDuel& d) {
         Put(d, 6, 43);
         Put(d, 8, 25);
         Put(d, 10, 25);
     },
     [](const TDuel& d) {
         EXPECT_EQ(d.Slots[8].HP, 5);
         // Both targets start at 9 HP. The tie goes to the lower slot, 8, which drops by 4, and
         // slot 10 keeps its 9.
         EXPECT_EQ(d.Slots[10].HP, 9);
     }},
    {"Tower of Storms",
     [](TDuel& d) {
         Put(d, 1, 38);
         d.Players[1].Powers[1] = 0;
     },
     [](const TDuel& d) {
         EXPECT_EQ(Power(d, 0, 2), 11);
         // The enemy power was set to 0 beforehand, so this guards against a drain that would take
         // it below zero.
         EXPECT_EQ(Power(d, 1, 1), 0);
     }},
    {"Tower of Nature",
     [](TDuel& d) {
         Put(d, 6, 51);
         Hurt(d, 6, 5);
     },
     [](const TDuel& d) { EXPECT_EQ(d.Slots[6].HP, 37); }},
    {"Priest heals the weakest creature",
     [](TDuel& d) {
         Put(d, 1, 56);
         Put(d, 2, 25);
         Hurt(d, 2, 6);
         Put(d, 3, 45);
         Hurt(d, 3, 10);
     },
     [](const TDuel& d) {
         EXPECT_EQ(d.Slots[2].HP, 9);
         // Slot 3 has the lowest HP in the row, yet stays at 1 because card 45 does not count as a
         // creature here. The heal goes to slot 2, from 3 to 9.
         EXPECT_EQ(d.Slots[3].HP, 1);
     }},
    {"Stone Circle", [](TDuel& d) { Put(d, 1, 57); },
     [](const TDuel& d) { EXPECT_EQ(Power(d, 0, 3), 12); }},
    {"Forest Tower",
     [](TDuel& d) {
         Put(d, 6, 58);
         Hurt(d, 6, 5);
         Put(d, 1, 25);
         Hurt(d, 1, 3);
     },
     [](const TDuel& d) {
         EXPECT_EQ(d.Slots[6].HP, 57);
         EXPECT_EQ(d.Slots[1].HP, 7);
     }},
    {"Ancient Tree Tower",
     [](TDuel& d) {
         Put(d, 6, 66);
         Hurt(d, 6, 5);
         Put(d, 1, 25);
         Hurt(d, 1, 3);
     },
     [](const TDuel& d) {
         EXPECT_EQ(d.Slots[6].HP, 89);
         EXPECT_EQ(d.Slots[1].HP, 8);
     }},
    {"Treant",
     [](TDuel& d) {
         Put(d, 1, 59);
         Hurt(d, 1, 5);
     },
     [](const TDuel& d) { EXPECT_EQ(d.Slots[1].HP, 19); }},
    {"Hydra",
     [](TDuel& d) {
         Put(d, 1, 64);
         Hurt(d, 1, 5);
     },
     [](const TDuel& d) { EXPECT_EQ(d.Slots[1].HP, 27); }},
    {"Zombie",
     [](TDuel& d) {
         Put(d, 1, 72);
         // Hurt by only 1 to show the cap: 11 - 1 + 2 would be 12, but healing stops at the full
         // 11.
         Hurt(d, 1, 1);
     },
     [](const TDuel& d) { EXPECT_EQ(d.Slots[1].HP, 11); }},
    {"Zombie Champion",
     [](TDuel& d) {
         Put(d, 1, 73);
         Hurt(d, 1, 5);
     },
     [](const TDuel& d) { EXPECT_EQ(d.Slots[1].HP, 13); }},
    {"Elf Spiritualist",
     [](TDuel& d) {
         Put(d, 1, 62);
         Hurt(d, 1, 5);
         Put(d, 2, 25);
         Hurt(d, 2, 5);
         Put(d, 3, 45);
         Hurt(d, 3, 5);
     },
     [](const TDuel& d) {
         EXPECT_EQ(d.Slots[1].HP, 15);
         // The neighbour rises from 4 to 6, while slot 3, two places from the healer, stays at 11
         // - 5 = 6.
         EXPECT_EQ(d.Slots[2].HP, 6);
         EXPECT_EQ(d.Slots[3].HP, 6);
     }},
    {"Ancient Tree",
     [](TDuel& d) {
         Put(d, 1, 65);
         Hurt(d, 1, 5);
         Hurt(d, 6, 5);
         Put(d, 7, 25);
         Hurt(d, 7, 5);
     },
     [](const TDuel& d) {
         EXPECT_EQ(d.Slots[1].HP, 28);
         EXPECT_EQ(d.Slots[6].HP, 38);
         // Still 9 - 5 = 4: the heal reaches the owner's row and tower, but not the enemy's row.
         EXPECT_EQ(d.Slots[7].HP, 4);
     }},
    {"Grim Reaper",
     [](TDuel& d) {
         Put(d, 1, 78);
         d.Players[0].Powers[3] = 0;
     },
     [](const TDuel& d) {
         EXPECT_EQ(Power(d, 0, 3), 0);
         // The gain in power 4 does not depend on power 3 having anything to lose.
         EXPECT_EQ(Power(d, 0, 4), 11);
     }},
    {"Ancient Keeper", [](TDuel& d) { Put(d, 1, 79); },
     [](const TDuel& d) { EXPECT_EQ(Power(d, 0, 2), 11); }},
    {"Necromancer",
     [](TDuel& d) {
         Put(d, 1, 45);
         Put(d, 4, 85);
     },
     [](const TDuel& d) {
         // Slot 1 is occupied, so the summoned card goes to slot 2, the first free one.
         EXPECT_EQ(d.Slots[2].Card, 70);
         EXPECT_EQ(d.Slots[2].Attack, 4);
     }},
    {"Tower of Death", [](TDuel& d) { Put(d, 6, 90); },
     [](const TDuel& d) {
         // Seed 0: the first draw of 5 is 0, Fire (10 > 1) loses 2.
         EXPECT_EQ(Power(d, 1, 1), 8);
     }},
    {"Tower of Death on a poor enemy",
     [](TDuel& d) {
         Put(d, 6, 90);
         for (int b = 1; b <= 5; ++b)
             d.Players[1].Powers[b] = 1;
     },
     [](const TDuel& d) {
         int total = 0;
         for (int b = 1; b <= 5; ++b)
             total += Power(d, 1, b);
         // The power is picked by a draw, so the sum is checked: five powers of 1 make 5, and a
         // power of 1 loses just 1 instead of 2.
         EXPECT_EQ(total, 4);
     }},
    {"Gremlin repairs a building or tower",
     [](TDuel& d) {
         Put(d, 1, 96);
         Hurt(d, 6, 5);
     },
     [](const TDuel& d) { EXPECT_EQ(d.Slots[6].HP, 37); }},
    {"Gremlin with nothing to repair",
     [](TDuel& d) {
         Put(d, 1, 96);
         // With the hero in the tower slot there is no target left. The seed must then stay at 0,
         // since an extra draw would shift every later random result of the duel.
         d.Slots[6].Card = HeroCard;
     },
     [](const TDuel& d) { EXPECT_EQ(d.Seed, 0u); }},
    {"Forge", [](TDuel& d) { Put(d, 1, 98); },
     [](const TDuel& d) {
         EXPECT_EQ(Power(d, 0, 1), 12);
         EXPECT_EQ(Power(d, 0, 3), 9);
     }},
    {"Gremlin Workshop",
     [](TDuel& d) {
         Put(d, 1, 101);
         Hurt(d, 1, 5);
         Hurt(d, 6, 5);
     },
     [](const TDuel& d) {
         EXPECT_EQ(d.Slots[1].HP, 14);
         EXPECT_EQ(d.Slots[6].HP, 37);
         EXPECT_EQ(Power(d, 0, 5), 11);
     }},
    {"Mechanical tower",
     [](TDuel& d) {
         Put(d, 6, 103);
         Hurt(d, 6, 5);
         Put(d, 8, 34);
     },
     [](const TDuel& d) {
         EXPECT_EQ(d.Slots[8].HP, 12);
         EXPECT_EQ(d.Slots[6].HP, 47);
         EXPECT_EQ(d.Slots[1].Card, 111);
     }},
    {"Lesser Ice Elemental", [](TDuel& d) { Put(d, 1, 129); },
     [](const TDuel& d) { EXPECT_EQ(d.Slots[1].HP, 12); }},
    {"Master Gremlin",
     [](TDuel& d) {
         Put(d, 1, 134);
         Put(d, 2, 45);
         Hurt(d, 2, 5);
     },
     [](const TDuel& d) {
         EXPECT_EQ(d.Slots[2].HP, 8);
         EXPECT_EQ(Power(d, 0, 5), 11);
     }},
    {"Master Gremlin without a building", [](TDuel& d) { Put(d, 1, 134); },
     [](const TDuel& d) {
         EXPECT_EQ(Power(d, 0, 5), 11);
         // The ordinary tower is still in slot 6, yet no draw is made, while the power gain above
         // happens anyway.
         EXPECT_EQ(d.Seed, 0u);
     }},
    {"Flaming Totem", [](TDuel& d) { Put(d, 1, 135); },
     [](const TDuel& d) {
         EXPECT_EQ(Power(d, 0, 1), 12);
         EXPECT_EQ(Power(d, 0, 3), 9);
     }},
    {"Altar of Adish",
     [](TDuel& d) {
         Enchant(d, 0, 81);
         Put(d, 7, 25);
         Put(d, 8, 70);
         Put(d, 1, 72);
         Hurt(d, 1, 5);
     },
     [](const TDuel& d) {
         EXPECT_EQ(d.Slots[7].HP, 7);
         EXPECT_EQ(d.Slots[8].HP, 8);
         EXPECT_EQ(d.Slots[1].HP, 10);  // its own 2 as a Zombie, and the altar's 2
     }},
    {"Gremlin Workers",
     [](TDuel& d) {
         Enchant(d, 0, 100);
         Hurt(d, 6, 5);
     },
     [](const TDuel& d) { EXPECT_EQ(d.Slots[6].HP, 37); }},
    {"Cannoneers",
     [](TDuel& d) {
         Enchant(d, 0, 106);
         Put(d, 7, 25);
         Put(d, 9, 45);
         Put(d, 10, 25);
     },
     [](const TDuel& d) {
         EXPECT_EQ(d.Slots[7].HP, 7);
         EXPECT_EQ(d.Slots[9].HP, 9);
         // Slot 10 holds the same card as slot 7 but keeps its 9 HP: slots 7 and 9 lose 2 each,
         // and the rest of the row is spared.
         EXPECT_EQ(d.Slots[10].HP, 9);
     }},
    {"hero Regeneration",
     [](TDuel& d) {
         d.HeroFlags = HeroRegeneration;
         Hurt(d, 6, 5);
     },
     [](const TDuel& d) { EXPECT_EQ(d.Slots[6].HP, 36); }},
    {"hero Healing Aura",
     [](TDuel& d) {
         d.HeroFlags = HeroHealingAura;
         Put(d, 1, 25);
         Hurt(d, 1, 5);
         Put(d, 7, 25);
         Hurt(d, 7, 5);
     },
     [](const TDuel& d) {
         EXPECT_EQ(d.Slots[1].HP, 5);
         EXPECT_EQ(d.Slots[7].HP, 4);
     }},
    {"the other player's hero abilities wait",
     [](TDuel& d) {
         // Player 1's hero flags sit 16 bits above player 0's in the same field. On player 0's
         // turn they must have no effect, so the tower stays at 35.
         d.HeroFlags = HeroRegeneration << 16;
         Hurt(d, 6, 5);
     },
     [](const TDuel& d) { EXPECT_EQ(d.Slots[6].HP, 35); }},
    {"enemy units do nothing", [](TDuel& d) { Put(d, 7, 8); },
     [](const TDuel& d) { EXPECT_EQ(Power(d, 1, 1), 10); }},
};

TEST(DuelStartOfTurn, Abilities) {
    for (const Case& c : Cases) {
        // Adds the case name to any failure, which would otherwise give only the shared line in
        // the table.
        SCOPED_TRACE(c.what);
        TDuel d = EmptyBoard();
        c.setup(d);
        TDuelOutput out("test");
        // Attached after setup, so that only the turn itself is reported. It receives the address
        // of out, which is declared first and so is destroyed after it.
        TDuel::TReporting reporting(d, &out);
        d.StartOfTurn();
        c.check(d);
    }
}

TEST(DuelStartOfTurn, PostsWhatTheScreenShows) {
    TDuel d = EmptyBoard();
    Put(d, 1, 59);  // Treant, unhurt: its conditional heal posts nothing
    Put(d, 2, 65);  // Ancient Tree posts always
    TDuelOutput out("test");
    TDuel::TReporting reporting(d, &out);
    d.StartOfTurn();
    std::vector<TEffect> e = out.Effects();
    // Two healers are on the board but one effect is expected, so the size is asserted before e[0]
    // is read.
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].Kind, efHealList);
    EXPECT_EQ(e[0].Param, 65);
    EXPECT_EQ(e[0].Duration, 800);
    // The slot of the healing card, whereas Param above carries its card number.
    EXPECT_EQ(e[0].Target, 2);
    EXPECT_EQ(e[0].Value, 3);
    // Slot numbers as 16-bit values, low byte first: 1, 2 and 6, the occupied slots of player 0.
    // They are listed although none of them was hurt.
    EXPECT_EQ(e[0].Bytes(), (std::vector<uint8_t>{1, 0, 2, 0, 6, 0}));
}

}  // namespace
}  // namespace orv::test
