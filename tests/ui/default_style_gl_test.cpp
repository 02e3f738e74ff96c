// The default style on the real back end: each control kind against a small
// golden picture, and the behaviour the pictures cannot show alone (password
// stars, the blinking cursor, hint placement and fading, a thumb that is not
// there, children in order).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/core/clock.h"
#include "engine/render/dx_painter.h"
#include "engine/render/image_manager.h"
#include "engine/ui/button.h"
#include "engine/ui/control_tree.h"
#include "engine/ui/default_style.h"
#include "engine/ui/edit_box.h"
#include "engine/ui/hint.h"
#include "engine/ui/label.h"
#include "engine/ui/scroll_bar.h"
#include "engine/ui/ui_draw.h"
#include "engine/ui/ui_lock.h"
#include "engine/ui/ui_pictures.h"
#include "engine/ui/ui_state.h"
#include "engine/ui/window.h"
#include "tests/ui/gl_ui_support.h"

namespace orv {
namespace {

constexpr TColor Background = 0xFF304050;

class DefaultStyleTest : public ::testing::Test {
protected:
    void SetUp() override {
        font = test::UIGraphics().font;
        ResetUI();
        InstallDefaultStyle();
        TUILock lock;
        root = NewControl<TUIControl>(0, 0, test::ScreenWidth, test::ScreenHeight, nullptr);
        root->transpMode = TranspTransparent;
    }
    void TearDown() override {
        test::EndTestFrame();
        TUILock lock;
        FreeHintPicture();
        ResetUI();
    }
    void Draw() {
        test::BeginTestFrame(Background);
        TUILock lock;
        DrawControl(*root);
    }
    std::vector<uint32_t> Pixels(const TRect& r) { return test::ReadScreen(r); }

