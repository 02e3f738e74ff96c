// Duels built by hand for the rules' and the computer opponent's tests: a
// board with both Mage Towers, ready units put into slots, hurt units and
// enchantments, and a legal move drawn at random.
#pragma once

#include <cstdint>
#include <vector>

#include "game/rules/duel.h"

namespace orv::test {

// A ready unit with its catalogue numbers in a slot, owned by its side's
// player unless owner is given.
inline void Put(TDuel& d, int slot, int card, int owner = -1) {
    const TCardInfo& info = d.Info(card);
    TSlot& s = d.Slots[slot];
    s.State = ssReady;
    s.Owner = static_cast<uint8_t>(owner >= 0 ? owner : TDuel::SideOf(slot));
    s.Card = static_cast<uint8_t>(card);
    s.Attack = s.BaseAttack = static_cast<int8_t>(info.Attack);
    s.HP = s.MaxHP = static_cast<int8_t>(info.Life);
    s.Control = 0;
}

// Both Mage Towers, empty books with TopIndex 4, growth 1 and every power at
// power, player 0 to move; the rules read the compiled catalogue.
inline TDuel TowerBoard(int power) {
    TDuel d;
    d.UseCompiledCatalogue(true);
    for (int pl = 0; pl < 2; ++pl) {
        for (int b = 1; b <= BookCount; ++b) {
            d.Players[pl].Powers[b] = power;
            d.Players[pl].Growth[b] = 1;
            d.Players[pl].TopIndex[b] = 4;
        }
        Put(d, TDuel::TowerSlot(pl), MageTowerCard, pl);
    }
    return d;
}

inline int Power(const TDuel& d, int player, int book) {
    return d.Players[player].Powers[book];
}

// Takes HP from a unit without the rules (no death, no triggers).
inline void Hurt(TDuel& d, int slot, int by) {
    d.Slots[slot].HP = static_cast<int8_t>(d.Slots[slot].HP - by);
}

// Adds an enchantment to a player's list.
inline void Enchant(TDuel& d, int player, int card) {
    d.Players[player].Enchantments[++d.Players[player].EnchantCount] = static_cast<uint8_t>(card);
}

// A legal move chosen uniformly by the generator.
inline TMove RandomMove(const TDuel& d, TRandomGenerator& random) {
    std::vector<TMove> moves = d.LegalMoves();
    return moves[random.Next(static_cast<int>(moves.size()))];
}

}  // namespace orv::test
