/*
 * Drives a button through simulated mouse, key and timer input and checks both its pressed flag
 * and the exact order of the signals it sends. Take() hands over the signals gathered since the
 * last call, so a bare Take() discards those of the preparation. The number after Click follows
 * the pressed state at that moment: 1 for a button that is down, 0 for one that is up.
 */
#include "engine/ui/button.h"

#include "engine/core/exceptions.h"
#include "engine/ui/scan_codes.h"
#include "ui_fixture.h"

namespace orv {
namespace {

class ButtonTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        root = NewControl<TUIControl>(0, 0, 400, 300, nullptr);
        button = NewControl<TUIButton>(10, 10, 100, 20, "B", "Go", 1, root);
    }
    TUIControl* root = nullptr;
    TUIButton* button = nullptr;
};

TEST_F(ButtonTest, APushButtonClicksWhenReleasedOverIt) {
    MouseTo(50, 20);
    Button(MouseLeft, true);
    EXPECT_TRUE(button->pressed);
    Button(MouseLeft, false);
    EXPECT_FALSE(button->pressed);
    // The click goes out while the button still counts as pressed, hence Click 1, and onButtonUp
    // comes last.
    EXPECT_EQ(Take(), (Signals{"UI\\onButtonOver\\B 0", "UI\\onButtonDown\\B 0", "UI\\B\\Click 1",
                               "UI\\onButtonClick\\B 0", "UI\\onButtonUp\\B 0"}));
    Button(MouseRight, true);  // only the left button counts
    Button(MouseRight, false);
    EXPECT_EQ(Take(), Signals{});
}

TEST_F(ButtonTest, LeavingWhileHoldingCancelsTheClick) {
    MouseTo(50, 20);
    Button(MouseLeft, true);
    // This point is outside the button but still inside root. The release reaches the button all
    // the same, so it goes up without a click.
    MouseTo(200, 200);
    Button(MouseLeft, false);
    EXPECT_EQ(Take(), (Signals{"UI\\onButtonOver\\B 0", "UI\\onButtonDown\\B 0",
                               "UI\\onButtonOut\\B 0", "UI\\onButtonUp\\B 0"}));
}

TEST_F(ButtonTest, ClicksWithin50MsOfTheLastAreDropped) {
    struct Case {
        int64_t gap;
        bool accepted;
    };
    // The limit itself is still dropped: a gap of 50 ms sends nothing, 51 ms sends a second click.
    const Case cases[] = {{30, false}, {50, false}, {51, true}, {200, true}};
    for (const Case& c : cases) {
        button->Click();
        Take();
        clock.Advance(c.gap);
        button->Click();
        const Signals expected =
            c.accepted ? Signals{"UI\\B\\Click 0", "UI\\onButtonClick\\B 0"} : Signals{};
        EXPECT_EQ(Take(), expected) << c.gap;
        // Moves well past the limit, so that the first click of the next case is accepted.
        clock.Advance(1000);
    }
}

TEST_F(ButtonTest, SignalLevelNoneSilencesTheButtonButNotOverAndOut) {
    button->sendSignals = SignalsNone;
    MouseTo(50, 20);
    Button(MouseLeft, true);
    Button(MouseLeft, false);
    MouseTo(300, 200);
    EXPECT_EQ(Take(), (Signals{"UI\\onButtonOver\\B 0", "UI\\onButtonOut\\B 0"}));
}

