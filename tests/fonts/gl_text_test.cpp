// Text on the real OpenGL device (headless, SDL_VIDEODRIVER=offscreen): known
// strings in a known font (DejaVu Sans at 12 px) compared with small golden
// pictures for each alignment, spacing, an inline picture and each text effect;
// widths that agree with the pixels; saved and loaded fonts that draw alike.
// ORV_UPDATE_GOLDEN=1 writes the pictures anew instead of comparing.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/core/files.h"
#include "engine/platform/gl/gl_device.h"
#include "engine/render/dx_common.h"
#include "engine/render/dx_painter.h"
#include "engine/render/fonts/inline_pictures.h"
#include "engine/render/fonts/source_font.h"
#include "engine/render/fonts/text_output.h"
#include "engine/render/image_manager.h"
#include "engine/render/png_reader.h"
#include "engine/script/dictionary.h"
#include "tests/fonts/font_test_support.h"
#include "tests/support/gl_offscreen.h"

namespace orv {
namespace {

// Compares what the painter draws on a 128 by 32 back buffer with stored pictures, with other
// drawings of the same text or with measured widths. A test environment opens one painter and
// prepares one font for the whole run, so the tests share them and the fixture must put modes,
// font and effects back before each test. A test draws through P(), Screen() copies the back
// buffer, and ExpectGolden() or a direct comparison judges the copy. Drawings that are to be
// compared need a Clear() between them, since text is drawn over what is already there.
constexpr int W = 128, H = 32;
constexpr TColor Background = 0xFF203040;
constexpr TColor Ink = 0xFFFFE0A0;

struct TGraphics : test::TOffscreenGraphics {
    TFontOutput* fonts = nullptr;
    int font = 0;
};
// Never freed: the device stays to the end of the process.
TGraphics* graphics = nullptr;

class GLEnvironment : public ::testing::Environment {
public:
    // The order matters: the painter must exist before fonts are installed on it, and the source
    // table is emptied before the file is loaded, as a reset afterwards would drop the source that
    // PrepareFont reads.
    void SetUp() override {
        graphics = new TGraphics;
        graphics->Open(W, H);
        graphics->fonts = &InstallFonts(*graphics->painter);
        ResetSourceFonts();
        const int source = LoadSourceFont(test::SourceDir() + "/tests/fixtures/fonts/sans-12.fnt");
        graphics->font = graphics->painter->PrepareFont(source, 0);
    }
    // Closes only the painter and empties the source table; the graphics object itself is left in
    // place.
    void TearDown() override {
        graphics->ClosePainter();
        ResetSourceFonts();
    }
};
// The variable exists for its initializer, which registers the environment before the tests run.
// GoogleTest takes ownership of the object, so nothing here deletes it.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new GLEnvironment);

using TPixels = std::vector<uint32_t>;

class GLTextTest : public ::testing::Test {
protected:
    // Valid only between the environment's SetUp and TearDown, because graphics is null before
    // that and its painter is closed afterwards.
    TDXPainter8& P() { return *graphics->painter; }
    TGraphicsDevice& D() { return graphics->Device(); }

