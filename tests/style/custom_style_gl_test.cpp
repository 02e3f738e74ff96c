// The custom style on the real back end: a button in each state, the hover
// level rising and falling frame by frame, captions in their forms, edit
// boxes on a trough, scroll bars, skinned windows and the alpha modes. The
// pictures are small ones made here (so the goldens follow this code, not
// the game's art).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/dx_painter.h"
#include "engine/ui/button.h"
#include "engine/ui/control_tree.h"
#include "engine/ui/default_style.h"
#include "engine/ui/edit_box.h"
#include "engine/ui/scroll_bar.h"
#include "engine/ui/ui_draw.h"
#include "engine/ui/ui_lock.h"
#include "engine/ui/ui_state.h"
#include "engine/ui/window.h"
#include "game/style/custom_style.h"
#include "game/style/style_groups.h"
#include "tests/ui/gl_ui_support.h"

namespace orv {
namespace {

// Opaque, and the colour each frame is cleared to. Tests that expect nothing to be drawn compare
// pixels with it exactly.
constexpr TColor Background = 0xFF283038;

// A 32-bit TGA, rows top-down.
void WriteTga(const std::filesystem::path& path, int w, int h, uint32_t (*argb)(int x, int y)) {
    // An 18-byte header and four bytes a pixel, all zero at first, so the header fields not set
    // below (no identifier, no colour map, origin 0) are already right.
    std::vector<uint8_t> bytes(18 + static_cast<size_t>(w * h * 4), 0);
    // Uncompressed true colour. Width and height follow at 12 and 14, low byte first.
    bytes[2] = 2;
    bytes[12] = static_cast<uint8_t>(w);
    bytes[13] = static_cast<uint8_t>(w >> 8);
    bytes[14] = static_cast<uint8_t>(h);
    bytes[15] = static_cast<uint8_t>(h >> 8);
    bytes[16] = 32;
    // Eight bits of alpha, and the first row is the top one. Without the second part the pictures
    // would load upside down.
    bytes[17] = 0x28;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint32_t c = argb(x, y);
            // Copies the colour as it lies in memory. On a little-endian machine that is blue,
            // green, red, alpha, the order a TGA stores. In a picture 64 wide, pixel (1, 1) starts
            // at 18 + 65 * 4 = 278.
            std::memcpy(&bytes[18 + static_cast<size_t>((y * w + x) * 4)], &c, 4);
        }
    }
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before anything loads it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

bool Border(int x, int y, int w, int h) {
    return x == 0 || y == 0 || x == w - 1 || y == h - 1;
}

// The button pictures (64 x 24) and the others, written once.
std::string StyleFolder() {
    // The initialiser of a local static runs once, so the first test to ask writes the files and
    // later ones in the same process get the same folder.
    static const std::string folder = [] {
        const std::filesystem::path f = test::TestTmp() + "/cstyle";
        std::filesystem::create_directories(f);
        // Each row adds 2 to red, green and blue. The last row inside the border is 22, which adds
        // 44 (0x2C): 0x70 becomes 0x9C, so no channel runs over into the next.
        WriteTga(f / "normal.tga", 64, 24, [](int x, int y) -> uint32_t {
            return Border(x, y, 64, 24) ? 0xFFA0A0C0u
                                        : 0xFF304070u + static_cast<uint32_t>(y) * 0x020202u;
        });
        WriteTga(f / "over.tga", 64, 24, [](int x, int y) -> uint32_t {
            return Border(x, y, 64, 24) ? 0xFFFFF0A0u
                                        : 0xFF607090u + static_cast<uint32_t>(y) * 0x020202u;
        });
        WriteTga(f / "down.tga", 64, 24, [](int x, int y) -> uint32_t {
            return Border(x, y, 64, 24) ? 0xFF808080u : 0xFF202840u;
        });
        WriteTga(f / "disabled.tga", 64, 24, [](int x, int y) -> uint32_t {
            return Border(x, y, 64, 24) ? 0xFF707070u : 0xFF505050u;
        });
        // A frame two pixels thick, with zero alpha inside, so the button picture beneath stays
        // visible.
        WriteTga(f / "focus.tga", 64, 24, [](int x, int y) -> uint32_t {
            return x < 2 || y < 2 || x > 61 || y > 21 ? 0xFF40E040u : 0u;
        });
        // A mark of 8 x 8 in the top right corner, x 56 to 63, transparent elsewhere.
        WriteTga(f / "default.tga", 64, 24,
                 [](int x, int y) -> uint32_t { return x > 55 && y < 8 ? 0xFFE04040u : 0u; });
        // The size is that of the 80 x 16 edit box plus the group's offset of 4 on each side.
        WriteTga(f / "trough.tga", 88, 24, [](int x, int y) -> uint32_t {
            return Border(x, y, 88, 24) ? 0xFF9A8A60u : 0xFF181410u;
        });
        WriteTga(f / "tiny.tga", 8, 8, [](int, int) -> uint32_t { return 0xFFE0E020u; });
        // The left half is opaque and the right half has alpha 0x80. The capture test reads one
        // pixel from each.
        WriteTga(f / "skin.tga", 40, 30,
                 [](int x, int) -> uint32_t { return x < 20 ? 0xFF804020u : 0x80208040u; });
        // As wide as the game's (its texture coordinates stay 2 % inside the edges).
        WriteTga(f / "scrolltex.tga", 64, 64, [](int x, int y) -> uint32_t {
            // Red grows with x and green with y, at most 63 * 3 = 189, so the channels do not
            // overlap and no two pixels share a colour. A wrong or shifted piece of the texture
            // changes the golden.
            return 0xFF000000u | static_cast<uint32_t>(x * 3) << 16 |
                   static_cast<uint32_t>(y * 3) << 8 | 0x60;
        });
        WriteTga(f / "scroll_top.tga", 16, 10,
                 [](int, int y) -> uint32_t { return y < 2 ? 0xFFE0E0E0u : 0xFF909090u; });
        WriteTga(f / "scroll_bottom.tga", 16, 10,
                 [](int, int y) -> uint32_t { return y > 7 ? 0xFF202020u : 0xFF909090u; });
        return f.string();
    }();
    return folder;
}

// Gives each test a fresh UI with the custom style installed as number 1, the number tests put in
// a control's style field, and a BTN group with all its pictures. The controls go under root, and
// Draw paints that tree for one frame.
class CustomStyleTest : public ::testing::Test {
protected:
    void SetUp() override {
        font = test::UIGraphics().font;
        ResetUI();
        InstallDefaultStyle();
        // Comes before the properties, since setting an IMAGE looks the picture up in this folder
        // at once.
        InitCustomStyle(StyleFolder(), 1);
        // BTN has no ASSIGN list, so buttons come to it by size: those made by Button are 64 x 24
        // as well.
        Set("BTN\\WIDTH", "64");
        Set("BTN\\HEIGHT", "24");
        Set("BTN\\IMAGE", "normal");
        Set("BTN\\IMAGEOVER", "over");
        Set("BTN\\IMAGEDOWN", "down");
        Set("BTN\\IMAGEDISABLED", "disabled");
        Set("BTN\\IMAGEFOCUSED", "focus");
        Set("BTN\\IMAGEDEFAULT", "default");
        Set("BTN\\TIMEUP", "200");
        Set("BTN\\TIMEDOWN", "100");
        Set("BTN\\COLOR", "$FF807868");
        Set("BTN\\COLOROVER", "$FF808050");
        Set("BTN\\COLORDOWN", "$FF606060");
        Set("BTN\\COLORDISABLED", "$FF404040");
        Set("BTN\\SHADOW", "$C0000000");
        TUILock lock;
        root = NewControl<TUIControl>(0, 0, test::ScreenWidth, test::ScreenHeight, nullptr);
        // Leaves the cleared background showing around the controls.
        root->transpMode = TranspTransparent;
    }
    void TearDown() override {
        // Draw opens a frame and does not end it, so that the test can read the screen afterwards.
        // The last one is ended here, before the style and the UI go.
        test::EndTestFrame();
        DoneCustomStyle();
        ResetUI();
    }
    // ASSERT_EQ leaves only the function it stands in, which must return void. After a failed
    // setting the test is marked as failed but goes on.
    static void Set(const std::string& property, const std::string& value) {
        ASSERT_EQ(CustomStyleGroups().Set(property, value), "") << property;
    }
    // Makes a button that takes the BTN group by its size, unless a styleInfo given later names
    // another.
    TUIButton* Button(int x, int y, const std::string& name, const std::string& caption) {
        TUILock lock;
        auto* b = NewControl<TUIButton>(x, y, 64, 24, name, caption, font, root);
        b->style = 1;
        return b;
    }
    // Draws exactly one frame. The hover level moves one step with each, so the number of calls is
    // part of what a test states.
    void Draw() {
        test::BeginTestFrame(Background);
        TUILock lock;
        DrawControl(*root);
    }

