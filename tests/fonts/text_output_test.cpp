// Measuring and drawing text on the recording device: where each glyph's quad
// lands for every alignment, spacing and justification, the colour, the limits,
// inline pictures and the dictionary.
#include <gtest/gtest.h>

#include "engine/core/exceptions.h"
#include "engine/render/fonts/inline_pictures.h"
#include "tests/fonts/font_test_support.h"

namespace orv {
namespace {

using test::BlockGlyph;

// Glyphs filled across their width (so nothing kerns) in rows 2..7 of a 10-row
// cell with a border of 1: a 5, b 3, c 7, x 4, "é" 7 wide; space 3.
std::string BlockFont() {
    TSourceFontBuilder b(8, 10, 1);
    const int blank = b.AddGlyph(std::vector<uint8_t>(80, 0));
    for (int c = 32; c <= 255; ++c)
        b.Map(c, blank, 3);
    const auto add = [&](int code, int w) {
        b.Map(code, b.AddGlyph(BlockGlyph(8, 10, 0, w, 2, 8)), w);
    };
    add('a', 5);
    add('b', 3);
    add('c', 7);
    add('x', 4);
    add(0xE9, 7);
    return b.Build();
}

class TextOutputTest : public test::FontPainterTest {
protected:
    void SetUp() override {
        FontPainterTest::SetUp();
        font = Prepare(BlockFont());
        painter->SetFont(font);
        device->ClearCalls();
    }
    std::vector<int> Draw(int x, const std::string& text, uint8_t align, int spacing) {
        device->ClearCalls();
        painter->TextOut(x, 20, 0xFF8040FF, text, align, spacing);
        return GlyphLefts();
    }
    int font = 0;
};

TEST_F(TextOutputTest, MeasuresAdvancesPlusOne) {
    struct Case {
        std::string text;
        int width;
    };
    const Case cases[] = {
        {"", 0},
        {"a", 6},
        {"abc", 18},
        {"a b", 14},
        {"\n", 1},  // codes below 32 have no glyph: 1 each
        {std::string(500, 'b'), 2000},
        {std::string(501, 'b'), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(painter->TextWidth(c.text, 0), c.width) << c.text.size();
    EXPECT_EQ(painter->TextWidth("abc", font), 18);
    EXPECT_EQ(painter->FontHeight(), 8);
}

TEST_F(TextOutputTest, AlignmentsAndSpacingPlaceTheGlyphs) {
    struct Case {
        int x;
        std::string text;
        uint8_t align;
        int spacing;
        std::vector<int> lefts;
    };
    const Case cases[] = {
        {10, "abc", AlignLeft, 0, {10, 16, 20}},
        {50, "abc", AlignCenter, 0, {41, 47, 51}},
        {50, "abc", AlignRight, 0, {32, 38, 42}},
        {10, "abc", AlignLeft, 2, {10, 18, 24}},
        {50, "abcxa", AlignRight, 0, {21, 27, 31, 39, 44}},
        {50, "abcxa", AlignRight, 2, {13, 21, 27, 37, 44}},  // 8 further left: (5 - 1) x 2
        {0, "abc", AlignCenter, 1, {-10, -3, 2}},            // (18 + 2) div 2
        {0, "a b", AlignLeft, 5, {0, 15}},                   // a space takes no letter spacing
        // Justified to 40: 24 is below 95 % of 40 less 10, so the line stays as it is.
        {0, "ab ab", AlignJustify, 40, {0, 6, 14, 20}},
        // To 30 (28.5 - 10 rounds to 18): 6 more pixels, all on the one space.
        {0, "ab ab", AlignJustify, 30, {0, 6, 20, 26}},
        // No spaces: 12 more pixels spread over the 2 gaps between 3 characters.
        {0, "abc", AlignJustify, 30, {0, 12, 22}},
        {0, "ab\n", AlignJustify, 300, {0, 6}},  // a line ending in a line feed is not stretched
        {0, "a", AlignJustify, 300, {0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Draw(c.x, c.text, c.align, c.spacing), c.lefts)
            << c.text << " align " << int(c.align) << " spacing " << c.spacing;
    }
}

TEST_F(TextOutputTest, QuadsCoverTheGlyphRowsInTheHalvedColour) {
    Draw(10, "ab", AlignLeft, 0);
    std::vector<TTexVertex> v = Quads();
    ASSERT_EQ(v.size(), 12u);
    // Top of the cell at 20, less the border of 1, then the glyph's 2 empty rows.
    EXPECT_FLOAT_EQ(v[0].y, 20.5f);
    EXPECT_FLOAT_EQ(v[2].y, 26.5f);
    EXPECT_FLOAT_EQ(v[0].x, 9.5f);
    EXPECT_FLOAT_EQ(v[1].x, 14.5f);
    EXPECT_EQ(v[0].diffuse, 0xFF40207Fu);
    const TFont& f = *fonts->Font(font);
    const TTexture& t = *f.texture;
    EXPECT_FLOAT_EQ(v[0].u, t.u1 + f.glyphs['a'].texX1 * (t.u2 - t.u1) / t.width);
    EXPECT_FLOAT_EQ(v[2].v, t.v1 + f.glyphs['a'].texY2 * (t.v2 - t.v1) / t.height);
    EXPECT_EQ(device->CountCalls("DrawPrimitive 4 0 4"), 1);  // one list of 2 triangles per glyph

    painter->brightText = true;
    Draw(10, "a", AlignLeft, 0);
    EXPECT_EQ(Quads()[0].diffuse, 0xFF8040FFu);
}

TEST_F(TextOutputTest, LongTextsAndHiddenTextsDrawNothing) {
    EXPECT_EQ(Draw(0, std::string(121, 'b'), AlignLeft, 0).size(), 0u);
    EXPECT_EQ(Draw(0, std::string(120, 'b'), AlignLeft, 0).size(), 120u);
    EXPECT_EQ(Draw(0, "   ", AlignLeft, 0).size(), 0u);
    painter->SetClipping({200, 200, 300, 300});
    EXPECT_EQ(Draw(0, "abc", AlignLeft, 0).size(), 0u);
    painter->RestoreClipping();
    painter->curFont = 0;
    EXPECT_EQ(Draw(0, "abc", AlignLeft, 0).size(), 0u);
}

TEST_F(TextOutputTest, FontHandlesAreChecked) {
    EXPECT_THROW(painter->SetFont(33), EError);
    painter->SetFont(9);  // an empty slot changes nothing
    EXPECT_EQ(painter->curFont, font);
    EXPECT_THROW(painter->TextWidth("a", 40), EError);
    EXPECT_EQ(painter->TextWidth("a", 9), 0);
    painter->FreeFont(font);
    EXPECT_EQ(painter->curFont, 0);
    EXPECT_THROW(painter->FontHeight(), EError);
    painter->curFont = 40;
    EXPECT_THROW(painter->TextOut(0, 0, 0xFFFFFFFF, "a", 0, 0), EError);
}

TEST_F(TextOutputTest, InlinePicturesDrawAtThePenAndAdvanceIt) {
    RegisterInlinePictureDrawer();
    TDxManagedTexture* icon = manager.AllocImage(5, 5, 64, 64, FmtA8R8G8B8, 0, "icon");
    SetInlinePicture(1, 300, icon);
    const std::string text = "a" + InlinePictureText(9, 3, 1, 300) + "b";
    EXPECT_EQ(text.size(), 12u);
    EXPECT_EQ(painter->TextWidth(text, 0), 6 + 9 + 4);
    EXPECT_EQ(Draw(10, text, AlignLeft, 0), (std::vector<int>{10, 25}));
    // The picture: at the pen, lifted 3 from the middle of the cell (20 - 1 + 10 div 2).
    std::vector<TTexVertex> quad(4);
    std::memcpy(quad.data(), device->lastVertices.data(), sizeof(TTexVertex) * 4);
    EXPECT_FLOAT_EQ(quad[0].x, 15.5f);
    EXPECT_FLOAT_EQ(quad[0].y, 20.5f);
    EXPECT_EQ(quad[0].diffuse, 0xFF808080u);
    // The glyphs are drawn from the font's picture, bound again after the icon's.
    EXPECT_EQ(device->textures[0], fonts->Font(font)->texture->texture);
    // Right alignment counts the picture's advance.
    EXPECT_EQ(Draw(50, text, AlignRight, 0), (std::vector<int>{50 - 19, 50 - 19 + 15}));
    // Without its closing code the rest of the text is part of the picture.
    EXPECT_EQ(Draw(10,
                   "a\x01"
                   "ABCDEFGHbbb",
                   AlignLeft, 0),
              (std::vector<int>{10}));
    SetInlinePicture(1, 300, nullptr);
    manager.FreeImage(icon);
}

// Text from elsewhere (chat, names) may hold code 1 (found by fuzzing): without
// the drawer, or for a picture the program has not set, the picture is drawn as
// nothing, the rest of the text as usual, and no image handle is used up.
TEST_F(TextOutputTest, AnInlinePictureThatCannotBeDrawnIsDrawnAsNothing) {
    TDxManagedTexture* icon = manager.AllocImage(5, 5, 64, 64, FmtA8R8G8B8, 0, "icon");
    SetInlinePicture(1, 2, icon);
    const std::string text = "a" + InlinePictureText(9, 3, 1, 2) + "b";
    EXPECT_EQ(Draw(0, text, AlignLeft, 0), (std::vector<int>{0, 15}));  // no drawer
    EXPECT_EQ(Draw(0, "\x01", AlignLeft, 0), (std::vector<int>{}));
    RegisterInlinePictureDrawer();
    for (int b = 0; b < MaxNamedImages + 10; ++b) {
        const std::string unset = "a" + InlinePictureText(9, 3, 7, b) + "b";
        ASSERT_EQ(Draw(0, unset, AlignLeft, 0), (std::vector<int>{0, 15})) << b;
    }
    EXPECT_GT(FindImage("INLINE\\1\\2"), 0);
    SetInlinePicture(1, 2, nullptr);
    manager.FreeImage(icon);
}

TEST_F(TextOutputTest, TextsPassThroughTheDictionaryOnce) {
    SetDictionary(TDictionary::Parse("^Hi^^abc^\n^Both^^a^Hi^b^\n"));
    EXPECT_EQ(painter->TextWidth("^Hi^", 0), 18);
    EXPECT_EQ(Draw(50, "^Hi^", AlignRight, 0), (std::vector<int>{32, 38, 42}));
    // The translated text is measured as it is, not translated again.
    EXPECT_EQ(Draw(50, "x^Hi^x", AlignRight, 0), (std::vector<int>{22, 27, 33, 37, 45}));

    SetDictionary(TDictionary::Parse("\xEF\xBB\xBF^E^^\xC3\xA9t\xC3\xA9^\n"));
    EXPECT_EQ(painter->TextWidth("^E^", 0), 8 + 4 + 8);  // "été" in the code page
    EXPECT_EQ(Draw(0, "^E^", AlignLeft, 0).size(), 2u);
    EXPECT_EQ(painter->TextWidth("\xC3\xA9", 0), 8);  // untranslated text is not decoded

    // A Unicode font linked to the painter font measures translated UTF-8 text itself.
    std::string ufont(32 + 16 * 2 + 4, '\0');
    ufont[4] = 3;
    ufont.replace(5, 3, "Uni");
    ufont[28] = 2;
    const auto record = [&](int i, char16_t code, uint8_t advance) {
        ufont[32 + 16 * i] = static_cast<char>(code & 0xFF);
        ufont[33 + 16 * i] = static_cast<char>(code >> 8);
        ufont[38 + 16 * i] = static_cast<char>(advance);
        ufont[44 + 16 * i] = 64;  // pixels at the start of the pixel data
    };
    record(0, u'?', 5);
    record(1, u'\u00E9', 11);
    const std::string path = test::TestTmp() + "/uni.ufn";
    std::filesystem::create_directories(test::TestTmp());
    std::ofstream(path, std::ios::binary) << ufont;
    EXPECT_EQ(painter->LoadUnicodeFont(path), "Uni");
    painter->SetUnicodeFont(font, 1);
    EXPECT_EQ(painter->TextWidth("^E^", 0), 11 + 5 + 11);  // "t" is not in it: glyph 0
    EXPECT_EQ(Draw(0, "^E^", AlignLeft, 0).size(), 0u);    // Unicode fonts are measured only
    EXPECT_EQ(painter->TextWidth("abc", 0), 18);
    EXPECT_EQ(painter->LoadUnicodeFont(path + ".missing"), "");
}

}  // namespace
}  // namespace orv
