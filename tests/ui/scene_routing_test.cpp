// Input routing driven by the host's events, without a window: mouse over
// and out, cursors, buttons, the wheel, hints with their delays on the manual
// clock, keys to the focused control and then to hot keys, and the scene's
// own processing pass.
#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "engine/ui/control_tree.h"
#include "engine/ui/edit_box.h"
#include "engine/ui/hint.h"
#include "engine/ui/hot_keys.h"
#include "engine/ui/scroll_bar.h"
#include "engine/ui/ui_commands.h"
#include "engine/ui/ui_lock.h"
#include "engine/ui/ui_state.h"
#include "engine/ui/window.h"
#include "tests/ui/scene_test_support.h"

namespace orv {
namespace {

// One active scene with two buttons side by side: a covers x 10 to 59 and b x 60 to 109, both y 10
// to 29. So (20, 20) is over a, (70, 20) over b, and (200, 200) over the root alone.
class RoutingTest : public test::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        scene = std::make_unique<TUIScene>("Menu", "");
        scene->SetStatus(SceneActive);
        TUILock lock;
        root = scene->Root();
        a = NewControl<TUIButton>(10, 10, 50, 20, "Menu\\A", "", 1, root);
        b = NewControl<TUIButton>(60, 10, 50, 20, "Menu\\B", "", 1, root);
    }
    void TearDown() override {
        scene.reset();
        SceneTest::TearDown();
    }
    std::unique_ptr<TUIScene> scene;
    TUIControl* root = nullptr;
    TUIButton* a = nullptr;
    TUIButton* b = nullptr;
};

// Expects the full list in order: the buttons' own signals, then the cursor change, then the
// general mouse signals, each time with the old control or cursor before the new one.
TEST_F(RoutingTest, MouseOutComesBeforeMouseOverAndTheCursorFollows) {
    b->cursor = 2;
    Move(20, 20);
    // Drops the signals of the mouse entering a; Take empties the record as it returns it.
    Take();
    Move(70, 20);
    EXPECT_EQ(Take(), (Signals{"UI\\onButtonOut\\Menu\\A 0", "UI\\onButtonOver\\Menu\\B 0",
                               "UI\\Cursor\\OFF 0", "UI\\Cursor\\ON 2",
                               "UI\\onMouseOut\\TUIButton\\Menu\\A 0",
                               "UI\\onMouseOver\\TUIButton\\Menu\\B 0"}));
    EXPECT_EQ(UI().underMouse, b);
    // Onto the root (transparent to nothing: it catches the mouse itself), cursor 0 again.
    Move(200, 200);
    EXPECT_EQ(Take(), (Signals{"UI\\onButtonOut\\Menu\\B 0", "UI\\Cursor\\OFF 2",
                               "UI\\Cursor\\ON 0", "UI\\onMouseOut\\TUIButton\\Menu\\B 0",
                               "UI\\onMouseOver\\TUIControl\\Menu 0"}));
}

TEST_F(RoutingTest, AMoveOfZeroLengthChangesNothing) {
    Move(20, 20);
    Take();
    Move(20, 20);
    EXPECT_EQ(Take(), Signals{});
    // Clamped into the clipping rectangle onto the same point: also nothing.
    {
        TUILock lock;
        UI().clipMouse = true;
        // Right and bottom are exclusive, so 300 is clamped to 20 and the mouse stays where it
        // was. The later move to (5, 300) becomes (5, 20) and does count.
        UI().clipMouseRect = {0, 0, 21, 21};
    }
    Move(300, 300);
    EXPECT_EQ(Take(), Signals{});
    EXPECT_EQ(UI().curMouseX, 20);
    Move(5, 300);
    EXPECT_EQ(UI().curMouseX, 5);
    EXPECT_EQ(UI().curMouseY, 20);
}

