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

// The painter the interface draws with: the one set here (tests), else the
// program's painter (the host publishes it when its loop starts). None:
// nothing is drawn.
TDXPainter8* UIPainter();
void SetUIPainter(TDXPainter8* painter);

// Draws the control and its subtree. An exception in a style routine is
// logged ("Error drawing control " + name + " - " + message) and drawing goes on.
void DrawControl(TUIControl& control);

// Set while a show effect draws its scene into a picture: drawing that must
// leave an opaque alpha channel in the picture checks it. Frame thread only.
bool EffectCapture();
void SetEffectCapture(bool on);

// Paints on the screen for its life: opens a paint there unless the screen is
// already the target of an open one, and ends what it opened.
class TScreenPaint {
public:
    explicit TScreenPaint(TDXPainter8& painter);
    ~TScreenPaint();
    TScreenPaint(const TScreenPaint&) = delete;
    TScreenPaint& operator=(const TScreenPaint&) = delete;

private:
    TDXPainter8& painter_;
    bool opened_ = false;
};

// The render-target pixel formats of the device: with alpha (window effects,
// the hint picture) and without (the full-screen transition); 0 when none.
uint8_t RenderTargetFormat(bool withAlpha);

}  // namespace orv
