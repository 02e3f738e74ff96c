/*
 * Builds the screen's own copy of a duel by value, so playback can change the copy without
 * touching the rules' state. The copy keeps the duel's numbering, with players from 0 and books
 * and slots from 1. Each book is then sorted and spaced by the same function other code can call,
 * so a card's place in the row differs from its place in the duel; pos keeps the latter.
 */
#include "game/screens/combat/combat_display.h"

#include <algorithm>

#include "game/rules/card_catalogue.h"

namespace orv {

// Offsets are rewritten from the sorted order, so call this after adding or removing a card. The
// third card gets x = 2 + 47 * 2 = 96.
void ArrangeBook(std::vector<TBookCard>& book) {
    std::stable_sort(book.begin(), book.end(), [](const TBookCard& a, const TBookCard& b) {
        const bool towerA = CardInfo(a.card).Kind == ckTower;
        const bool towerB = CardInfo(b.card).Kind == ckTower;
        if (towerA != towerB) return towerA;
        // Sorts by the catalogue's cost, not the entry's, so a cost changed in the duel doesn't
        // move the card; equal costs keep their order.
        return (CardInfo(a.card).Cost & 0xFF) < (CardInfo(b.card).Cost & 0xFF);
    });
    for (size_t n = 0; n < book.size(); ++n)
        book[n].x = 2 + 47 * static_cast<int>(n);
}

TDuelDisplay DisplayOf(const TDuel& duel) {
    TDuelDisplay view;
    for (int p = 0; p < 2; ++p) {
        const TDuelPlayer& player = duel.Players[p];
        TDisplayPlayer& shown = view.players[p];
        for (int b = 1; b <= BookCount; ++b)
            shown.powers[b] = player.Powers[b];
        for (int k = 1; k <= player.EnchantCount && k <= EnchantmentRoom; ++k)
            shown.enchantments.push_back(player.Enchantments[k]);
        const bool toMove = p == duel.CurPlayer && duel.Winner < 0;
        for (int b = 1; b <= BookCount; ++b) {
            // TopIndex is the last used position, inclusive; a 0 there is an empty place.
            for (int pos = 0; pos <= player.TopIndex[b] && pos < BookSize; ++pos) {
                const int card = player.Books[b][pos];
                if (card == 0) continue;
                TBookCard entry;
                entry.card = card;
                entry.cost = player.Costs[b][pos];
                entry.pos = pos;
                if (duel.Winner >= 0)
                    entry.playable = false;
                else if (toMove)
                    entry.playable = player.Playable[b][pos] != 0;
                else
                    entry.playable = duel.CanPlay(p, card);
                shown.books[b].push_back(entry);
            }
            ArrangeBook(shown.books[b]);
        }
    }
    for (int s = 1; s <= SlotCount; ++s) {
        const TSlot& slot = duel.Slots[s];
        TDisplaySlot& shown = view.slots[s];
        shown.occupied = slot.Occupied();
        // An empty slot keeps the zero defaults.
        if (!shown.occupied) continue;
        shown.card = slot.Card;
        shown.owner = slot.Owner;
        shown.attack = slot.Attack;
        shown.hp = slot.HP;
        shown.maxHP = slot.MaxHP;
    }
    return view;
}

}  // namespace orv