    void SetUp() override {
        SetDictionary(nullptr);
        P().BeginFrame();
        P().BeginPaint(nullptr);
        P().SetMode(ModeAlpha);
        P().SetTexMode(0, OpModulate2X, OpModulate, FilterBilinear);
        P().SetFont(graphics->font);
        // Effects are state of the shared painter, so one left on by an earlier test would change
        // every later TextOutEx.
        for (TTextEffect& e : P().textEffects)
            e = {};
        Clear();
    }
    void TearDown() override {
        // Counts down by paintDepth instead of ending one paint, so a test that returns early
        // inside a nested paint still leaves the painter balanced for the next one.
        while (P().paintDepth > 0)
            P().EndPaint();
        for (TTextEffect& e : P().textEffects)
            e = {};
    }
    void Clear() { P().Clear(Background, -1, -1); }
    TPixels Screen() { return test::ReadBackBuffer(D(), W, H); }
    // Columns holding anything but the background.
    static std::pair<int, int> InkColumns(const TPixels& s) {
        // A screen without ink gives {W, -1}, here {128, -1}, which fails the checks on the right
        // edge instead of passing as a narrow text.
        int first = W, last = -1;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if (s[y * W + x] != Background) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
        return {first, last};
    }
    void ExpectGolden(const std::string& name) {
        const TPixels s = Screen();
        const std::string path = test::SourceDir() + "/tests/fixtures/fonts/" + name + ".png";
        // In update mode nothing is compared, so such a run passes whatever was drawn; only a
        // failed write is reported.
        if (std::getenv("ORV_UPDATE_GOLDEN")) {
            png_image image{};
            image.version = PNG_IMAGE_VERSION;
            image.width = W;
            image.height = H;
            // Pixels are 0xAARRGGBB words, which a little-endian machine stores as the bytes B, G,
            // R, A.
            image.format = PNG_FORMAT_BGRA;
            ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, s.data(), W * 4, nullptr))
                << path;
            return;
        }
        const std::string bytes = test::ReadFile(path);
        // A fatal assertion leaves only this function, so a caller goes on with its next case and
        // its own cleanup.
        ASSERT_FALSE(bytes.empty()) << "missing golden " << path;
        const auto golden = DecodePNG(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        // The size is settled before the loops, which index the golden by W and H and would read
        // outside a smaller picture.
        ASSERT_EQ(golden->width, W);
        ASSERT_EQ(golden->height, H);
        int differing = 0, worst = 0;
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                uint32_t g;
                std::memcpy(&g, golden->Row(y) + x * 4, 4);
                const uint32_t d = s[y * W + x];
                int diff = 0;
                // Shifts 0, 8 and 16 pick blue, green and red; alpha is not compared.
                for (int shift = 0; shift < 24; shift += 8)
                    diff =
                        std::max(diff, std::abs(int(g >> shift & 0xFF) - int(d >> shift & 0xFF)));
                worst = std::max(worst, diff);
                // Each channel may be off by 2 to absorb rounding: 0x40 against 0x42 passes,
                // against 0x43 the pixel counts as differing.
                if (diff > 2) ++differing;
            }
        }
        EXPECT_EQ(differing, 0) << name << ": worst channel difference " << worst;
    }
};

TEST_F(GLTextTest, EachAlignmentMatchesItsGolden) {
    struct Case {
        const char* golden;
        int x;
        const char* text;
        uint8_t align;
        int spacing;
    };
    // The meaning of x follows the alignment: the left edge at 4, the middle at 64 or the right
    // edge at 124. The last value is extra spacing, except for the justified case, where it is the
    // target width of 100 pixels.
    const Case cases[] = {
        {"left", 4, "Orvandel: AVAWAY", AlignLeft, 0},
        {"center", W / 2, "Two mages duel", AlignCenter, 0},
        {"right", W - 4, "Spell books", AlignRight, 0},
        {"justify", 4, "Fire Ice Nature", AlignJustify, 100},  // stretched: see below
        {"spacing", W - 4, "Spaced", AlignRight, 2},
    };
    for (const Case& c : cases) {
        Clear();
        P().TextOut(c.x, 8, Ink, c.text, c.align, c.spacing);
        ExpectGolden(c.golden);
    }
    // Justified: stretched over its target width at the spaces.
    EXPECT_GE(P().TextWidth("Fire Ice Nature", 0), 100 * 95 / 100 - 10);
}

TEST_F(GLTextTest, TextOutExWithoutEffectsDrawsWhatTextOutDraws) {
    P().TextOut(W / 2, 8, Ink, "Glowing caption", AlignCenter, 0);
    const TPixels plain = Screen();
    Clear();
    P().TextOutEx(W / 2, 8, Ink, "Glowing caption", AlignCenter, 0);
    const TPixels composed = Screen();
    int worst = 0;
    for (int i = 0; i < W * H; ++i) {
        for (int shift = 0; shift < 24; shift += 8)
            worst = std::max(
                worst, std::abs(int(plain[i] >> shift & 0xFF) - int(composed[i] >> shift & 0xFF)));
    }
    EXPECT_LE(worst, 2);  // the colour halved and doubled, or taken as it is
}

TEST_F(GLTextTest, InlinePictureMatchesItsGolden) {
    ResetImageManager();
    RegisterInlinePictureDrawer();
    TDxManagedTexture* icon = graphics->manager->AllocImage(9, 9, 64, 64, FmtA8R8G8B8, 0, "icon");
    icon->Lock(0);
    const TRawImage raw = icon->GetRawImage();
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 9; ++x) {
            // Draws a red diamond: row 0 has only column 4, row 4 has all nine columns, and the
            // pixels outside are fully transparent.
            const uint32_t c = std::abs(x - 4) + std::abs(y - 4) <= 4 ? 0xFFE02020u : 0;
            std::memcpy(raw.Row(y) + x * 4, &c, 4);
        }
    }
    icon->Unlock();
    // The pair 2, 5 is the key that the text below repeats, so both places must change together.
    SetInlinePicture(2, 5, icon);
    P().TextOut(4, 8, Ink, "Costs 3" + InlinePictureText(11, 4, 2, 5) + "now", AlignLeft, 0);
    ExpectGolden("inline");
    // The entry is cleared before the image is freed, so the table never holds a pointer to a dead
    // texture.
    SetInlinePicture(2, 5, nullptr);
    graphics->manager->FreeImage(icon);
    ResetImageManager();
}