TEST_F(ButtonTest, RadioGroupsKeepOneButtonPressed) {
    TUIButton* b[3];
    const char* const names[] = {"R0", "R1", "R2"};
    for (int i = 0; i < 3; ++i) {
        b[i] = NewControl<TUIButton>(10, 50 + 30 * i, 100, 20, names[i], "", 1, root);
        b[i]->btnStyle = BtnSwitch;
        // The group joins siblings under one parent; loose keeps its default group.
        b[i]->group = 5;
    }
    auto* loose = NewControl<TUIButton>(200, 50, 100, 20, "Loose", "", 1, root);
    loose->btnStyle = BtnSwitch;
    loose->pressed = true;  // another group is not touched
    b[0]->pressed = true;
    // The buttons start at y 50, 80 and 110 and are 20 high, so 85 hits R1 and 115 hits R2.
    ClickAt(50, 85);
    EXPECT_EQ((std::vector<bool>{b[0]->pressed, b[1]->pressed, b[2]->pressed, loose->pressed}),
              (std::vector<bool>{false, true, false, true}));
    ClickAt(50, 85);  // again: stays pressed
    EXPECT_TRUE(b[1]->pressed);
    Take();
    ClickAt(50, 115);
    // R1 is released silently: only the newly pressed R2 reports a switch and a click.
    EXPECT_EQ(Take(), (Signals{"UI\\onButtonOut\\R1 0", "UI\\onButtonOver\\R2 0",
                               "UI\\onButtonSwitch\\R2 0", "UI\\R2\\Click 1"}));
    EXPECT_FALSE(b[1]->pressed);
}

TEST_F(ButtonTest, ASwitchWithoutGroupTogglesOnEveryPress) {
    button->btnStyle = BtnSwitch;
    MouseTo(50, 20);
    Take();
    for (bool expected : {true, false, true}) {
        Button(MouseLeft, true);
        Button(MouseLeft, false);  // a latching button ignores the release
        EXPECT_EQ(button->pressed, expected);
    }
    // onButtonSwitch is sent only on going down; the second press, which lets the button up, sends
    // just Click 0.
    EXPECT_EQ(Take(), (Signals{"UI\\onButtonSwitch\\B 0", "UI\\B\\Click 1", "UI\\B\\Click 0",
                               "UI\\onButtonSwitch\\B 0", "UI\\B\\Click 1"}));
}

TEST_F(ButtonTest, AGroupedButtonWithoutParentIsAnError) {
    auto* lone = NewControl<TUIButton>(500, 500, 10, 10, "Lone", "", 1, nullptr);
    lone->btnStyle = BtnItem;
    lone->group = 1;
    // A press in a group needs a parent, and this button has none.
    EXPECT_THROW(lone->onMouseButtons(MouseLeft, true), EError);
}

TEST_F(ButtonTest, EnterShowsThePushButtonDownFor150MsAndClicksOnce) {
    button->canHaveFocus = true;
    button->SetFocus();
    Take();
    {
        TUILock lock;
        EXPECT_FALSE(button->onKey(ScanEnter, true, 0));  // hot keys do not see it
    }
    EXPECT_TRUE(button->pressed);
    // With Enter the click is sent at once, not on release; only onButtonUp waits for the timer.
    EXPECT_EQ(Take(),
              (Signals{"UI\\onButtonDown\\B 0", "UI\\B\\Click 1", "UI\\onButtonClick\\B 0"}));
    RunTimers(100);
    EXPECT_TRUE(button->pressed);
    RunTimers(50);
    EXPECT_FALSE(button->pressed);
    EXPECT_EQ(Take(), Signals{"UI\\onButtonUp\\B 0"});
    EXPECT_TRUE(button->onKey(30, true, 0));  // other keys go on to the hot keys
}

TEST_F(ButtonTest, AHotKeyOfALatchingButtonLeavesItPressed) {
    button->btnStyle = BtnItem;
    UI().modalControl = root;
    AddHotKey(button, 'G', AltBit);
    ProcessHotKey('G', AltBit);
    EXPECT_TRUE(button->pressed);
    // Longer than the 150 ms after which Enter lets a push button up, so a timed release would
    // show here.
    RunTimers(200);
    EXPECT_TRUE(button->pressed);
    EXPECT_EQ(Take(),
              (Signals{"UI\\onButtonSwitch\\B 0", "UI\\B\\Click 1", "UI\\onButtonClick\\B 0"}));
}

}  // namespace
}  // namespace orv
