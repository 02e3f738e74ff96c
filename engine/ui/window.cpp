/*
 * Turns mouse events into moving and resizing of windows. A mouse move first applies the drag in
 * progress to the area found by the previous move, then asks GetAreaType for the area now under
 * the mouse and stores it in dragArea. A button press starts a drag from that stored area, and the
 * release ends it and pulls the window back towards the screen. Subclasses change the behaviour by
 * overriding GetAreaType alone, as the skinned window does.
 */
#include "engine/ui/window.h"

#include <algorithm>

#include "engine/core/math_utils.h"
#include "engine/ui/control_tree.h"
#include "engine/ui/ui_state.h"

namespace orv {

// The outer size is worked out from the client size: a sizeable 200 x 100 client gives 210 x 129,
// a fixed one 204 x 126.
TUIWindow::TUIWindow(int32_t x_, int32_t y_, int32_t clientWidth, int32_t clientHeight,
                     bool sizeable_, const std::string& name_, const std::string& caption_,
                     int32_t font_, TUIControl* parent)
    : TUIImage(
          x_, y_, clientWidth + 2 * (sizeable_ ? WindowBorderSizeable : WindowBorderFixed),
          clientHeight + (sizeable_ ? WindowBorderSizeable : WindowBorderFixed) + WindowTitleHeight,
          name_, parent),
      caption(caption_),
      font(font_),
      sizeable(sizeable_) {
    const int32_t border = BorderWidth();
    clientLeft = clientRight = clientBottom = border;
    clientTop = WindowTitleHeight;
    color = 0xFFBCB8B0;
    order = 100;
}

int32_t TUIWindow::GetAreaType(int32_t px, int32_t py, int32_t& cursorCode) {
    cursorCode = 0;
    if (px < 0 || py < 0 || px >= width || py >= height) return AreaOutside;
    int32_t area = 0;
    if (sizeable) {
        const int32_t b = WindowBorderSizeable;
        if (px < b) area |= AreaLeft;
        if (py < b) area |= AreaTop;
        if (px + b >= width) area |= AreaRight;
        if (py + b >= height) area |= AreaBottom;
        // Borders win over the header, so the top 5 pixels of a sizeable window resize it and the
        // rest of the strip moves it. Point (2, 3) gives AreaLeft and AreaTop together, a corner.
        if (area == 0 && py < headerHeight) area = AreaHeader;
    } else if (py < headerHeight) {
        area = AreaHeader;
    }
    if (area == 0) return AreaClient;
    if (area != AreaHeader) {
        const bool across = area & (AreaLeft | AreaRight);
        const bool upDown = area & (AreaTop | AreaBottom);
        cursorCode = across && upDown ? CursorSizeCorner : across ? CursorSizeWE : CursorSizeNS;
    }
    return area;
}

void TUIWindow::onMouseMove() {
    const TUIState& ui = UI();
    if (dragging) {
        const int32_t dx = ui.curMouseX - ui.oldMouseX;
        const int32_t dy = ui.curMouseY - ui.oldMouseY;
        if (dragArea == AreaHeader) {
            x += dx;
            y += dy;
        } else {
            if (dragArea & AreaRight) Resize(width + dx, -1);
            if (dragArea & AreaBottom) Resize(-1, height + dy);
            // The left and top edges move by what the size really changed, so
            // a window held at its limit does not slide.
            if (dragArea & AreaLeft) {
                const int32_t before = width;
                Resize(width - dx, -1);
                // With width 40, minimum 32 and dx 20, the width stops at 32 and x moves by 8, so
                // the right edge stays put.
                x += before - width;
            }
            if (dragArea & AreaTop) {
                const int32_t before = height;
                Resize(-1, height - dy);
                y += before - height;
            }
        }
    }
    TUIImage::onMouseMove();
    int32_t code = 0;
    dragArea = GetAreaType(ui.curMouseX - globalRect.left, ui.curMouseY - globalRect.top, code);
    cursor = code;
    // A drag ends when the mouse is over the client area or outside the window.
    if (dragArea == AreaOutside || dragArea == AreaClient) dragging = false;
}

void TUIWindow::onMouseButtons(uint8_t button, bool down) {
    TUIImage::onMouseButtons(button, down);
    if (button != MouseLeft || dragArea == AreaOutside || dragArea == AreaClient) return;
    if (down) {
        dragging = true;
        return;
    }
    dragging = false;
    // At least half of the window stays on the screen.
    const TUIState& ui = UI();
    // A window 300 wide let go at x = -200 shows 100 pixels, less than 150, and is put at -150.
    if (x + width < width / 2) x = -(width / 2);
    if (y + height < height / 2) y = -(height / 2);
    if (x > ui.screenWidth - width / 2) x = ui.screenWidth - width / 2;
    if (y > ui.screenHeight - height / 2) y = ui.screenHeight - height / 2;
}

void TUIWindow::onLostFocus() {
    dragging = false;
}

void TUIWindow::Resize(int32_t newWidth, int32_t newHeight) {
    // -1 means "leave this size alone" and must skip the clamp, which would turn it into the
    // minimum.
    if (newWidth != -1) newWidth = Clamp(newWidth, minWidth, maxWidth);
    if (newHeight != -1) newHeight = Clamp(newHeight, minHeight, maxHeight);
    TUIImage::Resize(newWidth, newHeight);
}

TUISkinnedWindow::TUISkinnedWindow(const std::string& name_, const std::string& caption_,
                                   int32_t font_, TUIControl* parent, bool movable_)
    : TUIWindow(0, 0, 100, 100, false, name_, caption_, font_, parent) {
    // The base constructor has added borders and strip, giving 104 x 126, so margins and size are
    // set back and globalRect is computed again from them.
    clientLeft = clientTop = clientRight = clientBottom = 0;
    width = height = 100;
    movable = movable_;
    globalRect = GetRect(this);
}

int32_t TUISkinnedWindow::GetAreaType(int32_t px, int32_t py, int32_t& cursorCode) {
    cursorCode = 0;
    if (px < 0 || py < 0 || px >= width || py >= height) return AreaOutside;
    // Answering AreaHeader for each inside point lets the inherited mouse handlers drag the whole
    // window.
    return movable ? AreaHeader : AreaClient;
}

}  // namespace orv
