// A layout script builds a small login window the way a screen does, and the
// window is then driven only by input events, as the host raises them.
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/script/command_processor.h"
#include "engine/script/console.h"
#include "engine/ui/button.h"
#include "engine/ui/edit_box.h"
#include "engine/ui/label.h"
#include "engine/ui/scan_codes.h"
#include "engine/ui/ui_commands.h"
#include "engine/ui/window.h"
#include "ui_fixture.h"

namespace orv {
namespace {

// Each DEFAULT stays in force until it is changed, so a control needs only the lines that differ
// from the one before. Cancel sets X 120 itself and takes Y 100, width 90 and height 24 from the
// lines written for OK. Assignments such as MAXLENGTH=8 and the SETHOTKEY lines name no control
// and go to the one created last, so moving such a line below another CREATE changes its target.
const char* const LoginScript = R"(# The login window: a title, two fields and two buttons
USEPARENT Login
DEFAULT FONT 2; DEFAULT COLOR $FFE0E0E0
DEFAULT X 10; DEFAULT Y 10; DEFAULT WIDTH 200; DEFAULT HEIGHT 20
DEFAULT ALIGN CENTER; DEFAULT CAPTION "Who are you?"
CREATE UILabel Login\Title
DEFAULT Y 40
CREATE UIEditBox Login\Name
MAXLENGTH=8
SIGNALS=ALL
DEFAULT Y 70
CREATE UIEditBox Login\Password
PASSWORD=ON
DEFAULT Y 100; DEFAULT WIDTH 90; DEFAULT HEIGHT 24; DEFAULT CAPTION OK
CREATE UIButton Login\Ok
DEFAULT=ON
SETHOTKEY ENTER
DEFAULT X 120; DEFAULT CAPTION Cancel
CREATE UIButton Login\Cancel
HINT=Leave without logging in
SETHOTKEY ESC
Login\Name.SETFOCUS
)";

class ScreenScriptTest : public UITest {
protected:
    // Puts the script where a relative path can find it. The file is written before any test body
    // runs, and the working directory then moves to its parent directory, because the test asks
    // for Scripts\InitLogin.txt and not for a full path.
    void SetUp() override {
        UITest::SetUp();
        ResetCommandProcessor();
        UnregisterUICommands();
        RegisterUICommands();
        TConsoleOptions options;
        options.copyToLog = false;
        ConfigureConsole(options);
        ClearConsole();
        const char* base = std::getenv("ORV_TEST_TMP");
        dir = std::filesystem::path(base ? base : "/tmp") / "screen_script";
        std::filesystem::create_directories(dir / "scripts");
        // The stream is a temporary that closes at the end of this statement, so the script is
        // complete on disk before anything reads it.
        std::ofstream(dir / "scripts" / "InitLogin.txt", std::ios::binary) << LoginScript;
        // The working directory belongs to the whole process. It is saved before the change so
        // that TearDown can put it back for the tests that follow.
        oldCwd = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        // The input handlers of the scenes, reduced to what this window needs.
        AddEventHandler(
            "Mouse", [this](const std::string& name, TEventTag tag) { OnMouse(name, tag); },
            EventImmediate, &dir);
        AddEventHandler(
            "Kbd", [this](const std::string& name, TEventTag tag) { OnKbd(name, tag); },
            EventImmediate, &dir);
    }
    void TearDown() override {
        std::filesystem::current_path(oldCwd);
        UnregisterUICommands();
        ResetCommandProcessor();
        UITest::TearDown();
    }

