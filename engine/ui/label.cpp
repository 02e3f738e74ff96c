/*
 * Builds a label from its arguments; align and topOffset keep their header defaults, and the
 * signal level is set to Major.
 */
#include "engine/ui/label.h"

namespace orv {

TUILabel::TUILabel(int32_t x_, int32_t y_, int32_t width_, int32_t height_,
                   const std::string& name_, const std::string& caption_, TColor color_,
                   int32_t font_, TUIControl* parent)
    : TUIControl(x_, y_, width_, height_, parent), caption(caption_), color(color_), font(font_) {
    name = name_;
    sendSignals = SignalsMajor;
}

}  // namespace orv
