// The SDL window on the offscreen video driver: events played by an input
// script come out as the host's window messages and key states; cursors,
// message boxes, the desktop size and the clipboard of the window layer.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/desktop_size.h"
#include "engine/core/exceptions.h"
#include "engine/core/message_box.h"
#include "engine/events/event_manager.h"
#include "engine/platform/window/cursors.h"
#include "engine/platform/window/input_script.h"
#include "engine/platform/window/sdl_window.h"
#include "engine/platform/window/window_layer.h"

namespace orv {
namespace {

class SdlWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitWindowLayer(); }
    static void TearDownTestSuite() { DoneWindowLayer(); }
    void SetUp() override {
        window_ = CreateSdlWindow();
        window_->Create("Orvandel", 320, 200, true);
        window_->Show();
    }
    // Plays the script to its end, pumping the window, and returns the messages.
    std::vector<TWindowEvent> Play(const std::string& text,
                                   std::vector<std::vector<uint8_t>>* readings = nullptr) {
        auto script = TInputScript::Parse(text);
        SetWindowInputScript(*window_, script);
        script->Start();
        std::vector<TWindowEvent> events;
        for (int i = 0; i < 2000 && !script->Finished(); ++i) {
            window_->PumpEvents(events);
            if (readings) {
                std::vector<uint8_t> keys(KeyboardStateSize);
                if (window_->ReadKeyboard(keys.data())) readings->push_back(keys);
            }
            SDL_Delay(1);
        }
        window_->PumpEvents(events);
        std::erase_if(events, [](const TWindowEvent& e) { return e.kind == WinExposed; });
        return events;
    }
    std::unique_ptr<THostWindow> window_;
};

TEST_F(SdlWindowTest, KeyPressesBecomeVirtualKeysAndCharacters) {
    const std::vector<TWindowEvent> events = Play("focus\nkey Ctrl+A\nkey Enter\nkey Win+Grave\n");
    const std::vector<TWindowEvent> expected = {
        {WinActivate, 1},        {WinKeyDown, 17, 29},                          // Ctrl
        {WinKeyDown, 'A', 0x1E}, {WinChar, 1, 0x1E},                            // Ctrl+A types 1
        {WinKeyDown, 13, 0x1C},  {WinChar, 13, 0x1C},  {WinKeyDown, 91, 0xDB},  // the Windows key
        {WinKeyDown, 192, 0x29},  // the key left of "1"
    };
    EXPECT_EQ(events, expected);
}

TEST_F(SdlWindowTest, TextMouseWheelAndClose) {
    std::vector<TWindowEvent> events = Play(
        "focus\ntext \xC3\xA9\xE2\x82\xAC\nmove 10 20\nclick right\nwheel -1\nwheel 2\nclose\n");
    const std::vector<TWindowEvent> expected = {
        {WinActivate, 1},
        {WinChar, 0xE9, 0},
        {WinChar, 0x80, 0},
        {WinMouseMove, 10, 20},
        {WinMouseMove, 10, 20},
        {WinButton, 2, 1},
        {WinMouseMove, 10, 20},
        {WinButton, 2, 0},
        {WinWheel, -120},
        {WinWheel, 240},
        {WinClose},
    };
    EXPECT_EQ(events, expected);
}

TEST_F(SdlWindowTest, TheKeyboardStateShowsHeldAndTappedKeysOnlyWithTheFocus) {
    std::vector<std::vector<uint8_t>> readings;
    Play("down Shift\nwait 20\nup Shift\n", &readings);
    EXPECT_TRUE(readings.empty());  // no focus: nothing can be read
    readings.clear();
    Play("focus\nwait 20\ndown Shift\nwait 30\nup Shift\nwait 20\n", &readings);
    bool held = false;
    for (const auto& keys : readings)
        held = held || (keys[42] & 0x80);
    EXPECT_TRUE(held);
    EXPECT_EQ(readings.back()[42], 0);
    // Pressed and let go between two readings: down in the next one, up in the one after.
    auto script = TInputScript::Parse("down F11\nup F11\n");
    SetWindowInputScript(*window_, script);
    script->Start();
    std::vector<TWindowEvent> events;
    window_->PumpEvents(events);
    uint8_t keys[KeyboardStateSize];
    ASSERT_TRUE(window_->ReadKeyboard(keys));
    EXPECT_EQ(keys[0x57], 0x80);
    ASSERT_TRUE(window_->ReadKeyboard(keys));
    EXPECT_EQ(keys[0x57], 0);
}

