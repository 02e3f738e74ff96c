// Spells and magic towers.
#include "engine/core/exceptions.h"
#include "game/rules/board_tables.h"
#include "game/rules/duel.h"

namespace orv {

// Resolves the spells and the tower building of CurPlayer. A spell branch picks slots by owner,
// kind or position, changes them through calls such as Damage, Heal, KillSlot and PlaceCard, and
// hands the collected pairs to Post. A branch that ends in break goes on to Settle, while one that
// returns early, for lack of a target or against tower 107, skips it. Building a tower also
// reworks the player's books: cards are revealed, replaced or removed and units upgraded first,
// and maximum HP, attacks and costs are recomputed last.
void TDuel::CastSpell(int card) {
    const int p = CurPlayer;
    const int enemy = 1 - p;
    const int attack = Info(card).Attack;
    const int myTower = TowerSlot(p);
    const int enemyTower = TowerSlot(enemy);
    TEffectBytes pairs;
    auto occupied = [&](int s) { return Slots[s].Occupied(); };
    auto ownedBy = [&](int s, int pl) { return Slots[s].Occupied() && Slots[s].Owner == pl; };
    auto creature = [&](int s) { return Kind(s) == ckCreature; };
    // Damage to every slot the test selects, recorded as pairs.
    auto hitAll = [&](int amount, auto&& selects) {
        // Occupancy is tested before the selector runs, so a selector may read Owner or Kind
        // without checking for an empty slot itself. A hit is recorded with what Damage returned,
        // which can differ from the amount asked for.
        for (int s = 1; s <= SlotCount; ++s)
            if (occupied(s) && selects(s)) pairs.AddPair(s, Damage(s, amount, 0, card));
    };
    auto healCreatures = [&](int amount) {
        for (int s = 1; s <= SlotCount; ++s)
            if (ownedBy(s, p) && creature(s)) {
                // Unlike the hits above, a heal of 0 is left out, so callers can use an empty
                // pairs to tell that nobody was healed.
                int healed = Heal(s, amount);
                if (healed > 0) pairs.AddPair(s, healed);
            }
    };
    auto fillFront = [&](int token) {
        // The front line is slots 1 to 3 for player 0 and 7 to 9 for player 1. The second byte of
        // each pair is a card id here, not an amount.
        for (int s = p * 6 + 1; s <= p * 6 + 3; ++s)
            if (!occupied(s)) {
                PlaceCard(token, s, p);
                pairs.AddPair(s, Slots[s].Card);
            }
        // Attacks are refreshed once, after the last token stands, so the refresh sees the whole
        // new line.
        UpdateAttacks();
    };
    // The taking and removing spells never pick a unit in a tower slot: the
    // campaign hero stands there, and losing it that way would end the duel.
    auto pickCreature = [&](int owner, bool lowest, auto&& allowed) {
        // Slots are numbered from 1, so 0 can mean that nothing was found. The comparisons are
        // strict, which leaves a tie with the lower slot: of HP 5, 3 and 3 in slots 1, 2 and 3,
        // the lowest pick is slot 2.
        int best = 0;
        for (int s = 1; s <= SlotCount; ++s) {
            if (IsTowerSlot(s) || !ownedBy(s, owner) || !creature(s) || !allowed(s)) continue;
            if (!best || (lowest ? Slots[s].HP < Slots[best].HP : Slots[s].HP > Slots[best].HP))
                best = s;
        }
        return best;
    };
    auto any = [](int) { return true; };

    switch (card) {
        case 4:  // Fire Rain
            hitAll(attack, [&](int s) { return Slots[s].Owner == enemy && creature(s); });
            Post(efDamageList, 800, card, pairs, attack, 7);
            break;
        case 7:  // Fireball
            // Chosen by position alone: with enemy 1 these are slots 7 to 9. Mind Control changes
            // the owner but not the slot, so a unit taken over in that line is hit too.
            hitAll(attack, [&](int s) { return s >= enemy * 6 + 1 && s <= enemy * 6 + 3; });
            Post(efDamageList, 800, card, pairs, attack, 3);
            break;
        case 11:  // Fire Storm
            hitAll(attack, [&](int s) { return Slots[s].Owner == enemy && !IsTowerSlot(s); });
            Post(efDamageList, 800, card, pairs, attack, 8);
            break;
        case 12:  // Burnout
            // Tower 107 shields its owner from this spell entirely: neither enchantments nor units
            // are touched, and Settle is not reached.
            if (TowerCard(enemy) == 107) return;
            if (Players[enemy].EnchantCount > 0) {
                // The loop ends only because RemoveEnchantment lowers EnchantCount. The damage
                // below is the alternative, dealt only to an enemy who had no enchantments when
                // the spell was cast.
                while (Players[enemy].EnchantCount > 0)
                    RemoveEnchantment(enemy, 0);
            } else {
                hitAll(12, [&](int s) { return s >= enemy * 6 + 4 && s <= enemy * 6 + 6; });
                Post(efDamageList, 700, card, pairs, 12, 15);
            }
            break;
        case 13: {  // Meteor
            // The damage is the caster's current book 1 power, so whether the cost has been paid
            // before this call changes the result.
            int amount = Players[p].Powers[1];
            if (!occupied(enemyTower)) break;
            int dealt = Damage(enemyTower, amount, 0, card);
            Post(efDamageList, 800, card, EffectPair(enemyTower, dealt), dealt, 4);
            break;
        }
        case 19: {  // Inferno
            // Hits both sides and spares only the caster's own tower slot. With 6 power in book 1
            // each other unit is dealt 4 + 6 = 10.
            int amount = 4 + Players[p].Powers[1];
            hitAll(amount, [&](int s) { return s != myTower; });
            Post(efDamageList, 800, card, pairs, amount, 5);
            break;
        }
        case 27: {  // Consume Life
            // The victim is killed before the healing loop so that no healing goes to it. Without
            // a creature to consume, the healing still takes place.
            int s = pickCreature(p, true, any);
            if (s) {
                Post(efRemoved, 800, card, {}, 0, s);
                KillSlot(s);
            }
            bool anyUnit = false;
            for (int u = 1; u <= SlotCount; ++u)
                if (ownedBy(u, p)) {
                    pairs.AddPair(u, Heal(u, 4));
                    anyUnit = true;
                }
            if (anyUnit) Post(efHealList, 600, card, pairs, 4, 2);
            break;
        }
        case 29:  // Frozen Barrier
            fillFront(45);
            if (!pairs.empty()) Post(efSummoned, 800, card, pairs, 0, 4);
            break;
        case 31:  // Arctic Spikes
            // The test is on kind, not on slot, so a unit in the enemy tower slot that is not a
            // tower is hit here, while Fire Storm leaves it alone.
            hitAll(attack, [&](int s) { return Slots[s].Owner == enemy && Kind(s) != ckTower; });
            Post(efDamageList, 800, card, pairs, attack, 8);
            break;
        case 32: {  // Mind Control
            // Both targets are chosen before either changes owner, and the second search excludes
            // the first. With enemy creatures of HP 20, 14 and 14 the spell takes the 20 and the
            // 14 in the lower slot. A single creature is taken alone.
            int first = pickCreature(enemy, false, any);
            int second = first ? pickCreature(enemy, false, [&](int s) { return s != first; }) : 0;
            for (int s : {first, second}) {
                if (!s) continue;
                Slots[s].Owner = static_cast<uint8_t>(p);
                // Control becomes 2 when player 0 takes the unit and 3 when player 1 does. The
                // unit stays in its slot, so from here on Owner and the half of the board
                // disagree.
                Slots[s].Control = static_cast<uint8_t>(2 + p);
                Post(efControl, 400, card, {}, 0, s);
            }
            // One refresh serves both units, after the last owner has been written.
            if (first) RefreshAfterControlChange();
            break;
        }
        case 33: {  // Sabotage
            // Finds the enemy building with the least HP, the lower slot on ties. Card 44 then
            // goes into that very slot for the caster, so it stands wherever the building stood.
            int weakest = 0;
            for (int s = 1; s <= SlotCount; ++s)
                if (ownedBy(s, enemy) && Kind(s) == ckBuilding &&
                    (!weakest || Slots[s].HP < Slots[weakest].HP))
                    weakest = s;
            if (!weakest) break;
            PlaceCard(44, weakest, p);
            UpdateAttacks();
            Post(efPlaced, 800, 44, SlotNumbers(weakest), 0, weakest);
            break;
        }
        case 37:  // Avalanche
            hitAll(attack, [&](int s) { return !IsTowerSlot(s); });
            Post(efDamageList, 800, card, pairs, attack, 11);
            break;
        case 42: {  // Ice Age
            // Two lists are needed because one pass both heals and harms: a card of book 2 gains
            // up to 7, any other takes 15, whoever owns it. Tower slots are included.
            TEffectBytes heals;
            for (int s = 1; s <= SlotCount; ++s) {
                if (!occupied(s)) continue;
                if (Info(Slots[s].Card).Book == 2)
                    heals.AddPair(s, Heal(s, 7));
                else
                    pairs.AddPair(s, Damage(s, 15, 0, card));
            }
            Post(efHealList, 10, card, heals, 7, 1);
            Post(efDamageList, 800, card, pairs, 15, 6);
            break;
        }
        case 48:
        case 133: {  // Cure, Lesser Cure
            int tower = TowerCard(p);
            // The condition groups as a whole before the ?, so 4 is given only for card 48 with a
            // book 3 tower, and 3 otherwise. Testing tower >= 0 first keeps a negative id away
            // from Info.
            int gain = card == 48 && tower >= 0 && Info(tower).Book == 3 ? 4 : 3;
            Players[p].Powers[3] += gain;
            PostPower(card, p, 3, gain, 600);
            healCreatures(2);
            if (!pairs.empty()) Post(efHealList, 600, card, pairs, 2, 6);
            break;
        }
        case 53:  // Rejuvenation
            // The card's Attack value serves as the healing amount here, and the player's units of
            // every kind receive it, tower included.
            for (int s = 1; s <= SlotCount; ++s)
                if (ownedBy(s, p)) pairs.AddPair(s, Heal(s, attack));
            Post(efHealList, 800, card, pairs, attack, 2);
            break;
        case 55: {  // Reconstruction
            int amount = Players[p].Powers[3] + 5;
            int healed = Heal(myTower, amount);
            Post(efHealList, 800, card, EffectPair(myTower, healed), amount, 3);
            break;
        }
        case 63:  // Earthquake
            // Enemy creatures take the card's Attack, buildings of both sides take 10, and the
            // caster's creatures and the towers take nothing. Slots where no damage came through
            // stay out of the list.
            for (int s = 1; s <= SlotCount; ++s) {
                if (!occupied(s)) continue;
                int kind = Kind(s);
                int dealt = 0;
                if (kind == ckCreature && Slots[s].Owner == enemy)
                    dealt = Damage(s, attack, 0, card);
                else if (kind == ckBuilding)
                    dealt = Damage(s, 10, 0, card);
                if (dealt > 0) pairs.AddPair(s, dealt);
            }
            Post(efDamageList, 800, card, pairs, 10, 1);
            break;
        case 74: {  // Sacrifice
            int s = pickCreature(p, true,
                                 [&](int u) { return !(Info(Slots[u].Card).Flags & FUNDEAD); });
            // Leaving here keeps the 6 power in book 4 from being granted without a victim. Undead
            // creatures do not qualify.
            if (!s) return;
            KillSlot(s);
            Post(efRemoved, 600, card, {}, 0, s);
            Players[p].Powers[4] += 6;
            PostPower(card, p, 4, 6, 600);
            break;
        }
        case 77:  // Skeleton Army
            fillFront(70);
            if (!pairs.empty()) Post(efSummoned, 800, card, pairs, 0, 1);
            break;
        case 82:  // Curse
            for (int b = 1; b <= BookCount; ++b)
                ChangePower(enemy, b, -1);
            // One announcement covers all books, with 100 + enemy as its last argument: 100 for
            // player 0, 101 for player 1.
            Post(efPowerChange, 600, card, {}, -1, 100 + enemy);
            hitAll(3, [&](int s) { return creature(s) && !(Info(Slots[s].Card).Flags & FUNDEAD); });
            Post(efDamageList, 800, card, pairs, 3, 19);
            break;
        case 86: {  // Assassination
            // pickCreature does not fit here, since ties on HP go to the higher Attack and card
            // 110 is exempt. Of two creatures with HP 10 and Attack 3 and 5, the second is chosen;
            // only a full tie goes to the lower slot.
            int best = 0;
            for (int s = 1; s <= SlotCount; ++s) {
                if (IsTowerSlot(s) || !ownedBy(s, enemy) || !creature(s) || Slots[s].Card == 110)
                    continue;
                if (!best || Slots[s].HP > Slots[best].HP ||
                    (Slots[s].HP == Slots[best].HP && Slots[s].Attack > Slots[best].Attack))
                    best = s;
            }
            if (!best) break;
            Post(efRemoved, 800, card, {}, 0, best);
            // The kill has to come before PlaceCard, because both use the same slot and the new
            // card 91 would otherwise be the one killed.
            KillSlot(best);
            PlaceCard(91, best, p);
            UpdateAttacks();
            Post(efPlaced, 400, 91, SlotNumbers(best), 0, best);
            break;
        }
        case 88: {  // Plague
            for (int s = 1; s <= SlotCount; ++s)
                if (!IsTowerSlot(s) && occupied(s) && creature(s) && Slots[s].Card != 110) {
                    KillSlot(s);
                    Post(efRemoved, 500, card, {}, 0, s);
                }
            // Counted after the killing, so slots just emptied can be filled. At most two cards 70
            // are placed, front line first: if player 1 keeps a building in slot 7, they go to 8
            // and 9.
            int placed = 0;
            for (int s = p * 6 + 1; s <= p * 6 + 5 && placed < 2; ++s)
                if (!occupied(s)) {
                    PlaceCard(70, s, p);
                    pairs.AddPair(s, Slots[s].Card);
                    ++placed;
                }
            UpdateAttacks();
            if (!pairs.empty()) Post(efSummoned, 800, card, pairs, 0, 1);
            break;
        }
        case 89:  // Rust
            // Follows the pattern of Burnout: 107 blocks it, enchantments are stripped if there
            // are any, and only otherwise does each book lose 2 power.
            if (TowerCard(enemy) == 107) return;
            if (Players[enemy].EnchantCount > 0) {
                while (Players[enemy].EnchantCount > 0)
                    RemoveEnchantment(enemy, 0);
            } else {
                for (int b = 1; b <= BookCount; ++b)
                    ChangePower(enemy, b, -2);
                Post(efPowerChange, 500, card, {}, -2, 100 + enemy);
            }
            break;
        case 124:  // Acid Fog
            hitAll(3, [&](int s) { return Slots[s].Owner == enemy && creature(s); });
            Post(efDamageList, 800, card, pairs, 3, 7);
            break;
        case 126:
        case 127: {  // Ice Arrow, Firebolt
            // Collects the enemy creatures and buildings nearest to the caster. A smaller distance
            // restarts the list and an equal one extends it, so distances 2, 1, 1 leave the last
            // two slots.
            int list[SlotCount], n = 0, best = 1000;
            for (int s = 1; s <= SlotCount; ++s) {
                if (!ownedBy(s, enemy)) continue;
                int kind = Kind(s);
                if (kind != ckCreature && kind != ckBuilding) continue;
                int d = Nearest[p][s];
                if (d < best) {
                    best = d;
                    n = 0;
                }
                if (d == best) list[n++] = s;
            }
            if (n == 0) return;
            // The generator is used only when there is a real choice. Drawing for a single target
            // as well would shift every later random result of the duel.
            int s = n == 1 ? list[0] : list[Random(static_cast<uint32_t>(n))];
            int dealt = Damage(s, card == 126 ? 5 : 6, 0, card);
            if (dealt >= 1) Post(efDamageList, 600, card, EffectPair(s, dealt), dealt, 14);
            break;
        }
        case 132:  // Lesser Fire Storm
            hitAll(attack, [&](int s) { return Slots[s].Owner == enemy; });
            Post(efDamageList, 800, card, pairs, attack, 1);
            break;
        case 138:  // Greater Curse
            for (int b = 1; b <= BookCount; ++b)
                ChangePower(enemy, b, -2);
            Post(efPowerChange, 600, card, {}, -2, 100 + enemy);
            break;
        default:
            break;
    }
    // Runs once after the whole spell, so damage to several slots is complete before the duel is
    // settled.
    Settle();
}

// ---------------------------------------------------------------------------
// Magic towers

void TDuel::RemoveBookCard(int book, int pos) {
    // The check precedes any change, so a bad position throws with the books intact. The removal
    // applies to CurPlayer only.
    if (book < 1 || book > BookCount || pos < 0 || pos >= BookSize)
        throw ERangeError("Book position out of range");
    TDuelPlayer& p = Players[CurPlayer];
    // Books, Costs and Playable are parallel arrays and must move together, or a card would get
    // its neighbour's cost.
    for (int i = pos; i < BookSize - 1; ++i) {
        p.Books[book][i] = p.Books[book][i + 1];
        p.Costs[book][i] = p.Costs[book][i + 1];
        p.Playable[book][i] = p.Playable[book][i + 1];
    }
    p.Books[book][BookSize - 1] = 0;
    p.Costs[book][BookSize - 1] = 0;
    p.Playable[book][BookSize - 1] = 0;
    // The revealed cards moved down by one, so the mark follows: with TopIndex 4 and position 0
    // removed, old positions 1 to 4 are now 0 to 3. An index of -1 stays as it is.
    if (p.TopIndex[book] >= 0) --p.TopIndex[book];
    Post(efBookCardRemoved, 0, 0, {}, 0, pos + book * 10);
}

void TDuel::UpgradeSlot(int slot) {
    TSlot& s = Slots[slot];
    // Only the low byte of Upgrade is the next card's id, and 0 means there is none.
    int next = Info(s.Card).Upgrade & 0xFF;
    if (!s.Occupied() || next == 0) return;
    const TCardInfo& oldInfo = Info(s.Card);
    const TCardInfo& newInfo = Info(next);
    // Damage already taken is kept: a unit at 6 of 10 HP whose new card has Life 15 goes to 6 + 15
    // - 10 = 11. The result is clamped because HP is stored in a signed byte.
    int hp = s.HP + newInfo.Life - oldInfo.Life;
    s.Card = static_cast<uint8_t>(next);
    s.HP = static_cast<int8_t>(hp < -128 ? -128 : hp > 127 ? 127 : hp);
    s.MaxHP = static_cast<int8_t>(newInfo.Life);
    // Both attack values restart from the new card, which drops any bonus; BuildTower restores
    // these through UpdateAttacks after its upgrades.
    s.BaseAttack = s.Attack = static_cast<int8_t>(newInfo.Attack);
    Post(efUpgraded, 500, next, SlotNumbers(slot), 0, slot);
}

void TDuel::BuildTower(int card) {
    const int p = CurPlayer;
    TDuelPlayer& me = Players[p];
    const int book = Info(card).Book;
    const int tower = TowerSlot(p);
    // Only the card id changes here, so the tower's current HP carries over; its maximum follows
    // in UpdateMaxHP at the end.
    Slots[tower].Card = static_cast<uint8_t>(card);
    Post(efUpgraded, 300, card, SlotNumbers(tower), 0, tower);

    // Shows position 5 of the four element books in one announcement.
    auto revealFifth = [&]() {
        TEffectBytes ids;
        for (int b = 1; b <= 4; ++b) {
            // The mark moves to 5 even if that position is empty; an empty one is merely left out
            // of the announcement.
            me.TopIndex[b] = 5;
            if (me.Books[b][5]) ids.push_back(me.Books[b][5]);
        }
        Post(efCardsRevealed, 500, 0, ids);
    };
    if (card == 102) {
        // Position 0 of book 5 now offers the follow-up tower 107, which is why the removal
        // further down spares book 5 for card 102.
        me.Books[5][0] = 107;
        Post(efBookCardReplaced, 40, 107, {}, 0, 102);
        revealFifth();
    } else if (card == 107) {
        revealFifth();
    } else if (book >= 1 && book <= 4) {
        int upgrade = Info(card).Upgrade & 0xFF;
        if (upgrade) {
            me.Books[book][0] = static_cast<uint8_t>(upgrade);
            Post(efBookCardReplaced, 400, upgrade, {}, 0, card);
        }
        int top = IsFirstElementTower(card) ? 6 : 8;
        // Starts above the old mark so that cards already shown are not announced again: a first
        // tower with TopIndex 4 announces positions 5 and 6. TopIndex itself must therefore be
        // written only after this loop.
        for (int pos = me.TopIndex[book] + 1; pos <= top; ++pos)
            if (me.Books[book][pos]) Post(efCardsRevealed, 400, 0, {me.Books[book][pos]});
        if (IsLastTower(card)) {
            TEffectBytes ids;
            for (int b = 1; b <= BookCount; ++b) {
                if (b == book) continue;
                // A last tower also reveals one more card in each other book, up to the end of the
                // book.
                if (me.TopIndex[b] < BookSize - 1) ++me.TopIndex[b];
                int shown = me.TopIndex[b] >= 0 ? me.Books[b][me.TopIndex[b]] : 0;
                if (shown) ids.push_back(static_cast<uint8_t>(shown));
            }
            Post(efCardsRevealed, 400, 0, ids);
        }
        me.TopIndex[book] = static_cast<int8_t>(top);
    }

    // Choosing a first tower gives up position 0 of the other element books. This follows the
    // reveals because each removal shifts positions and lowers TopIndex, for instance from 5 to 4
    // after card 102.
    if (IsFirstElementTower(card) || card == 102) {
        for (int b = 1; b <= 4; ++b)
            if (b != book) RemoveBookCard(b, 0);
        if (card != 102) RemoveBookCard(5, 0);
    }
    // Taking out position 0 turns the mark of 8 set above into 7, with the same cards still
    // revealed.
    if (IsLastTower(card)) RemoveBookCard(book, 0);

    // These three towers improve cards 70 and 72 to 71 and 73, both those still in book 4 and
    // those the player already has on the board.
    if (card == 75 || card == 80 || card == 90) {
        for (int i = 0; i < BookSize; ++i) {
            uint8_t& c = me.Books[4][i];
            if (c == 70 || c == 72) {
                int next = c == 70 ? 71 : 73;
                // Posted before the assignment, since c is a reference into the book and must
                // still hold the old id here.
                Post(efBookCardReplaced, 400, next, {}, 0, c);
                c = static_cast<uint8_t>(next);
            }
        }
        for (int s = 1; s <= SlotCount; ++s)
            if (Slots[s].Occupied() && Slots[s].Owner == p &&
                (Slots[s].Card == 70 || Slots[s].Card == 72))
                UpgradeSlot(s);
    }
    // These come last because they depend on the tower, the upgraded units and the shifted books
    // all being in their final state.
    UpdateMaxHP();
    UpdateAttacks();
    UpdateCosts();
    Post(efPause, 1000, 0);
}

}  // namespace orv
