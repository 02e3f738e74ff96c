/*
 * Turns mouse, key and timer input into the pressed state and its signals. A push button goes down
 * on the left press, and its release runs Click while it is still down. A latching button changes
 * on the press alone and sends its "Click" signal without going through Click, so the click gap
 * does not apply to it.
 */
#include "engine/ui/button.h"

#include <limits>

#include "engine/core/clock.h"
#include "engine/core/exceptions.h"
#include "engine/ui/scan_codes.h"
#include "engine/ui/ui_state.h"

namespace orv {

// lastClickTime starts far in the past, so the first click passes the gap test.
TUIButton::TUIButton(int32_t x_, int32_t y_, int32_t width_, int32_t height_,
                     const std::string& name_, const std::string& caption_, int32_t font_,
                     TUIControl* parent)
    : TUIImage(x_, y_, width_, height_, name_, parent),
      caption(caption_),
      font(font_),
      lastClickTime(std::numeric_limits<int64_t>::min() / 2) {
    color = 0xFFC0D0D0;
    sendSignals = SignalsMajor;
}

void TUIButton::SendNamed(const std::string& kind, TEventTag tag) const {
    Signal("UI\\" + kind + "\\" + name, tag);
}

// A click accepted at 1000 ms drops others up to and including 1050. A dropped click leaves
// lastClickTime alone, so it does not extend the gap.
void TUIButton::Click() {
    if (!SendsMajor()) return;
    const int64_t now = TickCount();
    if (now <= lastClickTime + ButtonClickGapMs) return;
    Signal("UI\\" + name + "\\Click", pressed ? 1 : 0);
    SendNamed("onButtonClick", 0);
    lastClickTime = now;
}

// The state changes even when signals are off. A latching button that goes off sends nothing here.
void TUIButton::SetPressed(bool value) {
    pressed = value;
    if (!SendsMajor()) return;
    if (btnStyle == BtnNormal) {
        SendNamed(value ? "onButtonDown" : "onButtonUp", 0);
    } else if (value) {
        SendNamed("onButtonSwitch", 0);
    }
}

void TUIButton::onMouseMove() {
    TUIImage::onMouseMove();
    const bool under = UI().underMouse == this;
    if (!wasUnderMouse && under) SendNamed("onButtonOver", 0);
    if (wasUnderMouse && !under) SendNamed("onButtonOut", 0);
    // Leaving a push button while holding the mouse cancels the click.
    if (btnStyle == BtnNormal && pressed && !under) SetPressed(false);
    wasUnderMouse = under;
}

void TUIButton::onMouseButtons(uint8_t button, bool down) {
    TUIImage::onMouseButtons(button, down);
    if (button != MouseLeft) return;
    if (btnStyle == BtnNormal) {
        if (down && !pressed) {
            SetPressed(true);
        } else if (!down && pressed) {
            // Click comes before the release, so its tag is 1.
            Click();
            SetPressed(false);
        }
        return;
    }
    if (!down) return;
    if (group != 0) {
        if (!Parent()) throw EError("Assertion failure");
        // A copy: a handler of the signals may free siblings.
        const std::vector<TUIControl*> siblings = Parent()->Children();
        for (TUIControl* sibling : siblings) {
            auto* b = dynamic_cast<TUIButton*>(sibling);
            // This clears the clicked button too; the call after the loop turns it on again, so
            // clicking the active member of a group leaves it on.
            if (b && b->group == group) b->SetPressed(false);
        }
        SetPressed(true);
    } else {
        SetPressed(!pressed);
    }
    if (SendsMajor()) Signal("UI\\" + name + "\\Click", pressed ? 1 : 0);
}

bool TUIButton::onKey(uint8_t scanCode, bool down, uint8_t shift) {
    const bool result = TUIImage::onKey(scanCode, down, shift);
    if (down && (scanCode == ScanEnter || scanCode == ScanSpace)) {
        onHotKey(ScanEnter, 0);
        return false;
    }
    return result;
}

// The press lasts until onTimer, which releases push buttons only; a latching button stays on.
void TUIButton::onHotKey(uint8_t, uint8_t) {
    SetPressed(true);
    Click();
    timer = ButtonHotKeyMs;
}

void TUIButton::onTimer() {
    if (btnStyle == BtnNormal) SetPressed(false);
}

}  // namespace orv
