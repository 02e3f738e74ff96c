// The image pixel formats shared by the readers, the texture manager and the
// painter: values, bits per pixel, names and the row pitch of bitmaps.
#pragma once

#include <cstdint>
#include <string>

namespace orv {

// One byte in files, requests and image records.
using TPixelFormat = uint8_t;
constexpr uint8_t FmtNone = 0;
constexpr uint8_t Fmt1Bit = 1;
constexpr uint8_t Fmt4Bit = 2;
constexpr uint8_t FmtP8 = 3;
constexpr uint8_t FmtX1R5G5B5 = 4;
constexpr uint8_t FmtA1R5G5B5 = 5;
constexpr uint8_t FmtR5G6B5 = 6;
constexpr uint8_t FmtA4R4G4B4 = 7;
constexpr uint8_t FmtR8G8B8 = 8;
constexpr uint8_t FmtX8R8G8B8 = 9;
constexpr uint8_t FmtA8R8G8B8 = 10;
constexpr uint8_t FmtDXT1 = 11;
constexpr uint8_t FmtDXT2 = 12;
constexpr uint8_t FmtDXT3 = 13;
constexpr uint8_t FmtDXT5 = 14;
constexpr uint8_t FmtPVRTC = 15;
constexpr uint8_t FmtA8 = 16;
constexpr uint8_t FmtA4R4G4B4r = 17;
constexpr uint8_t FmtA8B8G8R8 = 18;
constexpr uint8_t FmtX8B8G8R8 = 19;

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
