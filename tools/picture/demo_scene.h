// The fixed demonstration scene of orvandel-picture: every painter primitive,
// blend mode, tint, clipping, the write mask, a render target used as a
// picture, particles and a band, each in a labelled cell. Other units add
// rows of their own below the cells (the fonts unit: a line of each slot font).
#pragma once

#include <functional>
#include <string>

#include "engine/core/rect.h"
#include "engine/render/dx_painter.h"

namespace orv {

// Draws into area (height pixels high, 26 by default) below the fixed cells.
using TDemoSection =
    std::function<void(TDXPainter8& painter, TDxTextureMan& manager, const TRect& area)>;
void AddDemoSection(const std::string& label, TDemoSection draw, int height = 26);

// Draws the scene onto the painter's screen of width x height (at least 320 x 240).
void DrawDemoScene(TDXPainter8& painter, TDxTextureMan& manager, int width, int height);

// Writes text in the built-in 3 x 5 label font, each font pixel scale x scale
// (letters, digits, space and "-:.()").
void DrawLabel(TPainter& painter, int x, int y, const std::string& text, TColor color,
               int scale = 2);

}  // namespace orv
