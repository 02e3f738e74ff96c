// Drawing the control tree: DrawControl walks a tree (visibility, the alpha
// mask, clipping to client areas, stacking order) and calls each control's
// style routine. After every routine the painter's clip, mask and target
// depths are put back, so one control can never unbalance them for the rest.
// Everything here runs on the frame thread with the UI lock held.
#pragma once

#include <cstdint>

namespace orv {

class TDXPainter8;
class TUIControl;

// The painter the interface draws with (the host publishes it when its loop
// starts; tests set their own). None: nothing is drawn.
TDXPainter8* UIPainter();
void SetUIPainter(TDXPainter8* painter);

// Draws the control and its subtree. An exception in a style routine is
// logged ("Error drawing control " + name + " - " + message) and drawing goes on.
void DrawControl(TUIControl& control);

// The render-target pixel formats of the device: with alpha (window effects,
// the hint picture) and without (the full-screen transition); 0 when none.
uint8_t RenderTargetFormat(bool withAlpha);

}  // namespace orv
