/*
 * Tests a duel position between moves and returns a text for the first broken rule, or an empty
 * string. The slots are checked first, then a recomputed copy, the players, their books and the
 * trigger queue, and last a round trip through the save and compact records. The duel passed in is
 * not changed; steps that write work on copies.
 */
#include "tests/rules/duel_checks.h"

#include "game/rules/duel_records.h"

namespace orv::test {

std::string BrokenInvariant(const TDuel& d) {
    for (int s = 1; s <= SlotCount; ++s) {
        const TSlot& slot = d.Slots[s];
        if (!slot.Occupied()) continue;
        std::string where = "slot " + std::to_string(s) + " (" + d.Info(slot.Card).Name + "): ";
        if (slot.HP < 1 || slot.HP > slot.MaxHP)
            return where + "HP " + std::to_string(slot.HP) + " of " + std::to_string(slot.MaxHP);
        if (slot.Owner > 1) return where + "owner";
    }
    // Both updates write to the slots, so they run on a copy. A value that a move left stale then
    // shows as a slot that differs.
    TDuel fresh = d;
    fresh.UpdateMaxHP();
    fresh.UpdateAttacks();
    for (int s = 1; s <= SlotCount; ++s)
        if (!(fresh.Slots[s] == d.Slots[s]))
            return "slot " + std::to_string(s) +
                   ": attack or max HP differ from a fresh recomputation";
    for (int pl = 0; pl < 2; ++pl) {
        const TDuelPlayer& p = d.Players[pl];
        for (int b = 1; b <= BookCount; ++b)
            if (p.Powers[b] < 0) return "negative power of player " + std::to_string(pl);
        // Checked before the loops below, which use the count as their index limit.
        if (p.EnchantCount > MaxEnchantments) return "more than 4 enchantments";
        for (int i = 1; i <= p.EnchantCount; ++i)
            for (int j = 1; j < i; ++j)
                if (p.Enchantments[i] == p.Enchantments[j]) return "an enchantment twice";
    }
    // Tower cards are not recorded here, so both players may hold the same one.
    bool held[2][LastCardId + 1] = {};
    for (int pl = 0; pl < 2; ++pl)
        for (int b = 1; b <= BookCount; ++b)
            for (int i = 0; i < BookSize; ++i) {
                int c = d.Players[pl].Books[b][i];
                if (c && d.Info(c).Kind != ckTower) held[pl][c] = true;
            }
    for (int c = 1; c <= LastCardId; ++c)
        if (held[0][c] && held[1][c])
            return "card " + std::to_string(c) + " in both players' books";
    if (d.Triggers.Count != 0) return "trigger queue not empty";
    if (d.CurPlayer > 1) return "player to move";
    auto save = BuildSaveRecord(d);
    TDuel loaded;
    ParseSaveRecord(save.data(), save.size(), loaded);
    // The record does not carry TurnCount, so it is copied by hand before the states are compared.
    loaded.TurnCount = d.TurnCount;
    if (!loaded.SameState(d)) return "save record does not round-trip";
    auto compact = StoreCompact(d);
    TDuel loaded2;
    LoadCompact(compact.data(), compact.size(), loaded2);
    loaded2.TurnCount = d.TurnCount;
    if (!loaded2.SameState(d)) return "compact record does not round-trip";
    return "";
}

}  // namespace orv::test
