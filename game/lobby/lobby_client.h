// TLobbyClient: the game's side of the conversation with the lobby server:
// connecting, logging in, creating an account, the lobby's player list,
// duel and training proposals, chat, profiles, the start of an online duel
// and its moves. It owns one TConnection, turns every received message into
// updates of its state and into named events for the screens ("LOBBY\...",
// "COMBAT\...", "INETSERVICE\..."), and offers one send operation per client
// message. The game keeps one (LobbyClient()) on the program's network; tools
// and tests make their own on networks of their own.
//
// Threads: received messages are handled where the connection's events are
// handled (the control thread for the program's client). The lists, the
// proposal tables and the message buffer are guarded by the protocol lock,
// Lock(), which the lobby screen also holds while it draws the player list.
// Events and message boxes are raised after the lock is released, so a
// handler never waits for another lock while holding it. Login and
// CreateAccount block (worker threads "loginproc" and "newaccproc"); they poll
// the protocol state, which only the received-message handling changes.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/lock.h"
#include "engine/events/event_manager.h"
#include "engine/net/net_types.h"
#include "game/lobby/protocol_password.h"
#include "game/lobby/protocol_records.h"
#include "game/rules/duel.h"
#include "game/rules/duel_records.h"

namespace orv {

class TConnection;
class TControlFile;
class TNetwork;

// The server asked for when server.cfg names none.
constexpr const char* DefaultLobbyServer = "lobby.orvandel.net:4996";
constexpr uint16_t LobbyServerPort = 4996;
constexpr int LobbySendDelayMs = 20;

// One player of the lobby list.
struct TChatPlayer {
    int32_t id = 0;
    std::string name;
    int32_t level = 0;
    int32_t partner = 0;  // the opponent's id while in a duel, else 0
    bool operator==(const TChatPlayer&) const = default;
};

// A proposal entry; free when playerId is 0.
struct TProposalEntry {
    uint8_t kind = 0;  // ProposeDuel, or any other value for a training
    int32_t playerId = 0;
    bool Free() const { return playerId == 0; }
};

enum TProtocolState : int32_t {
    psIdle = 0,
    psConnecting = 1,
    psPreparing = 2,  // connected, preparing login or account data
    psWaiting = 3,    // waiting for the server's answer
    psAccepted = 4,
    psRefused = -4,  // LastRefusal() holds the server's code and text
    psLoggedIn = 5,
    psNoAddress = -1,
    psNoReply = -2,
    psBroken = -10,
};

// The fields of the new-account window.
struct TNewAccountFields {
    std::string login, password, confirm;
    std::string fullName, email, location;
    std::string age;   // as typed; 0 when it is not a number
    int portrait = 1;  // 1..the number of portraits
};

// What the client asks of the program around it. Every hook may be empty.
struct TLobbyHooks {
    std::function<void(const std::string& name, TEventTag tag)> signal;  // default: Signal
    std::function<void(const std::string& text)> showMessage;            // default: ShowMessageBox
    std::function<void()> closeMessage;  // the connecting message, once logged in
    // After the account was made: the new-game screen puts the login into
    // "NewGame\Login" and gives the focus to "NewGame\password".
    std::function<void(const std::string& login)> accountCreated;
};

struct TLobbyClientOptions {
    // Null: the program's network (started on the first connect, its events
    // through the event manager, handled by the thread that made the client).
    // Otherwise the owner runs that network and hands its events to
    // HandleNetEvent.
    TNetwork* network = nullptr;
    std::string serverConfigPath = "server.cfg";
    std::string defaultServer = DefaultLobbyServer;
    // Used instead of server.cfg's first line when not empty.
    std::string serverAddress;
    // Used instead of server.cfg's key line when set.
    std::optional<TServerPublicKey> serverKey;
    TLookupDigest lookupDigest{};
    // Where a successful login writes "Player\LastLogin" (game.ctl), if set.
    TControlFile* settings = nullptr;
    TLobbyHooks hooks;
    bool useDefaultHooks = true;  // fill empty signal and showMessage hooks
};

// An online duel as the server's start message set it up: the duel in the
// orientation the server dealt (player 0 moves first), and which player this
// computer is.
struct TOnlineDuel {
    TDuel duel;
    int localPlayer = 0;
    int32_t opponentId = 0;
    int32_t ownPortrait = 0;
    int32_t opponentPortrait = 0;
};

class TLobbyClient {
public:
    explicit TLobbyClient(TLobbyClientOptions options = {});
    ~TLobbyClient();
    TLobbyClient(const TLobbyClient&) = delete;
    TLobbyClient& operator=(const TLobbyClient&) = delete;

