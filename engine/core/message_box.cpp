/*
 * Routes each box to the installed handler, or to standard error while none is set.
 */
#include "engine/core/message_box.h"

#include <cstdio>
#include <mutex>

namespace orv {
namespace {

std::mutex handlerLock;  // guards handler
TMessageBoxHandler handler;

int PrintToStderr(const std::string& text, const std::string& caption, unsigned flags) {
    std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
    // The low four bits pick the buttons; MbOkCancel also answers IdOk.
    return (flags & 0xF) == MbYesNo ? IdYes : IdOk;
}

}  // namespace

int ShowMessageBox(const std::string& text, const std::string& caption, unsigned flags) {
    TMessageBoxHandler h;
    {
        std::lock_guard guard(handlerLock);
        // Copied so the call runs unlocked: a handler that shows another box would otherwise
        // deadlock.
        h = handler;
    }
    return h ? h(text, caption, flags) : PrintToStderr(text, caption, flags);
}

void ShowErrorBox(const std::string& text) {
    ShowMessageBox(text, "Error", MbIconError);
}

void SetMessageBoxHandler(TMessageBoxHandler h) {
    std::lock_guard guard(handlerLock);
    handler = std::move(h);
}

}  // namespace orv
