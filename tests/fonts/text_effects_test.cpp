// The layer operations of glowing text, and TextOutEx on the recording device:
// where the composed picture lands, what it holds, and the effect texture.
#include "engine/render/fonts/text_effects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "engine/core/exceptions.h"
#include "tests/fonts/font_test_support.h"

namespace orv {
namespace {

// The standard fixes the output of std::mt19937 for a given seed, so a failing pixel shows up
// again at the same place on every run and platform.
std::vector<uint8_t> RandomPlane(int w, int h, unsigned seed) {
    std::mt19937 r(seed);
    std::vector<uint8_t> p(static_cast<size_t>(w) * h);
    for (uint8_t& v : p)
        v = static_cast<uint8_t>(r() % 256);
    return p;
}

TEST(TextEffectPlanes, BoxBlursAverageTheirRowOrColumn) {
    // The texture is 16 x 8 but the layer in use only 12 x 6. The difference matters below: pixels
    // are written inside the layer alone, yet read from beyond it.
    const TEffectPlanes p{16, 8, 12, 6};
    const std::vector<uint8_t> source = RandomPlane(16, 8, 7);
    std::vector<uint8_t> work = source, scratch(source.size());
    SpreadPlane(p, work.data(), scratch.data(), 3, 0);
    for (int j = 0; j < 8; ++j) {
        for (int i = 0; i < 16; ++i) {
            int want = source[j * 16 + i];  // outside the layer: untouched
            if (i < 12 && j < 6) {
                int sum = 0;
                // The window is clamped at the texture's edge, not at the layer's. For i = 11 it
                // reads columns 8..14, past the layer's last column 11; for i = 0 column 0 counts
                // four times, and the divisor stays 7.
                for (int k = i - 3; k <= i + 3; ++k)
                    sum += source[j * 16 + std::clamp(k, 0, 15)];
                want = sum / 7;
            }
            ASSERT_EQ(work[j * 16 + i], want) << i << "," << j;
        }
    }
    work = source;
    SpreadPlane(p, work.data(), scratch.data(), 0, 2);
    for (int j = 0; j < 6; ++j) {
        for (int i = 0; i < 12; ++i) {
            int sum = 0;
            // The same rule down a column: j = 5 reads rows 3..7, though the layer ends at row 5,
            // and j = 0 counts row 0 three times.
            for (int k = j - 2; k <= j + 2; ++k)
                sum += source[std::clamp(k, 0, 7) * 16 + i];
            ASSERT_EQ(work[j * 16 + i], sum / 5) << i << "," << j;
        }
    }
}

TEST(TextEffectPlanes, ShiftsBilinearlyFromInsideTheTexture) {
    const TEffectPlanes p{8, 4, 8, 4};
    // The target starts at 99, so a 0 found in it later was written by ShiftPlane and not merely
    // left there.
    std::vector<uint8_t> c(32, 0), work(32, 99);
    c[1 * 8 + 2] = 200;
    c[1 * 8 + 3] = 101;
    // A shift by whole pixels copies without blending: the value at (2, 1) moves to (4, 2).
    ShiftPlane(p, c.data(), work.data(), 2, 1);
    EXPECT_EQ(work[2 * 8 + 4], 200);
    EXPECT_EQ(work[2 * 8 + 5], 101);
    EXPECT_EQ(work[0], 0);
    // Half a pixel to the right makes each target the mean of its own column and the one before
    // it. Column 3 mixes 200 and 101, column 2 mixes 0 and 200.
    ShiftPlane(p, c.data(), work.data(), 0.5f, 0);
    EXPECT_EQ(work[1 * 8 + 3], 150);  // (200 + 101) / 2 = 150.5, to even
    EXPECT_EQ(work[1 * 8 + 2], 100);
    EXPECT_EQ(work[1 * 8 + 0], 0);  // from x = -0.5: outside
    ShiftPlane(p, c.data(), work.data(), -1, 0);
    EXPECT_EQ(work[1 * 8 + 1], 200);
    EXPECT_EQ(work[1 * 8 + 7], 0);  // from the last column: outside
}

TEST(TextEffectPlanes, BlurSpreadsAPointByItsWeights) {
    const TEffectPlanes p{5, 5, 5, 5};
    std::vector<uint8_t> work(25, 0), out(25, 0);
    // Index 12 is the centre (2, 2) of the 5 x 5 plane, and 24 the corner (4, 4).
    work[12] = 255;
    work[24] = 77;  // on the edge: kept
    BlurPlane(p, work.data(), out.data(), 1.0f);
    // Weights 256 / 1.01, 256 / 2.01 and 256 / 3.01, scaled to a sum of 256: 59, 30, 20.
    EXPECT_EQ(out[12], 59 * 255 >> 8);
    // Index 11 is a side neighbour and index 6 a diagonal one. The products are shifted down, not
    // rounded: 30 x 255 = 7650 gives 29.
    EXPECT_EQ(out[11], 30 * 255 >> 8);
    EXPECT_EQ(out[6], 20 * 255 >> 8);
    EXPECT_EQ(out[24], 77);
    // The rounded weights add up to 59 + 4 x 30 + 4 x 20 = 259. A white neighbourhood therefore
    // comes to 259 x 255 >> 8 = 257, which would wrap to 1 in a byte if it were not held.
    std::fill(work.begin(), work.end(), 255);
    BlurPlane(p, work.data(), out.data(), 1.0f);
    EXPECT_EQ(out[12], 255);  // 259 / 256 of 255 is held at 255
}

TEST(TextEffectPlanes, BoostCurves) {
    uint8_t none[256], one[256];
    BoostTable(0, none);
    BoostTable(1, one);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(none[i], i);
    EXPECT_EQ(one[0], 0);
    // The sum is 160.8 and is rounded, not cut off.
    EXPECT_EQ(one[100], 161);  // (1 - 100/255) x 200 + (100/255) x 100
    // Doubling 200 has to stop at 255 before the mix: 0.216 x 255 + 0.784 x 200 = 211.9. With 400
    // in its place the result would be 243.
    EXPECT_EQ(one[200], 212);
    EXPECT_EQ(one[255], 255);
}

std::string BarFont() {
    TSourceFontBuilder b(6, 8);
    const int blank = b.AddGlyph(std::vector<uint8_t>(48, 0));
    for (int c = 32; c <= 255; ++c)
        b.Map(c, blank, 2);
    // The bar fills columns 1..2 and rows 1..6 of its cell, leaving an empty column on each side
    // of its advance of 4. This mapping replaces the blank one that the loop gave to 'I'.
    b.Map('I', b.AddGlyph(test::BlockGlyph(6, 8, 1, 3, 1, 7, 15)), 4);
    return b.Build();
}

class TextOutExTest : public test::FontPainterTest {
protected:
    void SetUp() override {
        FontPainterTest::SetUp();
        painter->SetFont(Prepare(BarFont()));
    }
    // Only the last recorded draw is seen, so call this before anything else is drawn. Vertex 0 is
    // the top left corner and vertex 2 the bottom right one.
    std::vector<TTexVertex> LastPicture() {
        std::vector<TTexVertex> v(4);
        std::memcpy(v.data(), device->lastVertices.data(), sizeof(TTexVertex) * 4);
        return v;
    }
    // Coordinates count from the picture's own corner, not the screen's. The raw image is read
    // between Lock and Unlock, and memcpy avoids reading a uint32_t through a byte pointer.
    uint32_t EffectTexel(int x, int y) {
        TDxManagedTexture* t = painter->effectTexture;
        t->Lock(0);
        uint32_t v;
        std::memcpy(&v, t->GetRawImage().Row(y) + x * 4, 4);
        t->Unlock();
        return v;
    }
};

TEST_F(TextOutExTest, WithoutEffectsTheTextLandsWhereTextOutPutsIt) {
    device->ClearCalls();
    painter->TextOut(30, 10, 0xC0FF8000, "II", AlignLeft, 0);
    // TextOut's columns have to be taken before the calls are cleared; they are the reference for
    // the texels checked at the end.
    const std::vector<int> lefts = GlyphLefts();
    device->ClearCalls();
    painter->TextOutEx(30, 10, 0xC0FF8000, "II", AlignLeft, 0);
    EXPECT_EQ(device->CountCalls("DrawPrimitiveUP"), 1);
    const std::vector<TTexVertex> v = LastPicture();
    // The half pixel lines texels up with pixel centres, as Direct3D 9 and earlier require.
    EXPECT_FLOAT_EQ(v[0].x, 29.5f);
    EXPECT_FLOAT_EQ(v[0].y, 9.5f);
    EXPECT_FLOAT_EQ(v[2].x, 29.5f + 9);  // the line's width: 2 x (4 + 1), kerned by 1
    EXPECT_FLOAT_EQ(v[2].y, 9.5f + 8);
    // The vertices carry nothing of the text's own colour; that is already in the texels.
    EXPECT_EQ(v[0].diffuse, 0xFF808080u);
    // The text in its colour, not halved, its alpha scaling the coverage; the
    // glyphs at the same columns as TextOut's.
    EXPECT_EQ(EffectTexel(lefts[0] - 30 + 1, 1), 0xC0FF8000u);
    EXPECT_EQ(EffectTexel(lefts[1] - 30 + 2, 6), 0xC0FF8000u);
    // A texel without coverage keeps the colour and has only its alpha at 0.
    EXPECT_EQ(EffectTexel(lefts[1] - 30 + 3, 6), 0x00FF8000u);
    EXPECT_EQ(EffectTexel(lefts[0] - 30 + 1, 0), 0x00FF8000u);
}

TEST_F(TextOutExTest, EffectLayersWidenThePictureByTheirMargins) {
    TTextEffect& e = painter->textEffects[0];
    e.enabled = true;
    e.spreadX = 3;
    e.color = 0x80204060;
    device->ClearCalls();
    painter->TextOutEx(30, 10, 0xFFFFFFFF, "I", AlignLeft, 0);
    // Margins of spread + 1 on the left and right, 1 above and below: two pictures.
    EXPECT_EQ(device->CountCalls("DrawPrimitiveUP"), 2);
    const std::vector<TTexVertex> v = LastPicture();
    EXPECT_FLOAT_EQ(v[0].x, 29.5f - 4);
    EXPECT_FLOAT_EQ(v[0].y, 9.5f - 1);
    // One bar is 4 + 1 = 5 wide, and the two side margins of 3 + 1 add 8.
    EXPECT_FLOAT_EQ(v[2].x, 29.5f - 4 + 5 + 8);
    EXPECT_FLOAT_EQ(v[2].y, 9.5f - 1 + 8 + 2);
    EXPECT_EQ(painter->effectTexture->width, 256);  // the first one is big enough
    e.enabled = false;
}

TEST_F(TextOutExTest, TheEffectTextureGrowsForLongLines) {
    const std::string line(100, 'I');
    painter->TextOutEx(0, 0, 0xFFFFFFFF, line, AlignLeft, 0);
    // The width goes to the next multiple of 64 above the line's, even when the line already fits
    // one exactly: 128 gives 192.
    EXPECT_EQ(painter->effectTexture->width, (painter->TextWidth(line, 0) / 64 + 1) * 64);
    EXPECT_EQ(painter->effectTexture->height, 32);
    EXPECT_EQ(painter->effectTexture->name, "efftex");
    // The single gap between the two letters makes this line over 5000 pixels wide, which is
    // refused with an error and not clipped.
    EXPECT_THROW(painter->TextOutEx(0, 0, 0xFFFFFFFF, "II", AlignLeft, 5000), EError);
    painter->effectTexturesAllowed = false;
    device->ClearCalls();
    painter->TextOutEx(0, 0, 0xFFFFFFFF, "II", AlignLeft, 0);
    EXPECT_EQ(GlyphLefts().size(), 2u);  // drawn by TextOut
}

}  // namespace
}  // namespace orv
