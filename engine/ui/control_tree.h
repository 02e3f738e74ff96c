// Operations over the whole control tree: screen rectangles, hit testing,
// finding controls by name, focus and Tab traversal, and the timer pass.
// All of them expect the UI lock to be held.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/rect.h"

namespace orv {

class TUIControl;

// Screen rectangle: the control's own, offset by every ancestor's client origin.
TRect GetRect(const TUIControl* control);

struct THitResult {
    TUIControl* control = nullptr;  // none when nothing was hit
    bool ok = false;  // the control and every control on the path down to it are enabled
};

// The control of this subtree at the screen point: children by order
// (highest first, ties in array order) before the control itself.
THitResult HitTest(TUIControl* control, int32_t x, int32_t y);
// Over every root, the hit of the root with the highest order whose path is
// enabled; only the modal root counts while one is set.
THitResult ControlAt(int32_t x, int32_t y);

// Depth first over the roots in order, without regard to case; the first match.
TUIControl* FindControl(const std::string& name);
// The name, or "empty" for none.
std::string ControlName(const TUIControl* control);
TUIControl* GetRoot(TUIControl* control);
// The control and all its ancestors are visible (enabled); false for none.
bool IsVisibleChain(const TUIControl* control);
bool IsEnabledChain(const TUIControl* control);

// Calls onLostFocus on the focused control, then focuses the given one (or
// none) without any other step.
void SetFocusedControl(TUIControl* control);
// SetFocus when the control can have the focus and nothing has it.
void AutoFocus(TUIControl* control);
// Tab: the next focusable control after this one, depth first, wrapping
// around at its root; never one inside a hidden or disabled ancestor.
void FocusNext(TUIControl* control);

// Counts every control's timer down by dt ms, calling onTimer when one runs
// out (a control before its children, roots in order).
void RunTimers(int64_t dt);

}  // namespace orv