// A click needs both the press and the release over the same button. The button still gets exactly
// one down and one up when the mouse leaves in between, so it cannot stay pressed.
TEST_F(RoutingTest, PressLeaveReleaseGivesNoClick) {
    Move(20, 20);
    Press();
    Move(200, 200);
    Release();
    const Signals s = Take();
    EXPECT_EQ(std::count(s.begin(), s.end(), "UI\\onButtonDown\\Menu\\A 0"), 1);
    EXPECT_EQ(std::count(s.begin(), s.end(), "UI\\onButtonUp\\Menu\\A 0"), 1);
    // The second half proves that a real click does produce a signal containing this word.
    for (const std::string& x : s)
        EXPECT_EQ(x.find("Click"), std::string::npos) << x;
    // Pressed and released over it, it clicks.
    Move(20, 20);
    Press();
    Release();
    const Signals c = Take();
    EXPECT_NE(std::find(c.begin(), c.end(), "UI\\Menu\\A\\Click 1"), c.end());
}

// The host sends button bits while the controls' signals carry button numbers: bit 2 arrives as
// button 2, but bit 4 as button 3.
TEST_F(RoutingTest, ButtonBitsReachTheControlUnderTheMouse) {
    Move(20, 20);
    Take();
    a->sendSignals = SignalsAll;
    Signal("Mouse\\BtnDown\\Right", 2);
    Signal("Mouse\\BtnUp\\Right", 2);
    Signal("Mouse\\BtnDown\\Middle", 4);
    const Signals s = Take();
    EXPECT_EQ(s[0], "UI\\Menu\\A\\MsBtnDown 2");
    EXPECT_EQ(s[1], "UI\\Menu\\A\\MsBtnUp 2");
    EXPECT_EQ(s[2], "UI\\Menu\\A\\MsBtnDown 3");
    // The middle button alone shows the control's name for 5 s.
    TUILock lock;
    ASSERT_NE(UI().currentHint, nullptr);
    EXPECT_EQ(UI().currentHint->text, "Menu\\A");
    EXPECT_EQ(UI().currentHint->timer, 5000);
    // The hint is placed in the tree of the control it describes.
    EXPECT_EQ(GetRoot(UI().currentHint), root);
}

TEST_F(RoutingTest, MiddleButtonOverNothingSaysSo) {
    {
        TUILock lock;
        // Otherwise the root itself would catch the mouse and there would be an item to name.
        root->transpMode = TranspTransparent;
    }
    Move(300, 300);
    Signal("Mouse\\BtnDown\\Middle", 4);
    TUILock lock;
    ASSERT_NE(UI().currentHint, nullptr);
    EXPECT_EQ(UI().currentHint->text, "No item available");
    EXPECT_EQ(UI().currentHint->timer, 500);
}

TEST_F(RoutingTest, UpdatePosAsksTheHostForTheMouseAgain) {
    Signal("Mouse\\UpdatePos", 0);
    const Signals s = Take();
    EXPECT_NE(std::find(s.begin(), s.end(), "Engine\\Cmd\\UpdateMousePos 0"), s.end());
}

// The bar lies at x 200 to 213, away from the mouse, so the wheel can reach it only through the
// root's vScroll. A positive delta lowers the value, here from 500 by 48.
TEST_F(RoutingTest, TheWheelGoesToTheControlUnderTheMouse) {
    TUIScrollBar* bar;
    {
        TUILock lock;
        bar = NewControl<TUIScrollBar>(200, 10, 14, 100, "Menu\\Bar", 0, 1000, 500, root);
        bar->step = 40;
        root->vScroll = bar;
    }
    Move(150, 150);  // over the root, bound to the bar
    Signal("Mouse\\Scroll", 120);
    EXPECT_EQ(bar->value, 452);
}

