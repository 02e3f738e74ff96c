// The size of the primary desktop, read once at start-up to choose the screen
// mode. The window layer installs the real query; until then 1920 x 1080.
#pragma once

#include <functional>

namespace orv {

struct TDesktopSize {
    int width = 1920;
    int height = 1080;
};

using TDesktopSizeProvider = std::function<TDesktopSize()>;

// The installed provider's answer, or 1920 x 1080 when none is installed.
TDesktopSize DesktopSize();
// Installs the query (an empty function restores the default).
void SetDesktopSizeProvider(TDesktopSizeProvider provider);

}  // namespace orv
