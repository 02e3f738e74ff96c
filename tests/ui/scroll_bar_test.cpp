/*
 * Checks how a scroll bar turns requested positions and mouse movement into a value, a thumb and
 * Changed signals. A request is first limited to the range less the page size, and the result then
 * goes out as a signal and, if the linked control is bound to the bar, into its scroll offset.
 * Mouse tests must move onto the bar before they press, because the press acts on what the pointer
 * is over, and a press that grabs the thumb holds the mouse until release or loss of focus. Loops
 * over cases reset the UI each round, so every bar starts fresh.
 */
#include "engine/ui/scroll_bar.h"

#include <string>
#include <vector>

#include "ui_fixture.h"

namespace orv {
namespace {

TEST_F(UITest, MoveToKeepsTheThumbInsideTheRange) {
    struct Case {
        int min, max, page, to, expected;
    };
    // The highest value is max less page, so a request for 95 in 0..100 with page 20 gives 80.
    // With page 120 that limit would be -20, below the minimum, and the minimum wins.
    const Case cases[] = {
        {0, 100, 20, 95, 80}, {0, 100, 20, -5, 0}, {0, 100, 20, 50, 50},
        {10, 60, 0, 0, 10},   {10, 60, 0, 70, 60}, {0, 100, 120, 30, 0},  // page beyond the range
        {10, 10, 0, 30, 10},                                              // empty range
    };
    for (const Case& c : cases) {
        ResetUI();
        auto* bar = NewControl<TUIScrollBar>(0, 0, 110, 16, "Bar", c.min, c.max, c.min, nullptr);
        bar->pageSize = c.page;
        bar->MoveTo(c.to, false);
        EXPECT_EQ(bar->value, c.expected)
            << c.min << ".." << c.max << " page " << c.page << " to " << c.to;
        // The signal is expected even when the value stays where it was, as in the case that asks
        // for -5 and remains at 0.
        EXPECT_EQ(Take(), Signals{"UI\\Bar\\Changed " + std::to_string(c.expected)});
    }
}

TEST_F(UITest, TheLinkedControlFollowsTheBarItIsBoundTo) {
    auto* view = NewControl<TUIControl>(0, 0, 100, 100, nullptr);
    auto* h = NewControl<TUIScrollBar>(0, 100, 100, 10, "H", 0, 500, 0, nullptr);
    auto* v = NewControl<TUIScrollBar>(100, 0, 10, 100, "V", 0, 500, 0, nullptr);
    // The direction follows from the shape: 100 by 10 is horizontal, 10 by 100 vertical.
    EXPECT_TRUE(h->horizontal);
    EXPECT_FALSE(v->horizontal);
    view->hScroll = h;
    // Scrolling needs both halves: the view's hScroll names the bar, and Link gives the bar its
    // view. The vertical bar has only the second half, so its move to 40 leaves scrollY at 0.
    h->Link(view);
    v->Link(view);  // linked, but the view is not bound to it
    h->MoveTo(30, false);
    v->MoveTo(40, false);
    EXPECT_EQ(view->scrollX, 30);
    EXPECT_EQ(view->scrollY, 0);
    h->MoveRel(-10, false);
    EXPECT_EQ(view->scrollX, 20);
}

TEST_F(UITest, AnimatedMovesSlowDownAndEndExactly) {
    auto* bar = NewControl<TUIScrollBar>(0, 0, 110, 16, "Bar", 0, 1000, 0, nullptr);
    bar->MoveTo(100, true);  // the first step at once
    EXPECT_TRUE(bar->animating);
    EXPECT_EQ(bar->timer, ScrollAnimationMs);
    // The limit of 40 only keeps a broken animation from looping for ever. This move needs 20
    // expiries after its immediate first step.
    for (int i = 0; i < 40 && bar->animating; ++i)
        RunTimers(ScrollAnimationMs);
    std::vector<int> steps;
    int last = 0;
    const Signals sent = Take();
    for (const std::string& s : sent) {
        // The new value is the number after the last space of the signal. Subtracting the previous
        // one turns positions into step sizes.
        const int v = std::stoi(s.substr(s.rfind(' ') + 1));
        steps.push_back(v - last);
        last = v;
    }
    // One step per expiry; the expiry after arriving ends the animation.
    EXPECT_EQ(steps,
              (std::vector<int>{10, 10, 9, 8, 8, 7, 6, 6, 5, 5, 4, 4, 4, 3, 3, 2, 2, 2, 1, 1, 0}));
    EXPECT_EQ(bar->value, 100);
    EXPECT_FALSE(bar->animating);

    bar->MoveTo(0, true);
    // The animation is still near its start, around 90, while its target is already 0. Adding 50
    // to the target gives 50; adding it to the current value would give a far larger one.
    bar->MoveRel(50, true);  // relative to where the animation is going
    EXPECT_EQ(bar->target, 50);
}

TEST_F(UITest, TheThumbIsMeasuredFromTheMinimum) {
    struct Case {
        int length, min, max, page, value;
        bool exists;
        int first, last;
    };
    // With length 110, range 100 and page 20 the thumb is 30 pixels long and moves one pixel per
    // unit. Value 150 in 100..200 therefore starts at pixel 50. At 90 the thumb would end at 119,
    // so its end is cut to 109, the bar's last pixel, while its start stays at 90.
    const Case cases[] = {
        {110, 0, 100, 20, 0, true, 0, 29},
        {110, 0, 100, 20, 50, true, 50, 79},
        {110, 100, 200, 20, 150, true, 50, 79},  // the same thumb with the range moved
        {110, 0, 100, 20, 90, true, 90, 109},    // a value past the end is kept inside
        {110, 0, 100, 100, 0, false, 0, 0},      // the page covers the range
        {110, 5, 5, 0, 5, false, 0, 0},          // no range
        {110, 0, 0, 0, 0, false, 0, 0},
        {10, 0, 100, 20, 0, false, 0, 0},  // too short for a thumb
    };
    for (const Case& c : cases) {
        ResetUI();
        auto* bar =
            NewControl<TUIScrollBar>(0, 0, c.length, 8, "Bar", c.min, c.max, c.value, nullptr);
        bar->pageSize = c.page;
        const TUIScrollBar::TThumb t = bar->Thumb();
        EXPECT_EQ(t.exists, c.exists) << c.min << ".." << c.max << " at " << c.value;
        // The pixel positions mean something only when there is a thumb, so the zeros in the other
        // rows are not compared.
        if (t.exists) {
            EXPECT_EQ((std::vector<int>{t.first, t.last}), (std::vector<int>{c.first, c.last}))
                << c.min << ".." << c.max << " at " << c.value;
        }
    }
}

TEST_F(UITest, DraggingTheThumbFollowsTheMouseInsideTheBar) {
    auto* root = NewControl<TUIControl>(0, 0, 400, 300, nullptr);
    auto* bar = NewControl<TUIScrollBar>(0, 100, 110, 16, "Bar", 100, 200, 100, root);
    bar->pageSize = 20;
    MouseTo(5, 108);
    EXPECT_TRUE(bar->thumbUnderMouse);
    Button(MouseLeft, true);
    EXPECT_EQ(UI().hookedControl, bar);
    EXPECT_TRUE(UI().clipMouse);
    MouseTo(55, 108);
    // The pointer has moved 50 pixels from where it took the thumb, at one unit per pixel, so the
    // value goes from 100 to 150.
    EXPECT_EQ(bar->value, 150);
    MouseTo(500, 50);  // clamped into the bar
    // The bar covers x 0 to 109 and begins at y 100, so the point 500, 50 is moved to its nearest
    // corner. The value stops at 180, which is 200 less the page of 20.
    EXPECT_EQ((TPoint{UI().curMouseX, UI().curMouseY}), (TPoint{109, 100}));
    EXPECT_EQ(bar->value, 180);
    Button(MouseLeft, false);
    EXPECT_EQ(UI().hookedControl, nullptr);
    EXPECT_FALSE(UI().clipMouse);
    EXPECT_EQ(Take(),
              (Signals{"UI\\Bar\\Changed 150", "UI\\Bar\\Changed 180", "Mouse\\UpdatePos 0"}));
}

TEST_F(UITest, AClickOnTheTrackJumpsTheThumbThereAndGrabsIt) {
    auto* root = NewControl<TUIControl>(0, 0, 400, 300, nullptr);
    auto* bar = NewControl<TUIScrollBar>(10, 0, 16, 110, "Bar", 0, 100, 0, root);
    bar->pageSize = 20;
    MouseTo(18, 80);
    EXPECT_FALSE(bar->thumbUnderMouse);
    Button(MouseLeft, true);
    EXPECT_EQ(bar->value, 60);  // (80 - 5) / 100 of the free range 80
    EXPECT_TRUE(bar->thumbUnderMouse);
    EXPECT_EQ(UI().hookedControl, bar);
    MouseTo(18, 90);
    // After the jump the same press goes on as a drag: 10 pixels further down add 10 units.
    EXPECT_EQ(bar->value, 70);
    Button(MouseLeft, false);
}

TEST_F(UITest, ABarWithoutThumbTakesClicksWithoutGrabbing) {
    struct Case {
        int min, max, page;
    };
    const Case cases[] = {{0, 100, 100}, {0, 100, 300}, {50, 50, 0}, {0, 0, 0}};
    for (const Case& c : cases) {
        ResetUI();
        auto* bar = NewControl<TUIScrollBar>(0, 0, 110, 16, "Bar", c.min, c.max, c.min, nullptr);
        bar->pageSize = c.page;
        // Puts the pointer away from the new bar, so that the next move brings it in.
        UI().curMouseX = UI().curMouseY = 200;
        MouseTo(60, 8);
        Button(MouseLeft, true);
        // A page that covers the range, or a range of zero length, leaves nothing to scroll. The
        // click must neither change the value nor hook the mouse.
        EXPECT_EQ(bar->value, c.min);
        EXPECT_EQ(UI().hookedControl, nullptr);
        MouseTo(70, 8);
        Button(MouseLeft, false);
    }
}

TEST_F(UITest, LosingTheFocusLetsTheMouseGo) {
    auto* bar = NewControl<TUIScrollBar>(0, 0, 110, 16, "Bar", 0, 100, 0, nullptr);
    MouseTo(5, 8);
    Button(MouseLeft, true);
    ASSERT_EQ(UI().hookedControl, bar);
    // Called directly while the button is still down. If the bar kept its hook here, the pointer
    // would stay confined to a bar that no longer has the focus.
    bar->onLostFocus();
    EXPECT_EQ(UI().hookedControl, nullptr);
    EXPECT_FALSE(UI().clipMouse);
}

}  // namespace
}  // namespace orv
