// What happens at the start of a player's turn: hero abilities, the abilities
// of the player's units in slot order and of its enchantments in casting order.
#include "game/rules/board_tables.h"
#include "game/rules/duel.h"

namespace orv {

// Runs the automatic effects of CurPlayer's turn in a fixed order: hero abilities, then the
// player's units by slot, then enchantments by list position. Each unit or enchantment is
// dispatched on its card id, changes HP or powers directly or through Heal and Damage, and reports
// the outcome with Post or PostPower. The order matters, since each effect sees the board left by
// the previous one and random choices draw from the duel's shared generator. Cards without a case
// do nothing here.
void TDuel::StartOfTurn() {
    const int p = CurPlayer;
    const uint32_t hero = HeroAbilities(p);
    const int tower = TowerSlot(p);
    // Needs a unit in the tower slot to heal, and stays silent when nothing was restored.
    if ((hero & HeroRegeneration) && Slots[tower].Occupied()) {
        int healed = Heal(tower, 1);
        if (healed > 0) Post(efHealList, 500, HeroCard, EffectPair(tower, healed), healed, 5);
    }
    if (hero & HeroHealingAura) {
        TEffectBytes pairs;
        for (int s = 1; s <= SlotCount; ++s)
            if (Slots[s].Occupied() && Slots[s].Owner == p && Kind(s) == ckCreature) {
                int healed = Heal(s, 1);
                if (healed > 0) pairs.AddPair(s, healed);
            }
        if (!pairs.empty()) Post(efHealList, 600, HealingAuraCard, pairs, 1, 6);
    }
    // Each slot is tested when its turn comes, not beforehand. A unit lost to an earlier effect is
    // skipped, and one summoned into a later slot is still visited. Ownership decides, so a unit
    // taken over in the other half acts for its new owner.
    for (int s = 1; s <= SlotCount; ++s)
        if (Slots[s].Occupied() && Slots[s].Owner == p) UnitStartOfTurn(s);
    // A copy: Master Thief and the like may change the list while it is walked.
    const TDuelPlayer& me = Players[p];
    // The list is used from index 1, hence the extra element. The count is frozen with it, so an
    // enchantment added meanwhile waits and one removed meanwhile still acts.
    uint8_t enchantments[EnchantmentRoom + 1];
    int count = me.EnchantCount;
    for (int i = 1; i <= count; ++i)
        enchantments[i] = me.Enchantments[i];
    for (int i = 1; i <= count; ++i)
        EnchantmentStartOfTurn(enchantments[i]);
}

void TDuel::UnitStartOfTurn(int slot) {
    // Expects an occupied slot belonging to CurPlayer, as the loop in StartOfTurn ensures. The
    // card id is copied first, so later announcements name this card even if the slot changes.
    const int p = CurPlayer;
    const int enemy = 1 - p;
    const int card = Slots[slot].Card;
    const int tower = TowerSlot(p);
    TEffectBytes pairs;
    // First empty slot of P's front line, 0 when it is full.
    auto freeFront = [&]() {
        for (int s = p * 6 + 1; s <= p * 6 + 3; ++s)
            if (!Slots[s].Occupied()) return s;
        return 0;
    };
    auto summon = [&](int token, int duration, int style) {
        // With a full front line the summon is dropped without an announcement.
        int s = freeFront();
        if (!s) return;
        PlaceCard(token, s, p);
        Post(efSummoned, duration, card, {EffectByte(s), Slots[s].Card}, 0, style);
        UpdateAttacks();
    };
    auto selfHeal = [&](int amount) {
        int healed = Heal(slot, amount);
        if (healed >= 1) Post(efHealList, 500, card, EffectPair(slot, healed), healed, 5);
    };
    // The strongest enemy unit that is not a tower, first in slot order on ties.
    auto strongestEnemy = [&]() {
        // Towers are excluded by kind, not by slot, so another kind of unit standing in the tower
        // slot can be the target.
        int best = 0;
        for (int s = 1; s <= SlotCount; ++s)
            if (Slots[s].Occupied() && Slots[s].Owner == enemy && Kind(s) != ckTower &&
                (!best || Slots[s].HP > Slots[best].HP))
                best = s;
        return best;
    };
    // One of P's units chosen at random by the duel's generator; 0 when none fits.
    auto randomOwn = [&](bool towersToo) {
        // Only buildings are candidates, plus towers when towersToo is set; creatures do not
        // qualify. Random is called even for a single candidate but not for an empty list, and
        // changing either would shift later draws.
        int list[SlotCount], n = 0;
        for (int s = 1; s <= SlotCount; ++s) {
            if (!Slots[s].Occupied() || Slots[s].Owner != p) continue;
            int kind = Kind(s);
            if (kind == ckBuilding || (towersToo && kind == ckTower)) list[n++] = s;
        }
        return n == 0 ? 0 : list[Random(static_cast<uint32_t>(n))];
    };
    switch (card) {
        case 8:  // Cultist
            ++Players[p].Powers[1];
            PostPower(card, p, 1, 1, 500);
            break;
        case 17: {  // Demon Tech-Priest
            // The kind is checked as well, so a hero in the tower slot gets no healing from this
            // card.
            if (Slots[tower].Occupied() && Kind(tower) == ckTower) {
                int healed = Heal(tower, 3);
                Post(efHealList, 500, card, EffectPair(tower, healed), 3, 3);
            }
            // Counts cards 17 and 22 on both sides of the board. With two priests and one golem
            // the first priest summons another; the count is then 2 to 2 and the second priest
            // summons nothing.
            int priests = 0, golems = 0;
            for (int s = 1; s <= SlotCount; ++s) {
                if (!Slots[s].Occupied()) continue;
                priests += Slots[s].Card == 17;
                golems += Slots[s].Card == 22;
            }
            if (priests - golems >= 1) summon(22, 500, 2);
            break;
        }
        case 26:  // Ice Elemental
            // The elemental harms its own player's tower whenever book 2 power is below 5: at 4
            // the tower is dealt 3, at 5 nothing happens.
            if (Players[p].Powers[2] < 5) {
                int dealt = Damage(tower, 3, 0, 0);
                if (dealt >= 1) Post(efDamageList, 500, card, EffectPair(tower, dealt), dealt, 12);
            }
            break;
        case 28:
        case 35:
        case 43: {  // the Ice towers
            int amount = card == 28 ? 2 : card == 35 ? 3 : 4;
            int t = strongestEnemy();
            if (!t) break;
            int dealt = Damage(t, amount, 0, card);
            if (dealt >= 1) Post(efDamageList, 500, card, EffectPair(t, dealt), dealt, 14);
            break;
        }
        case 38:  // Tower of Storms
            ++Players[p].Powers[2];
            PostPower(card, p, 2, 1, 500);
            // The enemy loses a point only if there is one to lose, which keeps the power from
            // falling below 0; the player's gain does not depend on it.
            if (Players[enemy].Powers[1] >= 1) {
                --Players[enemy].Powers[1];
                PostPower(card, enemy, 1, -1, 500);
            }
            break;
        case 51: {  // Tower of Nature
            int healed = Heal(slot, 2);
            if (healed != 0) Post(efHealList, 800, card, EffectPair(slot, healed), 2, 5);
            break;
        }
        case 56: {  // Priest
            // Looks for the lowest HP, not the worst wound: an unhurt creature with 3 HP is
            // preferred to a damaged one with 10. The healing then simply has no effect.
            int weakest = 0;
            for (int s = 1; s <= SlotCount; ++s)
                if (Slots[s].Occupied() && Slots[s].Owner == p && Kind(s) == ckCreature &&
                    (!weakest || Slots[s].HP < Slots[weakest].HP))
                    weakest = s;
            if (!weakest) break;
            int healed = Heal(weakest, 8);
            if (healed >= 1) Post(efHealList, 500, card, EffectPair(weakest, healed), healed, 4);
            break;
        }
        case 57:  // Stone Circle
            Players[p].Powers[3] += 2;
            PostPower(card, p, 3, 2, 500);
            break;
        case 58:
        case 66: {  // Forest Tower, Ancient Tree Tower
            // The tower heals itself by the first amount and the player's other units by the
            // second. Both tower slots are left out of the loop, so the tower is not healed twice.
            int self = card == 58 ? 2 : 4, others = card == 58 ? 1 : 2;
            int healed = Heal(slot, self);
            if (healed != 0) Post(efHealList, 500, card, EffectPair(slot, healed), healed, 5);
            for (int s = 1; s <= SlotCount; ++s)
                if (s != slot && !IsTowerSlot(s) && Slots[s].Occupied() && Slots[s].Owner == p)
                    pairs.AddPair(s, Heal(s, others));
            Post(efHealList, 800, card, pairs, others, 2);
            break;
        }
        case 59:
        case 64:
        case 72:  // Treant, Hydra, Zombie
            selfHeal(2);
            break;
        case 73:  // Zombie Champion
            selfHeal(3);
            break;
        case 62: {  // Elf Spiritualist
            for (int s = 1; s <= SlotCount; ++s)
                if (Slots[s].Occupied() && Slots[s].Owner == p && Kind(s) == ckCreature) {
                    int healed = Heal(s, 2);
                    if (healed > 0) pairs.AddPair(s, healed);
                }
            if (!pairs.empty()) Post(efHealList, 600, card, pairs, 2, 6);
            break;
        }
        case 65:  // Ancient Tree
            // Covers the player's units of every kind, including the tower and this unit itself.
            // The announcement is made even when nothing was healed.
            for (int s = 1; s <= SlotCount; ++s)
                if (Slots[s].Occupied() && Slots[s].Owner == p) pairs.AddPair(s, Heal(s, 3));
            Post(efHealList, 800, card, pairs, 3, 2);
            break;
        case 78:  // Grim Reaper
            // The gain in book 4 is not an exchange: it comes even when book 3 has nothing left to
            // give.
            if (Players[p].Powers[3] > 0) {
                --Players[p].Powers[3];
                PostPower(card, p, 3, -1, 500);
            }
            ++Players[p].Powers[4];
            PostPower(card, p, 4, 1, 500);
            break;
        case 79:  // Ancient Keeper
            ++Players[p].Powers[2];
            PostPower(card, p, 2, 1, 500);
            break;
        case 85:  // Necromancer
            summon(70, 800, 1);
            break;
        case 90: {  // Tower of Death
            // The first draw stands only if that book has at least 2 power; otherwise a second
            // draw is final, even if it hits the same book. So one or two random numbers are used,
            // depending on the enemy's powers.
            int k = static_cast<int>(Random(5));
            int book = Players[enemy].Powers[k + 1] > 1 ? k + 1 : static_cast<int>(Random(5)) + 1;
            int32_t& power = Players[enemy].Powers[book];
            // Takes at most what is there: with 1 power left the loss is 1, and with 0 nothing is
            // changed or announced.
            int loss = power < 2 ? power : 2;
            if (loss > 0) {
                power -= loss;
                PostPower(card, enemy, book, -loss, 600);
            }
            break;
        }
        case 96: {  // Gremlin
            int b = randomOwn(true);
            if (!b) break;
            int healed = Heal(b, 2);
            if (healed >= 1) Post(efHealList, 600, card, EffectPair(b, healed), 2, 4);
            break;
        }
        case 98:  // Forge
            Players[p].Powers[1] += 2;
            PostPower(card, p, 1, 2, 500);
            if (Players[p].Powers[3] > 0) {
                --Players[p].Powers[3];
                PostPower(card, p, 3, -1, 500);
            }
            break;
        case 101: {  // Gremlin Workshop
            // Buildings and towers with no healing are still passed to the list, so its emptiness
            // says nothing; this flag decides whether there is anything to announce.
            bool any = false;
            for (int s = 1; s <= SlotCount; ++s)
                if (Slots[s].Occupied() && Slots[s].Owner == p && IsBuildingOrTower(s)) {
                    int healed = Heal(s, 2);
                    pairs.AddPair(s, healed);
                    any = any || healed != 0;
                }
            if (any) Post(efHealList, 800, card, pairs, 2, 7);
            ++Players[p].Powers[5];
            PostPower(card, p, 5, 1, 600);
            break;
        }
        case 103: {  // Mechanical tower
            // Skips slots 6 and 12, the second through the loop bound, so here the target is
            // excluded by position and not by kind as in strongestEnemy.
            int best = 0;
            for (int s = 1; s <= 11; ++s)
                if (s != 6 && Slots[s].Occupied() && Slots[s].Owner == enemy &&
                    (!best || Slots[s].HP > Slots[best].HP))
                    best = s;
            if (best) {
                int dealt = Damage(best, 4, 0, 103);
                if (dealt != 0) Post(efDamageList, 700, card, EffectPair(best, dealt), 4, 14);
            }
            // The healing and the summon below do not depend on a target having been found.
            int healed = Heal(tower, 2);
            if (healed > 0) Post(efHealList, 600, card, EffectPair(tower, healed), healed, 5);
            // Only the front line is searched for card 111, and one there is enough to stop a new
            // summon. A full front line stops it as well, inside summon.
            bool golem = false;
            for (int s = p * 6 + 1; s <= p * 6 + 3; ++s)
                golem = golem || (Slots[s].Occupied() && Slots[s].Card == 111);
            if (!golem) summon(111, 500, 2);
            break;
        }
        case 129: {  // Lesser Ice Elemental
            // This one damages itself every turn without any power condition, where the Ice
            // Elemental damages the tower.
            int dealt = Damage(slot, 2, 0, 0);
            if (dealt >= 1) Post(efDamageList, 500, card, EffectPair(slot, dealt), dealt, 13);
            break;
        }
        case 134: {  // Master Gremlin
            // Here towers are not candidates, unlike for the Gremlin. The power gain follows
            // whether or not a building was found.
            int b = randomOwn(false);
            if (b) {
                int healed = Heal(b, 2);
                if (healed > 0) Post(efHealList, 600, card, EffectPair(b, healed), 2, 4);
            }
            ++Players[p].Powers[5];
            PostPower(card, p, 5, 1, 600);
            break;
        }
        case 135:  // Flaming Totem
            if (Players[p].Powers[3] > 0) {
                --Players[p].Powers[3];
                PostPower(card, p, 3, -1, 600);
            }
            Players[p].Powers[1] += 2;
            PostPower(card, p, 1, 2, 600);
            break;
        default:
            break;
    }
}

void TDuel::EnchantmentStartOfTurn(int card) {
    const int p = CurPlayer;
    const int enemy = 1 - p;
    TEffectBytes pairs;
    switch (card) {
        case 81: {  // Altar of Adish
            // Two passes: enemy creatures that are not undead are dealt 2, then the player's own
            // undead creatures are healed by up to 2.
            for (int s = 1; s <= SlotCount; ++s)
                if (Slots[s].Occupied() && Slots[s].Owner == enemy && Kind(s) == ckCreature &&
                    !(Info(Slots[s].Card).Flags & FUNDEAD)) {
                    int dealt = Damage(s, 2, 0, 81);
                    if (dealt > 0) pairs.AddPair(s, dealt);
                }
            if (!pairs.empty()) Post(efDamageList, 500, 81, pairs, 2, 17);
            // The list is reused, so it must be emptied or the healing announcement would repeat
            // the damaged slots.
            pairs.clear();
            for (int s = 1; s <= SlotCount; ++s)
                if (Slots[s].Occupied() && Slots[s].Owner == p && Kind(s) == ckCreature &&
                    (Info(Slots[s].Card).Flags & FUNDEAD)) {
                    int healed = Heal(s, 2);
                    if (healed > 0) pairs.AddPair(s, healed);
                }
            if (!pairs.empty()) Post(efHealList, 500, 81, pairs, 2, 8);
            break;
        }
        case 100: {  // Gremlin Workers
            int tower = TowerSlot(p);
            int healed = Heal(tower, 2);
            if (healed > 0) Post(efHealList, 500, 100, EffectPair(tower, healed), healed, 3);
            break;
        }
        case 106: {  // Cannoneers
            // Strikes the three front slots of the enemy half by position, 7 to 9 when the enemy
            // is player 1, whatever stands there and whoever owns it. The strength comes from the
            // card's own Attack.
            int amount = Info(106).Attack;
            for (int s = enemy * 6 + 1; s <= enemy * 6 + 3; ++s)
                if (Slots[s].Occupied()) {
                    int dealt = Damage(s, amount, 0, 106);
                    if (dealt > 0) pairs.AddPair(s, dealt);
                }
            if (!pairs.empty()) Post(efDamageList, 500, 106, pairs, amount, 3);
            break;
        }
        default:
            break;
    }
}

}  // namespace orv
