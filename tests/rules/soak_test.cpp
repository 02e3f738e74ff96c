// Whole duels between random sides, checking the invariants after every move.
#include <gtest/gtest.h>

#include "game/rules/duel.h"
#include "tests/rules/duel_checks.h"

namespace orv::test {
namespace {

TEST(Soak, RandomDuelsKeepTheInvariantsAndEnd) {
    constexpr int Duels = 200;
    // Random sides can build boards that never fall (five Gremlin Workshops
    // repairing each other against weak attackers); such a duel stops here.
    constexpr int TurnLimit = 3000;
    for (int game = 0; game < Duels; ++game) {
        TRandomGenerator random(1000 + game);
        TDuel d;
        d.Create(random);
        ASSERT_EQ(BrokenInvariant(d), "") << "after the deal of duel " << game;
        while (d.Winner < 0 && d.TurnCount < TurnLimit) {
            TMove m = RandomMove(d, random);
            d.MakeMove(m.Card, m.Slot);
            std::string broken = BrokenInvariant(d);
            ASSERT_EQ(broken, "") << "duel " << game << ", turn " << d.TurnCount << ", move "
                                  << m.Card << " to " << m.Slot;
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
}

}  // namespace
}  // namespace orv::test
