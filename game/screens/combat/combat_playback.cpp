// The playback of one effect of a move: the display copy changes, an
// animation starts, a combat-log line is written and a sound raised.
#include <algorithm>

#include "engine/core/clock.h"
#include "game/rules/card_catalogue.h"
#include "game/screens/combat/combat_logic.h"
#include "game/screens/combat/duel_start.h"

namespace orv {
namespace {

constexpr int32_t NumberMs = 1100;  // a floating number rises this long
constexpr int32_t NumberDelayMs = 200;
// Removed, placed and power animations run at least this long: ApplyEffect takes the larger of the
// effect's own Duration and the constant, so a longer effect keeps its time. Units from efSummoned
// use PlacedMs as it is.
constexpr int32_t RemovedMs = 600;
constexpr int32_t PlacedMs = 1200;
constexpr int32_t PowerMs = 900;

// Gives "?" for an id outside the catalogue range, so a log line can be built without looking up a
// card that isn't there.
std::string CardName(int card) {
    if (card < FirstCardId || card > LastCardId) return "?";
    return CardInfo(card).Name;
}

// Turns a card's name into the tail of a sound event: a name in two words is joined into one after
// "AttackOf".
std::string WithoutBlanks(std::string s) {
    s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
    return s;
}

// Effect bytes are unsigned, but unit numbers may be negative: byte 254 is read as -2.
int SignedByte(uint8_t b) {
    return static_cast<int8_t>(b);
}

std::string JoinNames(const std::vector<int>& cards) {
    std::string text;
    for (int c : cards)
        text += (text.empty() ? "" : ", ") + CardName(c);
    return text;
}

}  // namespace

// The phrase tables read best one case a line.
// clang-format off
std::string TCombatLogic::DamagePhrase(int style, int amount, const std::string& target) {
    // The effect's Target picks the wording here and is not a slot. The phrase follows "deals N
    // damage ", so most cases begin with "to". Only case 14 uses target and only case 13 uses
    // amount.
    switch (style) {
        case 1: return "to all enemies";
        case 2: return "to all creatures and buildings";
        case 3: return "to the 1st defense line";
        case 4: return "to opponent's tower";
        case 5: return "to all, except opponent's tower";
        case 6: return "to non-ice creatures and buildings";
        case 7: return "to all opponent's creatures";
        case 8: return "to all enemies except the tower";
        case 9: return "to all buildings";
        case 10: return "to all undead creatures";
        case 11: return "to all, except the towers";
        case 12: return "to player's tower";
        case 13: return std::to_string(amount) + " HP";
        case 14: return "to " + target;
        case 15: return "to the 2nd defense line";
        case 16: return "to all nearby creatures";
        case 17: return "to all opponent's creatures, except undead ones";
        case 18: return "to the nearest creature or building";
        case 19: return "to all creatures, except undead ones";
        default: return "";
    }
}

std::string TCombatLogic::HealPhrase(int style, const std::string& source,
                                     const std::string& target) {
    // The phrase follows "restores N HP to ", so unlike the damage phrases these carry no "to".
    // Case 4 names the first unit in the list, case 5 the card that heals.
    switch (style) {
        case 1: return "ice creatures and buildings";
        case 2: return "all allies";
        case 3: return "player's tower";
        case 4: return target;
        case 5: return source;
        case 6: return "ally creatures";
        case 7: return "player's buildings";
        case 8: return "all undead creatures";
        default: return "";
    }
}

std::string TCombatLogic::PowerName(int book) {
    switch (book) {
        case 1: return "Fire Power";
        case 2: return "Ice Power";
        case 3: return "Nature Power";
        case 4: return "Death Power";
        case 5: return "Craft Power";
        // Book 0 ends up here: efPowerChange passes it when one effect changes the powers of all
        // books.
        default: return "powers";
    }
}
// clang-format on

void TCombatLogic::AddToDisplayBook(int player, int card) {
    // The card's own catalogue entry decides the book; a card whose book lies outside 1 to
    // BookCount is left out of the display.
    const int book = CardInfo(card).Book;
    if (book < 1 || book > BookCount) return;
    auto& cards = display_.players[player].books[book];
    for (const TBookCard& c : cards) {
        // A card already in the book is not added twice, so revealing it again leaves its position
        // and cost alone.
        if (c.card == card) return;
    }
    TBookCard entry;
    entry.card = card;
    entry.cost = CardInfo(card).Cost & 0xFF;
    entry.pos = 0;
    // The new card goes behind the highest position in use: positions 0, 1 and 2 give 3, and an
    // empty book gives 0. The loop runs before push_back so that the entry doesn't count itself.
    for (const TBookCard& c : cards)
        entry.pos = std::max(entry.pos, c.pos + 1);
    cards.push_back(entry);
    ArrangeBook(cards);
}

// Replays one effect on display_, which lags behind duel_: the duel already stands at the end of
// the move, so it is read here only to find a unit's owner. Numbers, cards and powers come from
// the effect or the catalogue, since duel_ may already hold later changes. The meaning of Target,
// Param, Value and the bytes differs from kind to kind.
void TCombatLogic::ApplyEffect(const TEffect& e) {
    const std::vector<uint8_t> bytes = e.Bytes();
    // Taken once at the start because efTurnMarker changes screenPlayer_ while its log line still
    // has to name the player whose turn ended.
    const int mover = screenPlayer_;
    // Board slots count from 1, so 0 is not a slot. Cases that fail this check for their target
    // leave before any animation or log line.
    auto validSlot = [](int s) { return s >= 1 && s <= SlotCount; };
    switch (e.Kind) {
        case efPlaced:
        case efUpgraded: {
            if (!validSlot(e.Target)) break;
            TDisplaySlot& slot = display_.slots[e.Target];
            // The Mage Tower is card 0: an empty slot is told by its flag.
            const int old = slot.occupied ? slot.card : -1;
            const int card = e.Param;
            int owner = mover;
            // The unit's side as the duel ends the move: units raised on their
            // owner's side (a Cemetery's zombie) are not the mover's.
            const TSlot& final = duel_.Slots[e.Target];
            // The final owner counts only if the same card still stands in the slot at the end of
            // the move. If it was replaced or removed later in the move, an upgrade keeps the
            // owner shown so far and a new unit falls to the mover.
            if (final.Occupied() && final.Card == card)
                owner = final.Owner;
            else if (e.Kind == efUpgraded && slot.occupied)
                owner = slot.owner;
            slot.occupied = true;
            slot.card = card;
            slot.owner = owner;
            // Three bytes carry attack, life and maximum life as they were at this moment; with
            // fewer, the unit starts with its catalogue values.
            if (bytes.size() >= 3) {
                slot.attack = SignedByte(bytes[0]);
                slot.hp = SignedByte(bytes[1]);
                slot.maxHP = SignedByte(bytes[2]);
            } else {
                slot.attack = CardInfo(card).Attack;
                slot.hp = slot.maxHP = CardInfo(card).Life;
            }
            Animate(anPlaced, std::max(e.Duration, PlacedMs), 0, e.Target, 0, card, owner);
            // A tower upgrade reads "builds X on Y", and "on Y" is dropped when the slot was empty
            // or held the same card. For other units an upgrade to the same card writes no line.
            if (e.Kind == efUpgraded && CardInfo(card).Kind == ckTower) {
                Log(PlayerName(owner) + " builds " + CardName(card) +
                    (old >= 0 && old != card ? " on " + CardName(old) : ""));
            } else if (e.Kind == efUpgraded) {
                if (old >= 0 && old != card)
                    Log(CardName(old) + " transforms into " + CardName(card));
            } else {
                const bool building = CardInfo(card).Kind == ckBuilding;
                Log(PlayerName(owner) + (building ? " builds " : " summons ") + CardName(card));
            }
            break;
        }
        case efHit: {
            if (!validSlot(e.Target)) break;
            const std::string attacker = SlotName(e.Param);
            const std::string target = SlotName(e.Target);
            Animate(anHit, std::max(e.Duration, 300), e.Param, e.Target, e.Value);
            // The number is negated to show as a loss and starts 200 ms after the hit animation.
            Animate(anNumber, NumberMs, 0, e.Target, -e.Value, 0, 0, 0, NumberDelayMs);
            TDisplaySlot& slot = display_.slots[e.Target];
            // Life may drop to zero or below here; the unit stays on the board until its own
            // efRemoved effect arrives.
            if (slot.occupied) slot.hp -= e.Value;
            // -2 stands for no attacking unit, when Param is no slot or the slot is empty. Zero
            // can't serve for that because it is the Mage Tower's id, hence the test for card >= 0
            // below.
            const int card = validSlot(e.Param) && display_.slots[e.Param].occupied
                                 ? display_.slots[e.Param].card
                                 : -2;
            if (card >= 0) {
                const TCardInfo& info = CardInfo(card);
                std::string sound = "Sound\\Play\\AttackMelee";
                // The order of the tests sets the priority: a card's own sound wins over the one
                // for attacking all, that over the ranged one, and melee is left for the rest.
                if (info.Flags & FOWNSOUND)
                    sound = "Sound\\Play\\AttackOf" + WithoutBlanks(info.Name);
                else if (info.Flags & FATTACKSALL)
                    sound = "Sound\\Play\\AttackAll";
                else if (info.Flags & FRANGEATTACK)
                    sound = "Sound\\Play\\AttackRanged";
                output_.Signal(sound, 0);
            }
            Log(attacker + " deals " + std::to_string(e.Value) + " damage to " + target);
            break;
        }
        case efRemoved: {
            if (!validSlot(e.Target)) break;
            TDisplaySlot& slot = display_.slots[e.Target];
            if (!slot.occupied) break;
            // Card, kind and owner must be read before the slot is reset below, as slot is a
            // reference and the animation, sound and log line still need them.
            const int card = slot.card;
            const bool creature = CardInfo(card).Kind == ckCreature;
            Animate(anRemoved, std::max(e.Duration, RemovedMs), 0, e.Target, 0, card, slot.owner);
            slot = TDisplaySlot{};
            output_.Signal(creature ? "Sound\\Play\\CreatureDie" : "Sound\\Play\\BuildingDie", 0);
            Log(CardName(card) + (creature ? " dies" : " is destroyed"));
            break;
        }
        case efBookCardReplaced: {
            for (auto& book : display_.players[mover].books) {
                for (TBookCard& c : book) {
                    if (c.card == e.Target) {
                        // The new card keeps the old one's position, but its cost returns to the
                        // catalogue value, so a cost set earlier by efCostChanged does not carry
                        // over.
                        c.card = e.Param;
                        c.cost = CardInfo(e.Param).Cost & 0xFF;
                    }
                }
                ArrangeBook(book);
            }
            break;
        }
        case efCardsRevealed: {
            // Each byte is one card id. All are added to the mover's display books before the log
            // line is chosen; only the line depends on who is watching.
            std::vector<int> cards(bytes.begin(), bytes.end());
            for (int c : cards)
                AddToDisplayBook(mover, c);
            output_.Signal("Sound\\Play\\NewCards", 0);
            // The names of another player's cards stay hidden.
            const bool own = LocalHuman(mover);
            const std::string who = PlayerName(mover);
            if (cards.size() == 1 && !own)
                Log(who + " receives a new card");
            else if (cards.size() == 1)
                Log(who + " receives a card: " + JoinNames(cards));
            else if (own && !cards.empty())
                Log(who + " receives cards: " + JoinNames(cards));
            else if (!cards.empty())
                Log(who + " receives " + std::to_string(cards.size()) + " new cards");
            break;
        }
        case efDamageList:
        case efHealList: {
            const bool damage = e.Kind == efDamageList;
            std::string target;
            // The bytes are pairs of slot and amount: 3, 5, 7, 2 means 5 for slot 3 and 2 for slot
            // 7. An odd byte at the end is ignored.
            for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
                const int s = bytes[i], amount = bytes[i + 1];
                if (!validSlot(s)) continue;
                // The first valid slot names the target for the phrases that mention a single
                // unit, even if its amount is 0.
                if (target.empty()) target = SlotName(s);
                TDisplaySlot& slot = display_.slots[s];
                if (slot.occupied) {
                    // Healing stops at the maximum, so 8 of 10 healed by 5 shows 10, while the
                    // floating number still says 5. Damage has no lower limit.
                    slot.hp = damage ? slot.hp - amount : std::min(slot.maxHP, slot.hp + amount);
                }
                if (amount != 0) Animate(anNumber, NumberMs, 0, s, damage ? -amount : amount);
            }
            const std::string source = CardName(e.Param);
            if (damage) {
                Log(source + " deals " + std::to_string(e.Value) + " damage " +
                    DamagePhrase(e.Target, e.Value, target));
            } else {
                Log(source + " restores " + std::to_string(e.Value) + " HP to " +
                    HealPhrase(e.Target, source, target));
            }
            break;
        }
        case efSummoned: {
            std::vector<int> cards;
            // The bytes are pairs of slot and card id; a pair with a bad slot or an id past the
            // last card is skipped.
            for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
                const int s = bytes[i], card = bytes[i + 1];
                if (!validSlot(s) || card > LastCardId) continue;
                TDisplaySlot& slot = display_.slots[s];
                const TSlot& final = duel_.Slots[s];
                slot.occupied = true;
                slot.card = card;
                slot.owner = final.Occupied() && final.Card == card ? final.Owner : mover;
                // A nonzero Value packs the same numbers for every unit summoned: 1290 is 5 * 256
                // + 10, so attack 5 and life 10. Zero means each card's catalogue values.
                if (e.Value != 0) {
                    slot.attack = e.Value >> 8;
                    slot.hp = e.Value & 255;
                } else {
                    slot.attack = CardInfo(card).Attack;
                    slot.hp = CardInfo(card).Life;
                }
                // The maximum is never below the life the unit arrives with: life 10 on a card
                // listed with 8 gives a maximum of 10.
                slot.maxHP = std::max<int>(slot.hp, CardInfo(card).Life);
                cards.push_back(card);
                Animate(anPlaced, PlacedMs, 0, s, 0, card, slot.owner);
            }
            std::string what = JoinNames(cards);
            // For these two Target values a group word replaces the list of names, which would
            // repeat one card for each slot.
            if (e.Target == 1) what = "skeletons";
            if (e.Target == 4) what = "ice walls";
            Log(CardName(e.Param) + " summons " + what);
            break;
        }
        case efPowerChange: {
            int player, first, last;
            // From 100 up, the effect covers all powers of one player: 100 is player 0, 101 player
            // 1. Below that, Target counts powers in fives, player 0 first: 7 gives (7 - 1) / 5 =
            // 1 and (7 - 1) % 5 + 1 = 2, which is player 1's Ice Power.
            if (e.Target >= 100) {
                player = (e.Target - 100) & 1;
                first = 1, last = BookCount;
            } else {
                player = ((e.Target - 1) / 5) & 1;
                first = last = (e.Target - 1) % 5 + 1;
            }
            for (int b = first; b <= last; ++b) {
                int& power = display_.players[player].powers[b];
                // A shown power stops at 0: 3 changed by -5 becomes 0, though the animation and
                // the log line still give the full 5.
                power = std::max(0, power + e.Value);
            }
            // The slot argument carries the player here, and the book is 0 when all powers change.
            Animate(anPower, std::max(e.Duration, PowerMs), 0, player, e.Value, 0, 0,
                    first == last ? first : 0);
            Log(CardName(e.Param) + (e.Value >= 0 ? " increases " : " decreases ") +
                (player == mover ? "player's " : "opponent's ") +
                PowerName(first == last ? first : 0) + " by " + std::to_string(std::abs(e.Value)));
            break;
        }
        case efBookCardRemoved: {
            // Target holds book and position as two digits: 23 is the card at position 3 of book
            // 2.
            const int book = e.Target / 10, pos = e.Target % 10;
            if (book < 1 || book > BookCount) break;
            auto& cards = display_.players[mover].books[book];
            std::erase_if(cards, [pos](const TBookCard& c) { return c.pos == pos; });
            // Later cards move down by one to close the gap, so positions in further effects refer
            // to the shortened book. This has to come before ArrangeBook.
            for (TBookCard& c : cards) {
                if (c.pos > pos) --c.pos;
            }
            ArrangeBook(cards);
            break;
        }
        case efSlotNumbers: {
            if (!validSlot(e.Target)) break;
            TDisplaySlot& slot = display_.slots[e.Target];
            // From 100 up, Value holds life and maximum life: 3002500 gives 3002500 / 100 % 1000 =
            // 25 and 3002500 / 100000 = 30, and the attack stays. Smaller values, negative ones
            // included, set the attack alone.
            if (e.Value >= 100) {
                slot.hp = e.Value / 100 % 1000;
                slot.maxHP = e.Value / 100000;
            } else {
                slot.attack = e.Value;
            }
            break;
        }
        case efCostChanged: {
            for (auto& book : display_.players[mover].books) {
                for (TBookCard& c : book) {
                    if (c.card == e.Param) c.cost = e.Value;
                }
            }
            break;
        }
        case efControl: {
            if (!validSlot(e.Target)) break;
            TDisplaySlot& slot = display_.slots[e.Target];
            if (!slot.occupied) break;
            // Control passes to the other side by flipping the owner, so the same effect serves
            // for taking a unit and for giving it back; Value only picks the log text.
            slot.owner = 1 - slot.owner;
            Animate(anControl, std::max(e.Duration, 600), 0, e.Target, 0, slot.card, slot.owner);
            Log(CardName(slot.card) + (e.Value == 0 ? " temporarily got under opponent's control"
                                                    : " returns back under your control"));
            break;
        }
        case efEnchantmentAdded:
            display_.players[mover].enchantments.push_back(e.Param);
            Log("Tower enchantment installed by " + PlayerName(mover) + ": " + CardName(e.Param));
            break;
        case efEnchantmentRemoved: {
            const int owner = e.Target & 1;
            auto& list = display_.players[owner].enchantments;
            if (!list.empty()) {
                // Value is the place in the list counted from 1. Outside the list, the newest
                // enchantment goes instead; an empty list is left alone and only the line is
                // logged.
                const int k = e.Value;
                if (k >= 1 && k <= static_cast<int>(list.size()))
                    list.erase(list.begin() + (k - 1));
                else
                    list.pop_back();
            }
            Log("Tower enchantment removed from " + PlayerName(owner) + ": " + CardName(e.Param));
            break;
        }
        case efTurnMarker:
            // A marker with Param 0 only logs the skip. The change of sides comes with a marker
            // whose Param is not 0.
            if (e.Param == 0) {
                Log(PlayerName(mover) + " skips turn");
            } else {
                Log("--------------------- " + PlayerName(mover) +
                    " ends turn ---------------------");
                screenPlayer_ = 1 - mover;
                ++shownTurns_;
                // The books on view change only when a person at this computer is next. Against
                // the computer or a remote player, the local player's books stay up during the
                // other side's turn.
                if (LocalHuman(screenPlayer_)) shownPlayer_ = screenPlayer_;
                selected_ = 0;
            }
            break;
        case efDuelOver:
            // The duel counts as over on screen only once playback gets here, not when the rules
            // decide it, so the effects before it are still shown.
            duelOverShown_ = true;
            DuelOver(e.Target & 1);
            break;
        default:
            break;
    }
}

