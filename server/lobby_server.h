// TLobbyServer: the lobby server of orvandel-lobbyd. One network on one UDP
// port takes every client's connection; the server logs players in against
// their Argon2id hashes, keeps the lobby (player list, chat, proposals,
// auto-search), deals every online duel with the rules library, checks and
// passes on every move against its own copy of the duel, runs the turn timer,
// decides and stores every result and updates the levels.
//
// Threads: everything runs on the thread that calls Step (the loop), but for
// the password hasher's workers. Step is also what tests call, with a manual
// clock and an in-memory network.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engine/net/net_types.h"
#include "engine/platform/net/datagram_socket.h"
#include "game/lobby/protocol_password.h"
#include "game/rules/duel.h"
#include "server/account_store.h"
#include "server/login_throttle.h"
#include "server/password_hasher.h"
#include "server/request_limits.h"
#include "server/server_config.h"

namespace orv {

class TNetwork;

// Figures of a running server.
struct TServerStats {
    size_t sessions = 0;  // connections
    size_t loggedIn = 0;
    size_t duels = 0;  // running now
    uint64_t messagesIn = 0;
    uint64_t messagesOut = 0;
    uint64_t duelsStarted = 0;
    uint64_t duelsFinished = 0;
    uint64_t moves = 0;
    uint64_t refused = 0;          // client messages refused by a check
    uint64_t throttled = 0;        // requests of logged-in players past their budget
    uint64_t loginsDelayed = 0;    // login tries refused while their account or address waits
    uint64_t accountsRefused = 0;  // new accounts past the address's hourly quota
    uint64_t guestsRefused = 0;    // sessions cut at once: their address had its guests
    size_t passwordJobs = 0;       // waiting or running in the hasher
};

class TLobbyServer {
public:
    // The server takes the socket; clock: milliseconds (empty: TickCount).
    TLobbyServer(const TServerConfig& config, const TServerKeyPair& key, TAccountStore& store,
                 std::unique_ptr<TDatagramSocket> socket, TNetClock clock = {});
    ~TLobbyServer();
    TLobbyServer(const TLobbyServer&) = delete;
    TLobbyServer& operator=(const TLobbyServer&) = delete;

    // One pass: the network's pass, then every event it reported, finished
    // password jobs, the turn timers and closing connections.
    void Step();
    // Steps every 10 ms until stop becomes true, then says goodbye to everybody.
    void Run(const std::atomic<bool>& stop);
    // Disconnects every client (the disconnects go out on the next Step).
    void DisconnectAll();

    uint16_t Port() const;
    TServerStats Stats() const;
    TNetwork& Network() { return *network_; }

private:
    struct TSession {
        TConnectionId conn = NoConnection;
        enum TPhase { Fresh, Checking, LoggedIn, Closing } phase = Fresh;
        int64_t since = 0;     // when the connection came
        uint32_t address = 0;  // the client's IPv4 address then
        bool guest = false;    // counted among its address's sessions not logged in
        int failures = 0;      // failed logins in this session
        TRequestBudget budget;
        int64_t closeAt = 0;  // Closing: disconnect by then at the latest
        uint64_t job = 0;     // the password job under way
        uint8_t jobType = 0;  // the message that started it (10 or 11)
        std::string jobLogin;
        TProfile jobProfile;  // new account: the profile it starts with
        int32_t accountId = 0;
        std::string login;
        int32_t level = 1;
        int32_t portrait = 1;
        bool inLobby = false;
        bool searching = false;
        int64_t duelId = 0;  // the duel the player is in (running or over), 0 when free
        int32_t opponentId = 0;
    };

    struct TServerDuel {
        int64_t id = 0;
        uint8_t kind = 0;
        int32_t accounts[2] = {0, 0};  // player 0 moves first
        TDuel duel;
        std::vector<TMove> moves;  // in the dealt orientation
        int moved[2] = {0, 0};     // moves each player made
        int64_t deadline = 0;      // the player to move must have moved by then
        bool warned = false;
        int64_t started = 0;  // Unix seconds
    };

    using TProposalKey = std::tuple<int32_t, int32_t, uint8_t>;  // proposer, target, kind

