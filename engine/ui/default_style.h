// The default style (style 0): a plain look of rectangles, gradients, bevels
// and text for hints, labels, buttons, pictures, windows, scroll bars and edit
// boxes. The custom style reuses its edit-box drawing. Runs on the frame
// thread with the UI lock held, through DrawControl (ui_draw.h).
#pragma once

namespace orv {

class TUIControl;

// Draws the control itself (not its children) with UIPainter().
void DefaultStyle(TUIControl& control);

// Puts DefaultStyle into entry 0 of the style table (InitUI does it).
void InstallDefaultStyle();

// Frees the hint picture (the device is going away, module end, tests).
void FreeHintPicture();

// Hint fading: full strength this long after it shows, gone this long after it hides.
constexpr int HintFadeInMs = 128;
constexpr int HintFadeOutMs = 512;

}  // namespace orv
