// The interface's input routing: the immediate handlers for "Mouse", "Kbd"
// and "Engine\ActivateWnd" turn the host's events into calls on controls
// (mouse over and out, buttons, wheel, keys to the focused control, then hot
// keys), choose the cursor and time the hints. InitUI installs them with the
// screen-building commands, the default style and the "images\" pictures.
// All state here is guarded by the UI lock.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/rect.h"

namespace orv {

class TBasicGame;
class TUIControl;

// Guarded by UILock().
struct TUIInputState {
    int32_t currentCursor = 0;    // announced with "UI\Cursor\ON"; 0 none
    TRect hintRect;               // leaving it with the mouse hides the hint
    int64_t hintShowTime = 0;     // ms: the pending hint is due; 0 none
    int64_t quickHintsUntil = 0;  // ms: until then a further hint shows after 250 ms
    int64_t lastProcessTime = 0;  // ms of the last Process of any UI scene; 0 before the first
};

TUIInputState& UIInput();

constexpr int32_t QuickHintDelay = 250;    // ms
constexpr int32_t QuickHintWindow = 5000;  // ms after a hint showed

// Once: the input handlers, the UI commands with their defaults, the default
// style, the "images\" drawer, and the host's hooks when a host is running.
// Later calls do nothing until DoneUI.
void InitUI();
// Removes the handlers and commands, frees the hint picture and resets the
// input state (module end, tests).
void DoneUI();

// Lends the host the screen-size and dump operations (InitUI does it for the
// published host).
void InstallUIHooks(TBasicGame& host);

// The size of the drawing area (the host gives it whenever the graphics start).
void SetUIScreen(int32_t width, int32_t height);

// Shows a hint of the text (through the dictionary) under parent (none: the
// root under the point, or the first visible root) at (x, y); -1 for either
// takes the mouse position and hides the hint once the mouse leaves the 17 x
// 17 square around it. It replaces the current hint and hides itself after
// duration ms.
void ShowHint(const std::string& text, TUIControl* parent, int32_t x, int32_t y, int32_t duration);

// The handlers themselves, for the host-less tests and the console.
void HandleMouseEvent(const std::string& name, intptr_t tag);
void HandleKeyEvent(const std::string& name, intptr_t tag);
void HandleActivateEvent(const std::string& name, intptr_t tag);

}  // namespace orv
