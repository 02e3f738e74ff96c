/*
 * Passes position, size and parent to the control base and stores the name.
 */
#include "engine/ui/image_control.h"

namespace orv {

TUIImage::TUIImage(int32_t x_, int32_t y_, int32_t width_, int32_t height_,
                   const std::string& name_, TUIControl* parent)
    : TUIControl(x_, y_, width_, height_, parent) {
    name = name_;
}

}  // namespace orv
