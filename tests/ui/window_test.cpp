/*
 * Checks how windows divide their surface into header, edges and client area, and how dragging
 * with the left button moves or resizes them. The tests create windows, drive them through the
 * fixture's MouseTo and Button, and read the result from the window's fields. Button acts on the
 * control under the current mouse position, so the mouse must be moved over a window before the
 * press. MouseTo tells the control under the old position first, which lets a drag continue when
 * one jump takes the mouse off the window.
 */
#include "engine/ui/window.h"

#include "ui_fixture.h"

namespace orv {
namespace {

TEST_F(UITest, WindowAreasAndCursors) {
    // Sizeable, client 200 x 100: outer 210 x 129. Fixed: outer 204 x 126.
    auto* sizeable = NewControl<TUIWindow>(0, 0, 200, 100, true, "S", "", 1, nullptr);
    auto* fixed = NewControl<TUIWindow>(0, 0, 200, 100, false, "F", "", 1, nullptr);
    auto* skin = NewControl<TUISkinnedWindow>("K", "", 1, nullptr, true);
    auto* still = NewControl<TUISkinnedWindow>("L", "", 1, nullptr, false);
    // TRect serves here as a holder for four numbers, so that one comparison covers them all.
    EXPECT_EQ((TRect{sizeable->width, sizeable->height, fixed->width, fixed->height}),
              (TRect{210, 129, 204, 126}));
    // These insets explain the outer size: 200 + 2 + 2 = 204 wide and 100 + 24 + 2 = 126 high.
    EXPECT_EQ((TRect{fixed->clientLeft, fixed->clientTop, fixed->clientRight, fixed->clientBottom}),
              (TRect{2, 24, 2, 2}));
    EXPECT_EQ((TRect{skin->width, skin->height, skin->clientLeft, skin->clientTop}),
              (TRect{100, 100, 0, 0}));
    EXPECT_EQ(sizeable->order, 100);
    struct Case {
        TUIWindow* window;
        int x, y;
        int area, cursor;
    };
    // The points sit on both sides of the borders. The right edge starts at 210 - 5 = 205, so 204
    // is still client; the bottom edge starts at 129 - 5 = 124. A corner is two edge bits
    // combined. The fixed window has no left edge area, so x = 1 is already header or client.
    const Case cases[] = {
        {sizeable, -1, 10, AreaOutside, 0},
        {sizeable, 210, 10, AreaOutside, 0},
        {sizeable, 2, 50, AreaLeft, CursorSizeWE},
        {sizeable, 100, 2, AreaTop, CursorSizeNS},
        {sizeable, 205, 50, AreaRight, CursorSizeWE},
        {sizeable, 204, 50, AreaClient, 0},
        {sizeable, 100, 124, AreaBottom, CursorSizeNS},
        {sizeable, 2, 2, AreaLeft | AreaTop, CursorSizeCorner},
        {sizeable, 207, 126, AreaRight | AreaBottom, CursorSizeCorner},
        {sizeable, 100, 10, AreaHeader, 0},
        {sizeable, 100, 50, AreaClient, 0},
        {fixed, 1, 10, AreaHeader, 0},
        {fixed, 1, 50, AreaClient, 0},
        {skin, 5, 5, AreaHeader, 0},
        {skin, 100, 5, AreaOutside, 0},
        {still, 5, 5, AreaClient, 0},
    };
    for (const Case& c : cases) {
        // Starts at a value no case expects, so the check also shows that GetAreaType sets the
        // cursor to 0 where there is no resize cursor.
        int32_t cursor = 99;
        EXPECT_EQ(c.window->GetAreaType(c.x, c.y, cursor), c.area)
            << c.window->name << c.x << "," << c.y;
        EXPECT_EQ(cursor, c.cursor) << c.window->name << c.x << "," << c.y;
    }
}

class WindowDragTest : public UITest {
protected:
    void SetUp() override {
        // The base resets the UI, so the window has to be created after it.
        UITest::SetUp();
        // At (100, 100), outer 210 x 129.
        window = NewControl<TUIWindow>(100, 100, 200, 100, true, "W", "", 1, nullptr);
    }
    // Leaves the button down, so a test can look at the window in mid-drag and must release the
    // button itself.
    void Drag(int fromX, int fromY, int toX, int toY) {
        MouseTo(fromX, fromY);
        Button(MouseLeft, true);
        MouseTo(toX, toY);
    }
    TUIWindow* window = nullptr;
};

TEST_F(WindowDragTest, TheHeaderMovesTheWindow) {
    // The mouse moves by (20, 25), and so does the window: from (100, 100) to (120, 125).
    Drag(150, 110, 170, 135);
    EXPECT_TRUE(window->dragging);
    EXPECT_EQ((TPoint{window->x, window->y}), (TPoint{120, 125}));
    Button(MouseLeft, false);
    EXPECT_FALSE(window->dragging);
    MouseTo(180, 145);
    EXPECT_EQ((TPoint{window->x, window->y}), (TPoint{120, 125}));
}

TEST_F(WindowDragTest, ACornerResizesBothWaysWithinTheLimits) {
    // The grab point is (208, 127) inside the 210 x 129 window, in the bottom right corner. Moving
    // by (50, 30) gives 260 x 159.
    Drag(308, 227, 358, 257);
    EXPECT_EQ((TPoint{window->width, window->height}), (TPoint{260, 159}));
    EXPECT_EQ(window->cursor, CursorSizeCorner);
    MouseTo(358 + 3000, 257 + 3000);
    EXPECT_EQ((TPoint{window->width, window->height}), (TPoint{1600, 1200}));
    EXPECT_FALSE(window->dragging);  // the mouse left the corner
    Button(MouseLeft, false);

    window->Resize(210, 129);
    // Unlimited, the size would be 210 - 308 = -98 wide; it stops at 32. The top left corner
    // stays, since this corner changes only the size.
    Drag(308, 227, 0, 0);
    EXPECT_EQ((TPoint{window->width, window->height}), (TPoint{32, 32}));
    EXPECT_EQ((TPoint{window->x, window->y}), (TPoint{100, 100}));
}

TEST_F(WindowDragTest, TheLeftAndTopEdgesStopAtTheMinimumSize) {
    window->minWidth = 210;
    window->minHeight = 129;
    Drag(102, 150, 82, 150);  // out: grows to the left
    EXPECT_EQ((TPoint{window->x, window->width}), (TPoint{80, 230}));
    // The right edge is at 80 + 230 = 310. Following the mouse by 40 would leave a width of 190,
    // so the width stops at 210 and x at 310 - 210 = 100.
    MouseTo(122, 150);  // in past the minimum: the right edge stays put
    EXPECT_EQ((TPoint{window->x, window->width}), (TPoint{100, 210}));
    Button(MouseLeft, false);

    Drag(200, 102, 200, 140);  // the top edge, in past the minimum
    EXPECT_EQ((TPoint{window->y, window->height}), (TPoint{100, 129}));
}

TEST_F(UITest, ReleasingPullsAWindowBackHalfOntoTheScreen) {
    UI().screenWidth = 1024;
    UI().screenHeight = 768;
    struct Case {
        int toX, toY;   // where the header is dragged (grabbed at (150, 10))
        TPoint placed;  // window position after the release
    };
    // The window is 300 x 126 outside, so x is held between -150 and 1024 - 150 = 874, and y goes
    // no lower than 768 - 63 = 705.
    const Case cases[] = {
        {-350, 10, {-150, 0}},        // dragged to x = -500 with width 300
        {1100, 10, {1024 - 150, 0}},  // past the right edge
        {150, 900, {0, 768 - 63}},    // past the bottom (height 126)
        {150, 300, {0, 290}},         // inside: stays
    };
    for (const Case& c : cases) {
        ResetUI();
        auto* w = NewControl<TUIWindow>(0, 0, 296, 100, false, "W", "", 1, nullptr);
        MouseTo(150, 10);
        Button(MouseLeft, true);
        MouseTo(c.toX, c.toY);
        Button(MouseLeft, false);
        EXPECT_EQ((TPoint{w->x, w->y}), c.placed) << c.toX << "," << c.toY;
        // The next case then doesn't start from where this drag ended.
        UI().curMouseX = UI().curMouseY = 0;
    }
}

TEST_F(UITest, AMovableSkinnedWindowDragsAnywhere) {
    auto* skin = NewControl<TUISkinnedWindow>("Skin", "", 1, nullptr, true);
    // The skinned window starts at 100 x 100; it must be larger for (150, 150) to hit it.
    skin->Resize(300, 200);
    MouseTo(150, 150);
    Button(MouseLeft, true);
    MouseTo(160, 145);
    Button(MouseLeft, false);
    EXPECT_EQ((TPoint{skin->x, skin->y}), (TPoint{10, -5}));
    // The next press still lands inside the window, so it is this flag that keeps it in place.
    skin->movable = false;
    MouseTo(170, 160);
    Button(MouseLeft, true);
    MouseTo(180, 170);
    EXPECT_EQ((TPoint{skin->x, skin->y}), (TPoint{10, -5}));
}

}  // namespace
}  // namespace orv
