// The painter and the texture manager on the real OpenGL device (headless,
// SDL_VIDEODRIVER=offscreen), checked pixel by pixel from the back buffer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>
#include <thread>

#include "engine/core/exceptions.h"
#include "engine/platform/gl/gl_device.h"
#include "engine/render/dx_common.h"
#include "engine/render/dx_painter.h"
#include "engine/render/image_loader.h"
#include "engine/render/pixel_convert.h"
#include "tests/render/test_pictures.h"
#include "tests/support/gl_offscreen.h"

namespace orv {
namespace {

// Side of the square back buffer. Pixel (x, y) of a Screen() result is at y * Size + x. The
// clipping test fills up to 63 and the sprite test reaches x = 62, so a smaller value would break
// both.
constexpr int Size = 64;
// The three channels differ, so swapped channels show up. The expected values of the tint and
// blend tests are worked out from this colour and change with it.
constexpr TColor Background = 0xFF204060;

// Never freed: the device stays to the end of the process (a test below makes
// and ends a device of its own).
test::TOffscreenGraphics* graphics = nullptr;

// GoogleTest runs SetUp once before the first test and TearDown once after the last, so all the
// tests draw on one device and must not count on a fresh one.
class GLEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        graphics = new test::TOffscreenGraphics;
        graphics->Open(Size, Size);
    }
    void TearDown() override { graphics->ClosePainter(); }
};
// Registration has to happen before the tests start, hence during static initialization.
// GoogleTest owns the environment and deletes it.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new GLEnvironment);

// Each test starts with a paint open on the back buffer, cleared to Background, with alpha
// blending and bilinear filtering set.
class GLPainterTest : public ::testing::Test {
protected:
    TDXPainter8& P() { return *graphics->painter; }
    TDxTextureMan& M() { return *graphics->manager; }
    TGraphicsDevice& D() { return graphics->Device(); }
    // The cast is to a reference, so a device without this interface throws std::bad_cast instead
    // of giving a null pointer.
    TGLDeviceControl& Control() { return dynamic_cast<TGLDeviceControl&>(D()); }

    // The painter is shared, so mode, texture stage and picture are set again here; otherwise a
    // test would inherit what the one before it left.
    void SetUp() override {
        P().BeginFrame();
        P().BeginPaint(nullptr);
        P().SetMode(ModeAlpha);
        // The colour product is doubled, which makes tint 0x80 the neutral one and lets brighter
        // tints lighten a picture. Alpha is multiplied plainly, so there 0xFF is neutral. That is
        // why 0xFF808080 stands for "untinted" throughout.
        P().SetTexMode(0, OpModulate2X, OpModulate, FilterBilinear);
        P().Clear(Background, -1, -1);
    }
    // A test may end with its paint open, or stop at a failed ASSERT inside a nested one. All
    // paints are closed before the images they may use are freed.
    void TearDown() override {
        while (P().paintDepth > 0)
            P().EndPaint();
        for (TDxManagedTexture* i : images_)
            M().FreeImage(i);
    }

    // Fills a w by h picture from argb(x, y), converting each pixel to the given format. The
    // fixture keeps the image and frees it in TearDown, so callers must not free it unless they
    // also take it out of images_.
    TDxManagedTexture* Image(int w, int h, const std::function<uint32_t(int, int)>& argb,
                             uint8_t format = FmtA8R8G8B8, int reserve = 256, uint8_t flags = 0) {
        TDxManagedTexture* image = M().AllocImage(w, h, reserve, reserve, format, flags, "test");
        image->Lock(0);
        const TRawImage raw = image->GetRawImage();
        for (int y = 0; y < h; ++y) {
            // The column offset is in bytes and follows the format: x = 3 gives 3 * 16 / 8 = 6 in
            // a 16-bit format and 3 * 32 / 8 = 12 in a 32-bit one.
            for (int x = 0; x < w; ++x)
                EncodePixel(argb(x, y), raw.Row(y) + x * BitsPerPixel(format) / 8, format);
        }
        image->Unlock();
        images_.push_back(image);
        return image;
    }
    // The back buffer (the paint stays open; pending primitives are drawn first).
    std::vector<uint32_t> Screen() { return test::ReadBackBuffer(D(), Size, Size); }
    static uint32_t Rgb(uint32_t c) { return c | 0xFF000000u; }
    // Images TearDown will free. Those made directly through the manager are added by hand.
    std::vector<TDxManagedTexture*> images_;
};