    // Set up by the program before the first connect: the screens' hooks
    // (empty ones keep what is there), the digest of lookup.dat once the main
    // menu has read it, game.ctl for "Player\LastLogin", and where server.cfg
    // lies (beside the working copy of game.ctl).
    void SetHooks(const TLobbyHooks& hooks);
    void SetLookupDigest(const TLookupDigest& digest);
    void SetSettings(TControlFile* settings);
    void SetServerConfigPath(const std::string& path);

    // ---- operations ----
    // Connects (three requests within 5200 ms); false with a message box and
    // "INETSERVICE\CANTCONNECT" or "INETSERVICE\NOREPLY" when it cannot.
    bool ConnectToServer();
    // Blocking, for a worker thread: logs in and enters the lobby, or shows
    // the server's refusal. EError "Too long string!" for a password of 31
    // characters or more.
    void Login(const std::string& login, const std::string& password);
    // Blocking: checks the fields, sends the new account and shows the answer.
    void CreateAccount(const TNewAccountFields& fields);
    void Logout();
    void EnterLobby();
    void SetAutoSearch(bool on);
    // Index 1..100 of the own proposal, 0 when all are in use.
    int Propose(int32_t playerId, uint8_t kind);
    void AcceptProposal(int index);
    void RejectProposal(int index);
    void CancelProposal(int index);
    void RequestPlayerInfo(int32_t playerId);
    void UpdateProfile(const TProfile& profile);
    // A move of this computer's player; slot as the duel numbers it (this
    // side may be player 1). power: the mover's power in the card's book
    // after paying.
    void SendTurn(int card, int slot, int power);
    void SendSurrender();
    // recipient: a name, empty for everybody, or OpponentRecipient() for the
    // duel opponent.
    void SendChat(const std::string& text, const std::string& recipient);
    static std::string OpponentRecipient() { return std::string(1, '\0'); }
    // At the end of the program: disconnects, waits 50 ms, stops the network.
    void ShutdownNetwork();

    // ---- the same in steps, for callers that must not block ----
    // Connecting up to the first connection request (network, address, the
    // connecting message); false when the address cannot be resolved
    // (reported as ConnectToServer does).
    bool StartConnect();
    void RepeatConnect();  // the request again
    void GiveUpConnect();  // reports that the server did not answer
    bool IsConnected() const;
    // A disconnect waits for the network's next pass; a connect asked for
    // before it has gone out is ignored.
    bool Disconnecting() const;
    // Outgoing datagrams not yet acknowledged (0 when not connected).
    size_t QueuedDatagrams() const;
    // Builds and sends the login record (state 3). EError "Too long string!";
    // false (with a message box) when the server's key is not known.
    bool SendLogin(const std::string& login, const std::string& password);
    // What follows the server's answer: logged in (the last login kept, the
    // lobby entered), or the refusal shown, or the broken connection closed.
    void FinishLogin();
    // Checks the fields (message box and false on the first failure).
    bool CheckNewAccount(const TNewAccountFields& fields);
    bool SendNewAccount(const TNewAccountFields& fields);
    void FinishNewAccount();
    void Disconnect();

    // ---- received messages ----
    // From the owner's network listener (custom network only).
    void HandleNetEvent(const TNetEvent& event);
    // One received message, as the connection delivered it.
    void Dispatch(const uint8_t* data, size_t size);

