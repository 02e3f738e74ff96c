// TShowWindowEffect: shows or hides a window scene (a TUIScene whose root is
// a window) with one of eleven animations, and keeps the modal stack. The
// scene is drawn into a picture each frame, which is then drawn faded,
// stretched, flashed or sliding by style. Starting it changes the modal
// control, the focus and the stack at once (under the UI lock); Hide freezes
// the scene when it ends.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/color.h"
#include "engine/ui/scene_effect_base.h"

namespace orv {

class TDXPainter8;
class TDxManagedTexture;
class TUIScene;

enum TShowMode : uint8_t { ShowWindow = 0, ShowWindowModal = 1, HideWindow = 2 };
// "Show", "ShowModal", "Hide".
const char* ShowModeName(uint8_t mode);

// Animation styles.
enum : int32_t {
    EffectFade = 1,
    EffectOpenFromLine = 2,
    EffectFlash = 3,
    EffectRise = 4,
    EffectDrop = 5,
    EffectFromLeft = 6,
    EffectFromRight = 7,
    EffectRiseSoft = 8,
    EffectDropSoft = 9,
    EffectFromLeftSoft = 10,
    EffectFromRightSoft = 11,
};

class TShowWindowEffect : public TUISceneEffect {
public:
    // Takes over from an effect still running on the scene (continuing from
    // how far that one had shown the window); a duration of 0 ends at once.
    // Use StartShowWindowEffect, which also makes it the scene's effect.
    TShowWindowEffect(TUIScene& scene, int32_t style, uint8_t mode, int32_t duration);
    ~TShowWindowEffect() override;

    void DrawScene() override;
    const char* ClassName() const override { return "TShowWindowEffect"; }
    double Visibility() const override;
    // Hide freezes the scene; the effect is done.
    void Finish();
    // Sends the signals the start left ("UI\SetGlobalShadow"); the
    // constructor does it itself unless the UI lock is still held.
    void SendPendingSignals();

    TDxManagedTexture* picture = nullptr;  // "WndEffect", owned
    uint8_t mode = ShowWindow;
    int32_t savedX = 0,
            savedY = 0;  // where the window stands (it is drawn into the picture at 0, 0)
    int32_t width = 0, height = 0;  // of the window when the picture was made
    int32_t style = EffectFade;
    bool prepared = false;
    bool skip = false;
    TColor savedShadow = 0;  // the scene's shadowColor when the effect began

private:
    void MakePicture(TDXPainter8& p);
    void Capture(TDXPainter8& p);
    void DrawStyle(TDXPainter8& p, int g);

    TUIScene& uiScene_;
    std::string rootName_;  // for the console line when the effect goes
    std::vector<std::pair<std::string, intptr_t>> pending_;
};

// Starts the effect on the scene (replacing any running one) and returns it.
// Signals ("UI\SetGlobalShadow") go out once the UI lock is let go.
std::shared_ptr<TShowWindowEffect> StartShowWindowEffect(TUIScene& scene, int32_t style,
                                                         uint8_t mode, int32_t duration);

}  // namespace orv
