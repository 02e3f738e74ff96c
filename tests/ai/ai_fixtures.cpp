#include "tests/ai/ai_fixtures.h"

namespace orv::test {

TDuel Board() {
    TDuel d;
    d.UseCompiledCatalogue(true);
    for (int pl = 0; pl < 2; ++pl) {
        for (int b = 1; b <= BookCount; ++b) {
            d.Players[pl].Growth[b] = 1;
            d.Players[pl].TopIndex[b] = 4;
        }
        Put(d, TDuel::TowerSlot(pl), MageTowerCard, pl);
    }
    return d;
}

void Put(TDuel& d, int slot, int card, int owner) {
    const TCardInfo& info = d.Info(card);
    TSlot& s = d.Slots[slot];
    s.State = ssReady;
    s.Owner = static_cast<uint8_t>(owner >= 0 ? owner : TDuel::SideOf(slot));
    s.Card = static_cast<uint8_t>(card);
    s.Attack = s.BaseAttack = static_cast<int8_t>(info.Attack);
    s.HP = s.MaxHP = static_cast<int8_t>(info.Life);
    s.Control = 0;
}

void GiveCards(TDuel& d, int player, std::initializer_list<int> cards) {
    TDuelPlayer& p = d.Players[player];
    for (int card : cards) {
        int book = d.Info(card).Book;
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
    for (int t = 0; t < turns && d.Winner < 0; ++t) {
        std::vector<TMove> moves = d.LegalMoves();
        TMove m = moves[random.Next(static_cast<int>(moves.size()))];
        d.MakeMove(m.Card, m.Slot);
    }
    return d;
}

}  // namespace orv::test