// Direct neighbours always differ, so filtering between texels or a shift by one pixel changes the
// colours read back.
uint32_t Checker(int x, int y) {
    return (x + y) % 2 ? 0xFFFF0000u : 0xFF0000FFu;
}

TEST_F(GLPainterTest, PictureCoversExactlyItsPixelsUnblurred) {
    // Placed first, so that the next one sits inside the metatexture, not at its corner.
    M().MakeOnline(Image(30, 17, [](int, int) { return 0xFFFFFFFFu; }));
    TDxManagedTexture* checker = Image(10, 10, Checker);
    P().DrawImage(0, 0, checker, 0xFF808080);
    P().DrawImage(20, 13, checker, 0xFF808080);
    // At the metatexture's origin a wrong offset in the texture coordinates would go unnoticed, so
    // the test insists on another place.
    ASSERT_NE(checker->left + checker->top, 0);
    const std::vector<uint32_t> s = Screen();
    for (int y = 0; y < 30; ++y) {
        // The area reaches past the second picture, which ends at x = 29 and y = 22, so a row or
        // column too many is caught too.
        for (int x = 0; x < 40; ++x) {
            uint32_t expected = Background;
            if (x < 10 && y < 10) expected = Checker(x, y);
            if (x >= 20 && x < 30 && y >= 13 && y < 23) expected = Checker(x - 20, y - 13);
            ASSERT_EQ(s[y * Size + x], expected) << x << "," << y;
        }
    }
}

// Fixes the edge rules: FillRect and Rect include both corners, while DrawLine leaves out its end
// point. FillRect(2, 3, 6, 8) is therefore 5 by 6 pixels.
TEST_F(GLPainterTest, RectanglesAndLinesToThePixel) {
    P().FillRect(2, 3, 6, 8, 0xFFFFFFFF);
    P().Rect(30, 30, 40, 36, 0xFF00FF00);
    P().DrawLine(0, 50, 10, 50, 0xFFFF0000);
    const std::vector<uint32_t> s = Screen();
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 12; ++x) {
            EXPECT_EQ(s[y * Size + x],
                      x >= 2 && x <= 6 && y >= 3 && y <= 8 ? 0xFFFFFFFFu : Background)
                << x << "," << y;
        }
    }
    for (int x = 30; x <= 40; ++x) {
        EXPECT_EQ(s[30 * Size + x], 0xFF00FF00u) << x;
        EXPECT_EQ(s[36 * Size + x], 0xFF00FF00u) << x;
    }
    for (int y = 30; y <= 36; ++y) {
        EXPECT_EQ(s[y * Size + 30], 0xFF00FF00u) << y;
        EXPECT_EQ(s[y * Size + 40], 0xFF00FF00u) << y;
    }
    // Only the outline is drawn; the inside keeps the background.
    EXPECT_EQ(s[33 * Size + 35], Background);
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(s[50 * Size + x], 0xFFFF0000u) << x;
    // The line from x = 0 to 10 stops at pixel 9, and it is one pixel thick.
    EXPECT_EQ(s[50 * Size + 10], Background);
    EXPECT_EQ(s[51 * Size + 5], Background);
}

