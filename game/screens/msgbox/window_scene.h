// TWindowScene: a screen that is one borderless window (message box,
// options, new game, difficulty): a skinned window as the scene's root,
// pictures loaded into the texture manager and freed with the scene, the
// mouse mask, and placing the window on the screen. Pictures are loaded only
// when there is a texture manager (the game; tests run without one).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/rect.h"
#include "engine/ui/ui_scene.h"
#include "engine/ui/window.h"

namespace orv {

class TDXPainter8;
class TDxManagedTexture;

// The root of a window screen: it sends no key or character signals of its
// own, so that "UI\" + scene + "\KeyDown" always carries the host's virtual
// key (Escape is 27 there, while 27 is the scan code of "]").
class TScreenWindow : public TUISkinnedWindow {
public:
    TScreenWindow(const std::string& name, TUIControl* parent);
    const char* ClassName() const override { return "TScreenWindow"; }
    bool onKey(uint8_t scanCode, bool pressed, uint8_t shift) override;
    void onChar(uint8_t ch, uint8_t scanCode) override;

protected:
    ~TScreenWindow() override = default;
};

class TWindowScene : public TUIScene {
public:
    // The window is named like the scene, width x height, not movable; the
    // scene starts frozen at the given zOrder.
    TWindowScene(const std::string& name, int32_t width, int32_t height, int32_t zOrder);
    ~TWindowScene() override;

    // The root window (under the UI lock; none once it was freed).
    TScreenWindow* Window() const;
    // The window's place on the screen, read under the UI lock.
    TRect WindowRect() const;
    // Moves the window (under the UI lock).
    void PlaceWindow(int32_t x, int32_t y);
    // The size of the drawing area the interface was given.
    static int32_t ScreenWidth();
    static int32_t ScreenHeight();

    // The screen mode changed: the window keeps its place relative to the
    // middle of the screen (a centred window stays centred) and stays on it.
    void onResize() override;

protected:
    // The picture of a name (extension searched), kept until the scene goes;
    // nullptr when there is no texture manager. A picture that cannot be
    // loaded raises EError (the screen cannot be built without it).
    TDxManagedTexture* LoadPicture(const std::string& name);
    // Frees a picture LoadPicture gave (nullptr does nothing).
    void FreePicture(TDxManagedTexture*& picture);
    // The window takes the mouse only where the one-bit mask is solid.
    void SetMouseMask(const std::string& maskFile, uint8_t scale);

private:
    TScreenWindow* window_ = nullptr;  // the UI lock guards it
    int freedHook_ = 0;
    int32_t screenWidth_ = 0, screenHeight_ = 0;  // the screen the window was placed on (UI lock)
    std::vector<TDxManagedTexture*> pictures_;    // the constructing thread's
};

// A screen's picture (extension searched) in the texture manager; nullptr
// when there is none. EError when the picture cannot be loaded.
TDxManagedTexture* LoadScreenPicture(const std::string& name);
// Frees it (nullptr does nothing); the pointer is cleared.
void FreeScreenPicture(TDxManagedTexture*& picture);

// Writes a setting into game.ctl when it is open. A key that holds another
// type (a hand-edited file) is left as it is, with a log line, so that the
// screen goes on working.
void WriteGameSetting(const std::string& path, int32_t value);
void WriteGameSetting(const std::string& path, bool value);
void WriteGameSetting(const std::string& path, const std::string& value);
// Saves game.ctl when it is open; a failure is logged.
void SaveGameSettings();

// Draws a picture at (x, y) in 0xFF808080 when there is one.
void DrawPicture(TDXPainter8& painter, TDxManagedTexture* picture, int32_t x, int32_t y);

}  // namespace orv
