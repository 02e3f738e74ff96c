// The tree walk of DrawControl: whatever a style routine does to the painter
// (throws half-way, forgets to restore a clip, a mask, a paint, the blend mode
// or bright text), the controls drawn after it see the painter as it was, the
// error is logged once per frame, and deep trees draw without running out of
// masks.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/core/exceptions.h"
#include "engine/core/log.h"
#include "engine/render/dx_painter.h"
#include "engine/ui/button.h"
#include "engine/ui/default_style.h"
#include "engine/ui/style_table.h"
#include "engine/ui/ui_draw.h"
#include "engine/ui/ui_lock.h"
#include "engine/ui/ui_state.h"
#include "tests/ui/gl_ui_support.h"

namespace orv {
namespace {

constexpr TColor Background = 0xFF304050;
constexpr int Misbehaving = 7;

// Painter state that has to be the same before and after a draw; the defaulted == compares every
// member.
struct TPainterDepths {
    int paint, clip, mask, writeMask;
    uint8_t blend;
    bool bright;
    TRect clipRect;
    bool operator==(const TPainterDepths&) const = default;
};

// The braces fill the members by position, so this order has to follow the struct.
TPainterDepths Depths(const TDXPainter8& p) {
    return {p.paintDepth, p.clipCount,  p.maskDepth, p.writeMask,
            p.blendMode,  p.brightText, p.clipRect};
}

class DrawControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::UIGraphics();
        ResetUI();
        InstallDefaultStyle();
        TUILock lock;
        root = NewControl<TUIControl>(0, 0, test::ScreenWidth, test::ScreenHeight, nullptr);
    }
    void TearDown() override {
        test::EndTestFrame();
        // The registered lambda holds references to locals of the test that are gone by now, so it
        // must not stay registered.
        RegisterStyle(Misbehaving, nullptr);
        ResetUI();
    }
    TDXPainter8& P() { return *test::UIGraphics().painter; }

    TUIControl* root = nullptr;
};

// DrawControl must undo what the routine did whether it throws or returns. The snapshot is taken
// after the frame has begun and compared after the draw, and the button then has to appear at its
// own place.
TEST_F(DrawControlTest, AMisbehavingRoutineLeavesThePainterAsItFoundIt) {
    TDxManagedTexture* target = test::UIGraphics().manager->AllocImage(
        16, 16, 0, 0, RenderTargetFormat(true), ReqRenderTarget, "target");
    struct Case {
        const char* what;
        bool throws;
    };
    const Case cases[] = {{"throws half-way", true}, {"returns without restoring", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RegisterStyle(Misbehaving, [&](TUIControl&) {
            TDXPainter8& p = P();
            // The clip, mask, blend mode and bright text are changed on the screen first. After
            // BeginPaint a second clip and mask are set for the texture, so two levels are left
            // open.
            p.SetClipping({0, 0, 5, 5});
            p.SetMask(false, true);
            p.SetMode(ModeAdd);
            p.brightText = true;
            p.BeginPaint(target);
            p.SetClipping({1, 1, 2, 2});
            p.SetMask(true, true);
            if (c.throws) throw EError("broken routine");
        });
        TUIButton* after;
        {
            TUILock lock;
            // Made before the button, so it has the lower order and is drawn first; the button
            // meets whatever state is left behind.
            NewControl<TUIControl>(0, 0, 20, 20, root)->style = Misbehaving;
            after =
                NewControl<TUIButton>(40, 4, 40, 20, "After", "", test::UIGraphics().font, root);
        }
        test::BeginTestFrame(Background);
        const TPainterDepths before = Depths(P());
        {
            TUILock lock;
            DrawControl(*root);
        }
        EXPECT_TRUE(Depths(P()) == before);
        // The sibling after it is drawn, on the screen and unclipped.
        EXPECT_NE(test::ReadScreen({60, 14, 61, 15})[0], Background);
        TUILock lock;
        FreeControl(after);
        // With the button gone, the front child is the misbehaving control. The root stays for the
        // next case.
        FreeControl(root->Children().front());
    }
    test::UIGraphics().manager->FreeImage(target);
}

// One bad control is drawn in two frames. Its routine is tried again in the second frame and the
// error logged again, one line each time, and the sibling appears in spite of it.
TEST_F(DrawControlTest, AnErrorIsLoggedOncePerFrameAndSiblingsAreDrawn) {
    const std::string log = test::TestTmp() + "/draw.log";
    StartLog(log);
    int calls = 0;
    RegisterStyle(Misbehaving, [&](TUIControl&) {
        ++calls;
        throw EError("no picture");
    });
    {
        TUILock lock;
        auto* bad = NewControl<TUIControl>(0, 0, 20, 20, root);
        bad->style = Misbehaving;
        bad->name = "Bad";
        NewControl<TUIButton>(40, 4, 40, 20, "Good", "", test::UIGraphics().font, root);
    }
    for (int frame = 0; frame < 2; ++frame) {
        test::BeginTestFrame(Background);
        TUILock lock;
        DrawControl(*root);
    }
    FlushLog();
    StopLog();
    EXPECT_EQ(calls, 2);
    EXPECT_NE(test::ReadScreen({60, 14, 61, 15})[0], Background);
    std::ifstream in(log);
    int lines = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.find("Error drawing control Bad - no picture") != std::string::npos) ++lines;
    }
    EXPECT_EQ(lines, 2);
}

TEST_F(DrawControlTest, DeepTreesDrawWithoutRunningOutOfMasksOrClips) {
    TUIControl* leaf = root;
    {
        TUILock lock;
        // Each level starts one pixel further in and is one pixel smaller, so all share the right
        // and bottom edge 1 + 200 = 201 and none sticks out of its parent.
        for (int depth = 0; depth < 40; ++depth)
            leaf = NewControl<TUIControl>(1, 1, 200 - depth, 200 - depth, leaf);
        NewControl<TUIButton>(0, 0, 30, 16, "Leaf", "", test::UIGraphics().font, leaf);
    }
    test::BeginTestFrame(Background);
    const TPainterDepths before = Depths(P());
    {
        TUILock lock;
        DrawControl(*root);
    }
    EXPECT_TRUE(Depths(P()) == before);
    // 41 levels down, each one pixel in: the button is drawn at (41, 41).
    EXPECT_NE(test::ReadScreen({50, 48, 51, 49})[0], Background);
}

// Both buttons are visible themselves and would fall in the area read, one at (4,4) and the other
// at (104,4). They stay undrawn because one parent is invisible and the other is 0 wide.
TEST_F(DrawControlTest, HiddenAndEmptyControlsDrawNothingOfTheirSubtree) {
    {
        TUILock lock;
        auto* hidden = NewControl<TUIControl>(0, 0, 100, 100, root);
        hidden->visible = false;
        NewControl<TUIButton>(4, 4, 30, 16, "InHidden", "", test::UIGraphics().font, hidden);
        auto* empty = NewControl<TUIControl>(100, 0, 0, 100, root);
        NewControl<TUIButton>(4, 4, 30, 16, "InEmpty", "", test::UIGraphics().font, empty);
    }
    test::BeginTestFrame(Background);
    {
        TUILock lock;
        DrawControl(*root);
    }
    // ASSERT ends the test at the first wrong pixel instead of reporting up to 140 * 30 = 4200.
    for (uint32_t p : test::ReadScreen({0, 0, 140, 30}))
        ASSERT_EQ(p, Background);
}

}  // namespace
}  // namespace orv
