// The window the game host drives: creation and placement, the messages it
// turns into input events, the 256-key keyboard state read once per frame,
// the mouse and window flashing. engine/platform/window implements it over
// SDL2; the host's tests use a scripted one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/rect.h"

namespace orv {

enum TWindowEventKind : uint8_t {
    WinClose,      // the user closed the window
    WinQuit,       // the program was asked to quit
    WinActivate,   // a: 1 activated, 0 deactivated
    WinKeyDown,    // a: virtual-key code, b: scan code (auto-repeats come again)
    WinChar,       // a: character (Windows-1252), b: scan code of its key
    WinMouseMove,  // a, b: position in client coordinates
    WinButton,     // a: 1 left, 2 right, 3 middle; b: 1 pressed, 0 released
    WinWheel,      // a: delta, 120 a notch, positive away from the user
    WinExposed,    // the window must be drawn again (uncovered, restored, resized)
};

struct TWindowEvent {
    TWindowEventKind kind = WinExposed;
    int32_t a = 0;
    int32_t b = 0;
    friend bool operator==(const TWindowEvent&, const TWindowEvent&) = default;
};

constexpr int KeyboardStateSize = 256;

class THostWindow {
public:
    virtual ~THostWindow() = default;

    // Makes the window, hidden, with a client area of width x height centred on
    // the desktop; framed: caption, system menu and minimise box, otherwise a
    // plain borderless window. EFatalError "Cannot create the game window: " + reason.
    virtual void Create(const std::string& caption, int32_t width, int32_t height, bool framed) = 0;
    virtual void Destroy() = 0;
    virtual bool Exists() const = 0;
    // What the graphics device draws into (an SDL_Window* over SDL).
    virtual void* NativeHandle() const = 0;

    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void Minimize() = 0;
    virtual void SetCaption(const std::string& caption) = 0;
    virtual void SetFramed(bool framed) = 0;
    // Covers the whole desktop, borderless and without changing the display mode, or leaves it.
    virtual bool SetDesktopFullScreen(bool on) = 0;
    // Moves the client area to (x, y) of the desktop, resizing it when width
    // and height are both positive. false (with ErrorText) on failure.
    virtual bool Place(int32_t x, int32_t y, int32_t width, int32_t height) = 0;
    virtual std::string ErrorText() const = 0;
    // The client area's top-left corner on the desktop, and its size (0 x 0 while minimised).
    virtual TPoint Position() const = 0;
    virtual TPoint ClientSize() const = 0;
    // Pixels of the drawing surface (larger than the client size on scaled displays).
    virtual TPoint DrawableSize() const = 0;
    // The desktop the window is on, and the part of it not taken by panels.
    virtual TRect DesktopRect() const = 0;
    virtual TRect WorkArea() const = 0;

    // The messages that arrived since the last call, in order.
    virtual void PumpEvents(std::vector<TWindowEvent>& out) = 0;
    // The key states by scan code (extended keys + 128), high bit set while
    // down. false when the keyboard cannot be read now (the window has no focus).
    virtual bool ReadKeyboard(uint8_t state[KeyboardStateSize]) = 0;
    // In client coordinates.
    virtual TPoint MousePosition() const = 0;
    // Mouse messages keep coming while a button is held outside the window.
    virtual void CaptureMouse(bool on) = 0;
    // Shows or hides the window system's cursor over the window.
    virtual void ShowSystemCursor(bool shown) = 0;
    // -1 stops; 0 flashes until the window comes to the front (at most 100
    // times); n > 0 flashes n times. One flash every 400 ms.
    virtual void Flash(int32_t count) = 0;
    // The graphics device has been made on the window (in the frame thread).
    virtual void GraphicsReady() {}
};

}  // namespace orv
