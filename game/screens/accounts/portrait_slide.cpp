/*
 * Steps a portrait number around a ring and draws the change from one portrait to the next. Start
 * only records the direction, the old portrait and the time; Draw works out positions from the
 * time passed, so the slide's length does not depend on the frame rate, and Draw itself ends it.
 */
#include "game/screens/accounts/portrait_slide.h"

#include <algorithm>
#include <cmath>

#include "engine/render/dx_painter.h"
#include "game/screens/common/portraits.h"

namespace orv {

int StepPortrait(int current, int step, int count) {
    if (count < 1) return 1;
    int next = current + step;
    if (next < 1) next = count;
    if (next > count) next = 1;
    return next;
}

void TPortraitSlide::Start(int newDirection, int previousPortrait, int64_t now) {
    direction = newDirection;
    previous = previousPortrait;
    start = now;
}

void TPortraitSlide::Draw(TDXPainter8& p, int current, const TRect& clip, int32_t x, int32_t y,
                          int64_t now) {
    const double f = std::clamp(static_cast<double>(now - start) / PortraitSlideMs, 0.0, 1.0);
    if (direction != 0 && f >= 1.0) direction = 0;
    p.SetClipping(clip);
    if (direction == 0) {
        if (TDxManagedTexture* face = Portrait(current)) p.DrawImage(x, y, face, 0xFF808080u);
    } else {
        // Halfway, at 50 ms with direction +1, out is 50: the old portrait is at x + 50, the new
        // one at x - 50 with alpha 178.
        const int32_t out = static_cast<int32_t>(std::lround(f * 100));
        if (TDxManagedTexture* old = Portrait(previous))
            p.DrawImage(x + direction * out, y, old, 0xFF808080u);
        const auto alpha = static_cast<uint32_t>(std::lround(f * 155 + 100));
        if (TDxManagedTexture* face = Portrait(current))
            p.DrawImage(x - direction * (100 - out), y, face, alpha << 24 | 0x808080u);
    }
    p.RestoreClipping();
}

}  // namespace orv
