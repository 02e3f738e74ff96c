// What the combat screen draws: a copy of the duel (powers, enchantments,
// the visible book cards and the twelve slots) that follows the playback of
// a move step by step instead of jumping to the duel's end state, and the
// short animations the effects start (hits, floating numbers, placed and
// removed units, power changes, the card just cast).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/rules/duel.h"

namespace orv {

// One visible card of a spell book, in the order the book panel shows it.
struct TBookCard {
    int card = 0;
    int cost = 0;
    bool playable = false;
    int pos = 0;  // its position in the duel's book
    int x = 0;    // offset inside the book's card row: 2 + 47 n
};

struct TDisplaySlot {
    bool occupied = false;
    int card = 0;
    int owner = 0;
    int attack = 0, hp = 0, maxHP = 0;
};

struct TDisplayPlayer {
    int powers[BookCount + 1] = {};
    std::vector<int> enchantments;                // in order of casting
    std::vector<TBookCard> books[BookCount + 1];  // 1..5
};

struct TDuelDisplay {
    TDisplayPlayer players[2];
    TDisplaySlot slots[SlotCount + 1];  // 1..12
};

// The duel as it stands: every visible card of both players' books (towers
// first, then by catalogue cost), playable as the duel says for its player to
// move, by the card rule for the other.
TDuelDisplay DisplayOf(const TDuel& duel);
// Puts a book's cards in the panel's order and gives them their offsets.
void ArrangeBook(std::vector<TBookCard>& book);

enum TAnimationKind : uint8_t {
    anHit,      // from slot to slot
    anNumber,   // a floating number over a slot (value < 0 damage, > 0 healing)
    anPlaced,   // sparkles around a unit that came into play
    anRemoved,  // a unit fading out of its slot (card, owner kept)
    anPower,    // a power of a player changing (slot = player, book = book; 0: all)
    anCast,     // the card just played, shown over the battlefield
    anControl,  // a unit changing sides
};

struct TAnimation {
    uint8_t kind = anHit;
    int64_t start = 0;  // program clock, ms
    int32_t duration = 0;
    int from = 0, slot = 0;  // slots (anPower: slot = player)
    int value = 0;
    int card = 0, owner = 0, book = 0;

    bool Running(int64_t now) const { return now >= start && now < start + duration; }
    // 0 at the start, 1 at the end.
    double Progress(int64_t now) const {
        if (duration <= 0 || now >= start + duration) return 1;
        return now <= start ? 0 : static_cast<double>(now - start) / duration;
    }
};

}  // namespace orv
