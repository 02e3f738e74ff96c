// The game's screens in the order start-up creates them. Each entry builds its
// scene (constructor and set-up) or is empty while the screen does not exist in
// this build; start-up adds each built scene to the host.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/host/game_scene.h"

namespace orv {

struct TSceneEntry {
    const char* name;                         // the scene name scripts and events address it by
    std::unique_ptr<TGameScene> (*create)();  // null: not in this build
};

// The twelve screens, in creation order (MainMenu first, CampaignStart last).
const std::vector<TSceneEntry>& GameSceneTable();

// What start-up does around the screens while it builds them.
struct TSceneBuildSteps {
    std::function<void(std::unique_ptr<TGameScene>)> add;  // hands a built scene to the host
    std::function<void()> processQueued;                   // runs the events queued for this thread
    std::function<void()> loadPortraits;
    std::function<void()> loaded;  // the clock cursor goes, the main menu's buttons show
};
// Builds the table's scenes in order. After scenes 3 to 12 (not after 1 and
// 2) the events their construction queued for this thread run at once; the
// portraits load between scenes 4 and 5, and once scene 6 is there the game
// counts as loaded. An empty entry is logged and skipped; the steps around it
// still run.
void BuildScenes(const std::vector<TSceneEntry>& table, const TSceneBuildSteps& steps);

}  // namespace orv
