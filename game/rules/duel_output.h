// What a duel reports for the screen: the timed effect list (up to 120
// entries) and the combat log. The process-wide instance DuelOutput() is what
// the duel screen plays back; a move reports only when it is given an output,
// so search copies never touch it. Readers on other threads take Lock().
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/core/lock.h"

namespace orv {

// A length byte and up to N bytes; trivially copyable.
template <int N>
struct TShortString {
    uint8_t Length = 0;
    char Chars[N] = {};

    std::string Str() const { return std::string(Chars, Length > N ? N : Length); }
    // Cut to N characters.
    void Set(const std::string& s) {
        Length = static_cast<uint8_t>(s.size() > static_cast<size_t>(N) ? N : s.size());
        for (int i = 0; i < N; ++i)
            Chars[i] = i < Length ? s[i] : '\0';
    }
    bool operator==(const TShortString&) const = default;
};

// A number as an effect text stores it: its low eight bits.
constexpr uint8_t EffectByte(int v) {
    return static_cast<uint8_t>(v & 0xFF);
}

// The raw bytes of an effect's text, built without touching the heap.
struct TEffectBytes {
    uint8_t Length = 0;
    uint8_t Bytes[63] = {};

    TEffectBytes() = default;
    TEffectBytes(std::initializer_list<uint8_t> bytes) {
        for (uint8_t b : bytes)
            push_back(b);
    }
    void push_back(uint8_t b) {
        if (Length < sizeof Bytes) Bytes[Length++] = b;
    }
    // A (slot, amount) pair of a damage or heal list.
    void AddPair(int slot, int amount) {
        push_back(EffectByte(slot));
        push_back(EffectByte(amount));
    }
    bool empty() const { return Length == 0; }
    void clear() { Length = 0; }
};

// A text of one (slot, amount) pair.
inline TEffectBytes EffectPair(int slot, int amount) {
    TEffectBytes pair;
    pair.AddPair(slot, amount);
    return pair;
}

enum TEffectKind : int32_t {
    efPlaced = 2,
    efHit = 4,
    efRemoved = 5,
    efBookCardReplaced = 6,
    efCardsRevealed = 7,
    efDamageList = 8,
    efHealList = 9,
    efSummoned = 10,
    efPowerChange = 11,
    efBookCardRemoved = 13,
    efSlotNumbers = 14,
    efUpgraded = 15,
    efCostChanged = 16,
    efControl = 17,
    efEnchantmentAdded = 20,
    efEnchantmentRemoved = 21,
    efTurnMarker = 100,
    efDuelOver = 101,
    efPause = 200,
};

struct TEffect {
    int32_t Kind = 0;
    int32_t Start = 0;     // ms from the start of the list
    int32_t Duration = 0;  // ms
    int32_t Param = 0;
    int32_t Target = 0;
    int32_t Value = 0;
    TShortString<63> Text;  // raw bytes: numbers, (slot, amount) pairs, card ids

    std::vector<uint8_t> Bytes() const {
        return std::vector<uint8_t>(Text.Chars, Text.Chars + Text.Length);
    }
};

constexpr int MaxEffects = 120;

class TDuelOutput {
public:
    explicit TDuelOutput(const std::string& lockName = "DuelOutput");
    TDuelOutput(const TDuelOutput&) = delete;
    TDuelOutput& operator=(const TDuelOutput&) = delete;

    // Appends an effect starting where the last one ends; dropped past 120.
    void PostEffect(int kind, int duration, int param, const TEffectBytes& text = {}, int value = 0,
                    int target = 0);
    // Appends a line and writes "LogMsg: " + text to the log.
    void CombatLog(const std::string& text);

    // Snapshots and clearing, each under the lock.
    std::vector<TEffect> Effects() const;
    int EffectCount() const;
    bool EffectAt(int index, TEffect& effect) const;
    int EndTime() const;  // Start + Duration of the last entry, 0 when empty
    void ClearEffects();
    std::vector<std::string> CombatLogLines() const;
    int CombatLogCount() const;
    void ClearCombatLog();
    void Clear();  // both

    // For a reader that wants several calls to see one state.
    TMyCriticalSection& Lock() const { return lock_; }

private:
    mutable TMyCriticalSection lock_;
    std::vector<TEffect> effects_;        // guarded by lock_
    int endTime_ = 0;                     // guarded by lock_
    std::vector<std::string> combatLog_;  // guarded by lock_
};

// The process-wide output played back by the duel screen.
TDuelOutput& DuelOutput();

}  // namespace orv
