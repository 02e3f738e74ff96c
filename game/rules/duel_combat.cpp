// Placing units, attacks, damage and healing, deaths, the trigger queue and
// the recomputation of maximum HP and attack.
#include <cmath>

#include "engine/core/exceptions.h"
#include "engine/core/log.h"
#include "engine/core/math_utils.h"
#include "game/rules/board_tables.h"
#include "game/rules/duel.h"

namespace orv {
namespace {

// Resolves what happens on the board: units are placed, strike, take damage, heal and die, and the
// effects they set off are queued and run. UnitAttack picks a target and DamageHit lowers its HP,
// but a slot is emptied only when RemoveDead passes it to KillSlot, so code that deals damage must
// be followed by that sweep. Effects that have to wait go through PushTrigger to RunTriggers.
// MaxHP and Attack depend on other cards in play, so board changes are followed by UpdateMaxHP and
// UpdateAttacks. Slot numbers are signed bytes, and ToI8 saturates them: 130 is stored as 127
// instead of wrapping.
int8_t ToI8(int v) {
    return static_cast<int8_t>(v < -128 ? -128 : v > 127 ? 127 : v);
}

}  // namespace

TEffectBytes TDuel::SlotNumbers(int slot) const {
    const TSlot& s = Slots[slot];
    return {EffectByte(s.Attack), EffectByte(s.HP), EffectByte(s.MaxHP)};
}

// An emptied slot keeps its old card id, so callers test Occupied first.
bool TDuel::IsBuildingOrTower(int slot) const {
    int kind = Kind(slot);
    return kind == ckBuilding || kind == ckTower;
}

void TDuel::ChangePower(int player, int book, int amount) {
    int32_t& p = Players[player].Powers[book];
    p += amount;
    // Power stops at 0: taking 2 from 1 leaves 0.
    if (p < 0) p = 0;
}

void TDuel::PostPower(int source, int player, int book, int amount, int duration) {
    // Player and book share one number: player 0 gives 1..5 and player 1 gives 6..10, so book 4 of
    // player 1 is 9.
    Post(efPowerChange, duration, source, {}, amount, player * 5 + book);
}

// ---------------------------------------------------------------------------
// Enchantments

void TDuel::AddEnchantment(int player, int card) {
    TDuelPlayer& p = Players[player];
    // The limit here is the array's six places; the limit of four and the ban on duplicates are
    // enforced by CanPlay.
    if (p.EnchantCount >= EnchantmentRoom) throw ERangeError("Enchantment list full");
    p.Enchantments[++p.EnchantCount] = static_cast<uint8_t>(card);
    Post(efEnchantmentAdded, 800, card);
    UpdateMaxHP();
}

void TDuel::RemoveEnchantment(int player, int pos) {
    TDuelPlayer& p = Players[player];
    // A position outside the list is ignored without an event, as is a call on an empty list.
    if (p.EnchantCount == 0 || pos > p.EnchantCount || pos < 0) return;
    if (pos == 0) pos = p.EnchantCount;
    // Posted before the shift, while pos still points at the card being removed.
    Post(efEnchantmentRemoved, 500, p.Enchantments[pos], {}, pos, player);
    // Closing the gap keeps the order of casting, on which "the last one" depends: removing
    // position 1 from a, b, c leaves b, c.
    for (int i = pos; i < p.EnchantCount; ++i)
        p.Enchantments[i] = p.Enchantments[i + 1];
    p.Enchantments[p.EnchantCount] = 0;
    --p.EnchantCount;
    Post(efPause, 400, 0);
    UpdateMaxHP();
}

// ---------------------------------------------------------------------------
// Recomputations

void TDuel::UpdateMaxHP() {
    int extension[2], protection[2], cemetery[2] = {0, 0};
    for (int pl = 0; pl < 2; ++pl) {
        extension[pl] = 3 * Players[pl].CountEnchantment(97);
        protection[pl] = 3 * Players[pl].CountEnchantment(61);
    }
    // Several copies of card 76 add up, 3 HP apiece for their owner's undead creatures.
    for (int s = 1; s <= SlotCount; ++s)
        if (Slots[s].Occupied() && Slots[s].Card == 76) cemetery[Slots[s].Owner & 1] += 3;
    for (int s = 1; s <= SlotCount; ++s) {
        TSlot& slot = Slots[s];
        if (!slot.Occupied()) continue;
        int o = slot.Owner & 1;
        const TCardInfo& info = Info(slot.Card);
        // A card that fits neither branch keeps its present maximum. The tower slot is tested
        // before the kind, so its occupant takes the extension bonus.
        int max = slot.MaxHP;
        if (IsTowerSlot(s) || info.Kind == ckBuilding)
            max = info.Life + extension[o];
        else if (info.Kind == ckCreature)
            max = info.Life + protection[o] + ((info.Flags & FUNDEAD) ? cemetery[o] : 0);
        max = ToI8(max);
        if (max == slot.MaxHP) continue;
        int hp = slot.HP;
        // A higher maximum also gives the difference as HP, while a lower one only caps HP. From
        // 10/20 a bonus of 3 gives 13/23; losing it gives 13/20, not 10/20.
        if (max > slot.MaxHP) hp += max - slot.MaxHP;
        if (hp > max) hp = max;
        slot.MaxHP = static_cast<int8_t>(max);
        slot.HP = ToI8(hp);
        // Packs both numbers into one value: 13/23 becomes 1300 + 2300000 = 2301300.
        Post(efSlotNumbers, 0, 0, {}, slot.HP * 100 + slot.MaxHP * 100000, s);
    }
}

void TDuel::UpdateAttacks() {
    bool necromancer[2] = {false, false};
    for (int s = 1; s <= SlotCount; ++s)
        if (Slots[s].Occupied() && Slots[s].Card == 85) necromancer[Slots[s].Owner & 1] = true;
    for (int s = 1; s <= SlotCount; ++s) {
        TSlot& slot = Slots[s];
        // A unit with no base attack gets no bonuses and so stays unable to strike.
        if (!slot.Occupied() || slot.BaseAttack == 0) continue;
        int o = slot.Owner & 1;
        const TCardInfo& info = Info(slot.Card);
        // Starting from BaseAttack each time keeps bonuses from piling up over repeated calls. An
        // undead creature with base 4, under tower 15 and with a card 85 on its side, always comes
        // to 6.
        int attack = slot.BaseAttack;
        if (info.Kind == ckCreature) {
            if ((HeroAbilities(o) & HeroWarBanner) && s != TowerSlot(o)) ++attack;
            int tower = TowerCard(o);
            if (tower == 15 || tower == 21) ++attack;
            if ((info.Flags & FUNDEAD) && necromancer[o]) ++attack;
        }
        if (attack != slot.Attack) {
            slot.Attack = ToI8(attack);
            Post(efSlotNumbers, 0, 0, {}, attack, s);
        }
    }
}

// Mind Control moves units between masters, whose bonuses differ.
void TDuel::RefreshAfterControlChange() {
    UpdateMaxHP();
    UpdateAttacks();
}

// ---------------------------------------------------------------------------
// Placing and attacking

void TDuel::PlaceCard(int card, int slot, int player) {
    if (slot < 1 || slot > SlotCount) throw EError("Wrong slot");
    // Under these towers the unit enters as its upgrade, so the slot may hold a different id from
    // the one passed in.
    if (card == 70 || card == 72) {
        int tower = TowerCard(player);
        if (tower == 75 || tower == 80 || tower == 90) card = Info(card).Upgrade & 0xFF;
    }
    const TCardInfo& info = Info(card);
    TSlot& s = Slots[slot];
    s.State = ssPlaced;
    s.Owner = static_cast<uint8_t>(player);
    s.Card = static_cast<uint8_t>(card);
    s.BaseAttack = s.Attack = ToI8(info.Attack);
    s.HP = s.MaxHP = ToI8(info.Life);
    s.Control = 0;
    // A ready unit strikes in the EndTurn of the same move; a placed one waits until its owner's
    // next turn begins.
    if (TowerCard(CurPlayer) == 21 || card == 25) s.State = ssReady;
    switch (card) {
        case 41:
            // Arrival effects are queued rather than run, so the unit is completely set up before
            // they act.
            PushTrigger(4);
            break;
        case 52:
            PushTrigger(6);
            break;
        case 87:
            PushTrigger(7);
            break;
        case 99:
            PushTrigger(5);
            break;
        default:
            break;
    }
    UpdateMaxHP();
    UpdateAttacks();
    int other = 1 - player;
    // One trigger per copy. The code carries the slot: slot 3 gives 23 here and 43 in the loop
    // below, which RunTrigger turns back into 3.
    for (int i = 0; i < Players[other].CountEnchantment(40); ++i)
        PushTrigger(slot + 20);
    for (int t = other * 6 + 1; t <= other * 6 + 6; ++t)
        if (Slots[t].Occupied() && Slots[t].Card == 136 && Slots[t].Owner != player)
            PushTrigger(slot + 40);
}

// Watch Tower and Demon-Trapper hurt their attacker before it strikes.
void TDuel::Retaliate(int attacker, int defender) {
    int card = Slots[defender].Card;
    int amount = card == 5 ? 3 : card == 14 ? 5 : 0;
    if (!amount) return;
    // The roles are swapped: the attacker is the target and the defender the source, before the
    // attacker's own blow lands.
    int dealt = Damage(attacker, amount, defender, card);
    if (dealt > 0) {
        Post(efHit, 500, defender, {}, dealt, attacker);
        // RunTriggers sweeps the dead only if something was queued, so UnitAttack still has to
        // check its own unit afterwards.
        RunTriggers();
    }
}

void TDuel::UnitAttack(int row) {
    TSlot& a = Slots[row];
    if (!a.Occupied() || a.Attack == 0) return;
    const TCardInfo& info = Info(a.Card);
    // Copied because a refers to the live slot, which retaliation and triggers can empty or
    // refill.
    const int owner = a.Owner;
    if (info.Flags & FATTACKSALL) {
        for (int t = 1; t <= SlotCount; ++t) {
            if (!Slots[t].Occupied() || Slots[t].Owner == owner) continue;
            if ((info.Flags & FNOTOWERTARGET) && IsTowerSlot(t)) continue;
            Retaliate(row, t);
            if (a.HP < 1) {
                RemoveDead();
                return;
            }
            // The slot may have been emptied, or refilled with a unit that is only ssPlaced;
            // neither may finish this attack.
            if (a.State != ssReady) return;
            // The target can disappear during the retaliation step.
            if (!Slots[t].Occupied()) continue;
            int dealt = Damage(t, a.Attack, row, a.Card);
            Post(efHit, 400, row, {}, dealt, t);
            RunTriggers();
            RemoveDead();
        }
        return;
    }
    // A back-line unit without a ranged attack is blocked by its own side's unit in front. An
    // empty front slot or one under enemy ownership does not block.
    if (IsBackLine(row) && !(info.Flags & FRANGEATTACK)) {
        const TSlot& f = Slots[Front[row]];
        if (f.Occupied() && f.Owner == owner) return;
    }
    int candidates[SlotCount];
    int count = 0;
    int best = 1000;
    for (int t = 1; t <= SlotCount; ++t) {
        const TSlot& s = Slots[t];
        if (t == row || !s.Occupied() || s.Owner == owner) continue;
        int kind = Info(s.Card).Kind;
        if ((info.Flags & FBUILDINGSONLY) && kind != ckBuilding && kind != ckTower) continue;
        if ((info.Flags & FTOWERONLY) && kind != ckTower) continue;
        if ((info.Flags & FNOTOWERTARGET) && IsTowerSlot(t)) continue;
        if (a.Card == 131 && s.Card != HeroCard) continue;
        int d = Dist[row][t];
        // A nearer target discards those collected so far: distances 3, 2, 2 leave the two at 2.
        if (d < best) {
            best = d;
            count = 0;
        }
        if (d == best) candidates[count++] = t;
    }
    if (count == 0) return;
    // Drawn even for a single candidate, so Seed advances whenever a target is found.
    int t = candidates[Random(static_cast<uint32_t>(count))];
    Retaliate(row, t);
    // Deaths from the retaliation are cleared first, so the two checks below see whether attacker
    // and target still stand.
    RemoveDead();
    if (a.State != ssReady) return;
    if (!Slots[t].Occupied()) return;
    int dealt = Damage(t, a.Attack, row, a.Card);
    Post(efHit, 500, row, {}, dealt, t);
    RunTriggers();
    RemoveDead();
}

// ---------------------------------------------------------------------------
// Damage and healing

int TDuel::Damage(int target, int amount, int attackerSlot, int source) {
    return DamageHit(target, amount, attackerSlot, source, false);
}

// Returns the HP actually removed, not the amount asked for. The order matters: doubling or
// halving, then the summed bonus, then the victim's own reductions, then the limits. An
// attackerSlot of 0 means that no unit struck the blow.
int TDuel::DamageHit(int target, int amount, int attackerSlot, int source, bool retaliation) {
    if (target < 1 || target > SlotCount)
        throw ERangeError("Slot out of range: " + std::to_string(target));
    TSlot& t = Slots[target];
    if (!t.Occupied()) return 0;  // emptied since the hit was decided
    const TCardInfo& victim = Info(t.Card);
    const bool structure = victim.Kind == ckBuilding || victim.Kind == ckTower;
    const int owner = t.Owner & 1;
    // Source 0 stands for no card: the hit is neither doubled nor halved and gets no spell bonus.
    const TCardInfo* src = source != 0 ? &Info(source) : nullptr;
    const bool spell = src && src->Kind == ckSpell;

    if (source == 16 || source == 63 || source == 105) {
        if (structure) amount *= 2;
    } else if (src) {
        // Structures take half, rounded up, so 5 becomes 3 and 1 stays 1. FSIEGEATTACK on the
        // source, or tower 43 on the side opposing the victim, lifts this.
        if (structure && !(src->Flags & FSIEGEATTACK) && TowerCard(1 - owner) != 43)
            amount = (amount + 1) / 2;
        if (source == 84 && victim.Kind == ckCreature && t.HP > 15) amount *= 2;
    }

    double bonus = 0;
    for (int s = 1; s <= SlotCount; ++s) {
        const TSlot& u = Slots[s];
        if (!u.Occupied()) continue;
        if (spell && u.Owner == CurPlayer) {
            if (u.Card == 6 || u.Card == 15 || u.Card == 21) bonus += 1;
            if (u.Card == 9) bonus += 1;
            // Half of the amount as it stands after the step above, which is why bonus is a
            // double.
            if (u.Card == 20) bonus += amount / 2.0;
        }
        if (u.Card == 65 && u.Owner == owner) bonus -= 1;
    }

    // Stakes: a retaliation is never answered by another one.
    if (!retaliation && structure && src && !(src->Flags & FRANGEATTACK) && attackerSlot > 0) {
        // Packs a hit of 2 into one code: 255 in the low byte, the struck slot in bits 8..11, the
        // attacker in 12..15 and the amount from 16 up. Slot 6 struck from slot 8 gives 0x286FF.
        // It is queued even if this hit ends up doing no damage.
        for (int i = 0; i < Players[owner].CountEnchantment(10); ++i)
            PushTrigger(255u | (static_cast<uint32_t>(target) << 8) |
                        (static_cast<uint32_t>(attackerSlot) << 12) | (2u << 16));
    }

    if ((HeroAbilities(CurPlayer) & HeroFireMastery) && spell && src->Book == 1) bonus += 2;
    // The added 0.01 pushes a half past the tie, so a bonus of 2.5 is rounded as 2.51.
    if (bonus > 0.01 || bonus < -0.01) amount += static_cast<int>(Round(bonus + 0.01));

    // Comes after the bonuses, so an immunity wipes them out too.
    switch (t.Card) {
        case 18:
            if (spell && src->Book == 1) amount = 0;
            break;
        case 36:
            amount -= 2;
            break;
        case 52:
        case 60:
        case 71:
        case 108:
            amount -= 1;
            break;
        case 104:
            if (spell) amount = 0;
            break;
        case 107:
            if (source == 13 || source == 31) amount = 0;
            break;
        default:
            break;
    }
    if (victim.Flags & FHARDENED) amount -= 1;

    // Nine damage against 4 HP removes and returns 4. The floor at 0 keeps reductions from turning
    // a weak hit into healing.
    int result = amount < t.HP ? amount : t.HP;
    if (result < 0) result = 0;
    t.HP = ToI8(t.HP - result);

    if (structure) {
        // These follow from the hit itself, even when its result is 0.
        if (source == 39) PushTrigger(2);
        if (source == 130) PushTrigger(12 + owner);
    }
    if (victim.Kind == ckTower)
        for (int i = 0; i < Players[owner].CountEnchantment(109); ++i)
            PushTrigger(10 + owner);
    return result;
}

int TDuel::Heal(int slot, int amount) {
    if (slot < 1 || slot > SlotCount)
        throw ERangeError("Slot out of range: " + std::to_string(slot));
    TSlot& s = Slots[slot];
    if (!s.Occupied()) return 0;
    // Healing 5 at 18/20 returns 2. A negative amount is cut to 0 below, so this cannot do harm.
    if (s.HP + amount > s.MaxHP) amount = s.MaxHP - s.HP;
    if (amount < 0) amount = 0;
    s.HP = ToI8(s.HP + amount);
    return amount;
}

// ---------------------------------------------------------------------------
// Deaths

void TDuel::RemoveDead() {
    for (int s = 1; s <= SlotCount; ++s)
        if (Slots[s].Occupied() && Slots[s].HP < 1) {
            // Posted before KillSlot, which may put another unit in the slot straight away.
            Post(efRemoved, 400, 0, {}, 0, s);
            KillSlot(s);
        }
}

void TDuel::KillSlot(int slot) {
    if (slot < 1 || slot > SlotCount)
        throw ERangeError("Slot out of range: " + std::to_string(slot));
    TSlot& dead = Slots[slot];
    if (!dead.Occupied()) return;
    // Emptied before the death effects run, so the nested RemoveDead cannot process this death
    // again and a new unit can take the place. The remaining fields stay readable.
    dead.State = ssEmpty;
    // Copied because a unit raised below overwrites the slot.
    const int card = dead.Card;
    const int owner = dead.Owner & 1;
    const TCardInfo& info = Info(card);

    // Needs 3 power in book 2. The unit returns as ssPlaced, with HP limited by both its printed
    // life and its MaxHP, and the early return skips the other death effects.
    if (card == 34 && Players[owner].Powers[2] > 2) {
        Players[owner].Powers[2] -= 3;
        PostPower(34, owner, 2, -3, 500);
        int life = info.Life < dead.MaxHP ? info.Life : dead.MaxHP;
        dead.State = ssPlaced;
        dead.HP = ToI8(life);
        Post(efSummoned, 800, 34, {EffectByte(slot), 34}, dead.Attack * 256 + life, 3);
        return;
    }
    if (card == 54) {
        TEffectBytes pairs;
        // The list ends at the first 0 or after eight entries. Creatures of both owners are hit,
        // and those brought to 0 are removed by the sweep at the end.
        for (int i = 0; i < 8 && Near[slot][i]; ++i) {
            int n = Near[slot][i];
            if (Slots[n].Occupied() && Kind(n) == ckCreature) {
                int dealt = Damage(n, 9, 0, 54);
                pairs.AddPair(n, dealt);
            }
        }
        if (!pairs.empty()) Post(efDamageList, 600, 54, pairs, 9, 16);
    }
    if (info.Kind == ckCreature) {
        // Undead deaths give nothing to cards 62 and 76, whereas card 78 goes by the fallen card's
        // book.
        const bool living = !(info.Flags & FUNDEAD);
        for (int s = 1; s <= SlotCount; ++s) {
            const TSlot& u = Slots[s];
            if (!u.Occupied()) continue;
            const int uOwner = u.Owner & 1;
            if (u.Card == 62 && living) {
                int enemy = 1 - uOwner;
                if (Players[enemy].Powers[4] > 0) {
                    --Players[enemy].Powers[4];
                    PostPower(62, enemy, 4, -1, 600);
                }
            } else if (u.Card == 78 && info.Book != 4) {
                ++Players[uOwner].Powers[4];
                PostPower(78, uOwner, 4, 1, 600);
            } else if (u.Card == 76 && uOwner == owner && living && !IsTowerSlot(slot) &&
                       !Slots[slot].Occupied()) {
                // One zombie per fallen creature, however many Cemeteries; a
                // fallen hero is not raised.
                PlaceCard(72, slot, uOwner);
                Post(efPlaced, 600, Slots[slot].Card, SlotNumbers(slot), 0, slot);
                UpdateAttacks();
            }
        }
    }
    // Bonuses that came from the fallen card are withdrawn here, before the sweep looks for
    // further dead.
    UpdateMaxHP();
    UpdateAttacks();
    RemoveDead();
}

// ---------------------------------------------------------------------------
// Trigger queue

void TDuel::PushTrigger(uint32_t code) {
    if (Triggers.Count >= MaxTriggers) {
        LogLine("Trigger queue full, dropped " + std::to_string(code));
        return;
    }
    // The tail wraps around the ring: Head 18 with 4 waiting puts the new code at 22 % 20 = 2.
    Triggers.Codes[(Triggers.Head + Triggers.Count) % MaxTriggers] = code;
    ++Triggers.Count;
}

bool TDuel::RunTriggers() {
    bool ran = false;
    while (Triggers.Count > 0) {
        uint32_t code = Triggers.Codes[Triggers.Head];
        Triggers.Codes[Triggers.Head] = 0;
        Triggers.Head = static_cast<uint8_t>((Triggers.Head + 1) % MaxTriggers);
        // The entry is taken off before it runs, so an effect can queue more, and this loop picks
        // those up too.
        --Triggers.Count;
        RunTrigger(code);
        // Sweeping after each trigger lets the next one see the board without the dead.
        RemoveDead();
        ran = true;
    }
    Triggers.Head = 0;
    return ran;
}

void TDuel::RunTrigger(uint32_t code) {
    // Several effects take their side from CurPlayer, so their codes have to run before the turn
    // changes hands.
    const int p = CurPlayer;
    const int enemy = 1 - p;
    if ((code & 0xFF) == 255) {
        int from = (code >> 8) & 15, to = (code >> 12) & 15, amount = (code >> 16) & 255;
        if (from < 1 || from > SlotCount || to < 1 || to > SlotCount || !Slots[to].Occupied())
            return;
        // The hit lands even if the struck building is gone; it then counts as having no source
        // card.
        int source = Slots[from].Occupied() ? Slots[from].Card : 0;
        int dealt = DamageHit(to, amount, from, source, true);
        Post(efHit, 500, from, {}, dealt, to);
        return;
    }
    TEffectBytes pairs;
    switch (code) {
        case 2:  // Master Thief
            RemoveEnchantment(enemy, 0);
            // Stops at 0, although the event reports -2 either way.
            Players[enemy].Powers[5] =
                Players[enemy].Powers[5] < 2 ? 0 : Players[enemy].Powers[5] - 2;
            PostPower(39, enemy, 5, -2, 500);
            break;
        case 4:  // Ice Dragon
            for (int s = 1; s <= SlotCount; ++s) {
                if (!Slots[s].Occupied() || IsTowerSlot(s)) continue;
                // Spares a card 41 that is not ready yet, such as the one whose arrival queued
                // this.
                if (Slots[s].Card == 41 && Slots[s].State != ssReady) continue;
                int dealt = Damage(s, 8, 0, 41);
                if (dealt > 0) {
                    pairs.AddPair(s, dealt);
                }
            }
            if (!pairs.empty()) Post(efDamageList, 600, 41, pairs, 8, 11);
            break;
        case 5: {  // Dwarven Alchemist
            int list[SlotCount], n = 0;
            for (int s = 1; s <= SlotCount; ++s)
                if (Slots[s].Occupied() && Slots[s].Owner == enemy && IsBuildingOrTower(s))
                    list[n++] = s;
            if (n == 0) break;
            int s = list[Random(static_cast<uint32_t>(n))];
            // Source 0 avoids the halving for structures, so the 5 is not cut down to 3.
            int dealt = Damage(s, 5, 0, 0);
            if (dealt > 0) Post(efDamageList, 600, 99, EffectPair(s, dealt), dealt, 14);
            break;
        }
        case 6:  // Dwarf
            ++Players[p].Powers[5];
            PostPower(52, p, 5, 1, 600);
            break;
        case 7:  // Ancient Dragon
            for (int b = 1; b <= BookCount; ++b)
                ChangePower(enemy, b, -2);
            Post(efPowerChange, 800, 87, {}, -2, 100 + enemy);
            break;
        case 10:
        case 11: {  // Stone Gargoyles
            // Code 10 + owner hits the other side: an owner of 0 reaches slots 7..9 and an owner
            // of 1 slots 1..3.
            int first = code == 10 ? 7 : 1;
            int amount = Info(109).Attack;
            for (int s = first; s < first + 3; ++s) {
                if (!Slots[s].Occupied()) continue;
                int dealt = Damage(s, amount, 0, 109);
                if (dealt > 0) {
                    pairs.AddPair(s, dealt);
                }
            }
            if (!pairs.empty()) Post(efDamageList, 500, 109, pairs, amount, 3);
            break;
        }
        case 12:
        case 13: {  // Thief
            // The code was queued as 12 + owner of the struck structure, so that player pays.
            int victim = code - 12;
            for (int b = 1; b <= BookCount; ++b)
                if (Players[victim].Powers[b] > 0) --Players[victim].Powers[b];
            Post(efPowerChange, 800, 130, {}, -1, 100 + victim);
            break;
        }
        default:
            if (code >= 21 && code <= 32) {  // Blizzard Totem
                int s = code - 20;
                int dealt = Damage(s, 3, 0, 40);
                // If the slot has been emptied in the meantime, Damage returns 0 and nothing is
                // posted.
                if (dealt >= 1) Post(efDamageList, 500, 40, EffectPair(s, dealt), 3, 14);
            } else if (code >= 41 && code <= 52) {  // Frozen Totem
                int s = code - 40;
                int dealt = Damage(s, 3, 0, 136);
                if (dealt >= 1) Post(efDamageList, 500, 136, EffectPair(s, dealt), 3, 14);
            }
            break;
    }
}

}  // namespace orv
