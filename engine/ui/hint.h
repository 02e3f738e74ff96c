// TUIHint: the pop-up hint. The input routing creates and replaces the one
// current hint; the drawing style sizes and places it, fades it in while it
// shows and out once hidden. A click or its timer hides it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/rect.h"

#include "engine/ui/image_control.h"

namespace orv {

class TUIHint : public TUIImage {
public:
    // Named "hint", 1 x 1 pixels (the style sizes it), order 1000, opaque while
    // showing. With ownPicture false the default style builds its picture.
    TUIHint(int32_t x, int32_t y, const std::string& text, TUIControl* parent,
            bool ownPicture = false);
    const char* ClassName() const override { return "TUIHint"; }

    void onMouseButtons(uint8_t button, bool pressed) override;
    void onTimer() override;

    // Makes the hint transparent and starts its fade-out (once).
    void Hide();
    bool Showing() const { return transpMode == TranspOpaque; }

    std::string text;
    int32_t font = 0;  // 0: font 1
    bool ownPicture = false;
    int64_t stateTime = 0;  // ms: when it appeared, or when it began to fade out
    bool placed = false;    // moved into its place near the mouse by the style
    // The control the hint belongs to and its neighbours, on the screen: the
    // style places the hint clear of them. Empty for a hint at a bare point.
    TRect ownerRect;
    std::vector<TRect> neighbours;

protected:
    ~TUIHint() override = default;
};

}  // namespace orv
