// Where the game's picture (the drawing area, width x height) is presented in
// the window, and the mapping of mouse positions between the window's client
// area and game coordinates through that output rectangle.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/rect.h"

namespace orv {

// x := (x - left) x width / (right - left), y likewise, rounded to nearest
// (halves to even). An empty output rectangle or drawing area (a minimised
// window) maps without scaling: x - left, y - top.
TPoint ClientToGame(const TRect& output, int32_t width, int32_t height, TPoint client);
// The inverse: x := left + x x (right - left) / width, rounded likewise.
TPoint GameToClient(const TRect& output, int32_t width, int32_t height, TPoint game);

// The picture on a full-screen desktop of W x H: the whole desktop when the
// aspect ratios differ by at most 0.12, otherwise scaled by min(W / width,
// H / height) and centred. log gets the lines the placement writes.
TRect FitOutputRect(int32_t desktopWidth, int32_t desktopHeight, int32_t width, int32_t height,
                    std::vector<std::string>* log = nullptr);

// A window of width x height that does not fit the area is scaled down by the
// smaller of the two ratios (rounded); one that fits keeps its size.
TPoint FitWindowSize(int32_t areaWidth, int32_t areaHeight, int32_t width, int32_t height);

}  // namespace orv
