/*
 * Compares each reading of the whole keyboard with the one before it and reports presses, releases
 * and auto-repeats. Every Update shifts the stored states by one step, so one reading must be
 * passed once.
 */
#include "engine/host/keyboard_input.h"

#include "engine/core/clock.h"

namespace orv {

uint8_t TKeyboardInput::ModifiersOf(const uint8_t raw[KeyboardStateSize]) {
    auto down = [&](int a, int b) { return (raw[a] & 0x80) || (raw[b] & 0x80); };
    uint8_t m = 0;
    if (down(42, 54)) m |= ModShift;
    if (down(29, 157)) m |= ModControl;
    if (down(56, 184)) m |= ModAlt;
    if (down(219, 220)) m |= ModWindows;
    return m;
}

void TKeyboardInput::Update(const uint8_t raw[KeyboardStateSize], std::vector<TKeyEvent>& out) {
    const int64_t now = TickCount();
    modifiers_ = ModifiersOf(raw);
    const int32_t shift = int32_t{modifiers_} << 16;
    for (int code = 0; code < KeyboardStateSize; ++code) {
        // Bit 1 holds the previous reading and bit 0 this one: a key held, then let go, runs 0, 1,
        // 3, 2, 0.
        const uint8_t s =
            static_cast<uint8_t>(((state_[code] << 1) & 2) | ((raw[code] & 0x80) ? 1 : 0));
        state_[code] = s;
        if (s == 1) {
            out.push_back({true, code + shift});
            repeatKey_ = static_cast<uint8_t>(code);
            nextRepeat_ = now + KeyRepeatDelay;
        } else if (s == 2) {
            out.push_back({false, code + shift});
            if (repeatKey_ == code) repeatKey_ = 0;
        }
    }
    // Counted from now, so a long frame gives one repeat, not a burst of missed ones.
    if (repeatKey_ != 0 && now >= nextRepeat_) {
        nextRepeat_ = now + KeyRepeatInterval;
        out.push_back({true, repeatKey_ + shift});
    }
}

}  // namespace orv
