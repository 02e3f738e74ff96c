// PrepareFont: trimming, shared glyphs, shelf packing, edge profiles and kerning,
// and the limits of the font table and of a glyph texture.
#include <gtest/gtest.h>

#include "engine/core/exceptions.h"
#include "tests/fonts/font_test_support.h"

namespace orv {
namespace {

using test::BlockGlyph;

class PrepareFontTest : public test::FontPainterTest {
protected:
    uint16_t Texel(int x, int y) {
        TDxManagedTexture* t = fonts->SharedGlyphTexture();
        t->Lock(0);
        const TRawImage raw = t->GetRawImage();
        const uint16_t v = static_cast<uint16_t>(raw.Row(y)[x * 2] | raw.Row(y)[x * 2 + 1] << 8);
        t->Unlock();
        return v;
    }
};

TEST_F(PrepareFontTest, GlyphSharedByCodesIsTrimmedAndPackedOnce) {
    TSourceFontBuilder b(8, 10);
    const int blank = b.AddGlyph(std::vector<uint8_t>(80, 0));
    const int a = b.AddGlyph(BlockGlyph(8, 10, 1, 5, 3, 8, 12));  // rows 3..7 drawn
    for (int c = 32; c <= 255; ++c)
        b.Map(c, blank, 4);
    b.Map('a', a, 6);
    b.Map(0xE0, a, 9);  // "à" shares the glyph with a wider advance: the lowest code's counts
    const int f = Prepare(b.Build());
    ASSERT_EQ(f, 1);
    const TFont& font = *fonts->Font(f);
    const TGlyph& ga = font.glyphs['a'];
    const TGlyph& gg = font.glyphs[0xE0];
    EXPECT_EQ(ga.yOffset, 3);
    EXPECT_EQ(ga.height, 5);
    EXPECT_EQ(ga.width, 6);
    EXPECT_EQ(
        (std::vector<int>{gg.yOffset, gg.height, gg.width, gg.texX1, gg.texY1, gg.texX2, gg.texY2}),
        (std::vector<int>{3, 5, 6, ga.texX1, ga.texY1, ga.texX2, ga.texY2}));
    EXPECT_EQ(ga.texX2 - ga.texX1, 6);
    EXPECT_EQ(ga.texY2 - ga.texY1, 5);
    EXPECT_FALSE(font.glyphs[' '].HasPicture());
    EXPECT_EQ(font.glyphs[' '].width, 4);
    EXPECT_EQ(font.glyphs[31].width, 0);         // codes below 32 stay empty
    EXPECT_EQ(fonts->SharedGlyphRows(), 5 + 2);  // one shelf of the one drawn glyph
    // White texels with the coverage as alpha; columns past the ink stay clear.
    EXPECT_EQ(Texel(ga.texX1 + 1, ga.texY1), 12 * 4096 + 0xFFF);
    EXPECT_EQ(Texel(ga.texX1 + 5, ga.texY1), 0xFFF);
    EXPECT_EQ(Texel(ga.texX1 + 6, ga.texY1), 0);
    EXPECT_EQ(font.height, 10);
}

TEST_F(PrepareFontTest, ShelvesTakeTheTallestFirstAndFontsShareTheTexture) {
    // Glyphs A..E of width 60 and heights 4, 8, 8, 6, 2.
    TSourceFontBuilder b(60, 8, 2);
    const int heights[5] = {4, 8, 8, 6, 2};
    for (int c = 32; c <= 255; ++c)
        b.Map(c, 0, 3);
    b.AddGlyph(std::vector<uint8_t>(480, 0));
    for (int i = 0; i < 5; ++i)
        b.Map('A' + i, b.AddGlyph(BlockGlyph(60, 8, 0, 60, 8 - heights[i], 8)), 60);
    const std::string data = b.Build();
    struct Place {
        int x, y;
    };
    const auto places = [&](int f) {
        std::vector<Place> p;
        for (char c = 'A'; c <= 'E'; ++c)
            p.push_back(
                {fonts->Font(f)->glyphs[int(c)].texX1, fonts->Font(f)->glyphs[int(c)].texY1});
        return p;
    };
    const int f1 = Prepare(data, 0);
    const std::vector<Place> p1 = places(f1);
    // B, C, D, A fill the first shelf; E opens the second below the tallest.
    const Place want1[5] = {{184, 1}, {1, 1}, {62, 1}, {123, 1}, {1, 10}};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ((std::pair{p1[i].x, p1[i].y}), (std::pair{want1[i].x, want1[i].y})) << i;
    EXPECT_EQ(fonts->SharedGlyphRows(), 13);
    EXPECT_EQ(fonts->Font(f1)->border, 2);

    const int f2 = Prepare(data, 2);
    EXPECT_EQ(fonts->Font(f2)->texture, fonts->Font(f1)->texture);
    const std::vector<Place> p2 = places(f2);
    // Gap 2: the shelves start 13 rows down; A no longer fits beside D.
    const Place want2[5] = {{3, 29}, {3, 16}, {68, 16}, {133, 16}, {68, 29}};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ((std::pair{p2[i].x, p2[i].y}), (std::pair{want2[i].x, want2[i].y})) << i;
    EXPECT_EQ(fonts->SharedGlyphRows(), 13 + 21);
}

// Bars and blocks in a 12 x 16 cell; the bands of the profiles are 3 rows high.
std::string KerningFont() {
    TSourceFontBuilder b(12, 16);
    for (int c = 32; c <= 255; ++c)
        b.Map(c, 0, 4);
    b.AddGlyph(std::vector<uint8_t>(12 * 16, 0));
    const auto add = [&](const std::string& codes, std::vector<uint8_t> pixels, int advance = 12) {
        const int g = b.AddGlyph(pixels);
        for (char c : codes)
            b.Map(static_cast<uint8_t>(c), g, advance);
    };
    add("L", BlockGlyph(12, 16, 0, 2, 0, 16));     // ink on the left edge
    add("R", BlockGlyph(12, 16, 10, 12, 0, 16));   // ink on the right edge
    add("M!", BlockGlyph(12, 16, 5, 7, 0, 16));    // in the middle; "!" gets no profiles
    add("n", BlockGlyph(12, 16, 2, 4, 0, 16), 6);  // narrow
    std::vector<uint8_t> faint = BlockGlyph(12, 16, 5, 7, 0, 16);
    for (int y = 0; y < 16; ++y)
        faint[y * 12] = 2;  // too faint to count
    add("f", faint);
    std::vector<uint8_t> speck = BlockGlyph(12, 16, 5, 7, 0, 16);
    speck[0] = 5;  // one pixel: below the band's threshold
    add("s", speck);
    speck[12] = 5;  // a second one in the same band: 10 counts
    add("S", speck);
    add("U", BlockGlyph(12, 16, 10, 12, 0, 9));  // rows 0..8: row 8 reaches into band 3
    add("u", BlockGlyph(12, 16, 10, 12, 0, 8));  // rows 0..7: bands 0..2 only
    add("D", BlockGlyph(12, 16, 0, 2, 9, 16));   // rows 9..15: bands 3..5
    return b.Build();
}

TEST_F(PrepareFontTest, KerningComesFromTheEdgesFacingEachOther) {
    painter->SetFont(Prepare(KerningFont()));
    struct Case {
        const char* text;
        int width;
    };
    const Case cases[] = {
        {"LR", 23},  // three empty columns face three: at most 3
        {"RL", 26},  // ink meets ink
        {"RM", 23},  // the second glyph's empty columns alone allow 3
        {"Rn", 19},  // a quarter of the narrow glyph's width: 1
        {"Rf", 23},  // values up to 2 do not count as ink
        {"Rs", 23},  // a band's sum below 8 leaves its columns empty
        {"RS", 26},
        {"R!", 26},  // a character without kerning profiles
        {"UD", 26},  // the last row of U touches D's band
        {"uD", 23},
        {"L L",
         12 + 5 +
             13},  // a space may kern the glyph before it (a quarter of its width), never after
        {"L", 13},
    };
    for (const Case& c : cases)
        EXPECT_EQ(painter->TextWidth(c.text, 0), c.width) << c.text;
}

TEST_F(PrepareFontTest, NarrowGlyphsKeepTheirProfilesInsideTheGlyph) {
    TSourceFontBuilder b(4, 15);  // 15 rows: bands of 2 rows cover the cell
    const int blank = b.AddGlyph(std::vector<uint8_t>(60, 0));
    for (int c = 32; c <= 255; ++c)
        b.Map(c, blank, 2);
    b.Map('i', b.AddGlyph(BlockGlyph(4, 15, 0, 1, 0, 15)), 1);
    b.Map('j', b.AddGlyph(BlockGlyph(4, 15, 1, 2, 0, 15)), 2);
    const int f = Prepare(b.Build());
    const TFont& font = *fonts->Font(f);
    // Width 1: the one column is ink on both edges. Width 2: one empty column at the left.
    EXPECT_EQ(font.glyphs['i'].leftProfile, 0);
    EXPECT_EQ(font.glyphs['i'].rightProfile, 0);
    EXPECT_EQ(font.glyphs['j'].leftProfile, 0x5555);
    EXPECT_EQ(font.glyphs['j'].rightProfile, 0);
    painter->SetFont(f);
    EXPECT_EQ(painter->TextWidth("ijji", 0), 2 + 3 + 3 + 2);
}

TEST_F(PrepareFontTest, TableAndTextureLimits) {
    TSourceFontBuilder tiny(2, 2);
    const int dot = tiny.AddGlyph({15, 0, 0, 0});
    for (int c = 32; c <= 255; ++c)
        tiny.Map(c, dot, 2);
    const int source = RegisterSourceFont(std::make_unique<std::string>(tiny.Build()));
    for (int i = 1; i <= MaxFonts; ++i)
        ASSERT_EQ(painter->PrepareFont(source, 0), i);
    EXPECT_EQ(painter->PrepareFont(source, 0), 0);
    painter->FreeFont(7);
    EXPECT_EQ(painter->PrepareFont(source, 0), 7);

    const auto expectFailure = [&](int handle, int gap, const std::string& message) {
        try {
            painter->PrepareFont(handle, gap);
            ADD_FAILURE() << message;
        } catch (const EError& e) {
            EXPECT_EQ(e.Text(), message);
        }
    };
    painter->FreeFont(3);
    expectFailure(source, 33, "Can't prepare font: gap 33 outside 0..32");
    expectFailure(119, 0, "Can't prepare font: no source font 119");
    TSourceFontBuilder wide(255, 1);
    for (int c = 32; c <= 255; ++c)
        wide.Map(c, 0, 255);
    wide.AddGlyph(std::vector<uint8_t>(255, 1));
    expectFailure(
        RegisterSourceFont(std::make_unique<std::string>(wide.Build())), 0,
        "Can't prepare font: glyph 0 is 255 pixels wide, more than a glyph texture holds");
    EXPECT_EQ(painter->PrepareFont(source, 0), 3);  // the failures left the slot free
}

TEST_F(PrepareFontTest, FontsThatDoNotFitOpenANewTexture) {
    // n glyphs of 120 x 100: two to a shelf of 101 rows.
    const auto big = [](int n) {
        TSourceFontBuilder b(120, 100);
        for (int g = 0; g < n; ++g)
            b.AddGlyph(BlockGlyph(120, 100, 0, 120, 0, 100, 1 + g % 15));
        for (int c = 32; c < 32 + n; ++c)
            b.Map(c, c - 32, 120);
        for (int c = 32 + n; c <= 255; ++c)
            b.Map(c, 0, 120);
        return b.Build();
    };
    const std::string twelve = big(12);
    const int f1 = Prepare(twelve);
    EXPECT_EQ(fonts->SharedGlyphRows(), 607);
    const int f2 = Prepare(twelve);
    EXPECT_NE(fonts->Font(f2)->texture, fonts->Font(f1)->texture);
    EXPECT_EQ(fonts->Font(f2)->texture->name, "Font2");
    EXPECT_EQ(fonts->SharedGlyphRows(), 607);
    EXPECT_EQ(fonts->Font(f2)->glyphs[32].texY1, 1);
    try {
        Prepare(big(22));
        ADD_FAILURE() << "a font taller than a texture was packed";
    } catch (const EError& e) {
        EXPECT_EQ(e.Text(),
                  "Can't prepare font: the glyphs need 1112 rows, more than a glyph texture holds");
    }
    EXPECT_EQ(fonts->Font(3), nullptr);
}

}  // namespace
}  // namespace orv
