// TUIScrollBar: a horizontal or vertical bar with a thumb that the mouse
// drags, clicks on the track that jump the thumb there, animated moves, and
// a linked control whose scroll offset follows the value.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/color.h"
#include "engine/ui/control.h"

namespace orv {

// Delay between two steps of an animated move.
constexpr int32_t ScrollAnimationMs = 10;

class TUIScrollBar : public TUIControl {
public:
    // Horizontal when it is wider than high; colour 0xFFB0B0B0.
    TUIScrollBar(int32_t x, int32_t y, int32_t width, int32_t height, const std::string& name,
                 int32_t min, int32_t max, int32_t value, TUIControl* parent);
    const char* ClassName() const override { return "TUIScrollBar"; }

    // Clamps into [min, max - pageSize] (min when the page is larger than the
    // range). Immediate: sets the value, sends "UI\" + name + "\Changed" with it
    // and scrolls the linked control; smooth: animates there in steps.
    virtual void MoveTo(int32_t value, bool smooth);
    virtual void MoveRel(int32_t delta, bool smooth);
    virtual void Link(TUIControl* control);

    void onMouseMove() override;
    void onMouseButtons(uint8_t button, bool pressed) override;
    // One step of an animated move.
    void onTimer() override;
    // Lets the mouse go when the bar holds it.
    void onLostFocus() override;

    // The thumb along the bar, in pixels from its start: first and last
    // (inclusive) pixel. Hit testing uses it and the styles draw it, so both
    // agree. There is none when the range is empty, the page covers the whole
    // range, or the bar is not longer than minThumb.
    struct TThumb {
        bool exists = false;
        int32_t first = 0;
        int32_t last = 0;
    };
    TThumb Thumb() const;
    // Length along the bar (width when horizontal, else height).
    int32_t Length() const { return horizontal ? width : height; }

    int32_t min = 0, max = 0;
    int32_t value = 0;  // start of the thumb
    int32_t pageSize = 0;
    int32_t step = 1;  // wheel step factor
    TColor color = 0xFFB0B0B0;
    bool horizontal = false;
    bool thumbUnderMouse = false;
    TUIControl* linked = nullptr;  // follows the value; not owned
    int32_t dragOffset = 0;        // mouse to thumb start while dragging; -1: take it afresh
    int32_t target = 0;            // of an animated move
    bool animating = false;
    int32_t minThumb = 10;  // shortest thumb in pixels; a style may set its own

protected:
    ~TUIScrollBar() override = default;

private:
    // The mouse along the bar, and the bar's start on the screen.
    int32_t MouseAlong() const;
    int32_t Start() const { return horizontal ? globalRect.left : globalRect.top; }
    bool MouseInside() const;
    // Position of the thumb start, 0..1 (0 when there is no range).
    float StartFraction() const;
    // The mouse's distance from the thumb start, when dragOffset is -1.
    void TakeDragOffset();

    bool jumping_ = false;  // a click on the track is moving the thumb under the mouse
};

}  // namespace orv
