// SaveFont and LoadFont: the two files, a round trip that measures and draws
// alike, damaged files, and freeing fonts.
#include <gtest/gtest.h>

#include "engine/core/exceptions.h"
#include "tests/fonts/font_test_support.h"

namespace orv {
namespace {

using test::BlockGlyph;

// An 8 x 9 source font with border 1. Codes 32 to 255 first share one blank glyph of 8 x 9 = 72
// pixels, then three letters are mapped again to blocks with their own widths and strengths, so
// that they differ in offset, profile and picture.
std::string SmallFont() {
    TSourceFontBuilder b(8, 9, 1);
    const int blank = b.AddGlyph(std::vector<uint8_t>(72, 0));
    for (int c = 32; c <= 255; ++c)
        b.Map(c, blank, 3);
    b.Map('o', b.AddGlyph(BlockGlyph(8, 9, 1, 6, 2, 8, 11)), 7);
    b.Map('l', b.AddGlyph(BlockGlyph(8, 9, 0, 2, 0, 9, 6)), 2);
    b.Map('V', b.AddGlyph(BlockGlyph(8, 9, 3, 8, 1, 4, 15)), 8);
    return b.Build();
}

class FontFilesTest : public test::FontPainterTest {
protected:
    std::string dir = test::TestTmp() + "/font_files";
    void SetUp() override {
        FontPainterTest::SetUp();
        std::filesystem::create_directories(dir);
    }
    // Copies the glyph's rectangle row by row, with the right and bottom edges exclusive. Each
    // texel is two bytes, low byte first. The texture is unlocked again before returning.
    std::vector<uint32_t> Picture(TDxManagedTexture* t, const TGlyph& g) {
        std::vector<uint32_t> texels;
        t->Lock(0);
        const TRawImage raw = t->GetRawImage();
        for (int y = g.texY1; y < g.texY2; ++y)
            for (int x = g.texX1; x < g.texX2; ++x)
                texels.push_back(raw.Row(y)[x * 2] | raw.Row(y)[x * 2 + 1] << 8);
        t->Unlock();
        return texels;
    }
    // Returns the error text, or "loaded" when nothing was thrown, so that an unexpected success
    // shows up as a readable mismatch.
    std::string LoadError(const std::string& name) {
        try {
            painter->LoadFont(name);
        } catch (const EError& e) {
            return e.Text();
        }
        return "loaded";
    }
};

TEST_F(FontFilesTest, SavedFontLoadsBackMeasuringAndDrawingAlike) {
    const int f = Prepare(SmallFont());
    const std::string name = dir + "/small";
    painter->SaveFont(f, name);
    const std::string fnd = test::ReadFile(name + ".fnd");
    const std::string tga = test::ReadFile(name + ".tga");
    // A 4-byte head and one 20-byte record for each of the 224 codes from 32 to 255, 4484 bytes in
    // all.
    ASSERT_EQ(fnd.size(), 4u + 224 * 20);
    EXPECT_EQ(fnd.substr(0, 4), std::string("\x09\x00\x01\x00", 4));  // height + border x 65536
    ASSERT_EQ(tga.size(), 18u + 256 * 1024 * 4);
    // The length is given because the header is full of zero bytes, at which a plain literal would
    // end.
    EXPECT_EQ(tga.substr(0, 18), std::string("\0\0\x02\0\0\0\0\0\0\0\0\0\0\x01\0\x04\x20\x08", 18));
    // The record of "o" (code 111): y offset, width, height, 0, then the rectangle and profiles.
    const TGlyph& o = fonts->Font(f)->glyphs['o'];
    // For "o" this is 4 + 79 x 20 = 1584.
    const size_t at = 4 + (111 - 32) * 20;
    EXPECT_EQ(fnd.substr(at, 4), std::string("\x02\x07\x06\x00", 4));
    // Coordinates are stored in two bytes, low byte first.
    EXPECT_EQ(static_cast<uint8_t>(fnd[at + 4]) | static_cast<uint8_t>(fnd[at + 5]) << 8, o.texX1);
    // Its first texel, 11 x 17 in alpha over white, in the bottom-up rows.
    const size_t texel = 18 + ((1023 - o.texY1) * 256 + o.texX1 + 1) * 4;
    EXPECT_EQ(tga.substr(texel, 4), std::string("\xFF\xFF\xFF\xBB"));

    const int loaded = painter->LoadFont(name);
    ASSERT_EQ(loaded, 2);
    const TFont& a = *fonts->Font(f);
    const TFont& b = *fonts->Font(loaded);
    EXPECT_EQ(b.height, 9);
    EXPECT_EQ(b.border, 1);
    // The texture is named after the file without its folder.
    EXPECT_EQ(b.texture->name, "FFont_small");
    for (int c = 32; c <= 255; ++c) {
        // Compared as whole lists, so that a failure prints all the numbers of the glyph at once.
        const TGlyph& x = a.glyphs[c];
        const TGlyph& y = b.glyphs[c];
        EXPECT_EQ((std::vector<int>{x.yOffset, x.width, x.height, x.leftProfile, x.rightProfile,
                                    x.texX1, x.texY1, x.texX2, x.texY2}),
                  (std::vector<int>{y.yOffset, y.width, y.height, y.leftProfile, y.rightProfile,
                                    y.texX1, y.texY1, y.texX2, y.texY2}))
            << c;
    }
    // Each picture is read from its own font's texture, so this proves that the texels survived
    // and not just the rectangles.
    for (char c : std::string("olV"))
        EXPECT_EQ(Picture(a.texture, a.glyphs[int(c)]), Picture(b.texture, b.glyphs[int(c)]));
    for (const char* text : {"Vol", "lo lo", "VVl"}) {
        painter->SetFont(f);
        const int width = painter->TextWidth(text, 0);
        // Drops the draw calls recorded so far, so that GlyphLefts sees this text alone. Centred
        // text starts at a place that depends on its width, so a wrong measure would shift every
        // glyph.
        device->ClearCalls();
        painter->TextOut(40, 30, 0xFFFFFFFF, text, AlignCenter, 1);
        const std::vector<int> lefts = GlyphLefts();
        painter->SetFont(loaded);
        EXPECT_EQ(painter->TextWidth(text, 0), width) << text;
        device->ClearCalls();
        painter->TextOut(40, 30, 0xFFFFFFFF, text, AlignCenter, 1);
        EXPECT_EQ(GlyphLefts(), lefts) << text;
    }
}

TEST_F(FontFilesTest, DamagedFilesNameTheFontAndLeaveTheSlotFree) {
    const int f = Prepare(SmallFont());
    const std::string good = dir + "/good";
    painter->SaveFont(f, good);
    const std::string fnd = test::ReadFile(good + ".fnd");
    const std::string tga = test::ReadFile(good + ".tga");
    // Writes a pair of files and returns their path without extension, as LoadFont takes it. An
    // empty second text leaves the .tga out. The streams are temporaries and close at the end of
    // their statements, so the files are complete before loading.
    const auto write = [&](const std::string& name, const std::string& f1, const std::string& f2) {
        std::ofstream(dir + "/" + name + ".fnd", std::ios::binary) << f1;
        if (!f2.empty()) std::ofstream(dir + "/" + name + ".tga", std::ios::binary) << f2;
        return dir + "/" + name;
    };
    std::string wideBorder = fnd;
    // Byte 2 is the low byte of the border, which sits in the upper half of the head.
    wideBorder[2] = 5;
    std::string outside = fnd;
    // Bytes 6 and 7 of the record hold texY1, low byte first. Together they become 0x07FF = 2047,
    // in a picture of 1024 rows.
    outside[4 + ('o' - 32) * 20 + 6] = static_cast<char>(0xFF);  // texY1 past the picture
    outside[4 + ('o' - 32) * 20 + 7] = 0x07;
    std::string palette = tga;
    // Byte 2 of a TGA header is the picture type: 2 is true colour, 1 uses a palette.
    palette[2] = 1;
    struct Case {
        std::string name;
        std::string message;
    };
    const Case cases[] = {
        {write("short", fnd.substr(0, 100), tga), " - .fnd holds 100 bytes of 4484"},
        {write("border", wideBorder, tga), " - height 9 with border 5"},
        {write("notga", fnd, ""), " - Cannot open file "},
        {write("kind", fnd, palette), " - .tga is not a 32-bit true-colour picture"},
        {write("cut", fnd, tga.substr(0, tga.size() - 4)), " - .tga of 256 x 1024 is cut short"},
        {write("outside", outside, tga), " - the glyph of code 111 lies outside the picture"},
        {dir + "/nothing", " - Cannot open file "},
    };
    for (const Case& c : cases) {
        const std::string error = LoadError(c.name);
        // Only the beginning is compared, because some messages go on after the part listed here.
        EXPECT_EQ(error.rfind("Error loading font: " + c.name + c.message, 0), 0u) << error;
    }
    EXPECT_EQ(painter->LoadFont(good), 2);  // every failure emptied its slot again
}

TEST_F(FontFilesTest, SavingNeedsAFontAndFreeingReleasesPictures) {
    // A slot without a font gives a warning, while index 0 is an error.
    EXPECT_THROW(painter->SaveFont(3, dir + "/none"), EWarning);
    EXPECT_THROW(painter->SaveFont(0, dir + "/none"), EError);
    const int f1 = Prepare(SmallFont());
    // Both prepared fonts keep their glyphs in one shared texture; the font loaded below has a
    // texture of its own.
    const int f2 = Prepare(SmallFont());
    painter->SaveFont(f1, dir + "/free");
    const int loaded = painter->LoadFont(dir + "/free");
    TDxManagedTexture* shared = fonts->SharedGlyphTexture();
    ASSERT_NE(shared, nullptr);
    painter->FreeFont(f1);
    EXPECT_EQ(fonts->SharedGlyphTexture(), shared);  // still used by the second font
    painter->SetFont(f2);
    EXPECT_EQ(painter->TextWidth("o", 0), 8);
    painter->FreeFont(f2);
    // The shared texture goes with the last prepared font, even though the loaded font is still
    // there.
    EXPECT_EQ(fonts->SharedGlyphTexture(), nullptr);
    painter->FreeFont(loaded);
    EXPECT_EQ(fonts->Font(loaded), nullptr);
    // The next font opens a new glyph texture from its first row.
    const int f3 = Prepare(SmallFont());
    EXPECT_EQ(fonts->Font(f3)->glyphs['V'].texY1, 1);
}

}  // namespace
}  // namespace orv
