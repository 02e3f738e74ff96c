/*
 * Does the arithmetic behind surfaces, mip chains, copies and primitive counts, without touching a
 * device. The surface functions first ask whether the format is stored in 4 x 4 blocks, then scale
 * by the format's unit size. Partial blocks round up, because a block is stored whole.
 */
#include "engine/render/device_sizes.h"

#include <algorithm>

namespace orv {

int FullMipLevels(int32_t width, int32_t height) {
    // The longer side decides: 256 x 64 halves eight times to reach 1, giving 9 levels. A side of
    // 0 or 1 gives one level.
    int32_t side = std::max(width, height);
    int levels = 1;
    while (side > 1) {
        side /= 2;
        ++levels;
    }
    return levels;
}

int MipLevelCount(int32_t width, int32_t height, int levels) {
    const int full = FullMipLevels(width, height);
    return levels <= 0 ? full : std::min(levels, full);
}

void SurfaceLayout(uint32_t format, int32_t width, int32_t height, int32_t& pitch, int32_t& rows) {
    const int unit = DeviceFormatUnitBytes(format);
    if (IsDeviceBlockFormat(format)) {
        // A 10 x 10 DXT1 level takes 3 blocks across and 3 down, so pitch is 24 and rows is 3.
        pitch = (width + 3) / 4 * unit;
        rows = (height + 3) / 4;
    } else {
        // Formats without a known unit are laid out at 4 bytes a pixel, unlike in RowBytes, which
        // gives 0 for them.
        pitch = width * (unit > 0 ? unit : 4);
        rows = height;
    }
}

int32_t RowCount(uint32_t format, int32_t height) {
    return IsDeviceBlockFormat(format) ? (height + 3) / 4 : height;
}

size_t RowBytes(uint32_t format, int32_t width) {
    const int32_t units = IsDeviceBlockFormat(format) ? (width + 3) / 4 : width;
    return static_cast<size_t>(units) * DeviceFormatUnitBytes(format);
}

size_t PixelOffset(uint32_t format, int32_t pitch, int32_t x, int32_t y) {
    const int div = IsDeviceBlockFormat(format) ? 4 : 1;
    // With DXT1 and a pitch of 24, pixel (5, 6) lies in block (1, 1), at 24 + 8 = 32.
    return static_cast<size_t>(y / div) * pitch +
           static_cast<size_t>(x / div) * DeviceFormatUnitBytes(format);
}

bool RectInside(const TRect& r, int32_t width, int32_t height) {
    return r.left >= 0 && r.top >= 0 && r.right <= width && r.bottom <= height;
}

bool CopyFits(const TRect& r, const TPoint& to, const TSurfaceDesc& source,
              const TSurfaceDesc& destination) {
    // An empty or inverted rectangle copies nothing sensible: refuse it.
    return !r.Empty() && RectInside(r, source.width, source.height) && to.x >= 0 && to.y >= 0 &&
           to.x + r.Width() <= destination.width && to.y + r.Height() <= destination.height;
}

uint32_t PrimitiveVertexCount(uint32_t type, uint32_t count) {
    switch (type) {
        case DevPointList:
            return count;
        case DevLineList:
            return count * 2;
        case DevLineStrip:
            return count + 1;
        case DevTriangleList:
            return count * 3;
        case DevTriangleStrip:
        case DevTriangleFan:
            return count + 2;
        default:
            return 0;
    }
}

}  // namespace orv
