// Mouse cursors of the window system. The game's own cursors come from the
// pictures in images\cursors: cursors.ctl gives, per cursor, its PNG picture
// ("file"), its hot spot ("HotX", "HotY") and, for an animated cursor, the
// number of frames ("Frames", in the strip NAME_frames.png beside the picture,
// side by side) and the time each is shown ("FrameMs"). The .cur and .ani
// files beside them are not read. The
// hand and resize cursors are the system's. Pictures are read when a cursor
// is loaded; the window-system cursor is made the first time it is shown,
// in the thread that owns the window.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace orv {

class TWindowCursor;

// name: "default", "clock" (pictures), "hand", "resizeNS", "resizeWE",
// "resizeALL", "arrow" (the system's), any case. EError "Cursor not found: "
// + name, or the picture's load error.
std::shared_ptr<TWindowCursor> LoadWindowCursor(const std::string& name,
                                                const std::string& folder = "images\\cursors");

// Makes the cursor the window system's current one (nothing when it already is).
void SetWindowCursor(const std::shared_ptr<TWindowCursor>& cursor);
// Shows the frame of an animated cursor that is due at the program clock's now.
void AnimateWindowCursor();
// Drops the current cursor and every window-system cursor made (before SDL's video ends).
void ReleaseWindowCursors();

// Frames of a cursor and the hot spot (for tests and diagnostics).
struct TCursorInfo {
    int frames = 0;
    int frameMs = 0;
    int hotX = 0, hotY = 0;
    int width = 0, height = 0;
    bool system = false;
};
TCursorInfo CursorInfo(const TWindowCursor& cursor);

}  // namespace orv
