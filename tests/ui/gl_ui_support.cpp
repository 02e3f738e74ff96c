/*
 * Sets up one shared OpenGL device, texture manager and painter for pixel tests, and compares what
 * they draw with stored PNG pictures. UIGraphics builds everything at its first call and hands out
 * the same view afterwards, so painter state carries over from test to test until BeginTestFrame
 * resets it. A test draws between BeginTestFrame and EndTestFrame, then reads the back buffer
 * through ReadScreen or ExpectScreenGolden. Both sides of a comparison get alpha 0xFF, so only
 * colour counts.
 */
#include "tests/ui/gl_ui_support.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "engine/platform/gl/gl_device.h"
#include "engine/render/dx_common.h"
#include "engine/render/dx_painter.h"
#include "engine/render/fonts/source_font.h"
#include "engine/render/fonts/text_output.h"
#include "engine/render/png_reader.h"
#include "engine/render/texture_manager.h"
#include "engine/ui/ui_draw.h"

namespace orv::test {
namespace {

// Block letters, 5 x 7 in a 6 x 9 cell; lower case draws as upper case and
// characters without a glyph as a hollow box.
struct TLetter {
    char code;
    // Glyph reads columns 0 to 4 of every row, so each string needs at least five characters.
    const char* rows[7];
};

// J, Q, V, X, Z and the digits have no entry and end up with the '?' glyph, which is the hollow
// box. The '?' entry must therefore stay in the table.
constexpr TLetter Letters[] = {
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'B', {"####.", "#...#", "####.", "#...#", "#...#", "#...#", "####."}},
    {'C', {".####", "#....", "#....", "#....", "#....", "#....", ".####"}},
    {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    {'E', {"#####", "#....", "####.", "#....", "#....", "#....", "#####"}},
    {'F', {"#####", "#....", "####.", "#....", "#....", "#....", "#...."}},
    {'G', {".####", "#....", "#....", "#.###", "#...#", "#...#", ".###."}},
    {'H', {"#...#", "#...#", "#####", "#...#", "#...#", "#...#", "#...#"}},
    {'I', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "#####"}},
    {'K', {"#...#", "#..#.", "###..", "#..#.", "#...#", "#...#", "#...#"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'M', {"#...#", "##.##", "#.#.#", "#...#", "#...#", "#...#", "#...#"}},
    {'N', {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'P', {"####.", "#...#", "####.", "#....", "#....", "#....", "#...."}},
    {'R', {"####.", "#...#", "####.", "#..#.", "#...#", "#...#", "#...#"}},
    {'S', {".####", "#....", ".###.", "....#", "....#", "....#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"}},
    {'Y', {"#...#", ".#.#.", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'*', {".....", "#.#.#", ".###.", "#####", ".###.", "#.#.#", "....."}},
    {'?', {"#####", "#...#", "#...#", "#...#", "#...#", "#...#", "#####"}},
};

constexpr int CellWidth = 6, CellHeight = 9;

// The letter starts one row down and at the left edge, which leaves a blank row above and below
// and a blank column on the right. The top left dot of a letter lands at (0 + 1) * 6 + 0 = 6.
std::vector<uint8_t> Glyph(const TLetter& l) {
    std::vector<uint8_t> pixels(CellWidth * CellHeight, 0);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 5; ++x)
            pixels[(y + 1) * CellWidth + x] = l.rows[y][x] == '#' ? 15 : 0;
    return pixels;
}

std::string TestFontData() {
    TSourceFontBuilder b(CellWidth, CellHeight);
    int fallback = 0;
    // Indexed by character code; 0 stands for "no glyph".
    int index[128] = {};
    for (const TLetter& l : Letters) {
        index[static_cast<int>(l.code)] = b.AddGlyph(Glyph(l));
        if (l.code == '?') fallback = index[static_cast<int>(l.code)];
    }
    const int space = b.AddGlyph(std::vector<uint8_t>(CellWidth * CellHeight, 0));
    b.Map(' ', space, 3);
    // Covers the printable characters after the space. 'a' (97) looks up 65 and shares the glyph
    // of 'A', while '7' finds 0 and takes the fallback.
    for (int c = 33; c < 127; ++c) {
        const int upper = c >= 'a' && c <= 'z' ? c - 32 : c;
        const int g = index[upper] ? index[upper] : fallback;
        b.Map(c, g, 5);
    }
    return b.Build();
}

// Each member uses the one before it: the manager is built on the layer's device, the painter on
// the manager, and the view points at both. Keep the order, because members are destroyed in
// reverse.
struct TOwned {
    std::unique_ptr<TDXCommon> layer;
    std::unique_ptr<TDxTextureMan> manager;
    std::unique_ptr<TDXPainter8> painter;
    TUIGraphics view;
};

TOwned* owned = nullptr;

// The device stays until the process ends: releasing it unloads the GL
// driver before the leak check, which then cannot tell the driver's own
// allocations (suppressed) from ours.
}  // namespace

// The order of the steps matters: the device must be initialised before the manager asks the layer
// for it, and the font data must be registered before the painter can prepare a font from it.
TUIGraphics& UIGraphics() {
    if (owned) return owned->view;
    owned = new TOwned;
    owned->layer = std::make_unique<TDXCommon>(CreateGLGraphicsSystem());
    SetGraphicsLayer(owned->layer.get());
    TDXCommon::TGraphRequest request;
    request.width = ScreenWidth;
    request.height = ScreenHeight;
    owned->layer->InitGraphDevice(request);
    owned->layer->ChoosePixelFormats(32);
    owned->manager = std::make_unique<TDxTextureMan>(owned->layer->Device(), 64 * 1024);
    owned->painter = std::make_unique<TDXPainter8>(owned->manager.get());
    SetTextureManager(owned->manager.get());
    SetUIPainter(owned->painter.get());
    InstallFonts(*owned->painter);
    // Has to come before the test font is registered below, so that the registration is made in
    // the fresh table.
    ResetSourceFonts();
    owned->view.painter = owned->painter.get();
    owned->view.manager = owned->manager.get();
    owned->view.font = owned->painter->PrepareFont(
        RegisterSourceFont(std::make_unique<std::string>(TestFontData())), 0);
    return owned->view;
}

void BeginTestFrame(TColor background) {
    TDXPainter8& p = *UIGraphics().painter;
    // A test that stopped early may have left paints open on the shared painter. The loop relies
    // on EndPaint lowering paintDepth.
    while (p.paintDepth > 0)
        p.EndPaint();
    p.BeginFrame();
    p.BeginPaint(nullptr);
    p.SetMode(ModeAlpha);
    p.SetTexMode(0, OpModulate2X, OpModulate, FilterBilinear);
    // Text effects and bright text set by an earlier test would otherwise change the pixels of
    // this one.
    for (TTextEffect& e : p.textEffects)
        e = {};
    p.brightText = false;
    p.Clear(background, -1, -1);
}

void EndTestFrame() {
    TDXPainter8& p = *UIGraphics().painter;
    while (p.paintDepth > 0)
        p.EndPaint();
}

// The rectangle must lie inside the back buffer, since nothing here clips it. Pixels come back row
// by row without padding, so (x, y) within the rectangle is at y * width + x.
std::vector<uint32_t> ReadScreen(const TRect& r) {
    TGraphicsDevice& d = UIGraphics().manager->Device();
    std::shared_ptr<TDeviceSurface> back;
    d.GetBackBuffer(0, back);
    TLockedRect locked;
    // EXPECT rather than ASSERT, because gtest's fatal assertions need a function that returns
    // void.
    EXPECT_EQ(back->LockRect(locked, nullptr, LockReadOnly), DevOk);
    std::vector<uint32_t> pixels(static_cast<size_t>(r.Width() * r.Height()));
    // Rows are copied one at a time because the surface's pitch may be larger than the row. For
    // left 10 and top 20 the first row starts at 20 * pitch + 40 bytes.
    for (int y = 0; y < r.Height(); ++y) {
        std::memcpy(&pixels[static_cast<size_t>(y * r.Width())],
                    locked.bits + (r.top + y) * locked.pitch + r.left * 4,
                    static_cast<size_t>(r.Width()) * 4);
    }
    back->UnlockRect();
    for (uint32_t& p : pixels)
        p |= 0xFF000000u;
    return pixels;
}

// Alpha counts as a channel too. 0xFF102030 against 0xFF122530 differs by 0, 2, 5 and 0, which
// gives 5.
int ChannelDifference(uint32_t a, uint32_t b) {
    int diff = 0;
    for (int shift = 0; shift < 32; shift += 8)
        diff = std::max(diff, std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)));
    return diff;
}

