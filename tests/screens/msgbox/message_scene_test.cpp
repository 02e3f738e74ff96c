// The message box driven by the events the host sends: its buttons and the
// events they raise, Enter and Escape, the tips box, replacing a shown
// message, and the modal stack over another modal window.
#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "engine/ui/control_tree.h"
#include "engine/ui/show_window_effect.h"
#include "engine/ui/ui_lock.h"
#include "engine/ui/ui_state.h"
#include "engine/ui/window.h"
#include "game/screens/msgbox/message_scene.h"
#include "tests/screens/msgbox/screen_fixture.h"

namespace orv {
namespace {

// Opens message boxes through the game's calls, answers them with clicks or key events, and
// compares the box's controls, the modal control and the recorded events. An opening or closing is
// complete only after Settle has run the handlers and the effect, so checks come after it. Take
// removes what it returns, so a later check sees just the events raised since. Controls are read
// under TUILock, in scopes that end before the next click or key.
class MessageBoxTest : public test::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        box = std::make_unique<TMessageScene>();
        box->UpdateRootOrder();
    }
    void TearDown() override {
        // The box goes while game.ctl is still open and the base fixture still stands;
        // ScreenTest::TearDown ends both.
        box.reset();
        ScreenTest::TearDown();
    }
    // The effect runs to its end, the queued handlers run.
    void Settle() {
        // Handlers waiting from the call or click run first, since they may start the effect; the
        // second pass runs what was queued while the effect ended. Queued repeats until nothing is
        // left, so handlers that queue more events are covered.
        Queued();
        RunEffect(*box);
        Queued();
    }
    // Null when the name belongs to no button, and callers use the result unchecked, so pass only
    // names the box creates. Hold TUILock for as long as the pointer is used.
    TUIButton* Button(const char* name) { return dynamic_cast<TUIButton*>(FindControl(name)); }
    // The key code travels as the event's tag: 13 is Enter, 27 Escape, 32 the space bar.
    void Key(int vk) {
        Signal("UI\\MsgBox\\KeyDown", vk);
        Settle();
    }

    std::unique_ptr<TMessageScene> box;
};

TEST_F(MessageBoxTest, OkClosesTheBoxThenRaisesItsEvent) {
    ShowMessage("Please select a character!", "Test\\Ok");
    Settle();
    ASSERT_TRUE(MessageShown());
    // The recorder writes the name, a space and the tag, so the 0 at the end is the tag.
    EXPECT_EQ(Take("Sound"), Signals{"Sound\\Play\\WndShow 0"});
    {
        TUILock lock;
        EXPECT_EQ(UI().modalControl, box->Window());
        // The window is 787 - 237 = 550 wide, which leaves (1024 - 550) / 2 = 237 on the left; in
        // height, (768 - 190) / 2 = 289 above it.
        const TRect r = box->WindowRect();
        // One line: text height 80, window 190 high, in the middle of 1024 x 768.
        EXPECT_EQ(r, (TRect{237, 289, 787, 479}));
        TUIButton* ok = Button("MsgBox\\Btn1");
        EXPECT_TRUE(ok->visible);
        EXPECT_EQ(ok->x, 198);
        EXPECT_EQ(ok->y, 128);
        EXPECT_EQ(ok->styleInfo, "MBOk");
        EXPECT_FALSE(Button("MsgBox\\Btn2")->visible);
        EXPECT_FALSE(Button("MsgBox\\Tips")->visible);
    }
    ClickOn("MsgBox\\Btn1");
    Settle();
    EXPECT_EQ(Take("Test"), Signals{"Test\\Ok 0"});
    EXPECT_EQ(Take("Sound"), Signals{"Sound\\Play\\WndClose 0"});
    EXPECT_FALSE(MessageShown());
    EXPECT_EQ(box->status, SceneFrozen);
    TUILock lock;
    // No modal window was open before this box, so closing it leaves none.
    EXPECT_EQ(UI().modalControl, nullptr);
}

TEST_F(MessageBoxTest, TwoButtonsAndTheirEvents) {
    AskYesNo("Leave the duel?", "Test\\Yes", "Test\\No");
    Settle();
    {
        TUILock lock;
        EXPECT_EQ(Button("MsgBox\\Btn1")->x, 110);
        EXPECT_EQ(Button("MsgBox\\Btn1")->styleInfo, "MBYes");
        EXPECT_TRUE(Button("MsgBox\\Btn2")->visible);
        EXPECT_EQ(Button("MsgBox\\Btn2")->x, 288);
        EXPECT_EQ(Button("MsgBox\\Btn2")->styleInfo, "MBNo");
    }
    ClickOn("MsgBox\\Btn2");
    Settle();
    // The whole list is compared, so this also shows that Test\Yes was not raised.
    EXPECT_EQ(Take("Test"), Signals{"Test\\No 0"});

    AskNewDuel("Player won!", "", "Test\\GameOver");  // without a new duel: one OK
    Settle();
    EXPECT_EQ(box->ButtonKind(1), MsgOk);
    EXPECT_EQ(box->ButtonKind(2), MsgNoButton);
    ClickOn("MsgBox\\Btn1");
    Settle();
    EXPECT_EQ(Take("Test"), Signals{"Test\\GameOver 0"});
}

