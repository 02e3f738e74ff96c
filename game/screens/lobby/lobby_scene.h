// The lobby screen, shown while the player is logged in to the lobby server:
// the chat log over most of the screen, the player list on the right (free
// players, then the pairs in a duel), a pop-up menu of actions for a player,
// and the buttons and chat box of "Scripts\InitLobby.txt". Proposals appear
// as chat lines with clickable accept / reject / cancel words. All protocol
// state is the lobby client's; the screen reads it under the client's lock
// and calls its operations. When the server starts a duel the combat screen
// takes over and comes back here afterwards (ShowLobby).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "engine/events/event_manager.h"
#include "engine/ui/control.h"
#include "engine/ui/ui_scene.h"
#include "game/screens/lobby/lobby_chat.h"
#include "game/screens/lobby/lobby_logic.h"
#include "game/screens/lobby/lobby_players.h"

namespace orv {

class TDxManagedTexture;
class TDXPainter8;
class TLobbyClient;
class TLobbyScene;
class TUIEditBox;

// What the lobby asks of the other screens. Every operation must be given:
// the game's (MakeLobbyScene) reach its windows and the combat screen.
class TLobbyLinks {
public:
    virtual ~TLobbyLinks() = default;
    virtual void ShowMessage(const std::string& text) = 0;
    virtual void ShowOptions() = 0;
    // The profile window, for the client's player info.
    virtual void ShowProfile() = 0;
    // "LOBBY\STARTGAME": the combat screen shows the client's duel and comes
    // back to the lobby when it is over.
    virtual void StartDuel(TLobbyScene& lobby) = 0;
    // The screen a logout goes back to (the main menu), or none.
    virtual TUIScene* MainMenu() = 0;
};

// The full-screen root control "Lobby": a left press goes to the scene.
class TLobbyUIControl : public TUIControl {
public:
    TLobbyUIControl(int32_t width, int32_t height, TLobbyScene& scene);
    const char* ClassName() const override { return "TLobbyUIControl"; }
    void onMouseButtons(uint8_t button, bool pressed) override;

protected:
    ~TLobbyUIControl() override = default;

private:
    TLobbyScene& scene_;
};

class TLobbyScene : public TUIScene {
public:
    TLobbyScene(TLobbyClient& client, std::unique_ptr<TLobbyLinks> links);
    ~TLobbyScene() override;

    // The set-up, once at start-up: the root "Lobby" (frozen), zOrder 12, the
    // handler of "UI\Lobby" and "Lobby" events (queued to the calling thread),
    // the pictures, "Scripts\InitLobby.txt" and the chat box.
    void Load();
    // The pictures of the screen mode (top bar, left border, list overlay).
    void onResize() override;
    int32_t Process() override;
    // Draws the screen and follows the mouse over the player list, the menu
    // and the chat's links (the menu opens when the mouse rests on a player).
    void Render() override;

    // A 400 ms transition from the given screen; the last chat line 50
    // pixels above the bottom; no menu.
    void ShowLobby(TUIScene& from);
    // A line of the kind (TChatKind) at the screen's width.
    void AddChatLine(const std::string& text, int kind);
    // The screen's handler (the first word "UI" is optional).
    void HandleEvent(const std::string& name, TEventTag tag) { logic_.HandleEvent(name, tag); }
    // A left press on the root: opens the menu of the player under the mouse,
    // performs the menu item under it, or follows the link under it.
    void OnPress();

    TLobbyChat& Chat() { return chat_; }
    TLobbyClient& Client() { return client_; }
    TLobbyLogic& Logic() { return logic_; }

    // The menu and the mouse as the last frame left them (frame thread).
    struct TMenuState {
        bool open = false;
        int player = -1;         // list index
        int32_t playerId = 0;    // the player the menu was opened for
        int32_t top = 0;         // y of the first item
        TMenuItems items{};      // codes, 0 = none
        int hoveredItem = 0;     // 1-based, 0 none
        int hoveredPlayer = -1;  // list index under the mouse
        int32_t hoveredRowY = 0;
        int64_t hoverChangeTime = 0;
    };
    TMenuState Menu() const;
    std::string PrivateRecipient() const;

private:
    // The logic's output: the window's parts here, the rest through the links.
    class TOutput : public TLobbyOutput {
    public:
        explicit TOutput(TLobbyScene& scene) : scene_(scene) {}
        void ShowMessage(const std::string& text) override;
        void ShowOptions() override;
        void ShowProfile() override;
        void StartDuel() override;
        void ShowMainMenu() override;
        void Signal(const std::string& name, TEventTag tag, int32_t delayMs) override;
        std::string ChatBoxText() override;
        void ClearChatBox() override;
        void FocusChatBox() override;
        int32_t ScreenWidth() override;
        bool LobbyActive() override;

    private:
        TLobbyScene& scene_;
    };

    void OpenMenuForHovered(TMenuState& m);
    // The menu item (1-based) under the point, 0 for none.
    int MenuItemAt(const TMenuState& m, int32_t w, int32_t mx, int32_t my) const;
    void PlaceControls(int32_t w, int32_t h);
    void TrackMenu(int32_t w, int32_t mx, int32_t my);
    void DrawChat(TDXPainter8* p, int32_t h, int32_t mx, int32_t my);
    void DrawPlayerList(TDXPainter8* p, int32_t w, int32_t mx, int32_t my);
    void DrawMenu(TDXPainter8* p, int32_t w);
    TDxManagedTexture* LoadPicture(const std::string& name);
    void FreePicture(TDxManagedTexture*& picture);
    TUIEditBox* ChatBox() const;
    int32_t ScreenWidth() const;

    TLobbyClient& client_;
    std::unique_ptr<TLobbyLinks> links_;
    TLobbyChat chat_;
    TOutput output_{*this};
    TLobbyLogic logic_;
    // Guards menu_ (the frame thread's mouse and drawing, the control thread's handler).
    mutable std::mutex stateLock_;
    TMenuState menu_;
    TUIEditBox* chatBox_ = nullptr;  // the UI lock guards it
    int freedHook_ = 0;

    TDxManagedTexture* background_ = nullptr;
    TDxManagedTexture* chatFrame_ = nullptr;
    TDxManagedTexture* playerList_ = nullptr;
    TDxManagedTexture* playerBox_ = nullptr;
    TDxManagedTexture* duelBox_ = nullptr;
    TDxManagedTexture* menuItem_ = nullptr;
    TDxManagedTexture* menuItemOver_ = nullptr;
    TDxManagedTexture* topBar_ = nullptr;
    TDxManagedTexture* leftBorder_ = nullptr;
    TDxManagedTexture* listOverlay_ = nullptr;
};

// Builds the scene "Lobby" on the game's lobby client (made here, on the
// control thread, if nobody made it before) and gives the client the game's
// message boxes and game.ctl. Start-up adds it to the host.
std::unique_ptr<TGameScene> MakeLobbyScene();
// The lobby set up last (the game's), or nullptr.
TLobbyScene* LobbyScene();
// Shows the game's lobby after a login (from the main menu) or after an
// online duel (from the combat screen).
void ShowLobby(TUIScene& from);

}  // namespace orv
