/*
 * Keeps the hint's state in transpMode, opaque while showing and transparent once hidden, with
 * stateTime marking when that state began.
 */
#include "engine/ui/hint.h"

#include "engine/core/clock.h"

namespace orv {

TUIHint::TUIHint(int32_t x_, int32_t y_, const std::string& text_, TUIControl* parent,
                 bool ownPicture_)
    : TUIImage(x_, y_, 1, 1, "hint", parent),
      text(text_),
      ownPicture(ownPicture_),
      stateTime(TickCount()) {
    order = 1000;
    transpMode = TranspOpaque;
}

void TUIHint::onMouseButtons(uint8_t button, bool pressed) {
    TUIImage::onMouseButtons(button, pressed);
    if (pressed) Hide();
}

void TUIHint::onTimer() {
    Hide();
}

void TUIHint::Hide() {
    // A second click or timer call must not move stateTime again, or the fade-out would restart.
    if (transpMode != TranspOpaque) return;
    transpMode = TranspTransparent;
    stateTime = TickCount();
}

}  // namespace orv
