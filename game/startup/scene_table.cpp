/*
 * Lists the game's screens and builds them in list order. Build switches decide whether an entry
 * carries a factory function or null, while its name and position stay the same either way.
 * BuildScenes walks the list, passes each built scene to the caller's add step, and runs the other
 * steps by position, not by name.
 */
#include "game/startup/scene_table.h"

#include "engine/core/log.h"

// Each screen's library offers a Make...Scene() that builds the scene and runs
// its own set-up; a screen that is not part of the build leaves its entry empty.
#ifdef ORV_HAVE_SCREEN_MENUS
#include "game/screens/menus/menu_scenes.h"
#endif
#ifdef ORV_HAVE_SCREEN_OPTIONS
#include "game/screens/options/options_scene.h"
#endif
#ifdef ORV_HAVE_SCREEN_MSGBOX
#include "game/screens/msgbox/message_scene.h"
#endif
#ifdef ORV_HAVE_SCREEN_HELP
#include "game/screens/help/help_scene.h"
#endif
#ifdef ORV_HAVE_SCREEN_CAMPAIGN
#include "game/screens/campaign/campaign_scenes.h"
#endif
#ifdef ORV_HAVE_SCREEN_COMBAT
#include "game/screens/combat/combat_scene.h"
#endif
#ifdef ORV_HAVE_SCREEN_LOBBY
#include "game/screens/lobby/lobby_scene.h"
#endif
#ifdef ORV_HAVE_SCREEN_ACCOUNTS
#include "game/screens/accounts/account_scenes.h"
#endif

namespace orv {

// The table is built on the first call and then shared by reference. Row order is part of the
// contract: a row inserted near the top would move the portrait and loaded steps in BuildScenes to
// other screens.
const std::vector<TSceneEntry>& GameSceneTable() {
    static const std::vector<TSceneEntry> table = {
#ifdef ORV_HAVE_SCREEN_MENUS
        {"MainMenu", MakeMainMenuScene},
        {"NewGame", MakeNewGameScene},
#else
        {"MainMenu", nullptr},      {"NewGame", nullptr},
#endif
#ifdef ORV_HAVE_SCREEN_OPTIONS
        {"Options", MakeOptionsScene},
#else
        {"Options", nullptr},
#endif
#ifdef ORV_HAVE_SCREEN_MSGBOX
        {"MsgBox", MakeMessageScene},
#else
        {"MsgBox", nullptr},
#endif
#ifdef ORV_HAVE_SCREEN_HELP
        {"Help", MakeHelpScene},
#else
        {"Help", nullptr},
#endif
#ifdef ORV_HAVE_SCREEN_CAMPAIGN
        {"Campaign", MakeCampaignScene},
#else
        {"Campaign", nullptr},
#endif
#ifdef ORV_HAVE_SCREEN_COMBAT
        {"Combat", MakeCombatScene},
#else
        {"Combat", nullptr},
#endif
#ifdef ORV_HAVE_SCREEN_LOBBY
        {"Lobby", MakeLobbyScene},
#else
        {"Lobby", nullptr},
#endif
#ifdef ORV_HAVE_SCREEN_ACCOUNTS
        {"NewAcc", MakeNewAccScene},
        {"ViewAcc", MakeViewAccScene},
#else
        {"NewAcc", nullptr},        {"ViewAcc", nullptr},
#endif
#ifdef ORV_HAVE_SCREEN_MENUS
        {"Difficulty", MakeDifficultyScene},
#else
        {"Difficulty", nullptr},
#endif
#ifdef ORV_HAVE_SCREEN_CAMPAIGN
        {"CampaignStart", MakeCampaignStartScene},
#else
        {"CampaignStart", nullptr},
#endif
    };
    return table;
}

void BuildScenes(const std::vector<TSceneEntry>& table, const TSceneBuildSteps& steps) {
    for (size_t i = 0; i < table.size(); ++i) {
        const size_t number = i + 1;
        if (table[i].create) {
            // The factory's unique_ptr passes straight on, so add takes ownership. It runs before
            // the steps below, so the scene has been handed over by the time its queued events are
            // processed.
            steps.add(table[i].create());
        } else {
            LogLine(std::string("Screen not in this build: ") + table[i].name);
        }
        // Positions count from 1. With the full table, MsgBox is number 4: its events run, then
        // the portraits load, then Help is built. A table with fewer than six entries never
        // reaches loaded().
        if (number >= 3) steps.processQueued();
        if (number == 4) steps.loadPortraits();
        if (number == 6) steps.loaded();
    }
}

}  // namespace orv
