/*
 * Checks decoding and encoding of single pixels, conversion of whole lines, and the row sizes and
 * names of the pixel formats. Decoded pixels meet in one form, a 32-bit word with alpha in the top
 * byte, then red, green and blue, and encoding starts from that same word. The byte lists stand in
 * memory order, so 16-bit pixels have their low byte first.
 */
#include "engine/render/pixel_convert.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/render/image.h"
#include "engine/render/pixel_format.h"

namespace orv {
namespace {

TEST(PixelConvert, DecodeAndEncodeEachLayout) {
    struct Case {
        uint8_t format;
        std::vector<uint8_t> bytes;
        uint32_t argb;
    };
    // Five- and six-bit channels widen with zero low bits: 31 becomes 0xF8 and 63 becomes 0xFC.
    // Four-bit channels repeat the digit, so 0xF321 gives 0xFF332211. A layout without alpha
    // decodes as opaque, and the X bit is written back as zero.
    const Case cases[] = {
        {FmtX1R5G5B5, {0x1F, 0x7C}, 0xFFF800F8},
        {FmtA1R5G5B5, {0x00, 0xFC}, 0xFFF80000},
        {FmtA1R5G5B5, {0xE0, 0x03}, 0x0000F800},
        {FmtR5G6B5, {0xE0, 0x07}, 0xFF00FC00},
        {FmtA4R4G4B4, {0x21, 0xF3}, 0xFF332211},
        {FmtR8G8B8, {0x01, 0x02, 0x03}, 0xFF030201},
        {FmtA8R8G8B8, {0x01, 0x02, 0x03, 0x04}, 0x04030201},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DecodePixel(c.bytes.data(), c.format, PalNone, nullptr), c.argb) << int(c.format);
        std::vector<uint8_t> out(c.bytes.size());
        EncodePixel(c.argb, out.data(), c.format);
        EXPECT_EQ(out, c.bytes) << int(c.format);
    }
    const uint8_t palette[] = {1, 2, 3, 4, 5, 6};
    const uint8_t index[] = {1, 2};
    // Index 1 picks the second triple, 4, 5, 6, read as blue, green, red. The last argument counts
    // palette entries, so index 2 has no colour and gives 0.
    EXPECT_EQ(DecodePixel(index, FmtP8, PalBGR, palette, 2), 0xFF060504u);
    EXPECT_EQ(DecodePixel(index + 1, FmtP8, PalBGR, palette, 2), 0u);  // past the palette
}

TEST(PixelConvert, ConvertLineInPiecesAndCopies) {
    const int n = 2500;  // more than two pieces of 1024
    std::vector<uint8_t> src(n * 3);
    for (int i = 0; i < n * 3; ++i)
        src[i] = static_cast<uint8_t>(i * 7);
    std::vector<uint8_t> argb(n * 4), back(n * 3);
    ConvertLine(src.data(), argb.data(), FmtR8G8B8, n, PalNone, nullptr, FmtA8R8G8B8);
    ConvertLine(argb.data(), back.data(), FmtA8R8G8B8, n, PalNone, nullptr, FmtR8G8B8);
    EXPECT_EQ(back, src);
    EXPECT_EQ(argb[n * 4 - 1], 0xFF);
    // 32-bit pairs are copied whole; formats without a decoder write nothing.
    std::vector<uint8_t> copy(8, 0);
    const uint8_t two[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Red and blue are not exchanged here, although the two layouts order them differently.
    ConvertLine(two, copy.data(), FmtA8B8G8R8, 2, PalNone, nullptr, FmtA8R8G8B8);
    EXPECT_EQ(copy, std::vector<uint8_t>(two, two + 8));
    std::vector<uint8_t> untouched(8, 0xAA);
    ConvertLine(two, untouched.data(), FmtA8, 2, PalNone, nullptr, FmtR5G6B5);
    EXPECT_EQ(untouched, std::vector<uint8_t>(8, 0xAA));
}

TEST(PixelFormat, BitmapPitchAndNames) {
    // Rows come out as multiples of eight bytes: three 32-bit pixels take 12 and get 16. For DXT1
    // the width counts blocks of 8 bytes, so 4 gives 32.
    EXPECT_EQ(BitmapPitch(FmtR8G8B8, 5), 24);
    EXPECT_EQ(BitmapPitch(FmtA8R8G8B8, 3), 16);
    EXPECT_EQ(BitmapPitch(FmtR5G6B5, 4), 8);
    EXPECT_EQ(BitmapPitch(FmtP8, 9), 16);
    EXPECT_EQ(BitmapPitch(FmtDXT1, 4), 32);
    EXPECT_EQ(PixelFormatName(FmtA4R4G4B4), "4444");
    EXPECT_EQ(PixelFormatName(14), "unknown");
    EXPECT_THROW(TBitmapImage(0, 0, PalNone, FmtA8R8G8B8, 1), std::exception);
    EXPECT_THROW(TBitmapImage(100000, 0, PalNone, FmtA8R8G8B8, 100000), std::exception);
}

}  // namespace
}  // namespace orv