// Follows the manual clock to the millisecond: the delay counts from the move onto the control,
// and the hint appears in the first pass at or after its end.
TEST_F(RoutingTest, HintsShowAfterTheirDelayAndQuicklyAfterAnother) {
    a->hint = "FIRST";
    a->hintDelay = 1000;
    b->hint = "SECOND";
    scene->Process();  // the first pass only records the time
    Move(20, 20);
    clock.Advance(999);
    scene->Process();
    EXPECT_EQ(UI().currentHint, nullptr);
    clock.Advance(1);
    scene->Process();
    ASSERT_NE(UI().currentHint, nullptr);
    EXPECT_EQ(UI().currentHint->text, "FIRST");
    EXPECT_EQ(UI().currentHint->timer, 3000);
    const Signals s = Take();
    EXPECT_NE(std::find(s.begin(), s.end(), "UI\\onHint\\TUIButton\\Menu\\A 0"), s.end());
    // Within 5 s the neighbour's hint comes after 250 ms, not its own 1000.
    clock.Advance(100);
    Move(70, 20);
    // The hint object stays in currentHint after it stops showing, until another takes its place.
    // That is why the text still reads FIRST at 249 ms.
    EXPECT_FALSE(UI().currentHint->Showing());  // the mouse left the first one's rectangle
    clock.Advance(249);
    scene->Process();
    EXPECT_EQ(UI().currentHint->text, "FIRST");
    clock.Advance(1);
    scene->Process();
    EXPECT_EQ(UI().currentHint->text, "SECOND");
    // After the quick period, the full delay again.
    clock.Advance(6000);
    Move(20, 20);
    clock.Advance(250);
    scene->Process();
    EXPECT_EQ(UI().currentHint->text, "SECOND");
    clock.Advance(750);
    scene->Process();
    EXPECT_EQ(UI().currentHint->text, "FIRST");
}

TEST_F(RoutingTest, AControlsHintKnowsItsControlAndTheControlsBesideIt) {
    a->hint = "FIRST";
    a->hintDelay = 100;
    scene->Process();
    Move(20, 20);
    clock.Advance(100);
    scene->Process();
    ASSERT_NE(UI().currentHint, nullptr);
    EXPECT_EQ(UI().currentHint->ownerRect, a->globalRect);
    // The list holds b alone: neither the hint's own control nor the root is in it.
    EXPECT_EQ(UI().currentHint->neighbours, std::vector<TRect>{b->globalRect});
}

// The first pass has no earlier time to measure from, so the 100 ms before it do not count. The
// second sees 40 ms, and the timer of 10 stops at 0 instead of going negative.
TEST_F(RoutingTest, TheFirstProcessRunsNoTimers) {
    a->timer = 10;
    clock.Advance(100);
    scene->Process();
    EXPECT_EQ(a->timer, 10);
    clock.Advance(40);
    scene->Process();
    EXPECT_EQ(a->timer, 0);
}

