/*
 * Builds text reports of the interface state and hands them to the log or to a file. The two text
 * builders take the UI lock themselves and return a finished string, so logging and file writing
 * happen after that lock is released, unless the caller holds it too. DumpTree walks each root's
 * subtree recursively, a parent before its children.
 */
#include "engine/ui/ui_dump.h"

#include <cstdint>
#include <cstdio>
#include <fstream>

#include "engine/core/log.h"
#include "engine/ui/control.h"
#include "engine/ui/control_tree.h"
#include "engine/ui/ui_lock.h"
#include "engine/ui/ui_state.h"

namespace orv {
namespace {

// Eight hexadecimal digits of the object identity, 00000000 for none.
std::string Identity(const void* p) {
    // Eight digits and the terminator. The address is cut to its low 32 bits so that it fits on
    // 64-bit builds too.
    char text[9];
    std::snprintf(text, sizeof text, "%08X",
                  static_cast<unsigned>(reinterpret_cast<uintptr_t>(p) & 0xFFFFFFFFu));
    return text;
}

const char* Bool(bool b) {
    return b ? "TRUE" : "FALSE";
}

// The indent grows by two spaces a level, so a grandchild of a root starts at column four.
void DumpTree(const TUIControl& c, const std::string& indent, std::string& out) {
    out += indent + c.ClassName() + ":" + c.name + " = " + Identity(&c) + "\r\n";
    out += indent + std::to_string(c.order) + " " + Bool(c.enabled) + " " + Bool(c.visible) + " " +
           std::to_string(c.transpMode) + "\r\n";
    out += indent + std::to_string(c.x) + "," + std::to_string(c.y) + " - " +
           std::to_string(c.width) + "," + std::to_string(c.height) + "\r\n";
    out += "\r\n";
    for (const TUIControl* child : c.Children())
        DumpTree(*child, indent + "  ", out);
}

}  // namespace

std::string UIStateText() {
    TUILock lock;
    const TUIState& ui = UI();
    const TRect& r = ui.clipMouseRect;
    return "UI state\r\n mouse clipping: " + std::to_string(ui.clipMouse ? 1 : 0) + " (" +
           std::to_string(r.left) + "," + std::to_string(r.top) + ":" + std::to_string(r.right) +
           "," + std::to_string(r.bottom) + ")\r\n" +
           " Modal control: " + (ui.modalControl ? ui.modalControl->name : std::string("none"));
}

void DumpUIState() {
    LogLineAlways(UIStateText());
}

std::string UIDumpText() {
    TUILock lock;
    const TUIState& ui = UI();
    std::string out = "Modal: " + Identity(ui.modalControl) +
                      "\r\nFocused: " + Identity(ui.focusedControl) +
                      "\r\nHooked: " + Identity(ui.hookedControl) + "\r\n\r\n";
    for (const TUIControl* root : ui.rootControls)
        DumpTree(*root, "", out);
    return out;
}

void DumpUI(const std::string& fileName) {
    const std::string text = UIDumpText();
    std::ofstream file(fileName, std::ios::binary | std::ios::trunc);
    file << text;
    // A failed open is reported here as well, because writing to an unopened stream sets its fail
    // state.
    if (!file) LogLineAlways("DumpUI: cannot write " + fileName);
}

}  // namespace orv
