/*
 * Turns mouse input, timer ticks and direct calls into a clamped value, and works out the thumb's
 * pixels from that value. Moves end in the immediate branch of MoveTo, which also signals the
 * change and scrolls the linked control. A smooth move only stores target and lets onTimer step
 * towards it. A drag lasts from the press that sets hookedControl to the release or focus loss
 * that clears it, while dragOffset keeps the grabbed point of the thumb under the mouse.
 */
#include "engine/ui/scroll_bar.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/math_utils.h"
#include "engine/ui/ui_state.h"

namespace orv {

TUIScrollBar::TUIScrollBar(int32_t x_, int32_t y_, int32_t width_, int32_t height_,
                           const std::string& name_, int32_t min_, int32_t max_, int32_t value_,
                           TUIControl* parent)
    : TUIControl(x_, y_, width_, height_, parent),
      min(min_),
      max(max_),
      value(value_),
      horizontal(height_ < width_) {
    name = name_;
}

float TUIScrollBar::StartFraction() const {
    if (max <= min) return 0.0f;
    // Subtracting in 64 bits keeps limits that lie far apart from overflowing.
    const float a =
        static_cast<float>(int64_t{value} - min) / static_cast<float>(int64_t{max} - min);
    return std::clamp(a, 0.0f, 1.0f);
}

TUIScrollBar::TThumb TUIScrollBar::Thumb() const {
    const int32_t room = Length() - minThumb;
    const int64_t range = int64_t{max} - min;
    if (range <= 0 || pageSize >= range || room <= 0) return {};
    const float a = StartFraction();
    // With range 0..100, value 40, pageSize 20, length 110 and minThumb 10, room is 100, a is 0.4
    // and c is 0.6, so the thumb covers pixels 40 to 69.
    const float c =
        std::clamp(static_cast<float>(int64_t{value} - min + pageSize) / static_cast<float>(range),
                   0.0f, 1.0f);
    TThumb t;
    t.exists = true;
    t.first = static_cast<int32_t>(Round(a * static_cast<float>(room)));
    t.last = minThumb - 1 + static_cast<int32_t>(Round(c * static_cast<float>(room)));
    return t;
}

int32_t TUIScrollBar::MouseAlong() const {
    return horizontal ? UI().curMouseX : UI().curMouseY;
}

bool TUIScrollBar::MouseInside() const {
    return globalRect.Contains(UI().curMouseX, UI().curMouseY);
}

void TUIScrollBar::MoveTo(int32_t v, bool smooth) {
    int64_t to = std::max<int64_t>(v, min);
    if (to + pageSize > max) to = int64_t{max} - pageSize;
    // A page larger than the range leaves the bar at its start.
    to = std::max<int64_t>(to, min);
    const int32_t clamped = static_cast<int32_t>(to);
    if (smooth) {
        target = clamped;
        // The first step runs at once. Since animating is set after it, a move that has already
        // arrived is ended by the next onTimer call.
        onTimer();
        timer = ScrollAnimationMs;
        animating = true;
        return;
    }
    value = clamped;
    Signal("UI\\" + name + "\\Changed", clamped);
    if (linked) {
        if (linked->hScroll == this) linked->scrollX = clamped;
        if (linked->vScroll == this) linked->scrollY = clamped;
    }
}

void TUIScrollBar::MoveRel(int32_t delta, bool smooth) {
    // During an animation delta adds to target, so quick repeated steps add up: value 10, target
    // 30 and delta 5 lead to 35.
    const int64_t to = int64_t{animating ? target : value} + delta;
    MoveTo(static_cast<int32_t>(std::clamp<int64_t>(to, INT32_MIN, INT32_MAX)), smooth);
}

void TUIScrollBar::Link(TUIControl* control) {
    linked = control && !control->Released() ? control : nullptr;
}

void TUIScrollBar::onTimer() {
    const int64_t dist = std::llabs(int64_t{target} - value);
    // Steps shrink with the distance, so the move slows down as it arrives: 64 away moves by 8, 1
    // away by 1.
    int64_t stepBy =
        Round(std::sqrt(static_cast<double>(dist)) / 2 + 0.5 + static_cast<double>(dist) / 20);
    if (target < value) stepBy = -stepBy;
    const int32_t old = value;
    MoveTo(static_cast<int32_t>(std::clamp<int64_t>(old + stepBy, INT32_MIN, INT32_MAX)), false);
    // Also ends when clamping left the value unchanged, so an unreachable target cannot keep the
    // timer running.
    if (old == value || old == target) {
        animating = false;
    } else {
        timer = ScrollAnimationMs;
    }
}

void TUIScrollBar::TakeDragOffset() {
    if (dragOffset != -1) return;
    const int32_t room = std::max(Length() - minThumb, 0);
    dragOffset = MouseAlong() - Start() - static_cast<int32_t>(Round(room * StartFraction()));
}

void TUIScrollBar::onMouseMove() {
    TUIControl::onMouseMove();
    const int32_t m = MouseAlong();
    const int32_t start = Start();
    const int32_t room = Length() - minThumb;
    TakeDragOffset();
    if (UI().hookedControl == this && room > 0 && max > min) {
        // Taking off dragOffset gives the wanted thumb start: m 75, offset 15, start 0 and room
        // 100 give 0.6, which is value 60 in a range of 0..100.
        const float f = std::clamp(
            static_cast<float>(m - dragOffset - start) / static_cast<float>(room), 0.0f, 1.0f);
        const int64_t n =
            Round(static_cast<float>(int64_t{max} - min) * f + static_cast<float>(min));
        if (n != value) MoveTo(static_cast<int32_t>(n), false);
    }
    // Computed after the move, because the next press relies on thumbUnderMouse matching the
    // thumb's new place.
    const TThumb t = Thumb();
    thumbUnderMouse = t.exists && MouseInside() && m >= start + t.first && m <= start + t.last;
}

void TUIScrollBar::onMouseButtons(uint8_t button, bool down) {
    TUIControl::onMouseButtons(button, down);
    TUIState& ui = UI();
    if (down && !ui.hookedControl && thumbUnderMouse) {
        if (Released()) return;
        ui.hookedControl = this;
        // Where the thumb was grabbed, taken now so that the first movement counts.
        dragOffset = -1;
        TakeDragOffset();
        ui.clipMouse = true;
        ui.clipMouseRect = globalRect;
    } else if (!down && ui.hookedControl == this) {
        ui.hookedControl = nullptr;
        ui.clipMouse = false;
        Signal("Mouse\\UpdatePos", 0);
    } else if (down && !thumbUnderMouse && ui.hookedControl != this && MouseInside() && !jumping_) {
        // A click on the track: the thumb jumps under the mouse and is grabbed
        // (once; a bar whose thumb cannot get there is left where it went).
        const int32_t room = Length() - minThumb;
        float f = 0.0f;
        if (room > 0) {
            f = std::clamp(static_cast<float>(MouseAlong() - Start() - minThumb / 2) /
                               static_cast<float>(room),
                           0.0f, 1.0f);
        }
        // The page is left out of the span, so a click at the far end of 0..100 with pageSize 20
        // gives 80.
        const int64_t span = int64_t{max} - min - pageSize;
        MoveTo(static_cast<int32_t>(min + Round(static_cast<float>(span) * f)), false);
        struct TJumpGuard {
            bool& flag;
            ~TJumpGuard() { flag = false; }
        } guard{jumping_};
        // The nested press below would enter this branch again if the thumb missed the mouse; the
        // flag stops that, and the guard clears it on return.
        jumping_ = true;
        onMouseMove();
        onMouseButtons(button, true);
    }
}

void TUIScrollBar::onLostFocus() {
    TUIState& ui = UI();
    if (ui.hookedControl != this) return;
    ui.hookedControl = nullptr;
    ui.clipMouse = false;
}

}  // namespace orv
