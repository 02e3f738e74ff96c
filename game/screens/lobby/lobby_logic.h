// TLobbyLogic: what the lobby screen does with the lobby client's events and
// the player's choices, apart from drawing and the window: chat lines for
// what happens, the chat line sent or cleared at most once a second,
// proposals made from a player's menu and answered from their links, the
// automatic search, profiles, private messages, the options window, the
// start of a duel, logging out and a lost connection. The program around it
// is reached through TLobbyOutput, so tests drive it without a window.
//
// Threads: HandleEvent and the menu run on the control thread (the screen's
// queued handler); OnChatNotice runs where the client raises its events (the
// client's state is read at that moment). The private recipient is read by
// the frame thread too.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "engine/events/event_manager.h"
#include "game/screens/lobby/lobby_chat.h"

namespace orv {

class TLobbyClient;

// What the logic asks of the program. Every operation must do something: an
// output that cannot offer one says so in its own way (a log line).
class TLobbyOutput {
public:
    virtual ~TLobbyOutput() = default;
    virtual void ShowMessage(const std::string& text) = 0;
    virtual void ShowOptions() = 0;
    // The profile window, for the client's player info.
    virtual void ShowProfile() = 0;
    // "LOBBY\STARTGAME": the combat screen shows the client's duel and comes
    // back to the lobby when it is over.
    virtual void StartDuel() = 0;
    // After a logout: a 400 ms transition from the lobby to the main menu.
    virtual void ShowMainMenu() = 0;
    // An event now (delayMs 0) or later.
    virtual void Signal(const std::string& name, TEventTag tag, int32_t delayMs) = 0;
    // The chat box: its text; emptied, with the focus taken from every
    // control; focused when no control has the focus.
    virtual std::string ChatBoxText() = 0;
    virtual void ClearChatBox() = 0;
    virtual void FocusChatBox() = 0;
    virtual int32_t ScreenWidth() = 0;
    // The lobby is the screen in use.
    virtual bool LobbyActive() = 0;
};

class TLobbyLogic {
public:
    // clock: milliseconds of the program's clock (TickCount when empty).
    TLobbyLogic(TLobbyClient& client, TLobbyChat& chat, TLobbyOutput& output,
                std::function<int64_t()> clock = {});

    // The screen's events ("UI\Lobby\...", "Lobby\...", the transport's
    // "NET\Conn\ConnectionBroken"); the first word "UI" is optional.
    void HandleEvent(const std::string& name, TEventTag tag);
    // "LOBBY\ADDSTRING", "LOBBY\USERENTERED", "LOBBY\USERLEFT" and
    // "LOBBY\ADDPROPOSAL", when the client raises them: the line is made from
    // the client's state at that moment.
    void OnChatNotice(const std::string& name, TEventTag tag);
    // A menu item for the player of that id (a proposal, the profile, a
    // private message); nothing when he has left meanwhile.
    void PerformMenuItem(int code, int32_t playerId);
    // A click on a chat link ("ACCEPT=3"): raises "LOBBY\ACCEPT" with 3.
    void FollowLink(const std::string& link);
    // The lobby is shown again: links of older lines name proposal entries
    // that new proposals reuse, so they stop being links.
    void RetireLinks();

    void AddChatLine(const std::string& text, int kind);
    std::string PrivateRecipient() const;

private:
    void SendChatLine(bool send);
    void AddProposalLine(int index);
    void MarkProposal(int index, TProposalMark mark);
    void Logout();
    void ConnectionLost();
    int64_t Now() const;

    TLobbyClient& client_;
    TLobbyChat& chat_;
    TLobbyOutput& output_;
    std::function<int64_t()> clock_;
    mutable std::mutex recipientLock_;  // guards recipient_ (read by the frame thread)
    std::string recipient_;             // the private recipient of the next line, or empty
    int64_t nextSendTime_ = 0;          // Send and Clear wait for it
};

}  // namespace orv
