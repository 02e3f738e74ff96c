/*
 * Holds the clipboard shared by the program behind a mutex and hands out shared ownership, so a
 * caller can finish with one that SetClipboard has just replaced.
 */
#include "engine/ui/clipboard.h"

#include <mutex>

namespace orv {
namespace {

std::mutex clipboardMutex;  // guards current
// Call with clipboardMutex held, since the reference returned is to the shared pointer itself.
std::shared_ptr<TClipboard>& Current() {
    static auto* current = new std::shared_ptr<TClipboard>(std::make_shared<TMemoryClipboard>());
    return *current;
}

}  // namespace

std::shared_ptr<TClipboard> Clipboard() {
    std::lock_guard guard(clipboardMutex);
    return Current();
}

void SetClipboard(std::shared_ptr<TClipboard> clipboard) {
    std::lock_guard guard(clipboardMutex);
    Current() = clipboard ? std::move(clipboard) : std::make_shared<TMemoryClipboard>();
}

}  // namespace orv
