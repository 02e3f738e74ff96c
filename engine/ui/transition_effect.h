// TTransitionEffect: cross-fades from one full screen to another. The new
// scene becomes active and is drawn above the old one into a picture that
// fades in over the old scene; when it is done the old scene is frozen and
// the new one's root takes input.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/ui/scene_effect_base.h"

namespace orv {

class TDXPainter8;
class TDxManagedTexture;
class TUIScene;

// The screens switch in this many ms.
constexpr int32_t ScreenTransitionMs = 400;

class TTransitionEffect : public TUISceneEffect {
public:
    // Use StartTransition, which also makes it the scene's effect.
    TTransitionEffect(TUIScene& scene, int32_t duration, TUIScene& fromScene);
    ~TTransitionEffect() override;

    void DrawScene() override;
    virtual void Prepare();
    const char* ClassName() const override { return "TTransitionEffect"; }
    // The old scene is frozen and the new root enabled at once.
    void Supersede() override;

    TUIScene& fromScene;
    int32_t lastElapsed = 0;
    TDxManagedTexture* picture = nullptr;  // "TransEffect", owned
    bool prepared = false;
    bool skip = false;

private:
    // The lasting part of the end: the old scene frozen, the new root enabled.
    void Complete();
    TUIScene& uiScene_;
};

// Switches from fromScene to scene over duration ms (replacing a running effect on scene).
std::shared_ptr<TTransitionEffect> StartTransition(TUIScene& scene, int32_t duration,
                                                   TUIScene& fromScene);

}  // namespace orv
