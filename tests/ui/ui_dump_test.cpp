// The two diagnostic dumps: the UI state in the log (also on Ctrl+Windows+S)
// and the whole tree in "UIdata.log".
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/log.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_dump.h"
#include "engine/ui/ui_lock.h"
#include "engine/ui/ui_state.h"
#include "tests/ui/scene_test_support.h"

namespace orv {
namespace {

// Keeps the low 32 bits of the address as eight uppercase hex digits, so a null pointer gives
// 00000000. The ninth byte of the buffer holds the terminator.
std::string Hex(const void* p) {
    char text[9];
    std::snprintf(text, sizeof text, "%08X",
                  static_cast<unsigned>(reinterpret_cast<uintptr_t>(p) & 0xFFFFFFFFu));
    return text;
}

std::string Read(const std::string& path) {
    // Binary mode keeps the \r\n pairs that the expected text spells out. A file that can't be
    // opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class UIDumpTest : public test::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        std::filesystem::create_directories(Tmp());
    }
    static std::string Tmp() { return std::getenv("ORV_TEST_TMP"); }
};

TEST_F(UIDumpTest, TheTreeWithItsStateFourLinesPerControl) {
    TUIControl* root;
    TUIButton* ok;
    {
        // The lock is held while the tree is built and released at the end of this block, before
        // DumpUI runs.
        TUILock lock;
        root = NewControl<TUIControl>(0, 0, 640, 480, nullptr);
        root->name = "Menu";
        ok = NewControl<TUIButton>(10, 20, 100, 30, "Menu\\Ok", "OK", 1, root);
        ok->enabled = false;
        UI().modalControl = root;
        UI().focusedControl = ok;
    }
    const std::string path = Tmp() + "/UIdata.log";
    // With an old file gone, the text compared below comes from this DumpUI call.
    std::remove(path.c_str());
    DumpUI(path);
    // The button is indented by two spaces, and its first flag is FALSE because it was disabled. A
    // control's last line gives position and size, not corners: 10,20 - 100,30 is a button that
    // ends at 110,50.
    const std::string expected =
        "Modal: " + Hex(root) + "\r\nFocused: " + Hex(ok) + "\r\nHooked: 00000000\r\n\r\n" +
        "TUIControl:Menu = " + Hex(root) + "\r\n1 TRUE TRUE 1\r\n0,0 - 640,480\r\n\r\n" +
        "  TUIButton:Menu\\Ok = " + Hex(ok) + "\r\n  1 FALSE TRUE 1\r\n  10,20 - 100,30\r\n\r\n";
    EXPECT_EQ(Read(path), expected);
}

TEST_F(UIDumpTest, TheStateOnCtrlWindowsS) {
    {
        TUILock lock;
        auto* root = NewControl<TUIControl>(0, 0, 640, 480, nullptr);
        root->name = "MsgBox";
        UI().modalControl = root;
        UI().clipMouse = true;
        UI().clipMouseRect = {1, 2, 3, 4};
    }
    EXPECT_EQ(UIStateText(), "UI state\r\n mouse clipping: 1 (1,2:3,4)\r\n Modal control: MsgBox");
    const std::string log = Tmp() + "/state.log";
    StartLog(log);
    KeyDown(31, 10);  // S with Ctrl and the Windows key
    // Flushed and stopped before the file is read back.
    FlushLog();
    StopLog();
    EXPECT_NE(Read(log).find("Modal control: MsgBox"), std::string::npos);
}

}  // namespace
}  // namespace orv
