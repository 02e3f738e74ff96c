/*
 * Builds test positions by filling free book entries directly, or by letting one seeded generator
 * drive both the deal and the moves.
 */
#include "tests/ai/ai_fixtures.h"

namespace orv::test {

void GiveCards(TDuel& d, int player, std::initializer_list<int> cards) {
    TDuelPlayer& p = d.Players[player];
    for (int card : cards) {
        int book = d.Info(card).Book;
        // The first zero entry takes the card; a full book leaves it out silently.
        for (int i = 1; i < BookSize; ++i)
            if (p.Books[book][i] == 0) {
                p.Books[book][i] = static_cast<uint8_t>(card);
                p.Costs[book][i] = static_cast<uint8_t>(d.CardCost(player, card));
                break;
            }
    }
}

TDuel SeededPosition(uint64_t seed, int turns) {
    TRandomGenerator random(seed);
    TDuel d;
    d.Create(random);
    // A decided duel stops early, so Winner may already be set on return.
    for (int t = 0; t < turns && d.Winner < 0; ++t) {
        TMove m = RandomMove(d, random);
        d.MakeMove(m.Card, m.Slot);
    }
    return d;
}

}  // namespace orv::test
