// The portrait chooser of the account windows: the arrows step through the
// portraits with wrap-around, and the change slides in over 100 ms (the old
// portrait moves out by up to 100 pixels, the new one comes in from the other
// side while its alpha rises from 100 to 255), clipped to the portrait frame.
#pragma once

#include <cstdint>

#include "engine/core/rect.h"

namespace orv {

class TDXPainter8;

constexpr int64_t PortraitSlideMs = 100;

// The portrait after `current` moved by step (-1 or +1) among 1..count,
// wrapping around; 1 when there are none.
int StepPortrait(int current, int step, int count);

struct TPortraitSlide {
    int direction = 0;  // +1 after the left arrow, -1 after the right one, 0 still
    int previous = 0;   // the portrait sliding out
    int64_t start = 0;  // ms

    void Start(int newDirection, int previousPortrait, int64_t now);
    void Stop() { direction = 0; }
    // Draws portrait `current` at (x, y), with the slide while it runs,
    // clipped to clip; the slide stops at its end.
    void Draw(TDXPainter8& painter, int current, const TRect& clip, int32_t x, int32_t y,
              int64_t now);
};

}  // namespace orv
