// Key states, the modifier byte and auto-repeat, read once per frame, with the manual clock.
#include "engine/host/keyboard_input.h"

#include <gtest/gtest.h>

#include "engine/core/clock.h"

namespace orv {
namespace {

// Drives the input with a hand-made key array. Set only changes the array; the input notices at
// the next Frame, and a key stays down until it is set up again.
struct TKeyboard {
    uint8_t raw[KeyboardStateSize] = {};
    TKeyboardInput input;
    std::vector<TKeyEvent> events;

    void Set(uint8_t code, bool down) { raw[code] = down ? 0x80 : 0; }
    // One frame; the events it gave.
    std::vector<TKeyEvent> Frame() {
        // Emptied first, so the result holds this frame's events alone.
        events.clear();
        input.Update(raw, events);
        return events;
    }
};

TEST(KeyboardInput, AHeldKeyRepeatsAfter400MsThenEvery80) {
    TManualClock clock(10000);
    TKeyboard k;
    k.Set(KeyF12, true);
    EXPECT_EQ(k.Frame(), (std::vector<TKeyEvent>{{true, KeyF12}}));
    // The state pairs two frames: 1 for down now, 2 for down in the frame before. A key thus goes
    // 1 on the press, 3 while held, 2 on the release and 0 after that.
    EXPECT_EQ(k.input.State(KeyF12), 1);
    // Frames every 20 ms: the repeats come at 400, 480, 560, ... ms.
    std::vector<int64_t> repeats;
    for (int t = 20; t <= 700; t += 20) {
        clock.Advance(20);
        for (const TKeyEvent& e : k.Frame()) {
            EXPECT_TRUE(e.down);
            repeats.push_back(t);
        }
    }
    // The next repeat would come at 720 ms, after the loop's end at 700.
    EXPECT_EQ(repeats, (std::vector<int64_t>{400, 480, 560, 640}));
    EXPECT_EQ(k.input.State(KeyF12), 3);
    k.Set(KeyF12, false);
    clock.Advance(20);
    EXPECT_EQ(k.Frame(), (std::vector<TKeyEvent>{{false, KeyF12}}));
    EXPECT_EQ(k.input.State(KeyF12), 2);
    // Longer than the 400 ms delay, so a repeat that outlived the release would show.
    clock.Advance(500);
    EXPECT_TRUE(k.Frame().empty());
    EXPECT_EQ(k.input.State(KeyF12), 0);
}

TEST(KeyboardInput, OnlyTheLastPressedKeyRepeats) {
    TManualClock clock(10000);
    TKeyboard k;
    const uint8_t a = 0x1E, s = 0x1F;
    k.Set(a, true);
    k.Frame();
    clock.Advance(300);
    k.Set(s, true);
    EXPECT_EQ(k.Frame(), (std::vector<TKeyEvent>{{true, s}}));
    // "a" has now been down for 699 ms and would have repeated at 400; "s" stands at 399.
    clock.Advance(399);
    EXPECT_TRUE(k.Frame().empty());  // neither: "a" lost its repeat, "s" is not due yet
    clock.Advance(1);
    EXPECT_EQ(k.Frame(), (std::vector<TKeyEvent>{{true, s}}));
    // Letting go of the other key keeps the repeat.
    k.Set(a, false);
    clock.Advance(80);
    // 80 ms after the last repeat of "s", so the release of "a" and the next repeat share a frame.
    EXPECT_EQ(k.Frame(), (std::vector<TKeyEvent>{{false, a}, {true, s}}));
    k.Set(s, false);
    clock.Advance(80);
    EXPECT_EQ(k.Frame(), (std::vector<TKeyEvent>{{false, s}}));
    clock.Advance(1000);
    EXPECT_TRUE(k.Frame().empty());
}

TEST(KeyboardInput, TagsCarryTheModifierByte) {
    TManualClock clock(10000);
    struct Case {
        std::vector<uint8_t> held;
        uint8_t modifiers;
    };
    const Case cases[] = {
        {{29, 56}, ModControl | ModAlt},    // Ctrl+Alt
        {{157, 184}, ModControl | ModAlt},  // the right-hand ones
        {{42}, ModShift},
        {{54}, ModShift},
        {{219}, ModWindows},
        {{220, 29, 42}, ModWindows | ModControl | ModShift},
        {{}, 0},
    };
    for (const Case& c : cases) {
        TKeyboard k;
        for (uint8_t code : c.held)
            k.Set(code, true);
        // Uses up the modifiers' own press events, so the next frame holds just the one for A.
        k.Frame();
        k.Set(0x1E, true);  // A
        const std::vector<TKeyEvent> events = k.Frame();
        ASSERT_EQ(events.size(), 1u);
        // The key code sits in the low 16 bits and the modifiers start at bit 16. With Ctrl+Alt,
        // which is 6, the tag for A is 0x6001E.
        EXPECT_EQ(events[0].tag, 0x1E + (c.modifiers << 16));
        EXPECT_EQ(k.input.Modifiers(), c.modifiers);
    }
}

}  // namespace
}  // namespace orv
