// The game's lobby: the scene on the program's lobby client, linked to the
// game's message boxes, options window, profile window, combat screen and
// main menu.
#include "engine/core/log.h"
#include "engine/core/text_utils.h"
#include "engine/host/basic_game.h"
#include "game/lobby/lobby_client.h"
#include "game/screens/accounts/account_scenes.h"
#include "game/screens/combat/duel_start.h"
#include "game/screens/lobby/lobby_scene.h"
#include "game/screens/msgbox/message_scene.h"
#include "game/screens/options/options_scene.h"
#include "game/startup/globals.h"

namespace orv {
namespace {

// A screen of the host by its scene name.
TUIScene* SceneNamed(const std::string& name) {
    TBasicGame* host = GameHost();
    if (!host) return nullptr;
    for (TGameScene* s : host->Scenes())
        if (s && SameText(s->SceneName(), name)) return dynamic_cast<TUIScene*>(s);
    return nullptr;
}

class TGameLobbyLinks : public TLobbyLinks {
public:
    void ShowMessage(const std::string& text) override { orv::ShowMessage(text); }
    void ShowOptions() override { orv::ShowOptions(); }
    void ShowProfile() override { orv::ShowProfile(); }
    void StartDuel(TLobbyScene& lobby) override {
        // When the duel is left the combat screen hands back to the lobby,
        // which brings its newest lines into view.
        const bool started = StartOnlineDuel(&lobby, [] {
            if (TUIScene* combat = SceneNamed("Combat"))
                orv::ShowLobby(*combat);
            else
                LogLineAlways("Lobby: no combat screen to come back from");
        });
        if (!started)
            LogLineAlways("Lobby: the server started a duel that the client does not hold");
    }
    TUIScene* MainMenu() override { return SceneNamed("MainMenu"); }
};

}  // namespace

std::unique_ptr<TGameScene> MakeLobbyScene() {
    TLobbyClient& client = LobbyClient();
    TLobbyHooks hooks;
    hooks.showMessage = [](const std::string& text) { ShowMessage(text); };
    hooks.closeMessage = [] { CloseMessage(); };
    client.SetHooks(hooks);
    if (GameControlFileOpen()) client.SetSettings(&GameControlFile());

    auto lobby = std::make_unique<TLobbyScene>(client, std::make_unique<TGameLobbyLinks>());
    lobby->Load();
    return lobby;
}

}  // namespace orv
