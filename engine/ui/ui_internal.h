// Shared between the files of the UI module; not for other modules.
#pragma once

#include <vector>

namespace orv {
class TUIControl;
}

namespace orv::ui_internal {

// Deletes the controls released while the UI lock was held (TUILock, at its
// outermost release).
void DeleteReleasedControls();

// Calls the freed-control hooks for one control.
void CallFreedHooks(TUIControl* control);

// The control and its whole subtree, the control first.
void CollectSubtree(TUIControl* control, std::vector<TUIControl*>& out);

}  // namespace orv::ui_internal
