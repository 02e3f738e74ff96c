// THeadlessPlayer: a lobby player without screens, on the real client code:
// it creates its account if asked, logs in, enters the lobby, finds an
// opponent (auto-search, or a proposal to a given name, and it accepts the
// proposals made to it), plays each duel with a move chooser and reports
// every result. It never blocks: the owner calls Poll often (every 10 ms or
// so), so one thread can drive many players. Used by orvandel-duel online,
// the lobby load check and the tests.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/events/event_manager.h"
#include "game/lobby/lobby_client.h"
#include "game/rules/duel.h"
#include "game/rules/random.h"

namespace orv {

// Chooses the moves of the duel's player to move. Start begins a choice;
// Poll returns the move once it is made (at once, or later for a search on
// another thread).
class TMoveChooser {
public:
    virtual ~TMoveChooser() = default;
    virtual void Start(const TDuel& duel) = 0;
    virtual std::optional<TMove> Poll() = 0;
};

// A legal move at random; the pass only when nothing else can be played.
class TRandomChooser : public TMoveChooser {
public:
    explicit TRandomChooser(uint64_t seed) : random_(seed) {}
    void Start(const TDuel& duel) override;
    std::optional<TMove> Poll() override { return move_; }

private:
    TRandomGenerator random_;
    std::optional<TMove> move_;
};

// One ply deep: the legal move after which the board is best for the mover
// (towers weigh most), ties broken at random. Quick, and it ends duels.
class TGreedyChooser : public TMoveChooser {
public:
    explicit TGreedyChooser(uint64_t seed) : random_(seed) {}
    void Start(const TDuel& duel) override;
    std::optional<TMove> Poll() override { return move_; }
    static int Score(const TDuel& duel, int player);

private:
    TRandomGenerator random_;
    std::optional<TMove> move_;
};

struct THeadlessOptions {
    std::string login, password;
    bool create = false;  // make the account first (an existing one is used)
    int portrait = 1;
    int games = 1;         // duels to play; 0 for ever
    std::string opponent;  // propose to this player; empty: auto-search
    std::function<std::unique_ptr<TMoveChooser>()> makeChooser;  // default: greedy
    int64_t proposeEveryMs = 2000;  // a proposal not taken up is made again
    int64_t connectWaitMs = 5200;
    bool seek = true;  // look for an opponent once in the lobby (see Seek)
    // A duel that has gone on this long is a stalemate: the player gives it
    // up at its next turn. 0: never.
    int giveUpAfterMoves = 0;
};

// One finished duel, seen from this player.
struct TPlayedDuel {
    int number = 0;
    std::string opponent;
    int localPlayer = 0;  // 0: moved first
    int winner = -1;      // player index in the dealt order
    bool won = false;
    std::string reason;        // "win", "surrender", "timeout", "illegal move", "stalemate"
    std::vector<TMove> moves;  // every move, slots in the dealt orientation
};

class THeadlessPlayer {
public:
    THeadlessPlayer(TLobbyClient& client, THeadlessOptions options);

    // Hooks for the client: pass these into its options before it is made.
    static TLobbyHooks Hooks(THeadlessPlayer*& player);

    // Advances the player; false once it is done (every duel played) or failed.
    bool Poll();
    bool Done() const { return phase_ == Finished; }
    bool Failed() const { return phase_ == Failure; }
    std::string FailureText() const { return failure_; }
    const std::vector<TPlayedDuel>& Results() const { return results_; }
    // Called for each result as it comes.
    std::function<void(const TPlayedDuel&)> onResult;
    // The texts of message boxes the client showed (errors from the server).
    std::vector<std::string> Messages();
    bool InDuel() const { return phase_ == Dueling; }
    bool InLobby() const { return phase_ == Lobby; }
    // Whether the player looks for an opponent while in the lobby.
    void Seek(bool on) { options_.seek = on; }
    bool LoggedIn() const { return client_.LoggedIn(); }

    void OnSignal(const std::string& name, TEventTag tag);
    void OnMessage(const std::string& text);

private:
    enum TPhase {
        Start,
        CreateConnecting,
        CreateWaiting,
        LoginDisconnecting,
        LoginConnecting,
        LoginWaiting,
        Lobby,
        Dueling,
        Leaving,  // the last messages go out before the logout
        Finished,
        Failure,
    };
    struct TEvent {
        std::string name;
        TEventTag tag;
    };

    void Fail(const std::string& text);
    bool Connecting(int64_t now);
    void HandleEvents();
    void InLobby(int64_t now);
    void StartDuel();
    void PlayDuel();
    void EndDuel(int winner, const std::string& reason);

    TLobbyClient& client_;
    THeadlessOptions options_;
    TPhase phase_ = Start;
    std::string failure_;
    int64_t phaseSince_ = 0;
    int connectTries_ = 0;

    std::mutex mutex_;  // guards events_ and messages_ (filled by other threads)
    std::deque<TEvent> events_;
    std::vector<std::string> messages_;

    std::unique_ptr<TMoveChooser> chooser_;
    bool choosing_ = false;
    TDuel duel_;
    int local_ = 0;
    std::string opponentName_;
    std::vector<TMove> moves_;
    int64_t lastProposal_ = 0;
    bool searching_ = false;
    std::vector<TPlayedDuel> results_;
};

}  // namespace orv