    void OnMouse(const std::string& name, TEventTag tag) {
        if (name == "Mouse\\Move") {
            // Unpacks what At packs: x in the low 16 bits, y above them. The casts to int16_t
            // bring back the sign of coordinates left of or above the origin. For the point 427,
            // 329 the tag is 329 * 65536 + 427 = 21561771.
            MouseTo(static_cast<int16_t>(tag & 0xFFFF), static_cast<int16_t>(tag >> 16));
        } else if (name == "Mouse\\BtnDown\\Left" || name == "Mouse\\BtnUp\\Left") {
            Button(MouseLeft, name == "Mouse\\BtnDown\\Left");
        }
    }
    void OnKbd(const std::string& name, TEventTag tag) {
        const auto scan = static_cast<uint8_t>(tag & 0xFF);
        // In key events the shift state starts at bit 16. Character events are laid out
        // differently, with the character in the low byte and the scan code in the next one, which
        // is why the Kbd\Char branch shifts by 8.
        const auto shift = static_cast<uint8_t>(tag >> 16);
        // The two virtual keys this window has hot keys for.
        const uint8_t vk = scan == ScanEnter ? 13 : scan == 1 ? 27 : 0;
        TUILock lock;
        TUIControl* f = UI().focusedControl;
        if (name == "Kbd\\KeyDown") {
            // A true result from onKey means the control did not use the key, and only then may a
            // hot key have it. With no focused control the hot keys get the press directly. This
            // is how Enter in the password field reaches the OK button while Tab stays with the
            // field.
            if (!f || f->onKey(scan, true, shift)) ProcessHotKey(vk, shift);
        } else if (name == "Kbd\\KeyUp") {
            if (f) f->onKey(scan, false, shift);
        } else if (name == "Kbd\\Char" && f) {
            f->onChar(static_cast<uint8_t>(tag & 0xFF), static_cast<uint8_t>(tag >> 8));
        }
    }

    // The mask keeps a negative x from borrowing from the y part of the tag.
    static TEventTag At(int x, int y) { return static_cast<TEventTag>(y) * 65536 + (x & 0xFFFF); }
    void TypeChars(const std::string& text) {
        for (char c : text)
            Signal("Kbd\\Char", static_cast<uint8_t>(c));
    }
    // Sends the press and the release but no character. A test that needs the character as well,
    // as with Enter, raises Kbd\Char itself.
    void PressKey(uint8_t scan) {
        Signal("Kbd\\KeyDown", scan);
        Signal("Kbd\\KeyUp", scan);
    }

