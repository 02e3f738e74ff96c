/*
 * Gives the size of each screen mode and picks a mode from the setting or the desktop's shape; the
 * two choosers use different ratio limits.
 */
#include "game/startup/video_mode.h"

namespace orv {

TScreenSize VideoModeSize(int mode) {
    switch (mode) {
        case 1:
            return {1024, 768};
        case 2:
            return {1280, 800};
        case 3:
            return {1360, 768};
        default:
            return {};
    }
}

int ChooseVideoMode(int configured, bool fullScreen, int desktopWidth, int desktopHeight) {
    if (configured >= 1 && configured <= 3) return configured;
    if (!fullScreen || desktopHeight <= 0) return 1;
    // The height test above keeps this division valid. 1920 x 1200 gives 1.6, mode 2; 1920 x 1080
    // gives 1.78, mode 3.
    double r = static_cast<double>(desktopWidth) / desktopHeight;
    if (r <= 1.45) return 1;
    if (r <= 1.68) return 2;
    return 3;
}

int ReviseVideoModeForDesktop(int mode, int desktopWidth, int desktopHeight) {
    if (desktopWidth >= 1024 && desktopHeight >= 768) return mode;
    if (desktopHeight <= 0) return 1;
    double r = static_cast<double>(desktopWidth) / desktopHeight;
    if (r > 1.7) return 3;
    return r < 1.5 ? 1 : 2;
}

}  // namespace orv
