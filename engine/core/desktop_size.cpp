/*
 * Keeps one replaceable size query under a mutex and copies it out before the call, so a slow
 * query does not block an installer.
 */
#include "engine/core/desktop_size.h"

#include <mutex>

namespace orv {
namespace {

std::mutex providerLock;  // guards provider
TDesktopSizeProvider provider;

}  // namespace

TDesktopSize DesktopSize() {
    TDesktopSizeProvider p;
    {
        std::lock_guard guard(providerLock);
        p = provider;
    }
    return p ? p() : TDesktopSize{};
}

void SetDesktopSizeProvider(TDesktopSizeProvider p) {
    std::lock_guard guard(providerLock);
    provider = std::move(p);
}

}  // namespace orv
