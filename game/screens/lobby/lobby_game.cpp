// The game's lobby: the scene on the program's lobby client, linked to the
// game's message boxes, options window, profile window, combat screen and
// main menu.
#include "engine/core/text_utils.h"
#include "engine/host/basic_game.h"
#include "game/lobby/lobby_client.h"
#include "game/screens/accounts/account_scenes.h"
#include "game/screens/lobby/lobby_scene.h"
#include "game/screens/msgbox/message_scene.h"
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

}  // namespace

std::unique_ptr<TGameScene> MakeLobbyScene() {
    TLobbyClient& client = LobbyClient();
    TLobbyHooks hooks;
    hooks.showMessage = [](const std::string& text) { ShowMessage(text); };
    hooks.closeMessage = [] { CloseMessage(); };
    client.SetHooks(hooks);
    if (GameControlFileOpen()) client.SetSettings(&GameControlFile());

    TLobbyLinks links;
    links.showMessage = [](const std::string& text) { ShowMessage(text); };
    links.showProfile = [] { ShowProfile(); };
    links.mainMenu = [] { return SceneNamed("MainMenu"); };
    auto lobby = std::make_unique<TLobbyScene>(client, links);
    lobby->Load();
    return lobby;
}

}  // namespace orv
