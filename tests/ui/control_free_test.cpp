/*
 * Checks what freeing a control does to everything that may still point at it: the shared UI
 * state, its parent, its siblings and bound scroll bars. Controls are made by NewControl and ended
 * by FreeControl, which takes a control out of the tree at once but puts off its deletion while
 * the UI lock is held. Code still running on a freed control relies on that delay. TCounted::alive
 * tells the two stages apart, and it must be back at 0 when a test ends, because the count is
 * shared by all of them.
 */
#include <functional>
#include <string>

#include "engine/core/exceptions.h"
#include "engine/ui/button.h"
#include "engine/ui/hint.h"
#include "engine/ui/scroll_bar.h"
#include "engine/ui/window.h"
#include "ui_fixture.h"

namespace orv {
namespace {

// Counts live instances, so tests see when controls are really deleted.
class TCounted : public TUIControl {
public:
    TCounted(const std::string& name_, TUIControl* parent) : TUIControl(0, 0, 50, 50, parent) {
        name = name_;
        // Without this the focus case could not give the control the focus.
        canHaveFocus = true;
        ++alive;
    }
    static int alive;

protected:
    // Protected, so a test cannot delete an instance directly and has to go through FreeControl.
    ~TCounted() override { --alive; }
};
int TCounted::alive = 0;

TEST_F(UITest, AFreedControlLeavesNoReferenceBehind) {
    // Each case stores a reference to the freed control (or one of its
    // children) in one place, frees the window and checks that place.
    struct Case {
        const char* what;
        std::function<void(TUIWindow* window, TCounted* child)> store;
        std::function<bool()> cleared;
    };
    // The table is built before these exist. Its lambdas capture them by reference and so see the
    // controls made anew for each case.
    TUIControl* root = nullptr;
    TUIScrollBar* bar = nullptr;
    const Case cases[] = {
        {"focus", [](TUIWindow*, TCounted* c) { c->SetFocus(); },
         [] { return UI().focusedControl == nullptr && UI().activeWindow == nullptr; }},
        {"under the mouse", [](TUIWindow*, TCounted* c) { UI().underMouse = c; },
         [] { return UI().underMouse == nullptr; }},
        {"hooked, with the mouse clipped",
         [](TUIWindow*, TCounted* c) {
             UI().hookedControl = c;
             // Clipping belongs to the hooked control, so it has to end together with the hook.
             UI().clipMouse = true;
         },
         [] { return UI().hookedControl == nullptr && !UI().clipMouse; }},
        {"modal", [](TUIWindow* w, TCounted*) { UI().modalControl = w; },
         [] { return UI().modalControl == nullptr; }},
        {"active window", [](TUIWindow* w, TCounted*) { UI().activeWindow = w; },
         [] { return UI().activeWindow == nullptr; }},
        {"last focused of an ancestor", [&](TUIWindow*, TCounted* c) { root->lastFocused = c; },
         [&] { return root->lastFocused == nullptr; }},
        {"hot keys", [](TUIWindow*, TCounted* c) { AddHotKey(c, 65, 0); },
         [] { return UI().hotKeys.size() == 1; }},  // only the root's own stays
        {"bound scroll bar",
         [&](TUIWindow*, TCounted* c) {
             // The binding is stored on both sides. The bar is a child of root and outlives the
             // window, so its own link must be cleared.
             c->vScroll = bar;
             bar->Link(c);
         },
         [&] { return bar->linked == nullptr; }},
        {"current hint",
         [](TUIWindow*, TCounted* c) { UI().currentHint = NewControl<TUIHint>(0, 0, "tip", c); },
         [] { return UI().currentHint == nullptr; }},
        {"designer drag", [](TUIWindow*, TCounted* c) { UI().designDragControl = c; },
         [] { return UI().designDragControl == nullptr; }},
    };
    for (const Case& k : cases) {
        // Drops what the previous case left, such as its root's hot key; otherwise the hot key
        // case would count more than one.
        ResetUI();
        root = NewControl<TUIControl>(0, 0, 800, 600, nullptr);
        AddHotKey(root, 66, 0);
        bar = NewControl<TUIScrollBar>(0, 0, 10, 100, "Bar", 0, 100, 0, root);
        auto* window = NewControl<TUIWindow>(0, 0, 200, 200, false, "W", "", 1, root);
        auto* child = NewControl<TCounted>("Child", window);
        k.store(window, child);
        // Most cases refer to the child, yet only the window is freed: the clearing has to reach
        // the whole subtree.
        FreeControl(window);
        EXPECT_TRUE(k.cleared()) << k.what;
        EXPECT_EQ(TCounted::alive, 0) << k.what;
        EXPECT_EQ(root->Children(), std::vector<TUIControl*>{bar}) << k.what;
    }
}

TEST_F(UITest, AFreedScrollBarIsUnboundFromItsControl) {
    auto* view = NewControl<TUIControl>(0, 0, 100, 100, nullptr);
    auto* h = NewControl<TUIScrollBar>(0, 0, 100, 10, "H", 0, 100, 0, nullptr);
    auto* v = NewControl<TUIScrollBar>(0, 0, 10, 100, "V", 0, 100, 0, nullptr);
    view->hScroll = h;
    view->vScroll = v;
    // Only the freed bar's side is cleared; the other binding must survive.
    FreeControl(h);
    EXPECT_EQ(view->hScroll, nullptr);
    EXPECT_EQ(view->vScroll, v);
    FreeControl(v);
    EXPECT_EQ(view->vScroll, nullptr);
    // Nothing is checked after these two calls; they only have to run without touching the deleted
    // bars.
    view->onMouseScroll(120);  // and the wheel no longer reaches a freed bar
    view->Resize(50, 50);
}

TEST_F(UITest, FreeingMovesTheLastSiblingIntoTheGap) {
    auto* root = NewControl<TUIControl>(0, 0, 100, 100, nullptr);
    auto* a = NewControl<TCounted>("A", root);
    auto* b = NewControl<TCounted>("B", root);
    auto* c = NewControl<TCounted>("C", root);
    FreeControl(a);
    // The children were A, B, C. C, the last, takes A's place, so the order becomes C, B and
    // callers cannot rely on sibling order after a free.
    EXPECT_EQ(root->Children(), (std::vector<TUIControl*>{c, b}));
    auto* other = NewControl<TUIControl>(0, 0, 1, 1, nullptr);
    auto* last = NewControl<TUIControl>(0, 0, 1, 1, nullptr);
    FreeControl(root);
    // The list of roots follows the same rule: root, other, last becomes last, other.
    EXPECT_EQ(UI().rootControls, (std::vector<TUIControl*>{last, other}));
    EXPECT_EQ(TCounted::alive, 0);
}

TEST_F(UITest, ControlsFreedWhileTheLockIsHeldLiveUntilItGoes) {
    auto* root = NewControl<TUIControl>(0, 0, 100, 100, nullptr);
    auto* c = NewControl<TCounted>("C", root);
    int freedHookCalls = 0;
    // The hook only compares addresses and never reads through the pointer.
    const int hook = AddControlFreedHook([&](TUIControl* gone) {
        if (gone == c) ++freedHookCalls;
    });
    {
        TUILock lock;
        FreeControl(c);
        EXPECT_TRUE(c->Released());
        EXPECT_EQ(TCounted::alive, 1);  // out of the tree, not deleted yet
        EXPECT_EQ(FindControl("C"), nullptr);
        EXPECT_TRUE(root->Children().empty());
        c->SetFocus();  // code still running on it cannot give it the focus
        EXPECT_EQ(UI().focusedControl, nullptr);
    }
    // Leaving the block released the lock, which carried out the deletion; c must not be used from
    // here on.
    EXPECT_EQ(TCounted::alive, 0);
    EXPECT_EQ(freedHookCalls, 2);  // on leaving the tree and before deletion
    // The hook refers to locals of this test, so it has to go before they do.
    RemoveControlFreedHook(hook);
}

TEST_F(UITest, AButtonMayFreeItsWindowFromItsClickHandler) {
    auto* window = NewControl<TUIWindow>(0, 0, 200, 100, false, "Dlg", "", 1, nullptr);
    NewControl<TUIButton>(10, 10, 80, 20, "Dlg\\Ok", "OK", 1, window);
    // Moved right, clear of the button, which spans x 10 to 90. It shows that the window's other
    // children are deleted too.
    NewControl<TCounted>("Dlg\\Extra", window)->x = 120;
    // An immediate handler runs inside the button's own release handling, so the window is freed
    // while that code is still under way.
    AddEventHandler(
        "UI\\Dlg\\Ok\\Click", [&](const std::string&, TEventTag) { FreeControl(window); },
        EventImmediate, &window);
    // On the screen the button's client origin is (2, 24).
    ClickAt(2 + 10 + 5, 24 + 10 + 5);
    EXPECT_EQ(UI().rootControls.size(), 0u);
    EXPECT_EQ(TCounted::alive, 0);
    // The button finished its release after the handler: it went up.
    EXPECT_EQ(Take(), (Signals{"UI\\onButtonOver\\Dlg\\Ok 0", "UI\\onButtonDown\\Dlg\\Ok 0",
                               "UI\\Dlg\\Ok\\Click 1", "UI\\onButtonClick\\Dlg\\Ok 0",
                               "UI\\onButtonUp\\Dlg\\Ok 0"}));
    // Moves and presses again after the window is gone, so a leftover reference to the button
    // would be used here.
    MouseTo(300, 300);
    Button(MouseLeft, true);
}

// Frees itself when its timer runs out, then touches its own fields.
class TSelfFreeing : public TCounted {
public:
    using TCounted::TCounted;
    // The writes after FreeControl are valid only because deletion waits until the handler has
    // returned.
    void onTimer() override {
        FreeControl(this);
        timer = 5;  // still a live object here
        name = "gone";
    }

protected:
    // Declared to keep it protected; an implicit destructor would be public.
    ~TSelfFreeing() override = default;
};

TEST_F(UITest, AControlMayFreeItselfFromItsTimer) {
    auto* root = NewControl<TUIControl>(0, 0, 100, 100, nullptr);
    auto* first = NewControl<TSelfFreeing>("First", root);
    auto* second = NewControl<TSelfFreeing>("Second", root);
    first->timer = 10;
    second->timer = 10;
    // Both timers run out in the same pass. Freeing First moves Second into its place, and Second
    // must still get its call: if it were skipped, alive would stay at 1.
    RunTimers(10);
    EXPECT_EQ(TCounted::alive, 0);
    EXPECT_TRUE(root->Children().empty());
}

TEST_F(UITest, AControlWhoseConstructionFailsLeavesTheTree) {
    struct TFailing : public TUIControl {
        explicit TFailing(TUIControl* parent) : TUIControl(0, 0, 1, 1, parent) {
            // By now the base constructor has run with the parent given, and a child hangs below
            // the unfinished control. After the throw C++ runs the base destructor but not that of
            // TFailing.
            NewControl<TCounted>("Inner", this);
            throw EError("no");
        }
    };
    auto* root = NewControl<TUIControl>(0, 0, 100, 100, nullptr);
    EXPECT_THROW(NewControl<TFailing>(root), EError);
    EXPECT_TRUE(root->Children().empty());
    // The inner control was complete, so it has to be deleted along with its failed parent.
    EXPECT_EQ(TCounted::alive, 0);
}

}  // namespace
}  // namespace orv