// A tinted channel comes to about texture * tint / 128, capped at 255, before blending.
TEST_F(GLPainterTest, TintsAtHalfScaleAndAlpha) {
    TDxManagedTexture* flat = Image(4, 4, [](int, int) { return 0xFFC86432u; });
    TDxManagedTexture* half = Image(4, 4, [](int, int) { return 0x80FF0000u; });
    struct Case {
        TColor tint;
        uint32_t expected;
    };
    // Worked on red, 0xC8 = 200: tint 0x40 gives 200 * 64 / 128 = 100 = 0x64, and tint 0xFF gives
    // 398, capped to 0xFF. In the last case alpha is 128 / 255, so red is 200 * 0.502 + 32 * 0.498
    // = 116 = 0x74.
    const Case cases[] = {{0xFF808080, 0xFFC86432},
                          {0xFF404040, 0xFF643219},
                          {0xFFFFFFFF, 0xFFFFC764},
                          {0xFF80FF80, 0xFFC8C732},
                          {0x80808080, 0xFF745249}};  // half transparent over the background
    // Pictures 4 wide at steps of 5 leave a column of background between them.
    for (size_t i = 0; i < std::size(cases); ++i)
        P().DrawImage(static_cast<int>(i) * 5, 0, flat, cases[i].tint);
    P().FillRect(0, 10, 10, 20, 0xFFFFFFFF);
    P().DrawImage(2, 12, half, 0xFF808080);  // the texture's own alpha, over white
    const std::vector<uint32_t> s = Screen();
    for (size_t i = 0; i < std::size(cases); ++i) {
        // The neutral tint must return the texture exactly; the others may be off by one from
        // rounding.
        EXPECT_LE(
            test::ChannelDifference(s[1 * Size + static_cast<int>(i) * 5 + 1], cases[i].expected),
            i == 0 ? 0 : 1)
            << i;
    }
    // Half red over white: red stays 255, green and blue fall to 255 * 127 / 255 = 127 = 0x7F.
    EXPECT_LE(test::ChannelDifference(s[13 * Size + 3], 0xFFFF7F7F), 1);
}

TEST_F(GLPainterTest, EachBlendModeOverAKnownBackground) {
    struct Case {
        uint8_t mode;
        uint32_t expected;
    };
    // Source 0x80C08040 over 0x204060; a = 128 / 255.
    const Case cases[] = {{ModeNone, 0xFFC08040},
                          {ModeAlpha, 0xFF706050},
                          {ModeAdd, 0xFF808080},
                          {ModeSub, 0xFF400000},
                          {ModeMove, 0xFFC08040}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        P().SetMode(cases[i].mode);
        P().FillRect(static_cast<int>(i) * 6, 0, static_cast<int>(i) * 6 + 4, 4, 0x80C08040);
    }
    P().SetMode(ModeAlpha);
    const std::vector<uint32_t> s = Screen();
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_LE(
            test::ChannelDifference(s[2 * Size + static_cast<int>(i) * 6 + 2], cases[i].expected),
            1)
            << int(cases[i].mode);
    }
}

// The first argument of SetMask lets colour through, the second alpha. The three fills write only
// colour, then only alpha in the left half, then nothing, so each half shows which channels were
// kept.
TEST_F(GLPainterTest, WriteMaskKeepsChannels) {
    TDxManagedTexture* target = M().AllocImage(8, 8, 0, 0, FmtA8R8G8B8, ReqRenderTarget, "mask");
    images_.push_back(target);
    P().BeginPaint(target);
    // Without blending the fills store their alpha as given. With ModeAlpha the 0x55 fill would be
    // mixed into the target instead.
    P().SetMode(ModeNone);
    P().Clear(0x11223344, -1, -1);
    P().SetMask(true, false);
    P().FillRect(0, 0, 7, 7, 0xFFAABBCC);
    P().ResetMask();
    P().SetMask(false, true);
    P().FillRect(0, 0, 3, 7, 0x55000000);
    P().ResetMask();
    P().SetMask(false, false);
    P().FillRect(0, 0, 7, 7, 0xFFFFFFFF);
    P().ResetMask();
    P().EndPaint();
    P().SetMode(ModeAlpha);
    std::shared_ptr<TDeviceSurface> surface;
    ASSERT_EQ(target->texture->GetSurfaceLevel(0, surface), DevOk);
    TLockedRect locked;
    ASSERT_EQ(surface->LockRect(locked, nullptr, LockReadOnly), DevOk);
    uint32_t left, right;
    // Four bytes a pixel: offset 4 is x = 1, in the left half that got the second fill, and offset
    // 24 is x = 6, in the right half that did not.
    std::memcpy(&left, locked.bits + 2 * locked.pitch + 4, 4);
    std::memcpy(&right, locked.bits + 2 * locked.pitch + 24, 4);
    surface->UnlockRect();
    EXPECT_EQ(right, 0x11AABBCCu);
    EXPECT_EQ(left, 0x55AABBCCu);
}

