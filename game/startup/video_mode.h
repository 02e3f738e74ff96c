// The three screen modes and the choice among them at start-up, from
// "options\vidmode", the full-screen option and the desktop's shape.
#pragma once

namespace orv {

struct TScreenSize {
    int width = 0;
    int height = 0;
};

// Mode 1..3; anything else gives 0 x 0.
TScreenSize VideoModeSize(int mode);

// The configured mode when it is 1..3. Otherwise (0, and values outside 0..3,
// which name no mode) the automatic choice: mode 1 in a window; full screen by
// the desktop's ratio r = width / height: 1 up to 1.45, 2 up to 1.68, else 3.
int ChooseVideoMode(int configured, bool fullScreen, int desktopWidth, int desktopHeight);

// A desktop narrower than 1024 or lower than 768 picks again by its ratio:
// 1 below 1.5, 3 above 1.7, otherwise 2. Larger desktops keep the mode.
int ReviseVideoModeForDesktop(int mode, int desktopWidth, int desktopHeight);

}  // namespace orv
