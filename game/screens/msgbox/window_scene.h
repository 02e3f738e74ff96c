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

namespace orv {

class TDXPainter8;
class TDxManagedTexture;
class TUISkinnedWindow;

class TWindowScene : public TUIScene {
public:
    // The window is named like the scene, width x height, not movable; the
    // scene starts frozen at the given zOrder.
    TWindowScene(const std::string& name, int32_t width, int32_t height, int32_t zOrder);
    ~TWindowScene() override;

    // The root window (under the UI lock; none once it was freed).
    TUISkinnedWindow* Window() const;
    // The window's place on the screen, read under the UI lock.
    TRect WindowRect() const;
    // Moves the window (under the UI lock).
    void PlaceWindow(int32_t x, int32_t y);
    // The size of the drawing area the interface was given.
    static int32_t ScreenWidth();
    static int32_t ScreenHeight();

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
    TUISkinnedWindow* window_ = nullptr;  // the UI lock guards it
    int freedHook_ = 0;
    std::vector<TDxManagedTexture*> pictures_;  // the constructing thread's
};

// Draws a picture at (x, y) in 0xFF808080 when there is one.
void DrawPicture(TDXPainter8& painter, TDxManagedTexture* picture, int32_t x, int32_t y);

}  // namespace orv