    int64_t Now() const;
    void OnEvent(const TNetEvent& e);
    void HandleEvent(const TNetEvent& e);
    void HandleMessage(TSession& s, const uint8_t* m, size_t n);
    void HandleLogin(TSession& s, const uint8_t* m, size_t n);
    void HandleNewAccount(TSession& s, const uint8_t* m, size_t n);
    void FinishJobs();
    void CompleteLogin(TSession& s, const TAccount& account);
    void CompleteNewAccount(TSession& s, const THashResult& r);
    void Answer(TSession& s, uint8_t type, uint8_t code);
    void Error(TSession& s, uint8_t code);
    void Refuse(TSession& s, const std::string& why);

    void HandleEnterLobby(TSession& s);
    void SendPlayerList(TSession& s);
    void HandlePlayerInfo(TSession& s, const uint8_t* m, size_t n);
    void HandleProfile(TSession& s, const uint8_t* m, size_t n);
    void HandleChat(TSession& s, const uint8_t* m, size_t n);
    void HandlePrivateChat(TSession& s, const uint8_t* m, size_t n);
    // A request of the kind within the player's budget; past it, false and counted.
    bool Allowed(TSession& s, TRequestKind kind);
    void Unguest(TSession& s);
    std::string AddressOf(const TSession& s) const;
    void HandlePropose(TSession& s, const uint8_t* m, size_t n);
    void HandleAccept(TSession& s, const uint8_t* m, size_t n);
    void HandleReject(TSession& s, const uint8_t* m, size_t n);
    void HandleCancel(TSession& s, const uint8_t* m, size_t n);
    void HandleSearch(TSession& s, bool on);
    void DropProposalsOf(int32_t account, int32_t partner);
    void StopSearching(TSession& s, bool tell);

    void StartDuel(TSession& a, TSession& b, uint8_t kind);
    void HandleDuelMessage(TSession& s, const uint8_t* m, size_t n);
    void HandleMove(TSession& s, TServerDuel& d, int player, const uint8_t* m, size_t n);
    void Forfeit(TServerDuel& d, int player, uint8_t code, const std::string& reason);
    void FinishDuel(int64_t duelId, int winner, const std::string& reason);
    void CheckTimers();
    TServerDuel* RunningDuel(const TSession& s, int* player);

    void EndSession(TSession& s, const std::string& why);
    void CloseSession(TSession& s, const std::string& why);
    void CloseDueSessions();
    void LeaveLobby(TSession& s);

    void Send(const TSession& s, const std::vector<uint8_t>& m);
    void Send(TConnectionId conn, const std::vector<uint8_t>& m);
    void SendToLobby(const std::vector<uint8_t>& m, const TSession* except,
                     const TSession* except2 = nullptr);
    TSession* SessionOf(int32_t accountId);
    TSession* SessionByName(const std::string& login);
    std::vector<uint8_t> EnteredMessage(const TSession& s) const;

    TServerConfig config_;
    TAccountStore& store_;
    TNetClock clock_;
    std::unique_ptr<TPasswordHasher> hasher_;
    std::unique_ptr<TNetwork> network_;
    std::vector<TNetEvent> events_;             // reported by the network's pass, handled after it
    TLoginThrottle accountThrottle_;            // failed logins by account name
    TLoginThrottle addressThrottle_;            // and by address
    THourlyQuota newAccounts_;                  // accounts made by address
    std::unordered_map<uint32_t, int> guests_;  // sessions not logged in, by address
    struct TJobOwner {
        TConnectionId conn = NoConnection;
        int32_t account = 0;  // a login's account, when it exists
    };
    std::unordered_map<uint64_t, TJobOwner> jobs_;  // password jobs under way
    std::unordered_map<int32_t, int> checking_;     // login jobs under way, by account
    int64_t nextSummary_ = 0;                       // the log's summaries are due

    std::unordered_map<TConnectionId, TSession> sessions_;
    std::map<int32_t, TConnectionId> online_;          // logged-in accounts, by id
    std::unordered_map<std::string, int32_t> byName_;  // upper-case login -> account
    std::set<TProposalKey> proposals_;
    std::vector<int32_t> searchers_;                  // in the order they asked
    std::unordered_map<int64_t, TServerDuel> duels_;  // running duels
    int64_t nextDuelId_ = 1;
    TServerStats stats_;
};

}  // namespace orv
