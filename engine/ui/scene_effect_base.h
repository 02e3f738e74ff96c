// What the interface's scene effects share: the flag that skips every effect
// on the legacy adapter, and TUISceneEffect, an effect that another effect
// on the same scene can take over from cleanly. The newer effect always wins:
// the older one leaves the state it would have left when done (a transition
// freezes the screen it came from), draws nothing more of its own and ends
// without an "ENGINE\EffectDone" of its own.
#pragma once

#include <atomic>

#include "engine/host/game_scene.h"

namespace orv {

// Set at start-up on the "RIVA TNT" adapter: effects end at their first frame without drawing.
bool LegacyAdapter();
void SetLegacyAdapter(bool on);

class TUISceneEffect : public TSceneEffect {
public:
    using TSceneEffect::TSceneEffect;

    // Another effect takes the scene (with the UI lock held): do the lasting
    // part of finishing without drawing. Called once.
    virtual void Supersede() { superseded_ = true; }
    bool Superseded() const { return superseded_; }
    // How much of a window is shown, 0..1 (1 for effects that do not show windows).
    virtual double Visibility() const { return 1; }

protected:
    // Draws the scene's effect that took this one's place (a frame that began
    // with this one still draws the scene), and ends this one.
    void DrawReplacement();

    std::atomic<bool> superseded_{false};
};

// The scene's effect when it is still running (not done), or none.
std::shared_ptr<TSceneEffect> RunningEffect(const TGameScene& scene);

}  // namespace orv