// Three stages: characters typed into the focused box, Enter passing through the box to a hot key,
// and Tab being kept from the hot keys. The last stage repeats Enter without a focus.
TEST_F(RoutingTest, KeysGoToTheFocusedControlThenToHotKeys) {
    TUIEditBox* box;
    TUIWindow* window;
    auto scene2 = std::make_unique<TUIScene>("Dlg", "");
    {
        TUILock lock;
        window = NewControl<TUIWindow>(0, 0, 200, 100, false, "Dlg", "", 1, nullptr);
        scene2->SetRoot(window);
        box = NewControl<TUIEditBox>(4, 4, 100, 16, "Dlg\\Name", 1, 0xFFFFFFFF, window);
        box->sendSignals = SignalsAll;
        auto* ok = NewControl<TUIButton>(4, 40, 50, 20, "Dlg\\Ok", "", 1, window);
        AddHotKey(ok, 0x0D, 0);  // Enter
        // Hot keys fire only inside the modal control, so without this OK would never be clicked.
        UI().modalControl = window;
    }
    scene2->SetStatus(SceneActive);
    // Nobody set the focus; activating a scene with a window root gave it to the box.
    EXPECT_EQ(UI().focusedControl, box);
    Take();
    Char('a', 30);
    Char('b', 48);
    EXPECT_EQ(box->text, "ab");
    // A key the box does not keep reaches the hot keys: Enter clicks OK.
    KeyDown(28);
    KeyUp(28);
    Signals s = Take();
    EXPECT_NE(std::find(s.begin(), s.end(), "UI\\Dlg\\Name\\KeyDown 28"), s.end());
    EXPECT_NE(std::find(s.begin(), s.end(), "UI\\Dlg\\Ok\\Click 1"), s.end());
    // Tab is the focused control's (it moves the focus) and hot keys do not see it.
    {
        TUILock lock;
        // The window's last child is the OK button. If Tab reached the hot keys, this entry would
        // click it and the check below would fail.
        AddHotKey(window->Children().back(), 0x09, 0);
    }
    clock.Advance(1000);
    Take();
    KeyDown(15);
    s = Take();
    EXPECT_EQ(std::find(s.begin(), s.end(), "UI\\Dlg\\Ok\\Click 1"), s.end());
    // Without a focused control, key presses go to the hot keys alone.
    {
        TUILock lock;
        SetFocusedControl(nullptr);
    }
    clock.Advance(1000);
    Take();
    KeyDown(28);
    s = Take();
    EXPECT_NE(std::find(s.begin(), s.end(), "UI\\Dlg\\Ok\\Click 1"), s.end());
    scene2.reset();
}

// The box itself stays enabled; its disabled parent is enough to block the keys. The focus is not
// cleared by the key press but by the next processing pass.
TEST_F(RoutingTest, KeysToAFocusInsideADisabledPanelAreDroppedAndTheFocusGoes) {
    TUIEditBox* box;
    TUIControl* panel;
    {
        TUILock lock;
        panel = NewControl<TUIControl>(0, 50, 200, 50, root);
        box = NewControl<TUIEditBox>(4, 4, 100, 16, "Menu\\Name", 1, 0xFFFFFFFF, panel);
        SetFocusedControl(box);
        panel->enabled = false;
    }
    Char('x');
    KeyDown(14);  // Backspace
    EXPECT_EQ(box->text, "");
    EXPECT_EQ(UI().focusedControl, box);
    scene->Process();
    EXPECT_EQ(UI().focusedControl, nullptr);
}

TEST_F(RoutingTest, DeactivatingTheWindowDropsTheFocus) {
    TUIEditBox* box;
    {
        TUILock lock;
        box = NewControl<TUIEditBox>(4, 40, 100, 16, "Menu\\Name", 1, 0xFFFFFFFF, root);
        SetFocusedControl(box);
    }
    // Activating the window must leave the focus alone; only the 0 that follows takes it away.
    Signal("Engine\\ActivateWnd", 1);
    EXPECT_EQ(UI().focusedControl, box);
    Signal("Engine\\ActivateWnd", 0);
    EXPECT_EQ(UI().focusedControl, nullptr);
}

// Hiding through the plain field tells nobody, so the hook stays until the scene's next pass finds
// it. The mouse clipping must go with it, or the mouse would remain confined for a control that is
// no longer there.
TEST_F(RoutingTest, ProcessDropsAHookOnAHiddenControl) {
    TUIScrollBar* bar;
    {
        TUILock lock;
        bar = NewControl<TUIScrollBar>(200, 10, 14, 100, "Menu\\Bar", 0, 100, 0, root);
        bar->pageSize = 10;
        UI().hookedControl = bar;
        UI().clipMouse = true;
        bar->visible = false;
    }
    scene->Process();
    EXPECT_EQ(UI().hookedControl, nullptr);
    EXPECT_FALSE(UI().clipMouse);
}

