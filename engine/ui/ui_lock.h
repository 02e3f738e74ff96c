// The "UI" lock that guards every control and the interface-wide UI state.
// Every entry from outside (input handlers, processing and drawing passes,
// script commands, screen code) holds a TUILock while it touches the tree.
#pragma once

#include "engine/core/lock.h"

namespace orv {

// The re-entrant watched lock "UI".
TMyCriticalSection& UILock();

// Holds the UI lock for its life. Controls freed meanwhile (FreeControl) are
// already out of the tree, but are deleted only when the outermost TUILock of
// the thread is let go, so a control may free itself (or its window) from
// inside its own click or timer handler and the code that called the handler
// still runs on a live object.
class TUILock {
public:
    TUILock();
    ~TUILock();
    TUILock(const TUILock&) = delete;
    TUILock& operator=(const TUILock&) = delete;
};

}  // namespace orv
