// The image pixel formats shared by the readers, the texture manager and the
// painter: values, bits per pixel, names and the row pitch of bitmaps.
#pragma once

#include <cstdint>
#include <string>

namespace orv {

// One byte in files, requests and image records.
enum TPixelFormat : uint8_t {
    FmtNone = 0,
    Fmt1Bit = 1,
    Fmt4Bit = 2,
    FmtP8 = 3,
    FmtX1R5G5B5 = 4,
    FmtA1R5G5B5 = 5,
    FmtR5G6B5 = 6,
    FmtA4R4G4B4 = 7,
    FmtR8G8B8 = 8,
    FmtX8R8G8B8 = 9,
    FmtA8R8G8B8 = 10,
    FmtDXT1 = 11,
    FmtDXT2 = 12,
    FmtDXT3 = 13,
    FmtDXT5 = 14,
    FmtPVRTC = 15,
    FmtA8 = 16,
    FmtA4R4G4B4r = 17,
    FmtA8B8G8R8 = 18,
    FmtX8B8G8R8 = 19,
};

constexpr int PixelFormatCount = 20;

// Bits per pixel (per 4 x 4 block for DXT1..DXT5); 0 for unknown values.
int BitsPerPixel(uint8_t format);
// DXT1, DXT2, DXT3 and DXT5: stored in 4 x 4 blocks.
bool IsBlockCompressed(uint8_t format);
// Bytes of one 4 x 4 block (8 or 16), or of one pixel for other formats (0 when below a byte).
int BytesPerUnit(uint8_t format);
// "8bit", "555", "1555", ... as the host logs the chosen formats; "unknown" otherwise.
std::string PixelFormatName(uint8_t format);
// The bitmap row pitch for width pixels (blocks for compressed formats), 0 for format 0.
int32_t BitmapPitch(uint8_t format, int32_t width);

}  // namespace orv