// Without the variable the tests must run from the source root, or the goldens are not found.
std::string SourceDir() {
    const char* s = std::getenv("ORV_SOURCE_DIR");
    return s ? s : ".";
}

std::string TestTmp() {
    const char* t = std::getenv("ORV_TEST_TMP");
    const std::string folder = t ? t : "/tmp";
    std::filesystem::create_directories(folder);
    return folder;
}

// Ends in one of three ways: the golden is rewritten, a missing golden fails the test and leaves
// the drawn picture in the temporary folder, or the two pictures are compared pixel by pixel.
void ExpectGolden(const std::string& name, const std::vector<uint32_t>& pixels, int width,
                  int height, int tolerance) {
    const std::string path = SourceDir() + "/tests/fixtures/ui/" + name + ".png";
    auto write = [&](const std::string& to) {
        std::filesystem::create_directories(std::filesystem::path(to).parent_path());
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = static_cast<png_uint_32>(width);
        image.height = static_cast<png_uint_32>(height);
        // A little-endian 0xAARRGGBB value lies in memory as B, G, R, A, so the pixels can be
        // written without conversion.
        image.format = PNG_FORMAT_BGRA;
        return png_image_write_to_file(&image, to.c_str(), 0, pixels.data(), width * 4, nullptr) !=
               0;
    };
    // The variable only has to exist; its value is not looked at, so setting it to 0 also rewrites
    // the goldens.
    if (std::getenv("ORV_UPDATE_GOLDEN")) {
        ASSERT_TRUE(write(path)) << path;
        return;
    }
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    const std::string data = bytes.str();
    // A file that cannot be opened and an empty one both arrive here as empty data.
    if (data.empty()) {
        write(TestTmp() + "/" + name + ".png");
        FAIL() << "missing golden " << path << " (the picture drawn is in " << TestTmp() << ")";
    }
    const auto golden = DecodePNG(reinterpret_cast<const uint8_t*>(data.data()), data.size());
    // The sizes must match before the loop, which walks both pictures with the same width and
    // height.
    ASSERT_EQ(golden->width, width) << name;
    ASSERT_EQ(golden->height, height) << name;
    int differing = 0, worst = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint32_t g;
            std::memcpy(&g, golden->Row(y) + x * 4, 4);
            const int diff =
                ChannelDifference(g | 0xFF000000u, pixels[static_cast<size_t>(y * width + x)]);
            worst = std::max(worst, diff);
            // Counts pixels, not channels. With tolerance 2 a difference of 2 passes and 3 counts,
            // while worst also records differences within the tolerance.
            if (diff > tolerance) ++differing;
        }
    }
    if (differing > 0) write(TestTmp() + "/" + name + ".png");
    EXPECT_EQ(differing, 0) << name << ": worst channel difference " << worst
                            << " (drawn: " << TestTmp() << "/" << name << ".png)";
}

void ExpectScreenGolden(const std::string& name, const TRect& r, int tolerance) {
    ExpectGolden(name, ReadScreen(r), r.Width(), r.Height(), tolerance);
}

// Calls the function once per pixel, row by row from the top left. It is a plain function pointer,
// so a lambda passed here cannot capture anything.
TDxManagedTexture* MakePicture(int width, int height, uint32_t (*argb)(int x, int y)) {
    TDxManagedTexture* image =
        UIGraphics().manager->AllocImage(width, height, 256, 256, FmtA8R8G8B8, 0, "test");
    image->Lock(0);
    const TRawImage raw = image->GetRawImage();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t c = argb(x, y);
            std::memcpy(raw.Row(y) + x * 4, &c, 4);
        }
    }
    image->Unlock();
    return image;
}

}  // namespace orv::test
