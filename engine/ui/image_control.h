// TUIImage: a control with a colour; the default style draws the picture
// "images\" + its name in that colour. Base of buttons, windows and hints.
#pragma once

#include <string>

#include "engine/core/color.h"
#include "engine/ui/control.h"

namespace orv {

class TUIImage : public TUIControl {
public:
    TUIImage(int32_t x, int32_t y, int32_t width, int32_t height, const std::string& name,
             TUIControl* parent);
    const char* ClassName() const override { return "TUIImage"; }

    TColor color = 0xFF808080;

protected:
    ~TUIImage() override = default;
};

}  // namespace orv
