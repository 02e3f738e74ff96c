/*
 * Holds the program-wide adapter flag and lets an effect that lost its scene pass the frame to its
 * successor.
 */
#include "engine/ui/scene_effect_base.h"

namespace orv {
namespace {

std::atomic<bool> legacyAdapter{false};

}  // namespace

bool LegacyAdapter() {
    return legacyAdapter.load();
}

void SetLegacyAdapter(bool on) {
    legacyAdapter.store(on);
}

void TUISceneEffect::DrawReplacement() {
    done = true;
    // The shared pointer keeps the newer effect alive while it draws.
    const std::shared_ptr<TSceneEffect> current = Scene().Effect();
    if (current && current.get() != this && !current->done) current->DrawScene();
}

std::shared_ptr<TSceneEffect> RunningEffect(const TGameScene& scene) {
    std::shared_ptr<TSceneEffect> e = scene.Effect();
    if (e && e->done) e.reset();
    return e;
}

}  // namespace orv
