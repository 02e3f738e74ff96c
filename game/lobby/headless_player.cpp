/*
 * Plays lobby duels without a screen by moving a TLobbyClient through phases: optional account
 * creation, login, lobby, duel, leaving. Poll first handles the signals that the hooks queued
 * under mutex_, then does one step of the current phase and returns. A started duel is copied into
 * duel_, where both sides' moves are applied in turn; own moves come from a chooser and go out
 * through the client. EndDuel records the result and goes back to the lobby, or leaves when enough
 * duels are played. An exception in a phase's step ends the player through Fail.
 */
#include "game/lobby/headless_player.h"

#include "engine/core/clock.h"
#include "engine/core/exceptions.h"
#include "engine/core/log.h"
#include "engine/core/text_utils.h"
#include "game/lobby/protocol_messages.h"
#include "game/rules/duel_records.h"

namespace orv {
namespace {

// Milliseconds since the phase began; the final limit is options_.connectWaitMs.
constexpr int64_t ConnectRetries[] = {1500, 3000};
constexpr int64_t SearchAgainMs = 1000;
constexpr int64_t LeaveWaitMs = 10000;

}  // namespace

// ---------------------------------------------------------------------------
// Choosers

void TRandomChooser::Start(const TDuel& duel) {
    std::vector<TMove> moves = duel.LegalMoves();
    if (moves.size() > 1) moves.erase(moves.begin());  // the pass comes first
    move_ = moves.empty() ? TMove{} : moves[random_.Next(static_cast<int>(moves.size()))];
}

// Own slots count plus, the other side's minus. A tower with 10 HP is worth 60, another occupied
// slot with 4 HP and 3 attack 4 + 2 * 3 = 10; a decided duel is meant to outweigh such sums by
// far.
int TGreedyChooser::Score(const TDuel& d, int player) {
    if (d.Winner >= 0) return d.Winner == player ? 1000000 : -1000000;
    int score = 0;
    for (int s = 1; s <= SlotCount; ++s) {
        const TSlot& slot = d.Slots[s];
        if (!slot.Occupied()) continue;
        int value =
            s == TDuel::TowerSlot(TDuel::SideOf(s)) ? 6 * slot.HP : slot.HP + 2 * slot.Attack;
        score += slot.Owner == player ? value : -value;
    }
    return score;
}

void TGreedyChooser::Start(const TDuel& duel) {
    int mover = duel.CurPlayer;
    std::vector<TMove> best;
    int bestScore = 0;
    for (const TMove& m : duel.LegalMoves()) {
        TDuel next = duel;
        try {
            next.MakeMove(m.Card, m.Slot);
        } catch (const std::exception&) {
            continue;
        }
        // Passing costs 3 points: a pass that leaves the board at 20 counts 17, so a card leading
        // to 18 is preferred.
        int score = Score(next, mover) - (m.Card == SkipCard ? 3 : 0);
        // The empty test lets the first move in even with a negative score, which would not beat
        // the initial 0.
        if (best.empty() || score > bestScore) {
            best.assign(1, m);
            bestScore = score;
        } else if (score == bestScore) {
            best.push_back(m);
        }
    }
    move_ = best.empty() ? TMove{} : best[random_.Next(static_cast<int>(best.size()))];
}

// ---------------------------------------------------------------------------
// The player

THeadlessPlayer::THeadlessPlayer(TLobbyClient& client, THeadlessOptions options)
    : client_(client), options_(std::move(options)) {
    if (!options_.makeChooser) {
        // The login's hash separates players made in the same tick, and seed++ gives the next
        // duel's chooser another seed.
        uint64_t seed =
            static_cast<uint64_t>(TickCount()) ^ std::hash<std::string>{}(options_.login);
        options_.makeChooser = [seed]() mutable {
            return std::make_unique<TGreedyChooser>(seed++);
        };
    }
}

// The lambdas hold a reference to the caller's pointer variable, so the client can be made before
// the player; signals are dropped while it is null. That variable must live as long as the hooks.
TLobbyHooks THeadlessPlayer::Hooks(THeadlessPlayer*& player) {
    TLobbyHooks hooks;
    hooks.signal = [&player](const std::string& name, TEventTag tag) {
        if (player) player->OnSignal(name, tag);
    };
    hooks.showMessage = [&player](const std::string& text) {
        if (player) player->OnMessage(text);
    };
    return hooks;
}

void THeadlessPlayer::OnSignal(const std::string& name, TEventTag tag) {
    std::lock_guard guard(mutex_);
    // Just queued here, since another thread may call; the upper case lets HandleEvents compare
    // names exactly.
    events_.push_back({UpperCase(name), tag});
}

void THeadlessPlayer::OnMessage(const std::string& text) {
    std::lock_guard guard(mutex_);
    messages_.push_back(text);
}

// Hands over the texts and empties the list, so a text is returned once; Poll itself takes them
// when the account cannot be sent.
std::vector<std::string> THeadlessPlayer::Messages() {
    std::lock_guard guard(mutex_);
    std::vector<std::string> out;
    out.swap(messages_);
    return out;
}

void THeadlessPlayer::Fail(const std::string& text) {
    failure_ = text;
    phase_ = Failure;
    client_.Disconnect();
}

// True once connected. Otherwise the time spent in this phase decides: at 1600 ms the first repeat
// goes out, at 2000 nothing happens since the second is due at 3000, and from connectWaitMs on,
// with both repeats used, the player fails.
bool THeadlessPlayer::Connecting(int64_t now) {
    if (client_.IsConnected()) return true;
    int64_t waited = now - phaseSince_;
    if (connectTries_ < 2 && waited >= ConnectRetries[connectTries_]) {
        client_.RepeatConnect();
        ++connectTries_;
    } else if (waited >= options_.connectWaitMs) {
        client_.GiveUpConnect();
        Fail("no answer from the server " + client_.ServerAddress());
    }
    return false;
}

bool THeadlessPlayer::Poll() {
    if (phase_ == Finished || phase_ == Failure) return false;
    HandleEvents();
    if (phase_ == Finished || phase_ == Failure) return false;
    int64_t now = TickCount();
    auto enter = [&](TPhase p) {
        phase_ = p;
        phaseSince_ = now;
        connectTries_ = 0;
    };
    try {
        switch (phase_) {
            case Start:
                if (!options_.create) {
                    enter(LoginDisconnecting);
                    break;
                }
                if (!client_.StartConnect()) return Fail("cannot find the server"), false;
                enter(CreateConnecting);
                break;
            case CreateConnecting: {
                if (!Connecting(now)) break;
                TNewAccountFields f;
                f.login = options_.login;
                f.password = f.confirm = options_.password;
                f.portrait = options_.portrait;
                if (!client_.SendNewAccount(f)) {
                    // A field that failed the check was explained through showMessage, so the
                    // newest text is the reason.
                    std::vector<std::string> m = Messages();
                    return Fail(m.empty() ? "the account cannot be made" : m.back()), false;
                }
                enter(CreateWaiting);
                break;
            }
            case CreateWaiting: {
                int32_t s = client_.State();
                if (s == psWaiting) break;
                std::string error = client_.LastServerError();
                client_.FinishNewAccount();
                // An existing name counts as success and goes on to the login. The colon keeps a
                // code such as 5 from matching an error that begins with 51.
                bool taken =
                    s == psRefused && error.rfind(std::to_string(leNameTaken) + ":", 0) == 0;
                if (s != psAccepted && !taken)
                    return Fail(s == psRefused ? "account refused: " + error : "connection broken"),
                           false;
                enter(LoginDisconnecting);
                break;
            }
            case LoginDisconnecting:
                // StartConnect is content with a link that is still up, so the old one must be
                // gone first, or the login would go out on a closing link.
                if (client_.IsConnected() || client_.Disconnecting()) break;
                if (!client_.StartConnect()) return Fail("cannot find the server"), false;
                enter(LoginConnecting);
                break;
            case LoginConnecting:
                if (!Connecting(now)) break;
                if (!client_.SendLogin(options_.login, options_.password))
                    return Fail("the server's key is not known (server.cfg)"), false;
                enter(LoginWaiting);
                break;
            case LoginWaiting: {
                // Kept because FinishLogin turns psAccepted into psLoggedIn and enters the lobby.
                int32_t s = client_.State();
                if (s == psWaiting) break;
                std::string error = client_.LastServerError();
                client_.FinishLogin();
                if (client_.State() != psLoggedIn)
                    return Fail(s == psRefused ? "login refused: " + error : "connection broken"),
                           false;
                enter(Lobby);
                lastProposal_ = 0;
                searching_ = false;
                break;
            }
            case Lobby:
                if (!client_.LoggedIn()) return Fail("connection to the server broken"), false;
                InLobby(now);
                break;
            case Dueling:
                if (!client_.LoggedIn()) return Fail("connection to the server broken"), false;
                PlayDuel();
                break;
            case Leaving:
                // A logout drops what is not yet delivered: the last move must arrive first.
                if (client_.QueuedDatagrams() > 0 && now - phaseSince_ < LeaveWaitMs) break;
                client_.Logout();
                phase_ = Finished;
                break;
            default:
                break;
        }
    } catch (const std::exception& e) {
        Fail(ExceptionMessage(e));
    }
    return phase_ != Finished && phase_ != Failure;
}

void THeadlessPlayer::HandleEvents() {
    std::deque<TEvent> events;
    {
        std::lock_guard guard(mutex_);
        // Swapped out so that the handlers run without mutex_; a signal raised on this thread
        // during one would otherwise lock it twice.
        events.swap(events_);
    }
    for (const TEvent& e : events) {
        if (phase_ == Finished || phase_ == Failure) return;
        if (e.name == "LOBBY\\STARTGAME") {
            StartDuel();
        } else if (e.name == "LOBBY\\ADDPROPOSAL" && phase_ == Lobby) {
            // The tag is the place in the incoming table. A sender who is not listed gets an empty
            // name and so matches no wanted opponent.
            TProposalEntry p = client_.IncomingProposal(static_cast<int>(e.tag));
            int index = client_.PlayerIndex(p.playerId);
            std::string from = index >= 0 ? client_.PlayersCopy()[index].name : "";
            if (options_.opponent.empty() || SameText(from, options_.opponent))
                client_.AcceptProposal(static_cast<int>(e.tag));
        } else if (e.name == "LOBBY\\AUTOSEARCHOFF") {
            searching_ = false;
        } else if (phase_ == Dueling && e.name == "COMBAT\\SURRENDERED") {
            EndDuel(local_, "surrender");
        } else if (phase_ == Dueling && e.name == "COMBAT\\TIMEOUT") {
            if (e.tag == TimeoutYouLost) EndDuel(1 - local_, "timeout");
            if (e.tag == TimeoutOpponentLost) EndDuel(local_, "timeout");
        }
    }
}

void THeadlessPlayer::InLobby(int64_t now) {
    if (!options_.seek) return;
    if (options_.opponent.empty()) {
        // While searching_ is set nothing is sent. AUTOSEARCHOFF clears it, and the one-second gap
        // then keeps repeated endings from turning into a stream of requests.
        if (!searching_ && now - lastProposal_ >= SearchAgainMs) {
            client_.SetAutoSearch(true);
            searching_ = true;
            lastProposal_ = now;
        }
        return;
    }
    // Zero means no proposal yet in this stay. The time moves on only when one is made, so an
    // absent opponent is looked for at each call.
    if (lastProposal_ != 0 && now - lastProposal_ < options_.proposeEveryMs) return;
    std::vector<TChatPlayer> players = client_.PlayersCopy();
    for (size_t i = 1; i < players.size(); ++i) {
        const TChatPlayer& p = players[i];
        if (!SameText(p.name, options_.opponent) || p.partner != 0) continue;
        uint8_t kind = LevelsClose(players[0].level, p.level) ? ProposeDuel : ProposeTraining;
        // Propose sends nothing while the same entry is still open, so old ones are cancelled
        // before asking again.
        for (int k = 1; k <= MaxProposals; ++k) {
            TProposalEntry own = client_.OwnProposal(k);
            if (own.playerId == p.id) client_.CancelProposal(k);
        }
        client_.Propose(p.id, kind);
        lastProposal_ = now;
        return;
    }
}

void THeadlessPlayer::StartDuel() {
    std::optional<TOnlineDuel> od = client_.OnlineDuel();
    if (!od) return;
    duel_ = od->duel;
    local_ = od->localPlayer;
    opponentName_ = duel_.Players[1 - local_].PlayerName.Str();
    moves_.clear();
    chooser_ = options_.makeChooser();
    choosing_ = false;
    searching_ = false;
    phase_ = Dueling;
}

void THeadlessPlayer::PlayDuel() {
    if (duel_.Winner >= 0) return EndDuel(duel_.Winner, "win");
    if (duel_.CurPlayer == local_) {
        // moves_ holds both sides' moves, and the limit is tested at own turns only.
        if (options_.giveUpAfterMoves > 0 &&
            static_cast<int>(moves_.size()) >= options_.giveUpAfterMoves) {
            client_.SendSurrender();
            return EndDuel(1 - local_, "stalemate");
        }
        // One Start per choice; while the chooser has no move yet, later calls come back here and
        // just ask again.
        if (!choosing_) {
            chooser_->Start(duel_);
            choosing_ = true;
        }
        std::optional<TMove> m = chooser_->Poll();
        if (!m) return;
        choosing_ = false;
        // A chooser's mistake never reaches the server.
        if (!duel_.IsLegalMove(m->Card, m->Slot)) m = TMove{};
        // Taken before MakeMove, as it describes the move in the current position. Its slot goes
        // to the duel, the record and the server alike, so the three agree.
        TTurnData t = TurnDataForMove(duel_, m->Card, m->Slot);
        duel_.MakeMove(m->Card, t.Slot);
        moves_.push_back({m->Card, t.Slot});
        client_.SendTurn(m->Card, t.Slot, t.Power);
    } else {
        std::optional<TTurnData> t = client_.TakeOpponentMove();
        if (!t) return;
        std::string error = duel_.MoveError(t->Card, t->Slot);
        // The two boards no longer agree, so the duel cannot go on: no result is recorded and the
        // player stops as failed.
        if (!error.empty()) {
            client_.SendSurrender();
            return Fail("the opponent's move " + std::to_string(t->Card) + " to " +
                        std::to_string(t->Slot) + " is not legal here: " + error);
        }
        TTurnData normal = TurnDataForMove(duel_, t->Card, t->Slot);
        duel_.MakeMove(t->Card, normal.Slot);
        moves_.push_back({t->Card, normal.Slot});
    }
    if (duel_.Winner >= 0) EndDuel(duel_.Winner, "win");
}

void THeadlessPlayer::EndDuel(int winner, const std::string& reason) {
    TPlayedDuel r;
    r.number = static_cast<int>(results_.size()) + 1;
    r.opponent = opponentName_;
    r.localPlayer = local_;
    r.winner = winner;
    r.won = winner == local_;
    r.reason = reason;
    r.moves = moves_;
    chooser_.reset();
    choosing_ = false;
    // Stored before the callback, so onResult already finds this duel in Results.
    results_.push_back(r);
    if (onResult) onResult(r);
    if (options_.games > 0 && static_cast<int>(results_.size()) >= options_.games) {
        phase_ = Leaving;
        // Starts the time limit that Leaving puts on undelivered datagrams.
        phaseSince_ = TickCount();
        return;
    }
    client_.EnterLobby();
    phase_ = Lobby;
    lastProposal_ = 0;
    searching_ = false;
}

}  // namespace orv
