// Whole duels between random sides, checking the invariants after every move.
#include <gtest/gtest.h>

#include "game/rules/duel.h"
#include "tests/rules/duel_checks.h"

namespace orv::test {
namespace {

TEST(Soak, RandomDuelsKeepTheInvariantsAndEnd) {
    constexpr int Duels = 150;
    constexpr int TurnLimit = 3000;
    int finished = 0;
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
        }
        if (d.Winner >= 0) ++finished;
    }
    EXPECT_EQ(finished, Duels);
}

}  // namespace
}  // namespace orv::test