TEST_F(RoutingTest, DesignerModeDragsWithTheRightButton) {
    UICommands().designerMode = true;
    Move(20, 20);
    Signal("Mouse\\BtnDown\\Right", 2);
    // The button moves by as much as the mouse, 10 to the right and 5 down, from (10, 10) to (20,
    // 15). After the release, moves no longer affect it.
    Move(30, 25);
    EXPECT_EQ(a->x, 20);
    EXPECT_EQ(a->y, 15);
    Signal("Mouse\\BtnUp\\Right", 2);
    Move(40, 25);
    EXPECT_EQ(a->x, 20);
    // The setting is shared, so it is put back for the tests that follow. The checks above are
    // EXPECTs, which let a failing test still get here.
    UICommands().designerMode = false;
}

TEST_F(RoutingTest, ScenesStatusShowsItsRootAndAWindowRootTakesTheFocus) {
    EXPECT_TRUE(root->enabled && root->visible);
    EXPECT_TRUE(scene->TakesInput());
    scene->SetStatus(SceneBackground);
    EXPECT_FALSE(root->enabled || root->visible);
    EXPECT_FALSE(scene->TakesInput());
    TUIScene dialog("Dialog", "");
    TUIWindow* window;
    TUIEditBox* box;
    {
        TUILock lock;
        window = NewControl<TUIWindow>(0, 0, 100, 50, false, "Dialog", "", 1, nullptr);
        box = NewControl<TUIEditBox>(4, 4, 60, 16, "Dialog\\Field", 1, 0xFFFFFFFF, window);
        dialog.SetRoot(window);
        // Clears the focus first, so that finding it on the box afterwards can only be the work of
        // SetStatus.
        SetFocusedControl(nullptr);
    }
    dialog.SetStatus(SceneActive);
    EXPECT_EQ(UI().focusedControl, box);
    // A plain root at the origin takes the size of the UI screen.
    SetUIScreen(1280, 800);
    scene->SetStatus(SceneActive);
    // The root is resized during the processing pass, so the size is checked after it.
    scene->Process();
    EXPECT_EQ(root->width, 1280);
    EXPECT_EQ(root->height, 800);
}

// The two buttons cover the same rectangle, so only the order of their scenes decides which one is
// found.
TEST_F(RoutingTest, TheTopmostSceneGetsTheMouseWhereRootsOverlap) {
    TUIScene upper("Upper", "");
    upper.SetStatus(SceneActive);
    TUIButton* top;
    {
        TUILock lock;
        top = NewControl<TUIButton>(10, 10, 50, 20, "Upper\\Top", "", 1, upper.Root());
    }
    scene->zOrder = 20;
    upper.zOrder = 10;
    // A scene's zOrder takes effect on the mouse once it is passed on to the root, so both scenes
    // need this call after each change.
    scene->UpdateRootOrder();
    upper.UpdateRootOrder();
    EXPECT_EQ(ControlAt(20, 20).control, a);
    scene->zOrder = 10;
    upper.zOrder = 20;
    scene->UpdateRootOrder();
    upper.UpdateRootOrder();
    EXPECT_EQ(ControlAt(20, 20).control, top);
    // A modal root of another scene shuts this one out.
    {
        TUILock lock;
        // The modal root belongs to the lower scene, 10 against 20, and still wins: being modal
        // counts before the order.
        UI().modalControl = root;
    }
    EXPECT_TRUE(upper.BlockedByModal());
    EXPECT_FALSE(scene->BlockedByModal());
    EXPECT_EQ(ControlAt(20, 20).control, a);
}

// The scene must not keep a pointer to a root that was freed behind its back. A pass without a
// root still returns 1, and the fixture then destroys the scene in this state.
TEST_F(RoutingTest, FreeingTheRootLeavesTheSceneWithout) {
    {
        TUILock lock;
        FreeControl(root);
    }
    EXPECT_EQ(scene->Root(), nullptr);
    EXPECT_EQ(scene->Process(), 1);
}

}  // namespace
}  // namespace orv
