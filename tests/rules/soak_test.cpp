// Whole duels between random sides, checking the invariants after every move.
#include <gtest/gtest.h>

#include "game/rules/duel.h"
#include "tests/rules/duel_checks.h"

namespace orv::test {
namespace {

// Random sides can build boards that never fall (five Gremlin Workshops
// repairing each other against weak attackers); such a duel stops here.
constexpr int TurnLimit = 3000;

// Plays d to its end between random sides, checking after every move.
void PlayOut(TDuel& d, TRandomGenerator& random, int game) {
    ASSERT_EQ(BrokenInvariant(d), "") << "after the deal of duel " << game;
    while (d.Winner < 0 && d.TurnCount < TurnLimit) {
        TMove m = RandomMove(d, random);
        d.MakeMove(m.Card, m.Slot);
        std::string broken = BrokenInvariant(d);
        ASSERT_EQ(broken, "") << "duel " << game << ", turn " << d.TurnCount << ", move " << m.Card
                              << " to " << m.Slot;
        // The end of the duel is never missed, and never called early.
        if (d.Winner < 0) {
            ASSERT_TRUE(d.IsAlive(0) && d.IsAlive(1))
                << "duel " << game << ", turn " << d.TurnCount;
        } else {
            ASSERT_FALSE(d.IsAlive(1 - d.Winner)) << "duel " << game;
            ASSERT_TRUE(d.LegalMoves().empty());
        }
    }
}

TEST(Soak, RandomDuelsKeepTheInvariantsAndEnd) {
    for (int game = 0; game < 200; ++game) {
        TRandomGenerator random(1000 + game);
        TDuel d;
        d.Create(random);
        PlayOut(d, random, game);
        if (HasFatalFailure()) return;
    }
}

// Campaign duels: player 0's tower slot holds the hero, a creature with a
// ranged attack that takes 1 less from every hit, and every hero ability.
TEST(Soak, CampaignHeroDuelsKeepTheInvariantsAndEnd) {
    const TCardInfo saved = CardInfo(HeroCard);
    TCardInfo& hero = MutableCardInfo(HeroCard);
    hero = CardInfo(HeroTemplateCard);
    hero.Attack = 3;
    hero.Life = 30;
    hero.Flags |= FRANGEATTACK | FHARDENED;
    for (int game = 0; game < 100; ++game) {
        TRandomGenerator random(7000 + game);
        TDuel d;
        d.UseCompiledCatalogue(false);
        d.Create(random);
        d.HeroFlags = HeroRegeneration | HeroFireMastery | HeroWarBanner | HeroHealingAura |
                      HeroKnowledgeOfDeath;
        TSlot& tower = d.Slots[TDuel::TowerSlot(0)];
        tower.Card = HeroCard;
        tower.Attack = tower.BaseAttack = 3;
        tower.HP = tower.MaxHP = 30;
        d.UpdateAttacks();
        d.UpdateCosts();
        d.UpdatePlayable();
        PlayOut(d, random, game);
        if (HasFatalFailure()) break;
    }
    MutableCardInfo(HeroCard) = saved;
}

}  // namespace
}  // namespace orv::test
