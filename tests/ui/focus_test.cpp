/*
 * Checks how the keyboard focus moves: by SetFocus, through windows, with Tab and by the automatic
 * focus of edit boxes. The state is shared through UI(), which holds the focused control, the
 * active window and the hooked control, while lastFocused on a window or root remembers where the
 * focus was. The tests move the focus and compare that state, some also the signals sent. The
 * window steps build on one another, whereas each Tab case starts with its flags restored and
 * nothing focused.
 */
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/ui/edit_box.h"
#include "engine/ui/scan_codes.h"
#include "engine/ui/scroll_bar.h"
#include "engine/ui/window.h"
#include "ui_fixture.h"

namespace orv {
namespace {

// A focusable control that sends every signal and counts its lost focus.
class TFocusable : public TUIControl {
public:
    TFocusable(const std::string& name_, TUIControl* parent) : TUIControl(0, 0, 10, 10, parent) {
        name = name_;
        canHaveFocus = true;
        sendSignals = SignalsAll;
    }
    // Only counts and does not call the base handler, so a test can tell a real loss from a
    // SetFocus that changed nothing.
    void onLostFocus() override { ++lost; }
    int lost = 0;

protected:
    // Protected, so a test can neither delete such a control nor put one on the stack; they are
    // made with NewControl.
    ~TFocusable() override = default;
};

TUIControl* Focused() {
    return UI().focusedControl;
}

TEST_F(UITest, FocusMovesWithSignalsAndLostFocus) {
    auto* root = NewControl<TUIControl>(0, 0, 100, 100, nullptr);
    auto* a = NewControl<TFocusable>("A", root);
    auto* b = NewControl<TFocusable>("B", root);
    a->SetFocus();
    EXPECT_EQ(Focused(), a);
    EXPECT_EQ(Take(), Signals{"UI\\A\\Focus 1"});
    b->SetFocus();
    EXPECT_EQ(Focused(), b);
    EXPECT_EQ(a->lost, 1);
    // The memory is written when the focus leaves a control: b has it now, yet lastFocused names
    // a.
    EXPECT_EQ(root->lastFocused, a);
    // The control that loses the focus signals before the one that gains it.
    EXPECT_EQ(Take(), (Signals{"UI\\A\\Focus 0", "UI\\B\\Focus 1"}));
    b->SetFocus();  // again: nothing lost, nothing sent
    EXPECT_EQ(Take(), Signals{});
    EXPECT_TRUE(b->HasFocus());
    // HasFocus also holds for a parent of the focused control.
    EXPECT_TRUE(root->HasFocus());
    EXPECT_FALSE(a->HasFocus());

    a->enabled = false;
    a->SetFocus();
    b->visible = false;
    EXPECT_EQ(Focused(), b);  // neither a disabled nor an invisible control takes it

    // Clearing the focus counts as a loss too. It is the first for b, since its repeated SetFocus
    // lost nothing.
    SetFocusedControl(nullptr);
    EXPECT_EQ(Focused(), nullptr);
    EXPECT_EQ(b->lost, 1);
}

TEST_F(UITest, WindowsRememberTheirLastFocusedControl) {
    auto* root = NewControl<TUIControl>(0, 0, 800, 600, nullptr);
    auto* w1 = NewControl<TUIWindow>(0, 0, 200, 200, false, "W1", "", 1, root);
    auto* e1 = NewControl<TFocusable>("E1", w1);
    auto* e2 = NewControl<TFocusable>("E2", w1);
    auto* w2 = NewControl<TUIWindow>(300, 0, 200, 200, false, "W2", "", 1, root);
    auto* e3 = NewControl<TFocusable>("E3", w2);
    auto* empty = NewControl<TUIWindow>(0, 300, 100, 100, false, "Empty", "", 1, root);
    auto* outside = NewControl<TFocusable>("Outside", root);

    struct Step {
        const char* what;
        TUIControl* target;
        TUIControl* focused;
        TUIWindow* active;
    };
    // The order matters. E2 becomes the memory of W1 only when the focus goes on to E3, and the
    // step back to W1 relies on that; the first step needs W1 still without a memory.
    const Step steps[] = {
        {"a window without memory focuses its first focusable child", w1, e1, w1},
        {"a control inside a window", e2, e2, w1},
        {"another window", e3, e3, w2},
        {"back to the first window: its last focused control", w1, e2, w1},
        {"the second window remembers too", w2, e3, w2},
        {"a window with nothing focusable leaves nothing focused", empty, nullptr, empty},
        {"outside every window", outside, outside, nullptr},
    };
    for (const Step& s : steps) {
        s.target->SetFocus();
        EXPECT_EQ(Focused(), s.focused) << s.what;
        EXPECT_EQ(UI().activeWindow, s.active) << s.what;
    }
    EXPECT_EQ(w1->lastFocused, e2);
    EXPECT_EQ(w2->lastFocused, e3);
    // Takes the focus from Outside, which lies in no window, so the root is what remembers it.
    e1->SetFocus();
    EXPECT_EQ(root->lastFocused, outside);
}

TEST_F(UITest, MovingTheFocusReleasesAHookedControl) {
    auto* root = NewControl<TUIControl>(0, 0, 100, 100, nullptr);
    auto* a = NewControl<TFocusable>("A", root);
    auto* b = NewControl<TFocusable>("B", root);
    auto* bar = NewControl<TUIScrollBar>(0, 50, 100, 10, "Bar", 0, 100, 0, root);
    a->SetFocus();
    // Set by hand to stand for a scroll bar holding the mouse; moving the focus must undo both.
    UI().hookedControl = bar;
    UI().clipMouse = true;
    b->SetFocus();
    EXPECT_EQ(UI().hookedControl, nullptr);
    EXPECT_FALSE(UI().clipMouse);
}

TEST_F(UITest, TabWalksTheTreeAndWrapsAtTheRoot) {
    auto* root = NewControl<TUIControl>(0, 0, 100, 100, nullptr);
    auto* a = NewControl<TFocusable>("A", root);
    auto* panel = NewControl<TUIControl>(0, 0, 50, 50, root);
    auto* b = NewControl<TFocusable>("B", panel);
    auto* plain = NewControl<TUIControl>(0, 0, 5, 5, panel);
    auto* c = NewControl<TFocusable>("C", root);
    auto* other = NewControl<TUIControl>(0, 0, 100, 100, nullptr);
    // D belongs to a second root. Tab from C has to wrap to A and not go on to D.
    NewControl<TFocusable>("D", other);
    (void)plain;

    struct Case {
        const char* what;
        std::function<void()> change;
        TUIControl* from;
        TUIControl* expected;
    };
    // Tab follows the tree in depth: A, then B inside the panel, then C. Hiding or disabling the
    // panel shuts out B although B's own flags are still set.
    const Case cases[] = {
        {"into a panel", nullptr, a, b},
        {"out of a panel", nullptr, b, c},
        {"wraps to the first of the same root", nullptr, c, a},
        {"skips a disabled control", [&] { b->enabled = false; }, a, c},
        {"skips an unfocusable control", [&] { b->canHaveFocus = false; }, a, c},
        {"never into a hidden panel", [&] { panel->visible = false; }, a, c},
        {"never into a disabled panel", [&] { panel->enabled = false; }, a, c},
        {"alone: keeps the focus",
         [&] {
             a->canHaveFocus = false;
             c->canHaveFocus = false;
         },
         b, b},
    };
    for (const Case& k : cases) {
        // Undoes the change of the previous case. The list type is spelled out because the
        // pointers differ in type and could not be deduced.
        for (TUIControl* x : std::initializer_list<TUIControl*>{a, panel, b, c}) {
            x->enabled = x->visible = true;
        }
        a->canHaveFocus = b->canHaveFocus = c->canHaveFocus = true;
        if (k.change) k.change();
        // With the focus cleared first, no case depends on where the previous one ended.
        SetFocusedControl(nullptr);
        k.from->SetFocus();
        TUILock lock;
        // The result is false in every case, whether the focus moved or stayed.
        EXPECT_FALSE(k.from->onKey(ScanTab, true, 0)) << k.what;
        EXPECT_EQ(Focused(), k.expected) << k.what;
    }
}

TEST_F(UITest, EditBoxesTakeTheFocusOnlyWhenNothingHasIt) {
    auto* root = NewControl<TUIControl>(0, 0, 100, 100, nullptr);
    auto* first = NewControl<TUIEditBox>(0, 0, 50, 20, "First", 1, 0xFFFFFFFF, root);
    auto* second = NewControl<TUIEditBox>(0, 30, 50, 20, "Second", 1, 0xFFFFFFFF, root);
    // First took the free focus when it was made; making Second did not take it away.
    EXPECT_EQ(Focused(), first);
    AutoFocus(second);
    EXPECT_EQ(Focused(), first);
    SetFocusedControl(nullptr);
    AutoFocus(second);
    EXPECT_EQ(Focused(), second);
}

}  // namespace
}  // namespace orv
