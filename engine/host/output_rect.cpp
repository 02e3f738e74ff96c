/*
 * Works out where the picture lies in a window or on a desktop, and converts points between the
 * two coordinate spaces. The rectangle from FitOutputRect can serve as the output argument of
 * ClientToGame and GameToClient, which undo each other up to rounding.
 */
#include "engine/host/output_rect.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/math_utils.h"

namespace orv {
namespace {

std::string Fixed2(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
}

}  // namespace

TPoint ClientToGame(const TRect& output, int32_t width, int32_t height, TPoint client) {
    const int32_t ow = output.Width(), oh = output.Height();
    // Guards the divisions below; the offset alone is still removed.
    if (ow <= 0 || oh <= 0 || width <= 0 || height <= 0) {
        return {client.x - output.left, client.y - output.top};
    }
    // Computed in double, so the product cannot overflow 32 bits. With left 100, an output 800
    // wide and a game width of 1024, client x 500 gives 400 * 1024 / 800 = 512.
    return {static_cast<int>(Round(static_cast<double>(client.x - output.left) * width / ow)),
            static_cast<int>(Round(static_cast<double>(client.y - output.top) * height / oh))};
}

TPoint GameToClient(const TRect& output, int32_t width, int32_t height, TPoint game) {
    const int32_t ow = output.Width(), oh = output.Height();
    if (ow <= 0 || oh <= 0 || width <= 0 || height <= 0) {
        return {output.left + game.x, output.top + game.y};
    }
    return {output.left + static_cast<int>(Round(static_cast<double>(game.x) * ow / width)),
            output.top + static_cast<int>(Round(static_cast<double>(game.y) * oh / height))};
}

TRect FitOutputRect(int32_t desktopWidth, int32_t desktopHeight, int32_t width, int32_t height,
                    std::vector<std::string>* log) {
    const TRect whole{0, 0, desktopWidth, desktopHeight};
    if (desktopWidth <= 0 || desktopHeight <= 0 || width <= 0 || height <= 0) return whole;
    const double rd = static_cast<double>(desktopWidth) / desktopHeight;
    const double rg = static_cast<double>(width) / height;
    // The tolerance is inclusive; the epsilon keeps a difference of exactly 0.12 inside it.
    if (std::fabs(rd - rg) <= 0.12 + 1e-9) return whole;
    if (log) log->push_back("Changing aspect ratio: " + Fixed2(rd) + " " + Fixed2(rg));
    // The smaller ratio keeps both sides on the desktop. A 1024 x 768 picture on 1920 x 1080 gets
    // min(1.875, 1.40625), so it becomes 1440 x 1080 and is moved right by 240.
    const double s = std::min(static_cast<double>(desktopWidth) / width,
                              static_cast<double>(desktopHeight) / height);
    if (log) log->push_back("Stretching image. Ratio = " + std::to_string(s));
    TRect r{0, 0, static_cast<int>(Round(width * s)), static_cast<int>(Round(height * s))};
    return r.Offset((desktopWidth - r.right) / 2, (desktopHeight - r.bottom) / 2);
}

TPoint FitWindowSize(int32_t areaWidth, int32_t areaHeight, int32_t width, int32_t height) {
    if (areaWidth <= 0 || areaHeight <= 0 || (width <= areaWidth && height <= areaHeight)) {
        return {width, height};
    }
    // At least one side is too large here, so the scale is below 1: 1024 x 768 in an area of 1280
    // x 700 becomes 933 x 700.
    const double s =
        std::min(static_cast<double>(areaWidth) / width, static_cast<double>(areaHeight) / height);
    return {static_cast<int>(Round(width * s)), static_cast<int>(Round(height * s))};
}

}  // namespace orv