    TManualClock clock{50000};
    TUIControl* root = nullptr;
    int font = 0;
};

TEST_F(DefaultStyleTest, LabelsInEachAlignment) {
    {
        TUILock lock;
        const uint8_t aligns[] = {AlignLeft, AlignCenter, AlignRight, AlignJustify};
        for (int i = 0; i < 4; ++i) {
            auto* l = NewControl<TUILabel>(4, 4 + i * 12, 92, 11, "L",
                                           i == 3 ? "A BIG WORD" : "ABC", 0xFFFFFFFF, font, root);
            l->align = aligns[i];
        }
    }
    Draw();
    test::ExpectScreenGolden("label", {0, 0, 100, 52});
}

TEST_F(DefaultStyleTest, PushButtonInEachState) {
    struct Case {
        const char* golden;
        bool pressed, disabled, over, isDefault;
    };
    const Case cases[] = {
        {"button-normal", false, false, false, false},
        {"button-over", false, false, true, false},
        {"button-pressed", true, false, true, false},
        {"button-disabled", false, true, false, false},
        {"button-default", false, false, false, true},
    };
    for (const Case& c : cases) {
        TUIButton* b;
        {
            TUILock lock;
            b = NewControl<TUIButton>(4, 4, 64, 22, "B", "OK", font, root);
            b->pressed = c.pressed;
            b->enabled = !c.disabled;
            b->isDefault = c.isDefault;
            UI().underMouse = c.over ? b : nullptr;
        }
        Draw();
        test::ExpectScreenGolden(c.golden, {0, 0, 72, 30});
        TUILock lock;
        FreeControl(b);
    }
}

TEST_F(DefaultStyleTest, CheckBoxesAndGroupedItems) {
    {
        TUILock lock;
        auto* on = NewControl<TUIButton>(4, 4, 80, 18, "On", "ITEM", font, root);
        on->btnStyle = BtnItem;
        on->pressed = true;
        on->color = 0xFFFFE080;
        auto* off = NewControl<TUIButton>(4, 24, 80, 18, "Off", "ITEM", font, root);
        off->btnStyle = BtnItem;
        off->color = 0xFFFFE080;
        auto* dim = NewControl<TUIButton>(4, 44, 80, 18, "Dim", "ITEM", font, root);
        dim->btnStyle = BtnItem;
        dim->pressed = true;
        dim->enabled = false;
        auto* grouped = NewControl<TUIButton>(4, 64, 80, 18, "Grouped", "ITEM", font, root);
        grouped->btnStyle = BtnItem;
        grouped->group = 3;
        grouped->pressed = true;
    }
    Draw();
    test::ExpectScreenGolden("check-boxes", {0, 0, 90, 86});
}

TEST_F(DefaultStyleTest, WindowsActiveAndNot) {
    {
        TUILock lock;
        auto* a = NewControl<TUIWindow>(4, 4, 100, 40, true, "A", "HELP", font, nullptr);
        NewControl<TUIWindow>(124, 4, 100, 40, false, "B", "MENU", font, nullptr);
        UI().activeWindow = a;
    }
    test::BeginTestFrame(Background);
    {
        TUILock lock;
        for (TUIControl* r : UI().rootControls)
            DrawControl(*r);
    }
    test::ExpectScreenGolden("windows", {0, 0, 232, 76});
}

TEST_F(DefaultStyleTest, ScrollBarsWithThumbAndWithout) {
    TUIScrollBar* full;
    {
        TUILock lock;
        auto* h = NewControl<TUIScrollBar>(4, 4, 120, 14, "H", 0, 100, 30, root);
        h->pageSize = 20;
        auto* v = NewControl<TUIScrollBar>(4, 24, 14, 80, "V", 0, 100, 60, root);
        v->pageSize = 30;
        auto* hover = NewControl<TUIScrollBar>(24, 24, 14, 80, "Hover", 0, 100, 0, root);
        hover->pageSize = 50;
        hover->thumbUnderMouse = true;
        full = NewControl<TUIScrollBar>(44, 24, 14, 80, "Full", 0, 100, 0, root);
        full->pageSize = 100;
        auto* track = NewControl<TUIScrollBar>(64, 24, 14, 80, "Track", 0, 100, 0, root);
        track->enabled = false;  // a disabled bar shows its track alone too
        track->pageSize = 100;
    }
    Draw();
    test::ExpectScreenGolden("scroll-bars", {0, 0, 128, 108});
    // A page over the whole range leaves the track alone: the same as a disabled bar's.
    EXPECT_EQ(Pixels({44, 24, 58, 104}), Pixels({64, 24, 78, 104}));
}

TEST_F(DefaultStyleTest, EditBoxesPasswordStarsAndTheBlinkingCursor) {
    TUIEditBox* focused;
    {
        TUILock lock;
        auto* plain = NewControl<TUIEditBox>(4, 4, 90, 16, "Plain", font, 0xFFE0E0E0, root);
        plain->SetText("NAME");
        plain->backgnd = 0xFF202020;
        auto* stars = NewControl<TUIEditBox>(4, 24, 90, 16, "Stars", font, 0xFFE0E0E0, root);
        stars->SetText("***");
        auto* secret = NewControl<TUIEditBox>(4, 44, 90, 16, "Secret", font, 0xFFE0E0E0, root);
        secret->SetText("abc");
        secret->password = true;
        focused = NewControl<TUIEditBox>(4, 64, 90, 16, "Focused", font, 0xFFE0E0E0, root);
        focused->SetText("SELECT");
        SetFocusedControl(focused);
        focused->selStart = 2;
        focused->selCount = 3;
        focused->cursorPos = 4;
        focused->lastKeyTime = clock.Now();
    }
    Draw();
    test::ExpectScreenGolden("edit-boxes", {0, 0, 100, 84});
    // "abc" as a password draws as "***" would.
    EXPECT_EQ(Pixels({2, 22, 96, 42}), Pixels({2, 42, 96, 62}));
    // The cursor column (right of "SELE"), lit 200 ms of every 360 after the last key.
    int x = 0;
    {
        TUILock lock;
        x = focused->globalRect.left + 2 + test::UIGraphics().painter->TextWidth("SELE", font) - 1 -
            focused->scrollX;
    }
    const uint32_t lit = Pixels({x, 72, x + 1, 73})[0];
    struct Case {
        int64_t after;
        bool on;
    };
    const Case cases[] = {{0, true},    {199, true}, {200, false},
                          {359, false}, {360, true}, {560, false}};
    for (const Case& c : cases) {
        clock.Set(focused->lastKeyTime + c.after);
        Draw();
        EXPECT_EQ(Pixels({x, 72, x + 1, 73})[0] == lit, c.on) << c.after;
    }
}

TEST_F(DefaultStyleTest, PictureControlDrawsItsNamedPictureAtItsSize) {
    const std::filesystem::path folder = test::TestTmp() + "/pictures";
    std::filesystem::create_directories(folder / "images");
    // The drawer loads "images\Flag" from the working folder: a 4 x 2 TGA, rows top-down.
    {
        const uint32_t colors[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
        std::vector<uint8_t> tga(18 + 4 * 2 * 4, 0);
        tga[2] = 2;
        tga[12] = 4;
        tga[14] = 2;
        tga[16] = 32;
        tga[17] = 0x28;
        for (int i = 0; i < 8; ++i)
            std::memcpy(&tga[18 + 4 * i], &colors[(i % 4 + 3 * (i / 4)) % 4], 4);
        std::ofstream(folder / "images" / "Flag.tga", std::ios::binary)
            .write(reinterpret_cast<const char*>(tga.data()),
                   static_cast<std::streamsize>(tga.size()));
    }
    const std::filesystem::path old = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    ResetImageManager();
    RegisterUIPictureDrawer();
    {
        TUILock lock;
        NewControl<TUIImage>(10, 10, 4, 2, "Flag", root);
        NewControl<TUIImage>(20, 10, 8, 4, "Flag", root)->color = 0xFF404040;
        NewControl<TUIImage>(40, 10, 8, 4, "Missing", root);
    }
    Draw();
    std::filesystem::current_path(old);
    const std::vector<uint32_t> own = Pixels({10, 10, 14, 12});
    EXPECT_EQ(own[0], 0xFFFF0000u);
    EXPECT_EQ(own[1], 0xFF00FF00u);
    EXPECT_EQ(own[4], 0xFFFFFFFFu);
    // Stretched to 8 x 4 and darkened to half.
    EXPECT_LE(test::ChannelDifference(Pixels({20, 10, 21, 11})[0], 0xFF7F0000), 2);
    // A picture that is not there draws nothing.
    EXPECT_EQ(Pixels({40, 10, 48, 14}), std::vector<uint32_t>(32, Background));
    ResetImageManager();
}

TEST_F(DefaultStyleTest, AButtonsHintCoversNeitherItNorTheButtonsBesideIt) {
    // A column of buttons at the right edge, 30 pixels apart: above or below
    // the middle one the hint would lie on a neighbour, so it goes to the left.
    const int right = test::ScreenWidth - 4;
    const TRect buttons[] = {
        {right - 100, 40, right, 68}, {right - 100, 70, right, 98}, {right - 100, 100, right, 128}};
    TUIHint* hint;
    {
        TUILock lock;
        hint = NewControl<TUIHint>(right - 50, 80, "Back to the menu", root);
        hint->ownerRect = buttons[1];
        hint->neighbours = {buttons[0], buttons[2]};
    }
    Draw();
    TUILock lock;
    const TRect r = hint->globalRect;
    for (const TRect& b : buttons)
        EXPECT_TRUE(r.Intersect(b).Empty());
    EXPECT_LE(r.right, buttons[1].left);
    EXPECT_EQ(r.top, buttons[1].top);
}

TEST_F(DefaultStyleTest, HintHasTwoLinesIsPlacedNearTheMouseAndFades) {
    // One hint shows at a time (they share their picture).
    {
        TUILock lock;
        NewControl<TUIHint>(200, 10, "TOP", root);
    }
    Draw();
    {
        TUILock lock;
        // No room above: 20 pixels below.
        EXPECT_EQ(root->Children().back()->y, 30);
        FreeControl(root->Children().back());
    }
    TUIHint* above;
    {
        TUILock lock;
        above = NewControl<TUIHint>(100, 100, "HELP~ME", root);
    }
    Draw();
    {
        TUILock lock;
        // Two lines of 9 pixels and 5 more; the widest line and 8 more.
        EXPECT_EQ(above->height, 2 * 9 + 5);
        EXPECT_EQ(above->width, test::UIGraphics().painter->TextWidth("HELP", font) + 8);
        EXPECT_EQ(above->x, 104);
        EXPECT_EQ(above->y, 100 - above->height - 4);
    }
    // Fading in: half strength at 64 ms, full at 128.
    const TRect inside{above->globalRect.left + 2, above->globalRect.top + 2,
                       above->globalRect.left + 3, above->globalRect.top + 3};
    const uint32_t full = [&] {
        clock.Advance(128);
        Draw();
        return Pixels(inside)[0];
    }();
    clock.Advance(1000);
    Draw();
    EXPECT_EQ(Pixels(inside)[0], full);
    test::ExpectScreenGolden("hint", {above->globalRect.left - 2, above->globalRect.top - 2,
                                      above->globalRect.right + 4, above->globalRect.bottom + 4});
    clock.Advance(-1128 + 64);
    Draw();
    const uint32_t half = Pixels(inside)[0];
    EXPECT_NE(half, full);
    EXPECT_NE(half, Background);
    // Hidden: fades out over 512 ms, then it is gone (invisible, picture freed).
    clock.Advance(1000);
    {
        TUILock lock;
        above->Hide();
    }
    clock.Advance(384);  // a quarter of its strength left
    Draw();
    EXPECT_NE(Pixels(inside)[0], Background);
    EXPECT_TRUE(above->visible);
    clock.Advance(128);
    Draw();
    EXPECT_EQ(Pixels(inside)[0], Background);
    EXPECT_FALSE(above->visible);
}

TEST_F(DefaultStyleTest, PlainControlDrawsOnlyItsChildrenInOrder) {
    {
        TUILock lock;
        auto* panel = NewControl<TUIControl>(10, 10, 60, 30, root);
        auto* top = NewControl<TUIButton>(0, 0, 40, 20, "Top", "", font, panel);
        auto* bottom = NewControl<TUIButton>(10, 5, 40, 20, "Bottom", "", font, panel);
        bottom->pressed = true;
        top->order = 5;
        bottom->order = 2;
        // The panel draws nothing, so its own area beside the buttons stays background.
    }
    Draw();
    // The higher order is drawn last, on top: its unpressed face shows where the two overlap.
    const uint32_t overlap = Pixels({30, 20, 31, 21})[0];
    const uint32_t topAlone = Pixels({15, 20, 16, 21})[0];  // the same row of its gradient
    EXPECT_EQ(overlap, topAlone);
    EXPECT_EQ(Pixels({66, 12, 67, 13})[0], Background);
}

}  // namespace
}  // namespace orv
