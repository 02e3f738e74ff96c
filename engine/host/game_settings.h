// TGameSettings: what the program asks of the game host's window and drawing
// (caption, drawing-area size, colour depth, presentation and cursor options).
// The host keeps a copy; ApplySettings replaces it.
#pragma once

#include <cstdint>
#include <string>

namespace orv {

struct TGameSettings {
    std::string caption;
    int32_t width = 1024, height = 768;  // the drawing area: the game's coordinate space
    int32_t colorDepth = 32;
    int32_t refreshRate = 0;  // 0 keeps the desktop's
    // Cooperative mode. false asks for an exclusive full-screen device, which
    // this host never makes: full screen is a borderless window (SetFullScreen).
    bool windowed = true;
    bool systemCursor = true;  // the window system shows the cursor; it is not drawn into frames
    uint8_t depthBits = 0;     // 0 none, else 16, 24 or 32
    bool stencil = false;
    bool mixedVertexProcessing = true;
    bool spare1 = false, spare2 = false;  // not read
    bool noCursorRedraw = false;          // cursor changes and mouse moves do not ask for a redraw
};

}  // namespace orv