    std::filesystem::path dir, oldCwd;
};

TEST_F(ScreenScriptTest, AScriptBuildsAWindowThatEventsDrive) {
    // The screen's own set-up: its window, shown modally, then its script.
    auto* login = NewControl<TUIWindow>(300, 200, 220, 140, false, "Login", "Login", 1, nullptr);
    UI().modalControl = login;
    RunScriptFile("Scripts\\InitLogin.txt");
    auto* title = dynamic_cast<TUILabel*>(FindControl("Login\\Title"));
    auto* name = dynamic_cast<TUIEditBox*>(FindControl("Login\\Name"));
    auto* password = dynamic_cast<TUIEditBox*>(FindControl("Login\\Password"));
    auto* ok = dynamic_cast<TUIButton*>(FindControl("Login\\Ok"));
    auto* cancel = dynamic_cast<TUIButton*>(FindControl("Login\\Cancel"));
    // Stops the test here if a control is absent or of another class, since the lines below
    // dereference all five pointers.
    ASSERT_TRUE(title && name && password && ok && cancel);
    EXPECT_EQ(title->caption, "Who are you?");
    EXPECT_EQ(title->align, AlignCenter);
    EXPECT_EQ(ok->caption, "OK");
    EXPECT_TRUE(ok->isDefault);
    EXPECT_EQ(cancel->caption, "Cancel");
    EXPECT_TRUE(password->password);
    EXPECT_EQ(UI().focusedControl, name);
    EXPECT_EQ(UI().activeWindow, login);
    // Running it again re-applies the properties to the same controls.
    RunScriptFile("Scripts\\InitLogin.txt");
    // CREATE finds the five names already present, and SETHOTKEY leaves one entry for each of the
    // two buttons instead of adding a second.
    EXPECT_EQ(login->Children().size(), 5u);
    EXPECT_EQ(UI().hotKeys.size(), 2u);

    std::string typedName;
    AddEventHandler(
        "UI\\Login\\Ok\\Click", [&](const std::string&, TEventTag) { typedName = name->text; },
        EventImmediate, &typedName);
    AddEventHandler(
        "UI\\Login\\Cancel\\Click", [&](const std::string&, TEventTag) { FreeControl(login); },
        EventImmediate, &typedName);
    // Drops the signals raised while the window was built, so the expectations below list only
    // what the input causes.
    Take();

    TypeChars("Annabelle");  // one character more than the field takes
    EXPECT_EQ(name->text, "Annabell");
    // Parentheses make this nine equal entries. The ninth character does not fit into the field,
    // yet it still sends its changed signal.
    EXPECT_EQ(Take(), Signals(9, "UI\\Login\\Name\\changed 0"));
    PressKey(ScanTab);
    EXPECT_EQ(UI().focusedControl, password);
    EXPECT_EQ(Take(), Signals{"UI\\Login\\Name\\Focus 0"});
    TypeChars("pw");
    PressKey(ScanEnter);  // not taken by the field: the OK button's hot key
    Signal("Kbd\\Char", 13 + ScanEnter * 256);
    EXPECT_EQ(typedName, "Annabell");
    EXPECT_EQ(password->text, "pw");
    // The first three signals come from the hot key during the key press, the last from the
    // character 13, which the field reports as Enter without adding it to its text. Typing pw
    // leaves no entry because SIGNALS=ALL was set for the name field only.
    EXPECT_EQ(Take(), (Signals{"UI\\onButtonDown\\Login\\Ok 0", "UI\\Login\\Ok\\Click 1",
                               "UI\\onButtonClick\\Login\\Ok 0", "UI\\Login\\Password\\Enter 0"}));
    // The key-up has already been sent. A press made by hot key is ended by a timer, so the test
    // has to let ButtonHotKeyMs pass before it looks at the button.
    RunTimers(ButtonHotKeyMs);
    EXPECT_FALSE(ok->pressed);
    Take();

    // The Cancel button by mouse: its click closes the screen.
    const TRect r = cancel->globalRect;
    // The window's content begins 2 to the right of and 24 below its corner. With the script's
    // position and size this gives 422, 324 to 512, 348. The rectangle is a copy, so it can still
    // be used after the button is gone.
    EXPECT_EQ(r, (TRect{300 + 2 + 120, 200 + 24 + 100, 300 + 2 + 210, 200 + 24 + 124}));
    Signal("Mouse\\Move", At(r.left + 5, r.top + 5));
    Signal("Mouse\\BtnDown\\Left", 1);
    Signal("Mouse\\BtnUp\\Left", 1);
    // The Click handler frees the whole window while the button is still handling the release, and
    // two more signals follow it. The button code must therefore be able to finish after its own
    // control has been freed. From here on login and the controls under it must not be
    // dereferenced.
    EXPECT_EQ(Take(),
              (Signals{"UI\\onButtonOver\\Login\\Cancel 0", "UI\\onButtonDown\\Login\\Cancel 0",
                       "UI\\Login\\Cancel\\Click 1", "UI\\onButtonClick\\Login\\Cancel 0",
                       "UI\\onButtonUp\\Login\\Cancel 0"}));
    EXPECT_TRUE(UI().rootControls.empty());
    EXPECT_EQ(UI().focusedControl, nullptr);
    EXPECT_EQ(UI().modalControl, nullptr);
    EXPECT_EQ(UI().hotKeys.size(), 0u);
    // The script commands keep pointers to the selected control and parent. Freeing the window has
    // to clear them, or a later script line would use a dead control.
    EXPECT_EQ(UICommands().currentObject, nullptr);
    EXPECT_EQ(UICommands().currentParent, nullptr);
    PressKey(ScanEnter);  // nothing is left to hear it
    Signal("Mouse\\Move", At(r.left + 6, r.top + 5));
    EXPECT_EQ(Take(), Signals{});
}

}  // namespace
}  // namespace orv
