// The state the whole interface shares: the root controls, the focused,
// hooked, modal and under-mouse controls, the active window, the mouse, the
// hot-key table and the UI screen size. One instance, guarded by the UI lock.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/rect.h"

namespace orv {

class TUIControl;
class TUIHint;
class TUIWindow;

struct THotKey {
    uint8_t key = 0;  // virtual-key code
    uint8_t shift = 0;
    TUIControl* control = nullptr;
};

constexpr int MaxHotKeys = 1024;

// Guarded by UILock().
struct TUIState {
    // Controls without a parent, in creation order (freeing one moves the last into its place).
    std::vector<TUIControl*> rootControls;
    TUIControl* focusedControl = nullptr;  // gets keys and characters
    TUIControl* underMouse = nullptr;      // enabled control under the mouse at the last hit test
    // When set, only this root and its descendants can be hit, keep the focus,
    // hold the mouse or fire hot keys (set by the scene effects).
    TUIControl* modalControl = nullptr;
    TUIControl* hookedControl = nullptr;  // holds the mouse (a scroll bar being dragged)
    TUIWindow* activeWindow = nullptr;    // window holding the focused control
    int16_t curMouseX = 0, curMouseY = 0, oldMouseX = 0, oldMouseY = 0;
    bool clipMouse = false;  // clamp mouse positions into clipMouseRect
    TRect clipMouseRect;
    std::vector<THotKey> hotKeys;                    // at most MaxHotKeys
    int32_t screenWidth = 1024, screenHeight = 768;  // the drawing area (SetUIScreen)
    // Kept for the input routing, here so that freeing a control clears them too.
    TUIHint* currentHint = nullptr;
    TUIControl* designDragControl = nullptr;  // moved by the mouse in designer mode
};

TUIState& UI();

// Hooks for modules that keep control references of their own (the scenes'
// roots, the modal stack, the script commands' selection): called under the
// UI lock for every control of a freed subtree when it leaves the tree, and
// again just before it is deleted.
using TControlFreedHook = std::function<void(TUIControl* control)>;
int AddControlFreedHook(TControlFreedHook hook);
void RemoveControlFreedHook(int id);

// Frees every control and clears the state but the screen size (module end, tests).
void ResetUI();

}  // namespace orv
