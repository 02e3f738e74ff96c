// A page of formatted text drawn on the real OpenGL device (headless,
// SDL_VIDEODRIVER=offscreen) in the game's main and large fonts, compared
// with a small golden picture: a heading, colours, a tab, a lowered run, a
// link, a link under the mouse and a paragraph wrapped at the page width.
// ORV_UPDATE_GOLDEN=1 writes the picture anew instead of comparing.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/core/control_file.h"
#include "engine/render/dx_painter.h"
#include "engine/render/fonts/font_slots.h"
#include "engine/render/fonts/source_font.h"
#include "engine/render/fonts/text_output.h"
#include "engine/render/png_reader.h"
#include "engine/script/dictionary.h"
#include "engine/ui/ui_draw.h"
#include "game/screens/help/formatted_text.h"
#include "game/screens/help/help_scene.h"
#include "tests/fonts/font_test_support.h"
#include "tests/support/gl_offscreen.h"

namespace orv {
namespace {

constexpr int W = 240, H = 180;
constexpr TColor Paper = 0xFFEAD9B0;

// Never freed: the device stays to the end of the process.
test::TOffscreenGraphics* graphics = nullptr;

class GLEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        graphics = new test::TOffscreenGraphics;
        graphics->Open(W, H);
        InstallFonts(*graphics->painter);
        ResetSourceFonts();
        TControlFile ctl(test::SourceDir() + "/data/game.ctl");
        LoadGameFonts(ctl, *graphics->painter, test::SourceDir() + "/data");
        SetUIPainter(graphics->painter.get());  // the layout measures with the interface's painter
    }
    void TearDown() override {
        SetUIPainter(nullptr);
        for (int i = 0; i < FontSlotCount; ++i) FontSlotAt(i) = {};
        graphics->ClosePainter();
        ResetSourceFonts();
    }
};
const auto* const environment = ::testing::AddGlobalTestEnvironment(new GLEnvironment);

void ExpectGolden(const std::string& name, const std::vector<uint32_t>& pixels) {
    const std::string path = test::SourceDir() + "/tests/fixtures/help/" + name + ".png";
    auto write = [&](const std::string& to) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = W;
        image.height = H;
        image.format = PNG_FORMAT_BGRA;
        return png_image_write_to_file(&image, to.c_str(), 0, pixels.data(), W * 4, nullptr) != 0;
    };
    if (std::getenv("ORV_UPDATE_GOLDEN")) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        ASSERT_TRUE(write(path)) << path;
        return;
    }
    const std::string bytes = test::ReadFile(path);
    ASSERT_FALSE(bytes.empty()) << "missing golden " << path;
    const auto golden = DecodePNG(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    ASSERT_EQ(golden->width, W);
    ASSERT_EQ(golden->height, H);
    int differing = 0, worst = 0;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            uint32_t g;
            std::memcpy(&g, golden->Row(y) + x * 4, 4);
            const uint32_t d = pixels[static_cast<size_t>(y) * W + x];
            int diff = 0;
            for (int shift = 0; shift < 24; shift += 8)
                diff = std::max(diff, std::abs(int(g >> shift & 0xFF) - int(d >> shift & 0xFF)));
            worst = std::max(worst, diff);
            if (diff > 2) ++differing;
        }
    }
    if (differing > 0) write(test::TestTmp() + "/" + name + ".png");
    EXPECT_EQ(differing, 0) << name << ": worst channel difference " << worst << " (drawn: "
                            << test::TestTmp() << "/" << name << ".png)";
}

TEST(FormattedPageGL, APageWithEveryTagMatchesItsGolden) {
    SetDictionary(nullptr);
    TDXPainter8& p = *graphics->painter;
    TFormattedText t;
    t.text =
        "<FONT LARGE>A heading</FONT><br>"
        "Plain, <COLOR C04000>orange</COLOR> and <COLOR 24C>blue</COLOR>.<br>"
        "<TAB 40>tabbed<VTAB 6> and lower<br>"
        "<LINK FIRE>a link</LINK><br>"
        "<LINK ICE>the link under the mouse</LINK><br>"
        "A paragraph long enough to wrap at the width of this narrow page.";
    t.pageWidth = 220;
    t.pageHeight = 170;
    t.font = MainFont.font;
    t.color = HelpTextColor;
    t.Layout();
    ASSERT_EQ(t.PageCount(), 1);
    p.BeginFrame();
    p.BeginPaint(nullptr);
    p.SetMode(ModeAlpha);
    p.SetTexMode(0, OpModulate2X, OpModulate, FilterBilinear);
    p.Clear(Paper, -1, -1);
    // The second link's line starts at y = 86 + 10.
    t.Draw(p, 10, 10, 1, 60, 10 + 86 + 9);
    ASSERT_GE(t.hoveredLink, 0);
    EXPECT_EQ(t.items[t.hoveredLink].link, "ICE");
    ExpectGolden("formatted-page", test::ReadBackBuffer(graphics->Device(), W, H));
    while (p.paintDepth > 0) p.EndPaint();
}

}  // namespace
}  // namespace orv
