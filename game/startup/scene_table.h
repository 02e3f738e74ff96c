// The game's screens in the order start-up creates them. Each entry builds its
// scene (constructor and set-up) or is empty while the screen does not exist in
// this build; start-up adds each built scene to the host.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/host/game_scene.h"

namespace orv {

struct TSceneEntry {
    const char* name;  // the scene name scripts and events address it by
    std::unique_ptr<TGameScene> (*create)();  // null: not in this build
};

// The twelve screens, in creation order (MainMenu first, CampaignStart last).
const std::vector<TSceneEntry>& GameSceneTable();

}  // namespace orv