// "waitfor" holds the script until its event, or one below it, is raised
// after the step before it; an event raised before that step does not count,
// and the time limit lets the script go on.
TEST_F(SdlWindowTest, WaitForHoldsTheScriptUntilItsEventIsRaised) {
    auto script = TInputScript::Parse(
        "focus\nwaitfor Test\\Ready\nmove 1 2\nwaitfor Test\\Ready\\Again 30\nmove 3 4\n");
    ASSERT_EQ(script->AwaitedEvents(),
              (std::vector<std::string>{"Test\\Ready", "Test\\Ready\\Again"}));
    SetWindowInputScript(*window_, script);
    script->Start();
    std::vector<TWindowEvent> events;
    auto pump = [&](int times) {
        for (int i = 0; i < times; ++i) {
            window_->PumpEvents(events);
            SDL_Delay(1);
        }
        std::erase_if(events, [](const TWindowEvent& e) { return e.kind == WinExposed; });
    };
    pump(20);
    EXPECT_EQ(events, (std::vector<TWindowEvent>{{WinActivate, 1}}));
    Signal("Test\\Other", 0);
    pump(5);
    EXPECT_EQ(events.size(), 1u);
    Signal("Test\\Ready\\Now", 0);  // below the awaited name
    pump(5);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1], (TWindowEvent{WinMouseMove, 1, 2}));
    // The second one never comes: after its 30 ms the script goes on.
    for (int i = 0; i < 2000 && !script->Finished(); ++i)
        pump(1);
    EXPECT_TRUE(script->Finished());
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[2], (TWindowEvent{WinMouseMove, 3, 4}));
    SetWindowInputScript(*window_, nullptr);
    Signal("Test\\Ready", 0);  // no handler is left behind
}

TEST(InputScript, BadLinesAreNamed) {
    struct Case {
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        {"focus\nkey Ctrl+Nothing\n", "Input script line 2: no key named Nothing"},
        {"wait\n", "Input script line 1: a number is missing"},
        {"# fine\n\nclick sideways\n", "Input script line 3: no mouse button named sideways"},
        {"jump 3\n", "Input script line 1: unknown step jump"},
        {"focus\nwaitfor\n", "Input script line 2: an event name is missing"},
        {"waitfor UI\\Menu soon\n", "Input script line 1: not a time in ms: soon"},
    };
    for (const Case& c : cases) {
        try {
            TInputScript::Parse(c.text);
            ADD_FAILURE() << c.text;
        } catch (const EError& e) {
            EXPECT_EQ(e.Text(), c.message);
        }
    }
    EXPECT_EQ(TInputScript::Parse("key Win+Grave\n")->Steps().size(), 5u);  // 2 down, wait, 2 up
}

TEST(WindowLayer, CursorsFromTheGamesPictures) {
    InitWindowLayer();
    const std::string folder = std::string(std::getenv("ORV_SOURCE_DIR")) + "/data/images/cursors";
    const TCursorInfo animated = CursorInfo(*LoadWindowCursor("default", folder));
    EXPECT_EQ(animated.frames, 8);
    EXPECT_EQ(animated.frameMs, 133);
    EXPECT_EQ(animated.width, 32);
    EXPECT_EQ(animated.hotX, 1);
    const auto clock = LoadWindowCursor("CLOCK", folder);
    EXPECT_EQ(CursorInfo(*clock).frames, 1);
    EXPECT_EQ(CursorInfo(*clock).hotY, 15);
    EXPECT_TRUE(CursorInfo(*LoadWindowCursor("resizeNS", folder)).system);
    EXPECT_THROW(LoadWindowCursor("nonesuch", folder), EError);
    SetWindowCursor(clock);  // the offscreen system has no cursors: nothing breaks
    AnimateWindowCursor();
    ReleaseWindowCursors();
    DoneWindowLayer();
}

TEST(WindowLayer, DesktopMessageBoxesAndClipboard) {
    InitWindowLayer();
    EXPECT_EQ(DesktopSize().width, 1024);  // the offscreen driver's desktop
    EXPECT_EQ(DesktopSize().height, 768);
    // The offscreen system shows no boxes: the text goes to standard error with the default answer.
    EXPECT_EQ(ShowMessageBox("Play again?", "Orvandel", MbYesNo | MbIconQuestion), IdYes);
    SetClipboardText("caf\xE9");
    EXPECT_EQ(GetClipboardText(), std::optional<std::string>("caf\xE9"));
    DoneWindowLayer();
}

}  // namespace
}  // namespace orv