    TUIControl* root = nullptr;
    int font = 0;
};

TEST_F(CustomStyleTest, AButtonInEachState) {
    struct Case {
        const char* golden;
        bool over, pressed, disabled, focused, isDefault;
        int frames;  // drawn frames under the mouse (hover level 26 each)
    };
    // Five frames bring the hover level to 5 * 26 = 130, about half, for the fading picture; ten
    // bring it to the full 255.
    const Case cases[] = {
        {"cstyle-normal", false, false, false, false, false, 0},
        {"cstyle-fading", true, false, false, false, false, 5},
        {"cstyle-over", true, false, false, false, false, 10},
        {"cstyle-pressed", true, true, false, false, false, 10},
        {"cstyle-disabled", false, false, true, false, false, 0},
        {"cstyle-focused", false, false, false, true, false, 0},
        {"cstyle-default", false, false, false, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        TUIButton* b = Button(4, 4, "Menu\\Ok", "OK");
        {
            TUILock lock;
            b->pressed = c.pressed;
            b->enabled = !c.disabled;
            b->isDefault = c.isDefault;
            b->canHaveFocus = c.focused;
            if (c.focused) SetFocusedControl(b);
            UI().underMouse = c.over ? b : nullptr;
        }
        // The cases without hover still need one frame, or there would be nothing to compare.
        for (int i = 0; i < std::max(c.frames, 1); ++i)
            Draw();
        // The button lies at 4 to 68 by 4 to 28, so the rectangle takes in a margin of 4 on all
        // sides and shows drawing that strays outside.
        test::ExpectScreenGolden(c.golden, {0, 0, 72, 32});
        TUILock lock;
        // The focus is taken away before the button is freed. The next case makes a new one, whose
        // hover level starts from nothing.
        SetFocusedControl(nullptr);
        FreeControl(b);
    }
}

TEST_F(CustomStyleTest, TheHoverLevelRisesAndFallsByFrames) {
    TUIButton* b = Button(4, 4, "Menu\\Ok", "");
    {
        TUILock lock;
        UI().underMouse = b;
    }
    std::vector<int> levels;
    // Nine steps give 234 and the tenth would give 260, which is cut to 255. The eleventh frame
    // shows that the level then stays.
    for (int i = 0; i < 11; ++i) {
        Draw();
        levels.push_back(b->styleState);
    }
    // OPACITY 255 over TIMEUP 200 ms: 26 a frame, full on the tenth.
    EXPECT_EQ(levels, (std::vector<int>{26, 52, 78, 104, 130, 156, 182, 208, 234, 255, 255}));
    {
        TUILock lock;
        UI().underMouse = nullptr;
    }
    levels.clear();
    // Five steps of 51 use up 255 exactly, and the sixth frame shows that the level stops at 0.
    // Both rates fit a frame of 20 ms: 255 * 20 / 100 = 51, and 255 * 20 / 200 = 25.5, taken as
    // 26.
    for (int i = 0; i < 6; ++i) {
        Draw();
        levels.push_back(b->styleState);
    }
    // Down over TIMEDOWN 100 ms: 51 a frame.
    EXPECT_EQ(levels, (std::vector<int>{204, 153, 102, 51, 0, 0}));
    // A disabled button drops it at once.
    {
        TUILock lock;
        UI().underMouse = b;
    }
    Draw();
    // The mouse is still over the button. Hover alone would raise the level from 26 to 52, so the
    // 0 shows that being disabled wins.
    b->enabled = false;
    Draw();
    EXPECT_EQ(b->styleState, 0);
}

TEST_F(CustomStyleTest, WithoutFadeTimesTheHoverPictureShowsAtOnceAlone) {
    Set("NOW\\IMAGE", "normal");
    Set("NOW\\IMAGEOVER", "over");
    // This tint leaves the picture's colours as they are, which is why the pixels below can be
    // compared with the numbers the picture was made from.
    Set("NOW\\IMAGECOLOROVER", "$FF808080");
    TUIButton* b = Button(4, 4, "Menu\\Now", "");
    TUIButton* reference = Button(80, 4, "Menu\\Ref", "");
    // NOW has no size or list, so a control reaches it only by name. The lower case works as well.
    b->styleInfo = "now";
    reference->styleInfo = "now";
    {
        TUILock lock;
        UI().underMouse = b;
    }
    Draw();
    EXPECT_EQ(b->styleState, 255);
    // The over picture alone, unblended with the normal one: it matches the
    // picture itself (its border is 0xFFFFF0A0, inside a gradient).
    const std::vector<uint32_t> s = test::ReadScreen({4, 4, 68, 28});
    // The area read starts at the button's own corner, so index 0 is a border pixel.
    EXPECT_EQ(s[0], 0xFFFFF0A0u);
    // Rows are 64 wide: index 650 is x 10, y 10. The gradient adds 20 (0x14) to each channel
    // there, which makes 0xFF7484A4.
    EXPECT_EQ(s[static_cast<size_t>(10 * 64 + 10)], 0xFF607090u + 10 * 0x020202u);
}

TEST_F(CustomStyleTest, CaptionsInTheirForms) {
    struct Case {
        const char* golden;
        std::vector<std::pair<const char*, const char*>> settings;
        const char* caption;
    };
    const Case cases[] = {
        {"caption-lines", {}, "ONE~TWO"},
        {"caption-left-underline", {{"ALIGNMENT", "LEFT"}, {"UNDERLINE", "YES"}}, "LEFT"},
        {"caption-right", {{"ALIGNMENT", "RIGHT"}, {"SHADOW", "0"}}, "RIGHT"},
        {"caption-glow", {{"GLOW", "30"}, {"GLOWCOLOR", "$FFFF8000"}}, "GLOW"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        // A property without a backslash copies a whole group. Doing it for each case also puts
        // CAP back to BTN's values, so the alignment or underline of one case does not reach the
        // next.
        Set("CAP", "BTN");
        for (const auto& [field, value] : c.settings)
            Set(std::string("CAP\\") + field, value);
        TUIButton* b = Button(4, 4, "Menu\\Cap", c.caption);
        // Needed because CAP is a copy with BTN's size: going by size, the button would take BTN,
        // the earlier group.
        b->styleInfo = "CAP";
        Draw();
        test::ExpectScreenGolden(c.golden, {0, 0, 72, 32});
        TUILock lock;
        FreeControl(b);
    }
}

TEST_F(CustomStyleTest, EditBoxesOnTheirTrough) {
    Set("FIELD\\WIDTH", "80");
    Set("FIELD\\HEIGHT", "16");
    // The picture reaches 4 pixels beyond the box on each side: 80 + 2 * 4 = 88 by 16 + 2 * 4 =
    // 24, the size of the trough.
    Set("FIELD\\OFFSETX", "4");
    Set("FIELD\\OFFSETY", "4");
    Set("FIELD\\IMAGE", "trough");
    // BARE is reached by the control's name and is never given a picture, which is the error
    // tested below.
    Set("BARE\\ASSIGN", "Menu\\Bare");
    {
        TUILock lock;
        auto* box = NewControl<TUIEditBox>(10, 10, 80, 16, "Menu\\Name", font, 0xFFE0D0A0, root);
        box->style = 1;
        box->SetText("NAME");
        box->backgnd = 0xFFFF0000;  // not drawn by this style
        SetFocusedControl(nullptr);
    }
    Draw();
    test::ExpectScreenGolden("cstyle-edit", {0, 0, 100, 36});
    // A group without a picture is an error each frame, logged, and the box is not drawn.
    const std::string log = test::TestTmp() + "/edit.log";
    // Started only now, so the log covers just the two frames drawn with the second box.
    StartLog(log);
    {
        TUILock lock;
        auto* bare = NewControl<TUIEditBox>(10, 50, 70, 16, "Menu\\Bare", font, 0xFFE0D0A0, root);
        bare->style = 1;
        bare->SetText("BARE");
    }
    Draw();
    Draw();
    // The lines have to be in the file before it is read back below.
    FlushLog();
    StopLog();
    std::ifstream in(log);
    int errors = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.find("Error drawing control Menu\\Bare - InpBox style has no image") !=
            std::string::npos)
            ++errors;
    }
    // Two frames, one error each: the failure is neither remembered nor reported twice in a frame.
    EXPECT_EQ(errors, 2);
    // The rectangle is the whole box, 10 + 70 by 50 + 16, so not even its text may have been
    // drawn.
    for (uint32_t p : test::ReadScreen({10, 50, 80, 66}))
        ASSERT_EQ(p, Background);
}

TEST_F(CustomStyleTest, OnlyVerticalScrollBarsAreDrawn) {
    {
        TUILock lock;
        auto* v = NewControl<TUIScrollBar>(10, 10, 16, 100, "Menu\\V", 0, 100, 40, root);
        v->pageSize = 30;
        v->style = 1;
        v->color = 0xFFB09070;
        // The same values as the vertical bar with the two sizes exchanged, so the direction is
        // what decides.
        auto* h = NewControl<TUIScrollBar>(40, 10, 100, 16, "Menu\\H", 0, 100, 40, root);
        h->pageSize = 30;
        h->style = 1;
    }
    Draw();
    test::ExpectScreenGolden("cstyle-scroll", {0, 0, 36, 120});
    // The horizontal bar's full area, which lies outside the golden above.
    for (uint32_t p : test::ReadScreen({40, 10, 140, 26}))
        ASSERT_EQ(p, Background);
}

TEST_F(CustomStyleTest, SkinnedWindowsAndTheAlphaTheyLeaveInACapture) {
    int32_t skin = 0;
    ASSERT_EQ(CustomStyleGroups().PictureNumber("skin", skin), "");
    TUISkinnedWindow* window;
    {
        TUILock lock;
        // The window has no parent and is not under root. The test draws it directly and has to
        // free it itself.
        window = NewControl<TUISkinnedWindow>("Skin", "", font, nullptr, false);
        window->width = 40;
        window->height = 30;
        window->style = 1;
        window->backImage.texture = CustomStyleGroups().Picture(skin);
        // Two 8 x 8 buttons over the window's half-transparent right half.
        for (const char* name : {"Skin\\Skip", "Skin\\Write"}) {
            auto* b = NewControl<TUIButton>(0, 2, 8, 8, name, "", font, window);
            b->style = 1;
        }
        // Both buttons are made at x 0 and moved here: one covers x 22 to 29, the other 32 to 39,
        // both within the half-transparent part that starts at 20. Children come in the order they
        // were made.
        window->Children()[0]->x = 22;
        window->Children()[1]->x = 32;
    }
    // These groups have no size, so the two buttons find them by name.
    Set("SKIP\\ASSIGN", "Skin\\Skip");
    Set("SKIP\\IMAGE", "tiny");
    Set("SKIP\\ALPHAMODE", "SKIP");
    Set("WRITE\\ASSIGN", "Skin\\Write");
    Set("WRITE\\IMAGE", "tiny");
    Set("WRITE\\ALPHAMODE", "WRITE");
    TDXPainter8& p = *test::UIGraphics().painter;
    // As large as the window, so a position in the window is the same pixel in the target.
    TDxManagedTexture* target = test::UIGraphics().manager->AllocImage(
        40, 30, 0, 0, RenderTargetFormat(true), ReqRenderTarget, "capture");
    // The target's alpha at the window's two halves and under the two buttons.
    auto alphas = [&](bool capture) {
        test::BeginTestFrame(Background);
        p.BeginPaint(target);
        // Starts from zero alpha, so what is read below was put there by this drawing alone.
        p.Clear(0, -1, -1);
        SetEffectCapture(capture);
        {
            TUILock lock;
            DrawControl(*window);
        }
        // The capture setting outlasts the call, so it is switched off before the painting ends
        // and other drawing is not affected.
        SetEffectCapture(false);
        p.EndPaint();
        std::shared_ptr<TDeviceSurface> surface;
        EXPECT_EQ(target->texture->GetSurfaceLevel(0, surface), DevOk);
        TLockedRect locked;
        EXPECT_EQ(surface->LockRect(locked, nullptr, LockReadOnly), DevOk);
        auto at = [&](int x, int y) {
            uint32_t c;
            // Rows are pitch bytes apart, which may be more than 40 * 4. The top byte of the pixel
            // is its alpha.
            std::memcpy(&c, locked.bits + y * locked.pitch + x * 4, 4);
            return c >> 24;
        };
        // In order: the opaque half, the half-transparent half below the buttons, inside the SKIP
        // button, inside the WRITE button.
        const std::vector<uint32_t> a = {at(5, 20), at(30, 20), at(25, 5), at(35, 5)};
        // Unlocked before returning, as the next call draws into the same target.
        surface->UnlockRect();
        return a;
    };
    // Captured, the window's picture goes into the target with its own alpha;
    // the SKIP button leaves it alone, the WRITE button writes its own.
    EXPECT_EQ(alphas(true), (std::vector<uint32_t>{0xFF, 0x80, 0x80, 0xFF}));
    // Not captured, the picture is blended over the cleared target.
    EXPECT_NE(alphas(false)[1], 0x80u);
    test::UIGraphics().manager->FreeImage(target);
    TUILock lock;
    FreeControl(window);
}

}  // namespace
}  // namespace orv
