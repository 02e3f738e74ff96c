/*
 * Checks the control tree without drawing: which control a screen point hits, how rectangles,
 * orders, names and anchors work out, and how timers, wheel moves and hints change state. The hit
 * and resize tables start each case with ResetUI, build new controls, apply the case's change if
 * it has one and compare the answer. Input is fed by calling the handlers directly. The signals it
 * causes are read with Take, which also empties the list, so a check covers what was sent since
 * the last one.
 */
#include "engine/ui/control_tree.h"

#include <functional>

#include "engine/ui/hint.h"
#include "engine/ui/image_control.h"
#include "engine/ui/scroll_bar.h"
#include "ui_fixture.h"

namespace orv {
namespace {

// Solid where the region's own (1-based) x is at most limit.
class TLeftRegion : public TRegion {
public:
    explicit TLeftRegion(int limit) : limit_(limit) {}
    bool TestPoint(int x, int y) const override { return x >= 1 && y >= 1 && x <= limit_; }

private:
    int limit_;
};

// Two overlapping roots:
//   Low (0,0)-(300,300), order 1, opaque, with Low\Child at (10,10) 50x50;
//   High (100,100)-(400,400), order 2, transparent, with High\A at (0,0),
//   High\B at (20,20) (both 50x50, B above A), and High\Panel at (100,0)
//   100x100 with margins 10 and a horizontal scroll of 5, holding
//   High\Panel\Inner at (0,0) 20x20 (on the screen (205,110)-(225,130)).
struct TTree {
    // Creation order matters: Low comes before High and A before B, and the cases with equal
    // orders expect the earlier one to win. The members are plain pointers, good only until the
    // next ResetUI.
    TTree() {
        low = NewControl<TUIControl>(0, 0, 300, 300, nullptr);
        low->name = "Low";
        lowChild = NewControl<TUIImage>(10, 10, 50, 50, "Low\\Child", low);
        high = NewControl<TUIControl>(100, 100, 300, 300, nullptr);
        high->name = "High";
        // A new root gets order 1 however many roots there are, so without this line Low would win
        // wherever the two overlap.
        high->order = 2;
        high->transpMode = TranspTransparent;
        a = NewControl<TUIImage>(0, 0, 50, 50, "High\\A", high);
        b = NewControl<TUIImage>(20, 20, 50, 50, "High\\B", high);
        panel = NewControl<TUIControl>(100, 0, 100, 100, high);
        panel->name = "High\\Panel";
        panel->clientLeft = panel->clientTop = 10;
        panel->scrollX = 5;
        inner = NewControl<TUIImage>(0, 0, 20, 20, "High\\Panel\\Inner", panel);
    }
    TUIControl *low, *lowChild, *high, *a, *b, *panel, *inner;
};

TEST_F(UITest, ControlAtFollowsTransparencyOrderModalityAndRegions) {
    struct Case {
        const char* what;
        std::function<void(TTree&)> change;
        int x, y;
        const char* expected;  // name, or "" for nothing
    };
    // (130,130) lies in both A (100 to 150) and B (120 to 170), and B has the higher order 2.
    // Inner ends before x 225, so 227 misses it until the scroll is 0 and it spans 210 to 230.
    // Moved to x 150 it starts at 355, outside the panel that ends at 300, so (360,111) meets only
    // the transparent High.
    const Case cases[] = {
        {"plain root", nullptr, 5, 5, "Low"},
        {"child of a root", nullptr, 20, 20, "Low\\Child"},
        {"higher root wins", nullptr, 110, 110, "High\\A"},
        {"higher sibling order wins", nullptr, 130, 130, "High\\B"},
        {"equal order: earlier sibling wins", [](TTree& t) { t.b->order = 1; }, 130, 130,
         "High\\A"},
        {"equal root order: earlier root wins", [](TTree& t) { t.high->order = 1; }, 110, 110,
         "Low"},
        {"transparent root falls through", nullptr, 250, 250, "Low"},
        {"opaque root catches", [](TTree& t) { t.high->transpMode = TranspOpaque; }, 250, 250,
         "High"},
        {"disabled hit lets the lower root take it", [](TTree& t) { t.a->enabled = false; }, 110,
         110, "Low"},
        {"disabled ancestor lets the lower root take it",
         [](TTree& t) {
             // High has to be opaque here. A transparent High would let (250,250) through anyway,
             // and the case would pass without testing the enabled flag.
             t.high->transpMode = TranspOpaque;
             t.high->enabled = false;
         },
         250, 250, "Low"},
        {"invisible sibling is skipped", [](TTree& t) { t.b->visible = false; }, 130, 130,
         "High\\A"},
        {"invisible root is skipped", [](TTree& t) { t.high->visible = false; }, 130, 130, "Low"},
        {"modal root beats a higher one", [](TTree& t) { UI().modalControl = t.low; }, 110, 110,
         "Low"},
        {"outside the modal root nothing", [](TTree& t) { UI().modalControl = t.low; }, 350, 350,
         ""},
        {"modal high root hides the low one", [](TTree& t) { UI().modalControl = t.high; }, 5, 5,
         ""},
        {"scrolled child", nullptr, 224, 111, "High\\Panel\\Inner"},
        {"scrolled away: the panel", nullptr, 227, 111, "High\\Panel"},
        {"unscrolled child", [](TTree& t) { t.panel->scrollX = 0; }, 227, 111,
         "High\\Panel\\Inner"},
        {"client margin is part of the panel", nullptr, 201, 101, "High\\Panel"},
        {"child outside its parent is not hit", [](TTree& t) { t.inner->x = 150; }, 360, 111, ""},
        {"solid part of a region",
         [](TTree& t) {
             t.high->transpMode = TranspByRegion;
             // High starts at x 100, so screen x 249 is region x 249 - 100 + 1 = 150, the last
             // solid column.
             t.high->region = std::make_unique<TLeftRegion>(150);
         },
         249, 250, "High"},
        {"hole of a region falls through",
         [](TTree& t) {
             t.high->transpMode = TranspByRegion;
             t.high->region = std::make_unique<TLeftRegion>(150);
         },
         251, 250, "Low"},
        {"children of a region control come first",
         [](TTree& t) {
             t.high->transpMode = TranspByRegion;
             // The limit covers the full width of High, so the region is solid at (110,110) too. A
             // is still expected, because children are tried before the region.
             t.high->region = std::make_unique<TLeftRegion>(300);
         },
         110, 110, "High\\A"},
    };
    for (const Case& c : cases) {
        // Also drops the modal control a former case set; otherwise later cases would be searched
        // against a root of an old tree.
        ResetUI();
        TTree tree;
        if (c.change) c.change(tree);
        const THitResult hit = ControlAt(c.x, c.y);
        EXPECT_EQ(hit.control ? hit.control->name : "", c.expected) << c.what;
        EXPECT_EQ(hit.ok, hit.control != nullptr) << c.what;
    }
}

// HitTest searches just the subtree it is given: Low covers (210,115) too but is not reported when
// the panel is hidden. A disabled control on the path is still returned, with ok false, whereas
// ControlAt goes on to the next root.
TEST_F(UITest, HitTestReportsWhetherThePathIsEnabled) {
    struct Case {
        const char* what;
        std::function<void(TTree&)> change;
        const char* expected;
        bool ok;
    };
    const Case cases[] = {
        {"enabled path", nullptr, "High\\Panel\\Inner", true},
        {"disabled control", [](TTree& t) { t.inner->enabled = false; }, "High\\Panel\\Inner",
         false},
        {"disabled parent", [](TTree& t) { t.panel->enabled = false; }, "High\\Panel\\Inner",
         false},
        {"disabled root", [](TTree& t) { t.high->enabled = false; }, "High\\Panel\\Inner", false},
        {"invisible parent", [](TTree& t) { t.panel->visible = false; }, "", false},
    };
    for (const Case& c : cases) {
        ResetUI();
        TTree tree;
        if (c.change) c.change(tree);
        const THitResult hit = HitTest(tree.high, 210, 115);
        EXPECT_EQ(hit.control ? hit.control->name : "", c.expected) << c.what;
        EXPECT_EQ(hit.ok, c.ok) << c.what;
    }
}

TEST_F(UITest, ManyOverlappingChildrenAreHitByOrder) {
    auto* root = NewControl<TUIControl>(0, 0, 100, 100, nullptr);
    TUIControl* top = nullptr;
    for (int i = 0; i < 40; ++i) {
        top = NewControl<TUIImage>(0, 0, 100, 100, "Layer" + std::to_string(i), root);
    }
    // All layers fill the same rectangle and got orders 1 to 40 as they were made. The order is
    // changed without sorting the list, so the hit test must compare the values and not rely on
    // the position in Children().
    root->Children()[5]->order = 1000;
    EXPECT_EQ(ControlAt(50, 50).control, root->Children()[5]);
    root->Children()[5]->order = 6;
    EXPECT_EQ(ControlAt(50, 50).control, top);
}

// IsSolidAt takes pixels counted from 0 at the control's corner, while a region counts from 1.
// Pixel 0 becomes 1 and meets the limit of 1; pixel 1 becomes 2 and misses it.
TEST_F(UITest, RegionPixelsCountFromTheTopLeftCorner) {
    auto* c = NewControl<TUIControl>(10, 10, 50, 50, nullptr);
    c->region = std::make_unique<TLeftRegion>(1);
    EXPECT_TRUE(c->IsSolidAt(0, 0));
    EXPECT_FALSE(c->IsSolidAt(1, 0));
    c->region.reset();
    EXPECT_FALSE(c->IsSolidAt(0, 0));
}

// Each ancestor adds its position and client margin and takes away its scroll, which gives left
// 113 and top 89. The leaf's size of 30 x 40 then gives right 143 and bottom 129.
TEST_F(UITest, ScreenRectanglesAddEveryAncestorsClientOrigin) {
    auto* root = NewControl<TUIControl>(100, 50, 500, 500, nullptr);
    root->clientLeft = 5;
    root->clientTop = 24;
    auto* mid = NewControl<TUIControl>(10, 20, 200, 200, root);
    mid->scrollX = 3;
    mid->scrollY = 7;
    auto* leaf = NewControl<TUIControl>(1, 2, 30, 40, mid);
    EXPECT_EQ(GetRect(leaf), (TRect{100 + 5 + 10 - 3 + 1, 50 + 24 + 20 - 7 + 2, 143, 129}));
    EXPECT_EQ(leaf->globalRect, GetRect(leaf));
}

TEST_F(UITest, TreeOrderNamesAndSiblings) {
    auto* first = NewControl<TUIControl>(0, 0, 10, 10, nullptr);
    first->name = "Other";
    auto* menu = NewControl<TUIControl>(0, 0, 10, 10, nullptr);
    menu->name = "MainMenu";
    auto* a = NewControl<TUIImage>(0, 0, 1, 1, "MainMenu\\Menu", menu);
    auto* b = NewControl<TUIImage>(0, 0, 1, 1, "MainMenu\\Menu", menu);
    auto* c = NewControl<TUIImage>(0, 0, 1, 1, "MainMenu\\Quit", menu);
    // The search ignores case, and of two controls with the same name it returns the earlier one.
    EXPECT_EQ(FindControl("mainmenu\\menu"), a);
    EXPECT_EQ(FindControl("nothing"), nullptr);
    EXPECT_EQ(ControlName(nullptr), "empty");
    EXPECT_EQ(GetRoot(c), menu);
    EXPECT_EQ((std::vector<int>{a->order, b->order, c->order}), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(menu->order, 1);
    EXPECT_EQ(a->NextSibling(), b);
    // Siblings form a ring, so the last is followed by the first. A root is its own neighbour even
    // though another root exists.
    EXPECT_EQ(c->NextSibling(), a);
    EXPECT_EQ(a->PrevSibling(), c);
    EXPECT_EQ(menu->NextSibling(), menu);
    c->order = 0;
    menu->SortChildrenByOrder();
    EXPECT_EQ(menu->Children(), (std::vector<TUIControl*>{c, a, b}));
    b->visible = false;
    EXPECT_FALSE(IsVisibleChain(b));
    EXPECT_TRUE(IsEnabledChain(b));
    menu->enabled = false;
    EXPECT_FALSE(IsEnabledChain(a));
    EXPECT_FALSE(IsVisibleChain(nullptr));
}

// Growing from 200 x 100 to 250 x 130 moves the parent's edges by 50 and 30. With left and right
// anchored the width becomes 50 + 50 = 100; with right alone x becomes 10 + 50 = 60. With neither,
// x moves to 60 while the right edge stays at 60, so the width is 0. Shrinking to 100 x 50 would
// give a width of 50 - 100 = -50, which is cut to 0.
TEST_F(UITest, ResizeMovesChildrenByTheirAnchors) {
    struct Case {
        const char* what;
        bool left, top, right, bottom;
        int w, h;
        TRect expected;  // x, y, width, height of the child
    };
    const Case cases[] = {
        {"left and top keep place and size", true, true, false, false, 250, 130, {10, 10, 50, 20}},
        {"right only moves with the right edge",
         false,
         true,
         true,
         false,
         250,
         130,
         {60, 10, 50, 20}},
        {"left and right stretch", true, true, true, false, 250, 130, {10, 10, 100, 20}},
        {"neither: the left edge moves, the right stays",
         false,
         true,
         false,
         false,
         250,
         130,
         {60, 10, 0, 20}},
        {"bottom only moves down", true, false, false, true, 250, 130, {10, 40, 50, 20}},
        {"top and bottom stretch", true, true, false, true, 250, 130, {10, 10, 50, 50}},
        {"-1 keeps the width", true, true, true, true, -1, 200, {10, 10, 50, 120}},
        {"shrinking clamps at zero", true, true, true, true, 100, 50, {10, 10, 0, 0}},
    };
    for (const Case& c : cases) {
        ResetUI();
        auto* parent = NewControl<TUIControl>(0, 0, 200, 100, nullptr);
        auto* child = NewControl<TUIControl>(10, 10, 50, 20, parent);
        child->aLeft = c.left;
        child->aTop = c.top;
        child->aRight = c.right;
        child->aBottom = c.bottom;
        parent->Resize(c.w, c.h);
        EXPECT_EQ((TRect{child->x, child->y, child->width, child->height}), c.expected) << c.what;
        EXPECT_EQ(parent->width, c.w < 0 ? 200 : c.w) << c.what;
        EXPECT_EQ(parent->height, c.h) << c.what;
    }
}

// Resize makes the view's new width and height the page sizes of its two bars. ScrollTo writes the
// bar values without the Changed signal that a wheel move causes.
TEST_F(UITest, ResizeSetsThePageOfBoundScrollBars) {
    auto* view = NewControl<TUIControl>(0, 0, 200, 100, nullptr);
    auto* h = NewControl<TUIScrollBar>(0, 100, 200, 16, "H", 0, 1000, 0, nullptr);
    auto* v = NewControl<TUIScrollBar>(200, 0, 16, 100, "V", 0, 1000, 0, nullptr);
    view->hScroll = h;
    view->vScroll = v;
    view->Resize(300, 150);
    EXPECT_EQ(h->pageSize, 300);
    EXPECT_EQ(v->pageSize, 150);
    view->ScrollTo(40, 70);
    EXPECT_EQ(view->scrollX, 40);
    EXPECT_EQ(h->value, 40);
    EXPECT_EQ(v->value, 70);
    EXPECT_EQ(Take(), Signals{});  // no signal for ScrollTo
}

// Counts its timer expiries.
class TTimedControl : public TUIControl {
public:
    using TUIControl::TUIControl;
    void onTimer() override { ++fired; }
    int fired = 0;

protected:
    ~TTimedControl() override = default;
};

TEST_F(UITest, TimersCountDownAndFireOnce) {
    auto* root = NewControl<TUIControl>(0, 0, 10, 10, nullptr);
    auto* c = NewControl<TTimedControl>(0, 0, 1, 1, root);
    // Three passes of 40 leave 150 - 120 = 30, and the fourth goes past zero. The two passes after
    // it show that an expired timer stays at 0 and does not fire again.
    c->timer = 150;
    int firedOnPass = 0;
    for (int pass = 1; pass <= 6; ++pass) {
        RunTimers(40);
        if (c->fired == 1 && firedOnPass == 0) firedOnPass = pass;
    }
    EXPECT_EQ(firedOnPass, 4);
    EXPECT_EQ(c->fired, 1);
    EXPECT_EQ(c->timer, 0);
}

TEST_F(UITest, BaseSignalsFollowTheSignalLevelAndNeedAName) {
    auto* c = NewControl<TUIControl>(0, 0, 10, 10, nullptr);
    c->sendSignals = SignalsAll;
    c->onMouseMove();
    c->onMouseButtons(MouseRight, true);
    EXPECT_EQ(Take(), Signals{});  // no name, no signal
    c->name = "P";
    c->onMouseMove();
    c->onMouseButtons(MouseRight, true);
    c->onMouseButtons(MouseMiddle, false);
    // Ctrl adds 512 to key code 30, which gives 542. The release below sends nothing, and the
    // character is sent as 30 * 256 + 97 = 7777.
    c->onKey(30, true, CtrlBit);
    c->onKey(30, false, 0);
    c->onChar('a', 30);
    EXPECT_EQ(Take(), (Signals{"UI\\P\\MsMove 0", "UI\\P\\MsBtnDown 2", "UI\\P\\MsBtnUp 3",
                               "UI\\P\\KeyDown 542", "UI\\P\\Char 7777"}));
    c->sendSignals = SignalsMajor;
    c->onMouseMove();
    c->onKey(30, true, 0);
    EXPECT_EQ(Take(), Signals{});
}

TEST_F(UITest, WheelMovesTheBoundBarOrGoesToTheParent) {
    auto* parent = NewControl<TUIControl>(0, 0, 100, 100, nullptr);
    auto* child = NewControl<TUIControl>(0, 0, 10, 10, parent);
    auto* bar = NewControl<TUIScrollBar>(90, 0, 10, 100, "Bar", 0, 1000, 100, parent);
    // A wheel delta of 120 moves the bar by 120 hundredths of its step, 48: from 100 to 52, and
    // -120 brings it back.
    bar->step = 40;
    parent->vScroll = bar;
    bar->Link(parent);
    child->onMouseScroll(120);
    EXPECT_EQ(bar->value, 52);
    EXPECT_EQ(parent->scrollY, 52);
    parent->onMouseScroll(-120);
    EXPECT_EQ(bar->value, 100);
    EXPECT_EQ(Take(), (Signals{"UI\\Bar\\Changed 52", "UI\\Bar\\Changed 100"}));
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

// Both cases share one root, so each hint is freed at the end of its round. stateTime holds the
// moment the hint was last shown or hidden.
TEST_F(UITest, AHintHidesOnAClickOrWhenItsTimeIsUp) {
    auto* root = NewControl<TUIControl>(0, 0, 400, 300, nullptr);
    struct Case {
        const char* what;
        bool click;
    };
    for (const Case& c : {Case{"click", true}, Case{"timer", false}}) {
        auto* hint = NewControl<TUIHint>(50, 60, "Tip", root);
        EXPECT_EQ((TRect{hint->width, hint->height, hint->order, 0}), (TRect{1, 1, 1000, 0}));
        EXPECT_EQ(hint->name, "hint");
        EXPECT_TRUE(hint->Showing());
        EXPECT_EQ(hint->stateTime, TickCount());
        hint->timer = 3000;
        clock.Advance(100);
        if (c.click) {
            hint->onMouseButtons(MouseLeft, false);
            EXPECT_TRUE(hint->Showing()) << c.what;  // a release does not hide it
            hint->onMouseButtons(MouseLeft, true);
        } else {
            // The elapsed time is passed in, apart from the clock, so the timer of 3000 runs out
            // although the clock moved by 100.
            RunTimers(3000);
        }
        EXPECT_FALSE(hint->Showing()) << c.what;
        EXPECT_EQ(hint->transpMode, TranspTransparent) << c.what;
        EXPECT_EQ(hint->stateTime, TickCount()) << c.what;  // the fade-out starts now
        clock.Advance(100);
        // The clock is 100 past the first Hide, so a second one that restarted the fade would set
        // stateTime to now.
        hint->Hide();  // once hidden it stays as it is
        EXPECT_EQ(hint->stateTime, TickCount() - 100) << c.what;
        FreeControl(hint);
    }
}

}  // namespace
}  // namespace orv
