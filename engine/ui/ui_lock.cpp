/*
 * Provides the shared UI lock; the outermost guard deletes released controls while it still holds
 * that lock.
 */
#include "engine/ui/ui_lock.h"

#include "engine/ui/ui_internal.h"

namespace orv {

TMyCriticalSection& UILock() {
    static auto* lock = new TMyCriticalSection("UI");
    return *lock;
}

TUILock::TUILock() {
    UILock().Enter();
}

TUILock::~TUILock() {
    if (UILock().RecursionCount() == 1) ui_internal::DeleteReleasedControls();
    UILock().Leave();
}

}  // namespace orv