std::string TCombatLogic::EndBoxText(int winner) const {
    // Two people at one computer are told the winner's name; one person, the result.
    const bool bothHere = LocalHuman(0) && LocalHuman(1);
    if (bothHere) return PlayerName(winner) + " won!";
    // With one person here, a win by the computer or the remote player reads as a loss.
    return LocalHuman(winner) ? "You won!" : "You lost!";
}

void TCombatLogic::DuelOver(int winner) {
    const std::string name = PlayerName(winner);
    Log("--- Duel over! " + name + " won! ---");
    // Campaign and online duels offer no rematch: the empty event name leaves the box with just
    // its exit button.
    const bool oneButton = setup_.mode == dmCampaign || setup_.mode == dmOnline;
    output_.AskNewDuel(EndBoxText(winner), oneButton ? "" : "COMBAT\\NEWDUEL", "COMBAT\\GAMEOVER");
    output_.Signal(LocalHuman(winner) ? "Sound\\Play\\DuelWon" : "Sound\\Play\\DuelLost", 0);
    output_.Signal("Sound\\PlayMusic\\None", 0);
    // The music is stopped first, then the menu music is set to fall due 6000 ms from now, leaving
    // a quiet gap for the win or loss sound.
    MenuMusicDue() = TickCount() + MusicReturnMs;
    selected_ = 0;
}

}  // namespace orv
