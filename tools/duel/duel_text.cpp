/*
 * Turns duels, moves and effects into text for people and JSON for programs. The JSON is put
 * together from the inside out: small objects are joined into arrays by hand, and those go into
 * the outer object as raw text. Helpers shared by both forms name cards and describe effects, so
 * the two outputs agree in wording. Nothing here changes the duel; each function builds a new
 * string from a const reference. Books, slots and enchantments count from 1, but positions within
 * a book count from 0.
 */
#include "tools/duel/duel_text.h"

#include <cstdio>

#include "game/rules/board_tables.h"
#include "tools/duel/cli.h"

namespace orv::duel_tool {
namespace {

// A separator as a string, so that "+" appends (GCC 12 warns on prepending to a temporary).
std::string Sep(bool cond, const char* yes, const char* no) {
    return cond ? yes : no;
}

// The range test guards the table, so a kind outside 0 to 5 gives "?" instead of a read past the
// end.
const char* KindName(int kind) {
    static const char* const names[] = {"-",        "creature",    "spell",
                                        "building", "enchantment", "tower"};
    return kind >= 0 && kind <= 5 ? names[kind] : "?";
}

// Any state other than the two named ones reads as empty.
const char* StateName(int state) {
    return state == ssPlaced ? "placed" : state == ssReady ? "ready" : "empty";
}

// The two special controllers are tested first; any other value is printed as a computer level.
std::string ControllerName(int c) {
    if (c == RemoteController) return "remote";
    if (c == HumanController) return "human";
    return "computer level " + std::to_string(c);
}

std::string PowerTarget(int target) {
    // From 100 on the target means all powers of one player: 101 is player 1.
    if (target >= 100) return "player " + std::to_string(target - 100) + " all powers";
    // Below 100 the target is player * 5 + book with books 1 to 5, so the fifth book leaves
    // remainder 0 and looks like the next player. Target 7 is player 1, book 2. Target 5 first
    // gives player 1, book 0, and is put right to player 0, book 5.
    int player = target / 5, book = target % 5;
    if (book == 0) {  // book 5 of the player before
        --player;
        book = 5;
    }
    return "player " + std::to_string(player) + " " + BookName(book);
}

// Reads the effect's bytes two at a time as a slot and a number, which is a card id when cards is
// true. The bytes 3, 5, 4, 2 give "slot 3: 5, slot 4: 2".
std::string Pairs(const TEffect& e, const TDuel& d, bool cards) {
    std::vector<uint8_t> b = e.Bytes();
    std::string out;
    // Testing i + 1 leaves out an odd last byte and also holds for an empty list, where size() - 1
    // would wrap around.
    for (size_t i = 0; i + 1 < b.size(); i += 2) {
        if (!out.empty()) out += ", ";
        out += "slot " + std::to_string(b[i]) + ": " +
               (cards ? CardName(d, b[i + 1]) : std::to_string(b[i + 1]));
    }
    return out;
}

}  // namespace

std::string CardName(const TDuel& d, int card) {
    // The range is checked before Info is called. An id outside it, or a card without a name, is
    // shown by number, such as "#12".
    if (card >= FirstCardId && card <= LastCardId && !d.Info(card).Name.empty())
        return d.Info(card).Name;
    std::string id = "#";
    id += std::to_string(card);
    return id;
}

// Builds the report in short pieces, each formatted into a fixed buffer and appended at once. The
// book and enchantment lists can therefore grow past the buffer's size, and snprintf cuts a single
// overlong piece instead of overrunning.
std::string DuelText(const TDuel& d) {
    std::string out;
    char line[256];
    for (int pl = 0; pl < 2; ++pl) {
        const TDuelPlayer& p = d.Players[pl];
        // The mark for the player to move is left out once there is a winner.
        std::snprintf(line, sizeof line, "Player %d%s%s (%s, portrait %d)%s\n", pl,
                      p.PlayerName.Length ? " " : "", p.PlayerName.Str().c_str(),
                      ControllerName(p.Controller).c_str(), p.Avatar,
                      d.CurPlayer == pl && d.Winner < 0 ? "  <- to move" : "");
        out += line;
        out += "  powers:";
        for (int b = 1; b <= BookCount; ++b) {
            std::snprintf(line, sizeof line, " %s %d (+%d)", BookNames[b].c_str(), p.Powers[b],
                          p.Growth[b]);
            out += line;
        }
        out += "\n  enchantments:";
        if (p.EnchantCount == 0) out += " none";
        // Enchantments fill places 1 to EnchantCount, so the last one is at EnchantCount itself
        // and gets no comma.
        for (int i = 1; i <= p.EnchantCount; ++i) {
            out += " ";
            out += CardName(d, p.Enchantments[i]);
            if (i < p.EnchantCount) out += ",";
        }
        out += "\n";
        for (int b = 1; b <= BookCount; ++b) {
            std::snprintf(line, sizeof line, "  %-6s (visible 0..%d):", BookNames[b].c_str(),
                          p.TopIndex[b]);
            out += line;
            for (int i = 0; i < BookSize; ++i) {
                int c = p.Books[b][i];
                // A zero is an empty position. It is skipped rather than ending the loop, as later
                // positions may still hold cards.
                if (!c) continue;
                // The number in brackets is the cost, a star marks a card that is visible and
                // playable, and parentheses mark a hidden one. With TopIndex 1, card 12 of cost 4
                // prints as "12 Name [4]*" at position 1 if playable, and as "(12 Name [4])" at
                // position 2.
                std::snprintf(line, sizeof line, " %s%d %s [%d]%s%s", i > p.TopIndex[b] ? "(" : "",
                              c, CardName(d, c).c_str(), p.Costs[b][i],
                              p.Playable[b][i] && i <= p.TopIndex[b] ? "*" : "",
                              i > p.TopIndex[b] ? ")" : "");
                out += line;
            }
            out += "\n";
        }
    }
    out += "Board:\n";
    for (int s = 1; s <= SlotCount; ++s) {
        const TSlot& slot = d.Slots[s];
        if (!slot.Occupied()) {
            std::snprintf(line, sizeof line, "  %2d  -\n", s);
        } else {
            // Info is read only for an occupied slot. Bit 2 of Control marks a unit that has been
            // taken over; the JSON tests the same bit.
            std::snprintf(line, sizeof line,
                          "  %2d  %-22s %s  attack %d  HP %d/%d  owner %d  %s%s\n", s,
                          CardName(d, slot.Card).c_str(), KindName(d.Info(slot.Card).Kind),
                          slot.Attack, slot.HP, slot.MaxHP, slot.Owner, StateName(slot.State),
                          (slot.Control & 2) ? "  (taken over)" : "");
        }
        out += line;
    }
    // The number's string is a temporary that lasts until snprintf returns, long enough to be
    // copied into the line.
    std::snprintf(line, sizeof line, "Turn %d, player to move %d, winner %s\n", d.TurnCount,
                  d.CurPlayer, d.Winner < 0 ? "none yet" : std::to_string(d.Winner).c_str());
    out += line;
    return out;
}

// Gives the same position as DuelText in one object, with more detail: hidden cards, raw numbers
// and the duel's seed and flags are fields of their own.
std::string DuelJson(const TDuel& d) {
    std::string players = "[";
    for (int pl = 0; pl < 2; ++pl) {
        const TDuelPlayer& p = d.Players[pl];
        // Each array starts with its opening bracket. The closing one is added where the array is
        // handed to Raw, which must get complete JSON.
        std::string powers = "[", growth = "[", books = "[", enchantments = "[";
        for (int b = 1; b <= BookCount; ++b) {
            powers += Sep(b > 1, ",", "") + std::to_string(p.Powers[b]);
            growth += Sep(b > 1, ",", "") + std::to_string(p.Growth[b]);
            std::string cards = "[";
            // The comma can't depend on i, because empty positions are skipped: the first card may
            // stand at any position.
            bool first = true;
            for (int i = 0; i < BookSize; ++i) {
                int c = p.Books[b][i];
                if (!c) continue;
                // Unlike the star in DuelText, "playable" is the stored flag even for a hidden
                // card, so a reader has to look at "visible" too.
                cards +=
                    Sep(first, "", ",") + TJson()
                                              .Field("position", static_cast<int64_t>(i))
                                              .Field("card", static_cast<int64_t>(c))
                                              .Field("name", CardName(d, c))
                                              .Field("cost", static_cast<int64_t>(p.Costs[b][i]))
                                              .Field("visible", i <= p.TopIndex[b])
                                              .Field("playable", p.Playable[b][i] != 0)
                                              .Str();
                first = false;
            }
            cards += "]";
            books +=
                Sep(b > 1, ",", "") + TJson()
                                          .Field("book", BookNames[b])
                                          .Field("topIndex", static_cast<int64_t>(p.TopIndex[b]))
                                          .Raw("cards", cards)
                                          .Str();
        }
        for (int i = 1; i <= p.EnchantCount; ++i)
            enchantments += Sep(i > 1, ",", "") + std::to_string(p.Enchantments[i]);
        players += Sep(pl, ",", "") + TJson()
                                          .Field("player", static_cast<int64_t>(pl))
                                          .Field("name", p.PlayerName.Str())
                                          .Field("controller", static_cast<int64_t>(p.Controller))
                                          .Field("avatar", static_cast<int64_t>(p.Avatar))
                                          .Raw("powers", powers + "]")
                                          .Raw("growth", growth + "]")
                                          .Raw("enchantments", enchantments + "]")
                                          .Raw("books", books + "]")
                                          .Str();
    }
    std::string slots = "[";
    for (int s = 1; s <= SlotCount; ++s) {
        const TSlot& slot = d.Slots[s];
        TJson j;
        j.Field("slot", static_cast<int64_t>(s));
        // An empty slot still gets an object, with only its number. The array thus has SlotCount
        // entries, and slot s is at index s - 1.
        if (slot.Occupied())
            j.Field("card", static_cast<int64_t>(slot.Card))
                .Field("name", CardName(d, slot.Card))
                .Field("attack", static_cast<int64_t>(slot.Attack))
                .Field("hp", static_cast<int64_t>(slot.HP))
                .Field("maxHp", static_cast<int64_t>(slot.MaxHP))
                .Field("owner", static_cast<int64_t>(slot.Owner))
                .Field("state", StateName(slot.State))
                .Field("takenOver", (slot.Control & 2) != 0);
        slots += Sep(s > 1, ",", "") + j.Str();
    }
    // Text and numbers go through Field, while the finished arrays go through Raw so that they
    // stay arrays and don't become quoted strings.
    return TJson()
        .Field("curPlayer", static_cast<int64_t>(d.CurPlayer))
        .Field("winner", static_cast<int64_t>(d.Winner))
        .Field("turn", static_cast<int64_t>(d.TurnCount))
        .Field("seed", static_cast<int64_t>(d.Seed))
        .Field("vitalSlots", static_cast<int64_t>(d.VitalSlots))
        .Field("heroFlags", static_cast<int64_t>(d.HeroFlags))
        .Raw("players", players + "]")
        .Raw("slots", slots + "]")
        .Str();
}

// A negative card is a pass and must return before the card's Info is read. The cost is looked up
// for CurPlayer, so d has to be the position before the move is made.
std::string MoveText(const TDuel& d, const TMove& m) {
    if (m.Card < 0) return "pass";
    std::string s = std::to_string(m.Card) + " " + CardName(d, m.Card) + " (" +
                    KindName(d.Info(m.Card).Kind) + ", cost " +
                    std::to_string(d.CardCost(d.CurPlayer, m.Card)) + ")";
    if (m.Slot) s += " to slot " + std::to_string(m.Slot);
    return s;
}

std::string MoveJson(const TDuel& d, const TMove& m) {
    TJson j;
    j.Field("card", static_cast<int64_t>(m.Card)).Field("slot", static_cast<int64_t>(m.Slot));
    j.Field("name", m.Card < 0 ? std::string("pass") : CardName(d, m.Card));
    // A pass has no cost field at all, so a reader must not expect one in every move.
    if (m.Card > 0) j.Field("cost", static_cast<int64_t>(d.CardCost(d.CurPlayer, m.Card)));
    return j.Str();
}

// Describes one effect in words. Param, Target and Value change their meaning with Kind: Target is
// a slot in most cases, but a card, a player or a packed number in others, so each case reads them
// in its own way.
std::string EffectWhat(const TEffect& e, const TDuel& d) {
    auto card = [&](int id) { return CardName(d, id); };
    std::string what;
    switch (e.Kind) {
        case efPlaced:
            what = card(e.Param) + " placed in slot " + std::to_string(e.Target);
            break;
        case efHit:
            // Here Param is the attacking slot, not a card as in the cases around it.
            what = "slot " + std::to_string(e.Param) + " hits slot " + std::to_string(e.Target) +
                   " for " + std::to_string(e.Value);
            break;
        case efRemoved:
            what = "the unit in slot " + std::to_string(e.Target) + " is removed";
            break;
        case efBookCardReplaced:
            // Both numbers are card ids: Target is the old card and Param the new one.
            what = card(e.Target) + " in the spell book becomes " + card(e.Param);
            break;
        case efCardsRevealed: {
            what = "cards revealed:";
            // Here each byte is a card id by itself, not half of a pair as in the lists below.
            for (uint8_t c : e.Bytes())
                what += " " + card(c);
            break;
        }
        case efDamageList:
            what = card(e.Param) + " deals damage: " + Pairs(e, d, false);
            break;
        case efHealList:
            what = card(e.Param) + " heals: " + Pairs(e, d, false);
            break;
        case efSummoned:
            // The second number of each pair is the summoned card, so it is printed by name, while
            // damage and healing print amounts.
            what = card(e.Param) + " summons: " + Pairs(e, d, true);
            break;
        case efPowerChange:
            what = card(e.Param) + " changes " + PowerTarget(e.Target) + " by " +
                   std::to_string(e.Value);
            break;
        case efBookCardRemoved:
            // Target packs book * 10 + position: 23 is book 2, position 3. The position is a
            // single digit counted from 0.
            what = "book " + std::to_string(e.Target / 10) + " loses the card at position " +
                   std::to_string(e.Target % 10);
            break;
        case efSlotNumbers:
            // Value holds either an attack or both HP numbers. From 100000 on, the hundred
            // thousands are the maximum and the rest divided by 100 is the current HP: 3001200
            // gives 3001200 / 100000 = 30 and 1200 / 100 = 12, printed as "HP 12/30". Anything
            // smaller is the attack.
            what = "slot " + std::to_string(e.Target) +
                   (e.Value >= 100000 ? " HP " + std::to_string(e.Value % 100000 / 100) + "/" +
                                            std::to_string(e.Value / 100000)
                                      : " attack " + std::to_string(e.Value));
            break;
        case efUpgraded:
            what = "slot " + std::to_string(e.Target) + " becomes " + card(e.Param);
            break;
        case efCostChanged:
            what = card(e.Param) + " now costs " + std::to_string(e.Value);
            break;
        case efControl:
            // The flag works the other way round from what one might expect: zero means taken
            // over, nonzero means given back.
            what = "slot " + std::to_string(e.Target) +
                   (e.Value ? " returns to its owner" : " is taken over");
            break;
        case efEnchantmentAdded:
            what = "enchantment added: " + card(e.Param);
            break;
        case efEnchantmentRemoved:
            what = "enchantment removed from player " + std::to_string(e.Target) + ": " +
                   card(e.Param);
            break;
        case efTurnMarker:
            // One kind covers two events: a nonzero Param is the change of turn, zero is a pass.
            what = e.Param ? "turn handed over" : "pass";
            break;
        case efDuelOver:
            what = "duel over, player " + std::to_string(e.Target) + " wins";
            break;
        case efPause:
            what = "pause";
            break;
        default:
            // A kind without a case of its own is still shown, by its number.
            what = "effect " + std::to_string(e.Kind);
            break;
    }
    return what;
}

std::string EffectText(const TEffect& e, const TDuel& d) {
    // The widths line up the start times and kinds in a list. Two 32-bit numbers at their longest,
    // with the fixed text, take 30 bytes including the final zero, so 48 are enough.
    char head[48];
    std::snprintf(head, sizeof head, "%6d ms  %3d  ", e.Start, e.Kind);
    return head + EffectWhat(e, d);
}

// Carries the raw fields and bytes next to the wording of EffectWhat, so a program can read the
// numbers without parsing the text, even for a kind that has no wording.
std::string EffectJson(const TEffect& e, const TDuel& d) {
    std::string text = "[";
    std::vector<uint8_t> b = e.Bytes();
    // The index serves as the condition for Sep: 0 is false, so the first byte gets no comma.
    for (size_t i = 0; i < b.size(); ++i)
        text += Sep(i, ",", "") + std::to_string(b[i]);
    return TJson()
        .Field("effect", static_cast<int64_t>(e.Kind))
        .Field("start", static_cast<int64_t>(e.Start))
        .Field("duration", static_cast<int64_t>(e.Duration))
        .Field("param", static_cast<int64_t>(e.Param))
        .Field("value", static_cast<int64_t>(e.Value))
        .Field("target", static_cast<int64_t>(e.Target))
        .Raw("bytes", text + "]")
        .Field("text", EffectWhat(e, d))
        .Str();
}

}  // namespace orv::duel_tool