TEST_F(GLPainterTest, ClippingRectangles) {
    // Right and bottom are exclusive: pixels 10 to 19 show. A further SetClipping narrows the
    // current area instead of replacing it, so each call needs its own RestoreClipping.
    P().SetClipping({10, 10, 20, 20});
    P().FillRect(0, 0, 63, 63, 0xFFFFFFFF);
    P().SetClipping({30, 30, 40, 40});  // disjoint: nothing shows
    P().FillRect(0, 0, 63, 63, 0xFFFF0000);
    P().RestoreClipping();
    P().RestoreClipping();
    const std::vector<uint32_t> s = Screen();
    for (int y = 0; y < Size; ++y) {
        for (int x = 0; x < Size; ++x) {
            const bool inside = x >= 10 && x < 20 && y >= 10 && y < 20;
            ASSERT_EQ(s[y * Size + x], inside ? 0xFFFFFFFFu : Background) << x << "," << y;
        }
    }
}

TEST_F(GLPainterTest, ScaledMirroredTurnedRotatedAndPartPictures) {
    const uint32_t colors[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    TDxManagedTexture* quad = Image(2, 2, [&](int x, int y) { return colors[y * 2 + x]; });
    TDxManagedTexture* strip = Image(4, 2, [&](int x, int) { return colors[x]; });
    // Two red columns against three blue ones: the uneven split shows both the direction of a turn
    // and where the centre lies.
    TDxManagedTexture* halves =
        Image(5, 5, [](int x, int) { return x < 2 ? 0xFFFF0000u : 0xFF0000FFu; });
    // Point sampling keeps the enlarged texels flat; bilinear filtering would blend the four
    // colours into each other.
    P().SetTexMode(0, 0, 0, FilterPoint);
    P().DrawScaled(0, 0, 8, 8, quad, 0xFF808080);
    // The left edge is greater than the right one, which flips the picture. It covers pixels 10 to
    // 17.
    P().DrawScaled(18, 0, 10, 8, quad, 0xFF808080);  // mirrored left to right
    P().DrawImagePart(0, 20, strip, 0xFF808080, {1, 0, 3, 2});
    P().DrawImagePart90(10, 20, strip, 0xFF808080, {0, 0, 4, 2}, 1);
    // The position is the picture's centre: 5 pixels around 40 run from 38 to 42, with red on 38
    // and 39.
    P().DrawRotScaled(40, 40, 1, 1, 0, halves, 0xFF808080);
    P().DrawRotScaled(50, 40, 1, 1, static_cast<float>(std::numbers::pi), halves, 0xFF808080);
    const std::vector<uint32_t> s = Screen();
    auto at = [&](int x, int y) { return s[y * Size + x]; };
    EXPECT_EQ(at(1, 1), colors[0]);
    EXPECT_EQ(at(6, 1), colors[1]);
    EXPECT_EQ(at(1, 6), colors[2]);
    EXPECT_EQ(at(6, 6), colors[3]);
    EXPECT_EQ(at(8, 1), Background);
    EXPECT_EQ(at(11, 1), colors[1]);  // mirrored
    EXPECT_EQ(at(16, 1), colors[0]);
    EXPECT_EQ(at(0, 20), colors[1]);  // the part's columns 1 and 2
    EXPECT_EQ(at(1, 21), colors[2]);
    EXPECT_EQ(at(2, 20), Background);
    // Turned a quarter clockwise: 2 wide, 4 high, the part's top-left at the top-right.
    EXPECT_EQ(at(11, 20), colors[0]);
    // The strip's columns have become rows, from column 0 at y = 20 to column 3 at y = 23.
    EXPECT_EQ(at(10, 23), colors[3]);
    EXPECT_EQ(at(12, 20), Background);
    EXPECT_EQ(at(11, 24), Background);
    EXPECT_EQ(at(38, 40), 0xFFFF0000u);  // unturned: red on the left
    EXPECT_EQ(at(41, 40), 0xFF0000FFu);
    // Turned about pixel 50, the three blue columns take 48 to 50 and the two red ones 51 and 52.
    EXPECT_EQ(at(48, 40), 0xFF0000FFu);  // half a turn: blue on the left
    EXPECT_EQ(at(51, 40), 0xFFFF0000u);
}

TEST_F(GLPainterTest, GradientsRunFromColourToColour) {
    // The last argument picks the direction: true runs from top to bottom, false from left to
    // right.
    P().FillGradrect(0, 0, 9, 9, 0xFF000000, 0xFFFF0000, true);
    P().FillGradrect(20, 0, 29, 9, 0xFF000000, 0xFF0000FF, false);
    const std::vector<uint32_t> s = Screen();
    for (int i = 0; i < 10; ++i) {
        // Colours are taken at pixel centres, so the ends are not quite reached: pixel 0 expects
        // 255 * 0.5 / 10 = 13 and pixel 9 expects 242.
        const int expected = static_cast<int>(std::lround(255.0 * (i + 0.5) / 10));
        EXPECT_NEAR(static_cast<int>((s[i * Size + 4] >> 16) & 0xFF), expected, 2) << i;
        EXPECT_NEAR(static_cast<int>(s[4 * Size + 20 + i] & 0xFF), expected, 2) << i;
        EXPECT_EQ(s[i * Size + 4] & 0xFFFF, 0u);
    }
}

// Only the top-left quarter is red. OpenGL counts rows from the bottom, so a target drawn upside
// down would show green at (30, 30).
TEST_F(GLPainterTest, RenderTargetDrawnAsAPicture) {
    TDxManagedTexture* target = M().AllocImage(16, 16, 0, 0, FmtA8R8G8B8, ReqRenderTarget, "rt");
    images_.push_back(target);
    // This paint is nested in the fixture's one; its EndPaint goes back to the back buffer, where
    // DrawImage then lands.
    P().BeginPaint(target);
    P().Clear(0xFF00FF00, -1, -1);
    P().FillRect(0, 0, 7, 7, 0xFFFF0000);
    P().EndPaint();
    P().DrawImage(30, 30, target, 0xFF808080);
    const std::vector<uint32_t> s = Screen();
    EXPECT_EQ(s[30 * Size + 30], 0xFFFF0000u);
    EXPECT_EQ(s[37 * Size + 37], 0xFFFF0000u);
    EXPECT_EQ(s[38 * Size + 38], 0xFF00FF00u);
    EXPECT_EQ(s[45 * Size + 45], 0xFF00FF00u);
    EXPECT_EQ(s[46 * Size + 46], Background);
}

TEST_F(GLPainterTest, TextureFormatsUploadFaithfully) {
    // Channels as the device expands them: v of n bits becomes round(v * 255 / (2^n - 1)).
    struct Case {
        uint8_t format;
        uint32_t written;
        uint32_t seen;
    };
    // In R5G6B5 green 0x04 is stored as 1 of 63 and seen as 255 / 63 = 4; in X1R5G5B5 0x08 is 1 of
    // 31 and seen as 8. In A4R4G4B4 0x10 is 1 of 15 and seen as 17 = 0x11. Formats without alpha
    // must come out opaque, even where 0x00 was written.
    const Case cases[] = {
        {FmtA8R8G8B8, 0xFF123456, 0xFF123456}, {FmtX8R8G8B8, 0x00123456, 0xFF123456},
        {FmtR8G8B8, 0xFF123456, 0xFF123456},   {FmtR5G6B5, 0xFFF80400, 0xFFFF0400},
        {FmtX1R5G5B5, 0x00F80800, 0xFFFF0800}, {FmtA1R5G5B5, 0xFF0008F8, 0xFF0008FF},
        {FmtA4R4G4B4, 0xFF10E0F0, 0xFF11EEFF},
    };
    int x = 0;
    for (const Case& c : cases) {
        P().DrawImage(x, 0,
                      Image(
                          4, 4, [&](int, int) { return c.written; }, c.format),
                      0xFF808080);
        x += 5;
    }
    const std::vector<uint32_t> s = Screen();
    x = 0;
    for (const Case& c : cases) {
        EXPECT_LE(test::ChannelDifference(s[Size + x + 1], c.seen), 1) << int(c.format);
        x += 5;
    }
    const TFormatSupport& support = graphics->layer->Info().support;
    EXPECT_FALSE(support.texture[FmtP8]);
    EXPECT_FALSE(support.texture[FmtDXT2]);
    EXPECT_TRUE(support.texture[FmtDXT1] && support.texture[FmtDXT3] && support.texture[FmtDXT5]);
    EXPECT_TRUE(support.renderTarget[FmtA8R8G8B8]);
}

TEST_F(GLPainterTest, CompressedPicturesAsImageMagickDecodesThem) {
    for (const char* name : {"dds_dxt1", "dds_dxt3", "dds_dxt5"}) {
        SCOPED_TRACE(name);
        TDxManagedTexture* image =
            LoadImageFromFile(M(), test::FixturePath(std::string(name) + ".dds"), 0, 0, false, 0);
        images_.push_back(image);
        // The pictures are drawn at the same place, so the one before must go first.
        P().Clear(0, -1, -1);
        P().DrawImage(0, 0, image, 0xFF808080);
        const std::vector<uint32_t> s = Screen();
        const test::TArgbPicture ref = test::ReadPAM(std::string(name) + "_ref.pam");
        for (int y = 0; y < 16; ++y) {
            // DXT decoders may round the colours between the two end points differently, hence the
            // margin.
            for (int x = 0; x < 16; ++x)
                ASSERT_LE(test::ChannelDifference(s[y * Size + x], ref.At(x, y)), 4);
        }
    }
}

TEST_F(GLPainterTest, ParticlesAndBands) {
    // Two cells of 32 by 32, red and green, so the colour on screen tells which cell was used.
    TDxManagedTexture* sheet = Image(
        64, 32, [](int x, int) { return x < 32 ? 0xFFFF0000u : 0xFF00FF00u; }, FmtA8R8G8B8, -1,
        ReqOwnTexture);
    // The last field is the cell. The positions are relative to the origin passed to
    // DrawParticles, so the second spark is centred at x = 10 + 20 = 30.
    const TParticle sparks[2] = {{0, 0, 0, 0xFF808080, 1.0f, 0, 0},
                                 {20, 0, 0, 0xFF808080, 1.0f, 0, 1}};
    P().DrawParticles(10, 10, 1, 32, sheet, 2, sparks);
    const TBandPoint band[2] = {{10, 40, 0, 0xFF808080, 3, 0, 0}, {50, 40, 0, 0xFF808080, 3, 0, 0}};
    P().DrawBand(0, 0, {33, 0, 40}, sheet, 2, band);
    const std::vector<uint32_t> s = Screen();
    // Half size 32 x 0.353555 = 11.3 pixels around each centre, in its cell's colour.
    EXPECT_EQ(s[10 * Size + 10], 0xFFFF0000u);
    EXPECT_EQ(s[10 * Size + 30], 0xFF00FF00u);
    // 15 pixels below the first centre, beyond the half size of 11.3.
    EXPECT_EQ(s[25 * Size + 10], Background);
    EXPECT_EQ(s[40 * Size + 30], 0xFF00FF00u);
    // The band reaches about 3 pixels to each side of y = 40: 42 is inside, 44 outside. It ends at
    // x = 50.
    EXPECT_EQ(s[42 * Size + 30], 0xFF00FF00u);
    EXPECT_EQ(s[44 * Size + 30], Background);
    EXPECT_EQ(s[40 * Size + 55], Background);
}

// The way text goes out: quads written into the painter's vertex buffer.
TEST_F(GLPainterTest, BufferedTrianglesFromTheVertexBuffer) {
    TDxManagedTexture* glyph = Image(4, 4, [](int, int) { return 0xFF00FF00u; });
    ASSERT_TRUE(P().PrepareDraw(KindTextured, {0, 0, 20, 20}));
    P().UseTexture(glyph, 0);
    // A triangle list shares no vertices, so the quad's two triangles need six.
    auto* v = static_cast<TTexVertex*>(P().LockBuffer(BufferVertices, 0, 6 * sizeof(TTexVertex)));
    ASSERT_NE(v, nullptr);
    // Whole coordinates are pixel centres here, so edges at 9.5 and 13.5 cover pixels 10 to 13
    // exactly.
    const float l = 9.5f, t = 9.5f, r = 13.5f, b = 13.5f;
    // The glyph's own place in its texture; plain 0 to 1 would stretch over the whole metatexture.
    const float u1 = glyph->u1, v1 = glyph->v1, u2 = glyph->u2, v2 = glyph->v2;
    v[0] = {l, t, 0, 1, 0xFF808080, 0, u1, v1};
    v[1] = {r, t, 0, 1, 0xFF808080, 0, u2, v1};
    v[2] = {r, b, 0, 1, 0xFF808080, 0, u2, v2};
    v[3] = v[0];
    v[4] = v[2];
    v[5] = {l, b, 0, 1, 0xFF808080, 0, u1, v2};
    P().UnlockBuffer(BufferVertices);
    // The count is in triangles, not vertices.
    P().DrawBufferedPrimitives(PrimTriangleList, 2, 0, true, sizeof(TTexVertex));
    const std::vector<uint32_t> s = Screen();
    EXPECT_EQ(s[10 * Size + 10], 0xFF00FF00u);
    EXPECT_EQ(s[13 * Size + 13], 0xFF00FF00u);
    EXPECT_EQ(s[14 * Size + 14], Background);
    EXPECT_EQ(s[9 * Size + 9], Background);
}

TEST_F(GLPainterTest, ManySpritesGoOutInAFewDraws) {
    TDxManagedTexture* sprite = Image(4, 4, [](int, int) { return 0xFFFFFF00u; });
    P().Clear(0, -1, -1);
    // Sends out the pending clear, so that the difference below counts only the sprites.
    Control().Finish();
    const int before = Control().DrawCallsThisFrame();
    for (int i = 0; i < 500; ++i)
        P().DrawImage(i % 60, (i / 60) * 5, sprite, 0xFF808080);
    Control().Finish();
    // One draw per sprite would give 500; sprites with the same texture and state have to be
    // gathered.
    EXPECT_LE(Control().DrawCallsThisFrame() - before, 2);
    EXPECT_EQ(Screen()[5 * Size + 7], 0xFFFFFF00u);
}

TEST_F(GLPainterTest, ImagesMadeAndFreedOnWorkerThreads) {
    TDxManagedTexture* made = nullptr;
    TDxManagedTexture* dropped = Image(
        4, 4, [](int, int) { return 0xFF0000FFu; }, FmtA8R8G8B8, -1, ReqOwnTexture);
    P().DrawImage(0, 0, dropped, 0xFF808080);
    // The worker frees this image; left in the list, it would be freed again in TearDown.
    images_.pop_back();
    // An OpenGL context is current on one thread at a time, so the worker cannot touch textures
    // itself; the manager has to hold that work back for the drawing thread.
    std::thread worker([&] {
        made = M().AllocImage(4, 4, -1, -1, FmtA8R8G8B8, ReqOwnTexture, "worker");
        made->Lock(0);
        for (int i = 0; i < 16; ++i)
            EncodePixel(0xFFFF00FF, made->data + i * 4, FmtA8R8G8B8);
        made->Unlock();
        M().MakeOnline(made);    // the upload waits for the next frame
        M().FreeImage(dropped);  // so does the deletion of its texture
    });
    // The join also makes the worker's write to made visible here.
    worker.join();
    images_.push_back(made);
    P().EndPaint();
    P().BeginPaint(nullptr);  // a new scene runs what the worker left
    P().DrawImage(10, 10, made, 0xFF808080);
    EXPECT_EQ(Screen()[11 * Size + 11], 0xFFFF00FFu);
}

TEST_F(GLPainterTest, LostDeviceIsResetAndDrawsAgain) {
    TDxManagedTexture* image = Image(4, 4, [](int, int) { return 0xFF00FFFFu; });
    P().DrawImage(0, 0, image, 0xFF808080);
    P().EndPaint();
    Control().SimulateDeviceLost();
    EXPECT_EQ(D().Present(nullptr), DevErrDeviceLost);
    EXPECT_EQ(D().TestCooperativeLevel(), DevErrDeviceNotReset);
    // The order matters: textures are released before the reset, restored after it, and the
    // painter sets up its own state last, on the working device.
    M().ReleaseAll();
    graphics->layer->ResetDevice3D(graphics->layer->Parameters());
    M().RestoreAll();
    P().ResetPainter();
    EXPECT_EQ(D().TestCooperativeLevel(), DevOk);
    P().BeginPaint(nullptr);
    P().Clear(Background, -1, -1);
    // The image is not filled again, so its pixels must come from what the manager restored.
    P().DrawImage(5, 5, image, 0xFF808080);
    EXPECT_EQ(Screen()[6 * Size + 6], 0xFF00FFFFu);
    P().EndPaint();
    EXPECT_EQ(D().Present(nullptr), DevOk);
    P().BeginPaint(nullptr);
}

// A second system on another thread: made, drawn with and ended, while this
// thread's context stays current here.
TEST(GLDevice, MadeUsedAndEndedOnItsOwnThread) {
    uint32_t seen = 0;
    std::string error;
    std::thread owner([&] {
        // An exception leaving a thread's function would end the whole process, so its text is
        // carried out and checked after the join.
        try {
            TDXCommon layer(CreateGLGraphicsSystem());
            TDXCommon::TGraphRequest request;
            request.width = 32;
            request.height = 16;
            layer.InitGraphDevice(request);
            // The locals are destroyed in reverse order on this same thread: painter, then
            // manager, then the layer with its device.
            TDxTextureMan manager(layer.Device(), 4096);
            TDXPainter8 painter(&manager);
            TDxManagedTexture* image = manager.AllocImage(4, 4, 64, 64, FmtA8R8G8B8, 0, "own");
            image->Lock(0);
            for (int i = 0; i < 16; ++i)
                EncodePixel(0xFF336699, image->data + i * 4, FmtA8R8G8B8);
            image->Unlock();
            painter.BeginPaint(nullptr);
            painter.Clear(0, -1, -1);
            painter.DrawImage(2, 2, image, 0xFF808080);
            painter.EndPaint();
            std::shared_ptr<TDeviceSurface> back;
            layer.Device()->GetBackBuffer(0, back);
            TLockedRect locked;
            back->LockRect(locked, nullptr, LockReadOnly);
            // Pixel (3, 3), inside the picture that covers 2 to 5.
            std::memcpy(&seen, locked.bits + 3 * locked.pitch + 12, 4);
            back->UnlockRect();
            EXPECT_EQ(layer.Device()->Present(nullptr), DevOk);
            manager.FreeImage(image);
        } catch (const std::exception& e) {
            error = e.what();
        }
    });
    owner.join();
    EXPECT_EQ(error, "");
    EXPECT_EQ(seen & 0xFFFFFF, 0x336699u);
    // This thread's device still draws.
    TDXPainter8& p = *graphics->painter;
    p.BeginPaint(nullptr);
    p.Clear(0xFF010203, -1, -1);
    p.EndPaint();
}

}  // namespace
}  // namespace orv
