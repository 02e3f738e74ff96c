// Texts of text-described pictures written with two source fonts.
#include "engine/render/fonts/text_pictures.h"

#include <gtest/gtest.h>

#include "engine/core/exceptions.h"
#include "engine/render/picture_file.h"
#include "tests/fonts/font_test_support.h"

namespace orv {
namespace {

// Every character but 'a' is blank and 2 wide. An 'a' is a solid block, three rows high, so its
// width in the picture tells which font drew it; glyphWidth may not exceed the cell's 4 columns.
std::string Font(int glyphWidth) {
    TSourceFontBuilder b(4, 3);
    const int blank = b.AddGlyph(std::vector<uint8_t>(12, 0));
    for (int c = 32; c <= 255; ++c)
        b.Map(c, blank, 2);
    b.Map('a', b.AddGlyph(test::BlockGlyph(4, 3, 0, glyphWidth, 0, 3)), glyphWidth);
    return b.Build();
}

uint32_t Pixel(const TBitmapImage& p, int x, int y) {
    uint32_t v;
    std::memcpy(&v, p.Row(y) + x * 4, 4);
    return v;
}

TEST(TextPictures, TextsNeedBothFontsAndLandCentredOnTheirX) {
    ResetSourceFonts();
    SetTextPictureFonts(0, 0);
    // Each text has a line with its x and top row, then the text. The leading "!" chooses the wide
    // font and takes no room itself. Centring subtracts half the width, rounded down: 6 - 6 div 2
    // = 3 and 6 - 5 div 2 = 4.
    const std::string txt = "12 6\n0 0 255\n0 0 255\n255 0 0\n6 1\naa\n6 4\n!a\n";
    EXPECT_THROW(LoadTXT(txt.data(), txt.size()), EWarning);
    const int narrow = RegisterSourceFont(std::make_unique<std::string>(Font(2)));
    const int wide = RegisterSourceFont(std::make_unique<std::string>(Font(4)));
    SetTextPictureFonts(narrow, wide);
    const auto picture = LoadTXT(txt.data(), txt.size());
    // "aa": 2 x (2 + 1) = 6 wide from x 3, at rows 1..3; "!a" in the wide font: 5 wide from 4,
    // rows 4..5 (clipped).
    std::string rows;
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 12; ++x)
            rows += Pixel(*picture, x, y) == 0xFFFF0000u ? '#' : '.';
        rows += '\n';
    }
    EXPECT_EQ(rows,
              "............\n"
              "...##.##....\n"
              "...##.##....\n"
              "...##.##....\n"
              "....####....\n"
              "....####....\n");
    // The fonts are shared by the whole program, so they are cleared again for the tests that
    // follow.
    SetTextPictureFonts(0, 0);
    ResetSourceFonts();
}

}  // namespace
}  // namespace orv
