// The keyboard as the host reads it once per frame: 256 key states by scan
// code (0 up, 1 just pressed, 3 held, 2 just released), the modifier byte and
// the auto-repeat of the most recently pressed key (first after 400 ms, then
// every 80 ms). Update turns one reading into "KBD\KeyDown" and "KBD\KeyUp"
// tags: scan code + (modifier byte shl 16).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/host/host_window.h"

namespace orv {

// Modifier bits.
enum : uint8_t { ModShift = 1, ModControl = 2, ModAlt = 4, ModWindows = 8 };

// Scan codes the host itself looks at.
enum : uint8_t {
    KeyEnter = 0x1C,
    KeyLeftOfOne = 0x29,  // the key left of "1"
    KeyF1 = 0x3B,
    KeyF8 = 0x42,
    KeyF9 = 0x43,
    KeyF11 = 0x57,
    KeyF12 = 0x58,
    KeyPadEnter = 0x9C,
};

constexpr int64_t KeyRepeatDelay = 400;
constexpr int64_t KeyRepeatInterval = 80;

struct TKeyEvent {
    bool down = false;
    int32_t tag = 0;  // scan code + (modifier byte shl 16)
    friend bool operator==(const TKeyEvent&, const TKeyEvent&) = default;
};

class TKeyboardInput {
public:
    // One reading (high bit set: down) at the program clock's now; appends the
    // key events it gives.
    void Update(const uint8_t raw[KeyboardStateSize], std::vector<TKeyEvent>& out);

    // 0 up, 1 just pressed, 3 held, 2 just released.
    uint8_t State(uint8_t code) const { return state_[code]; }
    bool Pressed(uint8_t code) const { return state_[code] == 1; }
    bool Down(uint8_t code) const { return (state_[code] & 1) != 0; }
    uint8_t Modifiers() const { return modifiers_; }
    uint8_t RepeatKey() const { return repeatKey_; }

    static uint8_t ModifiersOf(const uint8_t raw[KeyboardStateSize]);

private:
    uint8_t state_[KeyboardStateSize] = {};
    uint8_t modifiers_ = 0;
    uint8_t repeatKey_ = 0;  // 0 none
    int64_t nextRepeat_ = 0;
};

}  // namespace orv