TEST_F(MessageBoxTest, EnterAndEscape) {
    struct Case {
        const char* what;
        std::function<void()> open;
        int key;
        Signals raised;
        // False for a key the box ignores: it must stay open and raise nothing.
        bool closes;
    } cases[] = {
        {"Escape in an OK box presses OK",
         [] { ShowMessage("Hello", "Test\\Ok"); },
         27,
         {"Test\\Ok 0"},
         true},
        {"Enter in an OK box", [] { ShowMessage("Hello", "Test\\Ok"); }, 13, {"Test\\Ok 0"}, true},
        {"Escape in a Yes/No box",
         [] { AskYesNo("Sure?", "Test\\Yes", "Test\\No"); },
         27,
         {"Test\\No 0"},
         true},
        {"Enter in a Yes/No box",
         [] { AskYesNo("Sure?", "Test\\Yes", "Test\\No"); },
         13,
         {"Test\\Yes 0"},
         true},
        {"Enter in a New duel / Exit box: a new duel",
         [] { AskNewDuel("Won!", "Test\\NewDuel", "Test\\Exit"); },
         13,
         {"Test\\NewDuel 0"},
         true},
        {"Escape in a New duel / Exit box: exit",
         [] { AskNewDuel("Won!", "Test\\NewDuel", "Test\\Exit"); },
         27,
         {"Test\\Exit 0"},
         true},
        {"Escape in the one-button end box",
         [] { AskNewDuel("You lost!", "", "Test\\Exit"); },
         27,
         {"Test\\Exit 0"},
         true},
        {"another key", [] { ShowMessage("Hello", "Test\\Ok"); }, 32, {}, false},
    };
    for (const Case& c : cases) {
        c.open();
        Settle();
        Key(c.key);
        EXPECT_EQ(Take("Test"), c.raised) << c.what;
        EXPECT_EQ(MessageShown(), !c.closes) << c.what;
        // Needed for the key that leaves the box open; the other cases have closed it already.
        // Take() then drops the remaining events, such as sounds, before the next case.
        CloseMessage();
        Settle();
        Take();
    }
}

TEST_F(MessageBoxTest, ATipOffersTheTipsBoxAndKeepsTheScreenBelowWorking) {
    for (bool tipsOn : {true, false}) {
        // Written before the tip opens, because the tips button takes its pressed state from this
        // option.
        GameControlFile().WriteBool("Options\\ShowTips", tipsOn);
        ShowTip("Each turn you gain one power point for all elements.");
        Settle();
        {
            TUILock lock;
            // Unlike ShowMessage, a tip does not become the modal control.
            EXPECT_EQ(UI().modalControl, nullptr);
            TUIButton* tips = Button("MsgBox\\Tips");
            EXPECT_TRUE(tips->visible);
            EXPECT_EQ(tips->pressed, !tipsOn);  // checked: no more tips
            EXPECT_EQ(tips->x, 74);
            EXPECT_EQ(tips->y, 125);  // two lines and the box: text height 120
            // A text height of 120 instead of 80 makes the window 40 higher than the one-line box:
            // 190 + 40 = 230.
            EXPECT_EQ(box->WindowRect().bottom - box->WindowRect().top, 230);
        }
        EXPECT_EQ(TipsBoxChecked(), !tipsOn);
        ClickOn("MsgBox\\Tips");  // the player switches tips off, or on again
        EXPECT_EQ(TipsBoxChecked(), tipsOn);
        ClickOn("MsgBox\\Btn1");
        Settle();
        // ShowTip is given no event name, so pressing the button only closes the box.
        EXPECT_EQ(Take("Test"), Signals{});
        EXPECT_FALSE(MessageShown());
    }
}

TEST_F(MessageBoxTest, AnotherMessageReplacesTheShownOne) {
    ShowMessage("First", "Test\\First");
    Settle();
    AskYesNo("Second~with two lines", "Test\\Yes", "Test\\No");
    Settle();
    // The "~" breaks the line and is not shown.
    EXPECT_EQ(box->Lines(), (std::vector<std::string>{"Second", "with two lines"}));
    EXPECT_EQ(Take("Sound"), Signals{"Sound\\Play\\WndShow 0"});  // opened once
    Key(13);
    EXPECT_EQ(Take("Test"), Signals{"Test\\Yes 0"});  // the first message's event is lost
    EXPECT_FALSE(MessageShown());
    // A press that reaches the box after it closed raises nothing again.
    Signal("UI\\MsgBox\\Btn1\\Click", 1);
    Queued();
    EXPECT_EQ(Take("Test"), Signals{});
}

TEST_F(MessageBoxTest, OverAModalWindowAndBack) {
    TWindowScene difficulty("Difficulty", 234, 172, 80);
    TUIButton* normal = nullptr;
    {
        TUILock lock;
        normal = NewControl<TUIButton>(20, 60, 180, 40, "Difficulty\\Normal", "", 1,
                                       difficulty.Window());
        // Lets the button hold the focus, which must come back to it once the message closes.
        normal->canHaveFocus = true;
    }
    difficulty.UpdateRootOrder();
    // The effect is run to its end before the message opens, so the box meets a window that is
    // already modal.
    StartShowWindowEffect(difficulty, EffectFade, ShowWindowModal, 450);
    RunEffect(difficulty);
    ShowMessage("Sorry! You can create up to 6 characters.");
    Settle();
    {
        TUILock lock;
        EXPECT_EQ(UI().modalControl, box->Window());
        EXPECT_GT(box->zOrder, difficulty.zOrder);  // drawn over it
    }
    // The window below takes no clicks while the box is shown.
    ClickOn("Difficulty\\Normal");
    EXPECT_EQ(Take("UI\\Difficulty"), Signals{});
    Key(13);
    // Declared after difficulty, so the lock is released before that window is destroyed.
    TUILock lock;
    // Closing the box hands both the modal state and the focus back to the window below.
    EXPECT_EQ(UI().modalControl, difficulty.Window());
    EXPECT_EQ(UI().focusedControl, normal);
}

}  // namespace
}  // namespace orv