    // ---- state ----
    TMyCriticalSection& Lock() const { return lock_; }
    int32_t State() const { return state_.load(); }
    bool LoggedIn() const { return loggedIn_.load(); }
    std::string OwnLogin() const;
    int32_t OwnPlayerId() const;
    // Under Lock(): index 0 is this player, free players next, players in a
    // duel last, in pairs of opponents.
    const std::vector<TChatPlayer>& Players() const { return players_; }
    std::vector<TChatPlayer> PlayersCopy() const;
    int PlayerIndex(int32_t id) const;                 // -1 when not listed
    TProposalEntry IncomingProposal(int index) const;  // 1..100
    TProposalEntry OwnProposal(int index) const;
    bool AutoSearch() const;
    // The text of the last chat message received.
    std::string ChatText() const;
    // Chat texts and the names of players who entered or left, in the order
    // of their events, for handlers that run after the list has moved on
    // (queued handlers): one entry per "LOBBY\ADDSTRING", "COMBAT\CHATMSG",
    // "Combat\ChatMsg" and per "LOBBY\USERENTERED", "LOBBY\USERLEFT".
    bool TakeChatText(std::string& text);
    bool TakePlayerNotice(std::string& name);
    // The last move received, its slot mirrored to this side's view (the
    // opponent as player 1).
    TTurnData TurnData() const;
    // The opponent's move not yet taken, its slot as the duel numbers it.
    std::optional<TTurnData> TakeOpponentMove();
    TPlayerInfo PlayerInfo() const;
    void SetPlayerInfo(const TPlayerInfo& info);
    // The duel of the last start message ("LOBBY\STARTGAME").
    std::optional<TOnlineDuel> OnlineDuel() const;
    // Code + ": " + text of the last refusal (10, 11) or error message (14, 16).
    std::string LastServerError() const;
    std::string ServerAddress() const;
    TConnectionId ConnectionId() const;

private:
    struct TNotice {
        enum TKind { Event, Message, CloseMessage } kind = Event;
        std::string text;
        TEventTag tag = 0;
    };

    TNetwork& Network() const;
    void EnsureConnection();
    bool BuildLogin(const std::string& login, const std::string& password,
                    std::vector<uint8_t>& message);
    void SendBuiltLogin(const std::string& login, const std::vector<uint8_t>& message);
    bool BuildNewAccount(const TNewAccountFields& fields, std::vector<uint8_t>& message);
    void SendBuiltNewAccount(const std::string& login, const std::vector<uint8_t>& message);
    void ReadServerConfig();
    // The login and new-account messages carry the password: they go out
    // with SendPrivate, so no log ever shows them.
    void Send(const std::vector<uint8_t>& message, TSendFlags flags = SendNormal);
    void SendProposalMessage(uint8_t type, uint8_t kind, int32_t id);
    // Under the lock: queue an event or a box for after the lock.
    void Raise(const std::string& name, TEventTag tag);
    void Box(const std::string& text);
    void Flush();
    void ShowNow(const std::string& text);
    void SignalNow(const std::string& name, TEventTag tag);
    void PushBounded(std::deque<std::string>& q, const std::string& s);
    void WaitWhileWaiting();

    void HandleDuelMessage(const uint8_t* m, size_t n);
    void HandleAnswer(const uint8_t* m, size_t n);
    void HandleServerError(const uint8_t* m, size_t n);
    void HandlePlayerList(const uint8_t* m, size_t n);
    void HandlePlayerEntered(const uint8_t* m, size_t n);
    void HandlePlayerLeft(const uint8_t* m, size_t n);
    void HandleChat(uint8_t type, const uint8_t* m, size_t n);
    void HandleDuelStarted(const uint8_t* m, size_t n);
    void HandleProposal(const uint8_t* m, size_t n);
    void HandleProposalAnswer(uint8_t type, const uint8_t* m, size_t n);
    void HandleDuelStart(const uint8_t* m, size_t n);
    static std::string CodeAndText(const uint8_t* m, size_t n);

    TLobbyClientOptions options_;
    mutable TMyCriticalSection lock_{"Protocol"};

    // Guarded by lock_:
    std::unique_ptr<TConnection> connection_;  // made on the first connect
    bool networkStarted_ = false;
    TNetAddress peer_;
    std::vector<uint8_t> buffer_;  // the message being built, or the last received
    std::string serverAddress_;
    std::optional<TServerPublicKey> serverKey_;
    std::string ownLogin_;
    std::string typedLogin_;  // the login as typed, for "Player\LastLogin"
    int32_t ownId_ = 0;
    std::vector<TChatPlayer> players_;
    TProposalEntry incoming_[MaxProposals + 1];
    TProposalEntry own_[MaxProposals + 1];
    bool autoSearch_ = false;
    std::string chatText_;
    std::deque<std::string> chatTexts_;
    std::deque<std::string> playerNotices_;
    TTurnData turnData_;
    std::optional<TTurnData> opponentMove_;
    TPlayerInfo playerInfo_;
    std::optional<TOnlineDuel> duel_;
    std::string lastError_;
    std::vector<TNotice> notices_;

    std::atomic<int32_t> state_{psIdle};
    std::atomic<bool> loggedIn_{false};
    std::atomic<TConnectionId> connectionId_{NoConnection};
    int64_t connectStart_ = 0;
};

// The program's client on the program's network; make it first on the
// control thread, which then handles its connection's events.
TLobbyClient& LobbyClient();

}  // namespace orv
