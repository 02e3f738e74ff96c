// The script commands that build screens and let the console inspect and
// change controls: USE, USEPARENT, CREATE, DEFAULT, SETHOTKEY, SETFOCUS,
// property queries ("X?") and assignments ("X=10", "Menu\Play.CAPTION=Play").
// Each command holds the UI lock from start to end.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/color.h"

namespace orv {

class TUIControl;

// The creation defaults ("DEFAULT key value").
struct TUIDefaults {
    int32_t x = 0, y = 0, width = 100, height = 20;
    int32_t hintDelay = 0;     // 0: keep the control's own
    int32_t hintDuration = 0;  // 0: keep the control's own
    TColor color = 0xFFFFFFFF;
    TColor backgnd = 0x80000000;  // stored; no control kind takes it at creation
    int32_t font = 1;
    int32_t cursor = 0;
    uint8_t style = 0;
    std::string caption;
    uint8_t align = 0;
};

// Guarded by UILock().
struct TUICommandState {
    TUIControl* currentObject = nullptr;  // target of property commands and SETHOTKEY
    std::string currentName;              // its name in upper case; empty when none
    TUIControl* currentParent = nullptr;  // parent for CREATE
    bool designerMode = false;            // the right mouse button drags controls
    TUIDefaults defaults;
};

TUICommandState& UICommands();

// Registers the commands with the command processor and sets the creation
// defaults; further calls do nothing until UnregisterUICommands.
void RegisterUICommands();
// Removes the commands and resets the state (module end, tests).
void UnregisterUICommands();

}  // namespace orv
