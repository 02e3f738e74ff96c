/*
 * Answers questions about pixel formats from one size table and a few switches: bits, bytes, names
 * and row pitch. The functions keep no state and accept unknown format values without failing,
 * giving 0, false or a fallback name. Callers must mind the unit, since sizes of block-compressed
 * formats count 4 x 4 blocks and not pixels.
 */
#include "engine/render/pixel_format.h"

namespace orv {
namespace {

// Indexed by the format value, so the order must follow the constants; entries 11 to 14 are bits
// per block.
constexpr int Bits[PixelFormatCount] = {0,  1,  4,   8,   16,  16, 16, 16, 24, 32,
                                        32, 64, 128, 128, 128, 4,  8,  16, 32, 32};

}  // namespace

int BitsPerPixel(uint8_t format) {
    return format < PixelFormatCount ? Bits[format] : 0;
}

bool IsBlockCompressed(uint8_t format) {
    return format >= FmtDXT1 && format <= FmtDXT5;
}

int BytesPerUnit(uint8_t format) {
    // The division drops fractions: 4 bits give 0, so the result must not serve as a divisor or
    // step for such formats.
    return BitsPerPixel(format) / 8;
}

std::string PixelFormatName(uint8_t format) {
    switch (format) {
        case FmtP8:
            return "8bit";
        case FmtX1R5G5B5:
            return "555";
        case FmtA1R5G5B5:
            return "1555";
        case FmtR5G6B5:
            return "565";
        case FmtA4R4G4B4:
            return "4444";
        case FmtR8G8B8:
            return "RGB";
        case FmtX8R8G8B8:
            return "XRGB";
        case FmtA8R8G8B8:
            return "ARGB";
        case FmtDXT1:
            return "DXT1";
        case FmtDXT2:
            return "DXT2";
        case FmtDXT3:
            return "DXT3";
        case FmtPVRTC:
            return "PVRTC";
        case FmtA4R4G4B4r:
            return "4444r";
        case FmtA8B8G8R8:
            return "ABGR";
        case FmtX8B8G8R8:
            return "xBGR";
        default:
            return "unknown";
    }
}

int32_t BitmapPitch(uint8_t format, int32_t width) {
    // Subtracting 1 first makes the divisions below round up to whole groups: for P8, width 8
    // gives 8 bytes and width 9 gives 16.
    const int32_t w = width - 1;
    switch (format) {
        case Fmt1Bit:
            return (w / 32) * 4 + 4;
        case Fmt4Bit:
        case FmtPVRTC:
            return (w / 8) * 4 + 4;
        case FmtP8:
        case FmtA8:
            return (w / 8) * 8 + 8;
        case FmtX1R5G5B5:
        case FmtA1R5G5B5:
        case FmtR5G6B5:
        case FmtA4R4G4B4:
        case FmtA4R4G4B4r:
            return (w / 4) * 8 + 8;
        case FmtR8G8B8:
            // Four pixels of three bytes fill 12 bytes, which keeps rows a multiple of 4; width 5
            // gives 24.
            return (w / 4) * 12 + 12;
        case FmtX8R8G8B8:
        case FmtA8R8G8B8:
        case FmtA8B8G8R8:
        case FmtX8B8G8R8:
            return (w / 2) * 8 + 8;
        case FmtDXT1:
            return width * 8;
        case FmtDXT2:
        case FmtDXT3:
        case FmtDXT5:
            return width * 16;
        default:
            return 0;
    }
}

}  // namespace orv