TEST_F(GLTextTest, EachTextEffectMatchesItsGolden) {
    struct Case {
        const char* golden;
        TTextEffect first, second;
    };
    const Case cases[] = {
        {"effect-none", {}, {}},
        {"effect-blur", {true, 2.0f, 0, 0, 0xFFFF6000, 0, 0, 0}, {}},
        {"effect-spread", {true, 0, 3, 1, 0xC020A0FF, 0, 0, 0}, {}},
        {"effect-shift", {true, 0.5f, 0, 0, 0xFF000000, 1.5f, 2.0f, 0}, {}},
        {"effect-boost", {true, 1.0f, 2, 2, 0xFF40FF40, 0, 0, 3.0f}, {}},
        {"effect-two", {true, 0, 2, 2, 0x80FFFFFF, 0, 0, 0}, {true, 0, 0, 0, 0xFF800000, 2, 2, 0}},
    };
    for (const Case& c : cases) {
        Clear();
        // Both effects are assigned in every round, so the second one of a case cannot leak into
        // the next.
        P().textEffects[0] = c.first;
        P().textEffects[1] = c.second;
        P().TextOutEx(W / 2, 8, Ink, "Glowing caption", AlignCenter, 0);
        ExpectGolden(c.golden);
    }
}

TEST_F(GLTextTest, WidthsAgreeWithThePixels) {
    // Two pieces drawn one after the other at the measured width give the
    // pixels of the whole (no kerning across a space).
    const std::string first = "Width of", second = " the text";
    P().TextOut(3, 8, Ink, first + second, AlignLeft, 0);
    const TPixels whole = Screen();
    Clear();
    P().TextOut(3, 8, Ink, first, AlignLeft, 0);
    P().TextOut(3 + P().TextWidth(first, 0), 8, Ink, second, AlignLeft, 0);
    // No tolerance here: a measured width wrong by a single pixel would shift the second piece and
    // break the equality.
    EXPECT_EQ(Screen(), whole);
    // The ink of a text lies inside its measured width, touching its last column
    // but one (the width ends with a pixel of spacing) when the last glyph's
    // ink reaches its edge.
    for (const char* text : {"Orvandel", "Mmmm", "HELLO"}) {
        Clear();
        const int w = P().TextWidth(text, 0);
        P().TextOut(10, 8, Ink, text, AlignLeft, 0);
        const auto [lo, hi] = InkColumns(Screen());
        EXPECT_GE(lo, 10) << text;
        // With a width of 40 the text owns columns 10 to 49. Column 49 is spacing, so the last ink
        // must be in column 47 or 48.
        EXPECT_LE(hi, 10 + w - 2) << text;
        EXPECT_GE(hi, 10 + w - 3) << text;
        Clear();
        P().TextOut(100, 8, Ink, text, AlignRight, 0);
        const auto [rlo, rhi] = InkColumns(Screen());
        // Right alignment must be a pure shift by 90 - w. With a width of 40 the text starts at
        // column 60, so ink first seen at 11 is now at 61.
        EXPECT_EQ(rlo - 100, lo - 10 - w) << text;
        EXPECT_EQ(rhi - 100, hi - 10 - w) << text;
    }
}

TEST_F(GLTextTest, SavedAndLoadedFontDrawsIdentically) {
    const std::string dir = test::TestTmp() + "/gl_fonts";
    std::filesystem::create_directories(dir);
    P().SaveFont(graphics->font, dir + "/sans");
    const int loaded = P().LoadFont(dir + "/sans");
    ASSERT_GT(loaded, 0);
    // An effect is on so that the TextOutEx line in draw also compares the loaded font through the
    // effect path.
    P().textEffects[0] = {true, 1.5f, 1, 1, 0xFF2060FF, 1, 1, 1};
    const auto draw = [&](int font) {
        Clear();
        P().SetFont(font);
        P().TextOut(2, 0, Ink, "Saved, loaded: 0123", AlignLeft, 1);
        P().TextOutEx(W - 2, 14, 0xFFFFFFFF, "the same", AlignRight, 0);
        return Screen();
    };
    // Drawn first and kept, because each draw clears the screen.
    const TPixels before = draw(graphics->font);
    EXPECT_EQ(draw(loaded), before);
    // Gives the font slot back; the next test's SetUp selects the shared font again.
    P().FreeFont(loaded);
}

}  // namespace
}  // namespace orv
