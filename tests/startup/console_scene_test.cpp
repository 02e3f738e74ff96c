// The developer console scene: its key toggles it, typed lines run as commands.
#include "game/startup/console_scene.h"

#include <gtest/gtest.h>

#include "engine/events/event_manager.h"
#include "engine/script/command_processor.h"
#include "engine/script/console.h"
#include "engine/ui/control.h"
#include "engine/ui/control_tree.h"
#include "engine/ui/edit_box.h"
#include "engine/ui/ui_input.h"
#include "engine/ui/ui_lock.h"
#include "engine/ui/ui_state.h"

namespace orv {
namespace {

// The UI must exist before the scene is built, and the scene is destroyed before the UI is taken
// down.
class ConsoleSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitUI();
        console_ = std::make_unique<TConsoleScene>(0);
    }
    void TearDown() override {
        console_.reset();
        DoneUI();
        ResetUI();
        ResetEventManager();
    }
    bool InputFocused() {
        // Focus is shared UI state, so it is read under the lock, which is released on return.
        TUILock lock;
        return UI().focusedControl == console_->Input();
    }
    std::unique_ptr<TConsoleScene> console_;
};

TEST_F(ConsoleSceneTest, TheKeyShowsItTakesTheFocusBackAndHidesIt) {
    EXPECT_EQ(console_->SceneName(), "CONSOLE");
    EXPECT_FALSE(console_->activated);
    EXPECT_FALSE(console_->Root()->visible);
    console_->Toggle();
    EXPECT_TRUE(console_->activated);
    EXPECT_TRUE(console_->Root()->visible);
    EXPECT_TRUE(InputFocused());
    {
        // The block ends the lock before Toggle is called.
        TUILock lock;
        SetFocusedControl(nullptr);  // the player clicked elsewhere
    }
    console_->Toggle();  // shown without the focus: takes it
    EXPECT_TRUE(console_->activated);
    EXPECT_TRUE(InputFocused());
    console_->Toggle();
    EXPECT_FALSE(console_->activated);
    EXPECT_FALSE(console_->Root()->visible);
}

TEST_F(ConsoleSceneTest, EnterRunsTheTypedLineAndClearsIt) {
    std::vector<intptr_t> tags;
    // An immediate handler has run by the time Signal returns, so the tags can be checked straight
    // after Enter.
    AddEventHandler(
        "Test\\Console", [&](const std::string&, TEventTag tag) { tags.push_back(tag); },
        EventImmediate);
    console_->Toggle();
    for (char c : std::string("SIGNAL Test\\Console 5"))
        Signal("Kbd\\Char", static_cast<uint8_t>(c));
    Signal("Kbd\\Char", 13);  // Enter
    EXPECT_EQ(tags, std::vector<intptr_t>{5});
    {
        TUILock lock;
        EXPECT_EQ(console_->Input()->text, "");
    }
    bool echoed = false;
    // Searches the newest five lines, since the command may write more after its echo: with 12
    // lines, 12 down to 8. The test n > 0 covers a console with fewer than five.
    for (int64_t n = ConsoleLineCount(); n > 0 && n > ConsoleLineCount() - 5; --n) {
        if (auto line = ConsoleLine(n)) {
            // The colour must match too, which tells the echo of typed input from other output
            // with the same text.
            echoed =
                echoed || (line->text == "SIGNAL Test\\Console 5" && line->color == ConsoleTyped);
        }
    }
    EXPECT_TRUE(echoed);
}

}  // namespace
}  // namespace orv
