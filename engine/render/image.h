// Pictures in processor memory: TRawImage, a view of rows of pixels (a locked
// texture, a bitmap), and TBitmapImage, a raw image that owns its pixels and
// palette. The readers fill them; the texture manager hands out raw views.
#pragma once

#include <cstdint>

#include "engine/render/pixel_format.h"

namespace orv {

// Palette formats: entries of 3 bytes (blue, green, red) or of 4 (blue, green, red, alpha).
using TPaletteFormat = uint8_t;
constexpr uint8_t PalNone = 0, PalBGR = 1, PalBGRA = 2, PalBGRA2 = 3;

// Bytes of one palette entry (0, 3 or 4).
inline int PaletteEntrySize(uint8_t paletteFormat) {
    return paletteFormat == PalNone ? 0 : paletteFormat == PalBGR ? 3 : 4;
}

class Image {
public:
    virtual ~Image() = default;
    int32_t width = 0;
    int32_t height = 0;
};

// A view: the memory belongs to someone else. For DXT formats width and height
// count 4 x 4 blocks.
class TRawImage : public Image {
public:
    uint8_t pixelFormat = FmtNone;
    uint8_t paletteFormat = PalNone;
    uint8_t* data = nullptr;
    int32_t pitch = 0;
    uint8_t* palette = nullptr;
    int32_t paletteSize = 0;

    uint8_t* Row(int32_t y) const { return data + static_cast<intptr_t>(y) * pitch; }
};

// Owns its pixels (AlignedAlloc, zero-filled) and its palette.
class TBitmapImage : public TRawImage {
public:
    // EError "Images: Invalid parameters in TBMI.Create" for width or height below 1,
    // a negative palette size, or a picture too large to hold.
    TBitmapImage(int32_t width, int32_t paletteSize, uint8_t paletteFormat, uint8_t pixelFormat,
                 int32_t height);
    ~TBitmapImage() override;
    TBitmapImage(const TBitmapImage&) = delete;
    TBitmapImage& operator=(const TBitmapImage&) = delete;
};

// The largest picture (bytes of pixels) a bitmap may hold: 8192 x 8192 x 4.
constexpr int64_t MaxBitmapBytes = int64_t{8192} * 8192 * 4;

}  // namespace orv
