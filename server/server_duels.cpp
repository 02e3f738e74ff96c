// The online duels of TLobbyServer: the deal, the start messages, the moves
// checked against the server's own copy and passed on, the turn timer and the
// result.
#include <algorithm>
#include <chrono>

#include "engine/core/exceptions.h"
#include "engine/core/log.h"
#include "engine/platform/net/os_random.h"
#include "game/lobby/protocol_messages.h"
#include "game/rules/duel_records.h"
#include "game/rules/random.h"
#include "server/lobby_server.h"
#include "server/server_log.h"

namespace orv {
namespace {

// ReadServerConfig allows no turn shorter than 20 seconds, so with settings from there the warning
// falls at least 5 seconds into a move.
constexpr int64_t WarningBeforeMs = 15000;

// Wall-clock seconds, for the stored start and end and for the 24-hour window. The turn deadlines
// are in milliseconds from Now(), and the two must not be mixed.
int64_t UnixNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void AppendInt32(std::vector<uint8_t>& m, int32_t v) {
    uint8_t b[4];
    PutInt32(b, v);
    m.insert(m.end(), b, b + 4);
}

}  // namespace

// Null means no duel is running. FinishDuel leaves duelId in the sessions, so a nonzero id proves
// nothing by itself; the lookup in duels_ decides. player is written only when a duel is found,
// and the pointer is dead once FinishDuel has erased the entry.
TLobbyServer::TServerDuel* TLobbyServer::RunningDuel(const TSession& s, int* player) {
    if (s.duelId == 0) return nullptr;
    auto it = duels_.find(s.duelId);
    if (it == duels_.end()) return nullptr;
    *player = it->second.accounts[0] == s.accountId ? 0 : 1;
    return &it->second;
}

void TLobbyServer::StartDuel(TSession& a, TSession& b, uint8_t kind) {
    DropProposalsOf(a.accountId, b.accountId);
    StopSearching(a, true);
    StopSearching(b, true);
    uint64_t seed = 0;
    OsRandomBytes(&seed, sizeof seed);
    TRandomGenerator random(seed);
    TSession* players[2] = {&a, &b};
    // The toss decides who becomes player 0, so the order of the arguments does not. The same
    // generator then deals the cards, which makes seats and deal both follow from the one seed.
    if (random.Next(2) == 1) std::swap(players[0], players[1]);

    TServerDuel d;
    d.id = nextDuelId_++;
    d.kind = kind;
    // Every side plays the compiled catalogue, whatever card file lies about.
    d.duel.UseCompiledCatalogue(true);
    d.duel.Create(random);
    for (int i = 0; i < 2; ++i) {
        TDuelPlayer& p = d.duel.Players[i];
        // A login longer than 23 bytes is cut for the duel's record, and FinishDuel logs the
        // winner under that cut name. Sessions are found by accountId, so the cut affects no
        // lookup.
        p.PlayerName.Set(players[i]->login.substr(0, 23));
        p.Avatar = players[i]->portrait;
        p.Controller = HumanController;
        d.accounts[i] = players[i]->accountId;
    }
    d.started = UnixNow();
    d.deadline = Now() + config_.turnSeconds * 1000LL;
    for (int i = 0; i < 2; ++i) {
        TSession& s = *players[i];
        const TSession& o = *players[1 - i];
        s.duelId = d.id;
        s.opponentId = o.accountId;
        // Each player gets the record seen from its side: its own books only.
        std::vector<uint8_t> m{lobby_msg::DuelStart, 0};
        AppendInt32(m, o.accountId);
        AppendInt32(m, s.portrait);
        AppendInt32(m, o.portrait);
        m.push_back(0);
        auto record = BuildStartRecord(d.duel, i);
        m.insert(m.end(), record.begin(), record.end());
        Send(s, m);
    }
    std::vector<uint8_t> started{lobby_msg::DuelStarted, 0};
    AppendInt32(started, d.accounts[0]);
    AppendInt32(started, d.accounts[1]);
    SendToLobby(started, players[0], players[1]);
    ServerLog("Duel " + std::to_string(d.id) + ": " + LogText(players[0]->login) + " vs " +
              LogText(players[1]->login) + (kind == ProposeDuel ? "" : " (training)"));
    // The move empties d, so this has to stay below the messages and the log line that still read
    // it.
    duels_[d.id] = std::move(d);
    ++stats_.duelsStarted;
}

void TLobbyServer::HandleDuelMessage(TSession& s, const uint8_t* m, size_t n) {
    if (n < 2) return Refuse(s, "short duel message");
    int player = 0;
    TServerDuel* d = RunningDuel(s, &player);
    switch (m[1]) {
        case dmTurn:
            if (!d) return Refuse(s, "move with no duel running");
            HandleMove(s, *d, player, m, n);
            break;
        case dmSurrender:
            // A surrender may arrive after the duel has ended in another way, such as a timeout.
            // It is dropped here without the Refuse that a move gets.
            if (!d) return;
            if (TSession* o = SessionOf(d->accounts[1 - player]))
                Send(*o, {lobby_msg::Duel, dmSurrender});
            // FinishDuel erases the duel, so d must not be touched after this call.
            FinishDuel(d->id, 1 - player, "surrender");
            break;
        case dmChat: {
            // Chat goes on until the players leave the duel screen.
            TSession* o = s.duelId ? SessionOf(s.opponentId) : nullptr;
            // Chat does not ask duels_, because the entry is gone once the duel is over. Equal
            // duelIds show that the opponent has not gone on to another duel since.
            if (!o || o->duelId != s.duelId) return;
            std::string text =
                CleanChatText(std::string(reinterpret_cast<const char*>(m + 2), n - 2));
            // Allowed is asked last, so a text that is empty after cleaning, or has nobody to go
            // to, uses up nothing of the chat budget.
            if (text.empty() || !Allowed(s, rkChat)) return;
            std::vector<uint8_t> out(2 + text.size());
            out[0] = lobby_msg::Duel;
            out[1] = dmChat;
            std::copy(text.begin(), text.end(), out.begin() + 2);
            Send(*o, out);
            break;
        }
        default:
            Refuse(s, "duel message kind " + std::to_string(m[1]));
            break;
    }
}

// Checks a move, plays it on the server's board, then passes it on. A short message is merely
// refused, while a move out of turn or against the rules loses the duel. The card lies in bytes 2
// to 5 and the slot in bytes 6 to 9, so TurnMessageSize must be at least 10. Forfeit and
// FinishDuel destroy d, which is why each of those calls returns at once.
void TLobbyServer::HandleMove(TSession& s, TServerDuel& d, int player, const uint8_t* m, size_t n) {
    if (n < TurnMessageSize) return Refuse(s, "short move");
    if (d.duel.CurPlayer != player) return Forfeit(d, player, leNotYourTurn, "out of turn");
    int32_t card = GetInt32(m + 2);
    int32_t wireSlot = GetInt32(m + 6);
    // The mover numbers slots from its own side; the server's copy is in the dealt orientation.
    int slot = player == 1 ? MirrorSlot(wireSlot) : wireSlot;
    std::string error = d.duel.MoveError(card, slot);
    if (!error.empty()) {
        Refuse(s, "illegal move " + std::to_string(card) + " to " + std::to_string(wireSlot) +
                      ": " + error);
        return Forfeit(d, player, leIllegalMove, "illegal move");
    }
    // What the opponent learns is the server's own view of the move, power included.
    TTurnData t = TurnDataForMove(d.duel, card, slot);
    // t has to be worked out while the board still stands as it was before the move. From here on
    // t.Slot is what is played, stored and sent.
    d.duel.MakeMove(card, t.Slot);
    d.moves.push_back({card, t.Slot});
    ++d.moved[player];
    ++stats_.moves;
    if (TSession* o = SessionOf(d.accounts[1 - player])) {
        std::vector<uint8_t> out{lobby_msg::Duel, dmTurn};
        AppendInt32(out, card);
        // The slot leaves in the mover's numbering, not the receiver's: player 1's slot was
        // mirrored on arrival and is mirrored again here, player 0's goes out unchanged.
        AppendInt32(out, player == 1 ? MirrorSlot(t.Slot) : t.Slot);
        out.push_back(t.Power);
        Send(*o, out);
    }
    // Winner stays negative while the duel runs. The opponent has been sent the last move by now,
    // and the two lines below must not run after FinishDuel, since d is gone.
    if (d.duel.Winner >= 0) return FinishDuel(d.id, d.duel.Winner, "win");
    // Each accepted move restarts the full time and arms the warning again for the next turn.
    d.deadline = Now() + config_.turnSeconds * 1000LL;
    d.warned = false;
}

// Ends the duel against the given player. The opponent gets the same dmSurrender as for a real
// surrender, so the true reason stays in the offender's error code, the stored result and the log.
// Either session may be missing; the duel ends all the same. d is invalid on return.
void TLobbyServer::Forfeit(TServerDuel& d, int player, uint8_t code, const std::string& reason) {
    if (TSession* offender = SessionOf(d.accounts[player])) {
        Error(*offender, code);
        Send(*offender, {lobby_msg::Timeout, TimeoutYouLost});
    }
    if (TSession* o = SessionOf(d.accounts[1 - player])) Send(*o, {lobby_msg::Duel, dmSurrender});
    FinishDuel(d.id, 1 - player, reason);
}

void TLobbyServer::CheckTimers() {
    int64_t now = Now();
    // FinishDuel erases from duels_, which would break the loop that walks it, so the overdue
    // duels are gathered first and finished afterwards.
    std::vector<std::pair<int64_t, int>> late;
    for (auto& [id, d] : duels_) {
        int mover = d.duel.CurPlayer;
        TSession* m = SessionOf(d.accounts[mover]);
        TSession* o = SessionOf(d.accounts[1 - mover]);
        // With 60 seconds a turn the warning is due 45 seconds in. warned keeps it to one per
        // turn, though this function runs many times in between. A check that comes very late can
        // send the warning and the loss together.
        if (!d.warned && d.deadline - now <= WarningBeforeMs) {
            d.warned = true;
            if (m) Send(*m, {lobby_msg::Timeout, TimeoutWarning});
        }
        if (now >= d.deadline) {
            if (m) Send(*m, {lobby_msg::Timeout, TimeoutYouLost});
            if (o) Send(*o, {lobby_msg::Timeout, TimeoutOpponentLost});
            // The player whose turn it is loses: if player 0 is to move, 1 - 0 names player 1 the
            // winner.
            late.push_back({id, 1 - mover});
        }
    }
    for (auto [id, winner] : late)
        FinishDuel(id, winner, "timeout");
}

// Wins, surrenders, forfeits and timeouts all end here. An id that is no longer in duels_ is
// ignored, so a duel cannot be finished or stored twice.
void TLobbyServer::FinishDuel(int64_t duelId, int winner, const std::string& reason) {
    auto it = duels_.find(duelId);
    if (it == duels_.end()) return;
    // The duel is taken out of the map before anything is stored, so RunningDuel stops finding it,
    // while the local copy still supplies accounts, moves and names.
    TServerDuel d = std::move(it->second);
    duels_.erase(it);
    ++stats_.duelsFinished;
    TDuelResult r;
    r.kind = d.kind;
    r.players[0] = d.accounts[0];
    r.players[1] = d.accounts[1];
    r.winner = winner;
    r.reason = reason;
    // Card 12 to slot 3 followed by card 40 to slot 1 becomes "12:3 40:1". The slots are in the
    // dealt orientation, whichever player moved.
    for (const TMove& m : d.moves) {
        if (!r.moves.empty()) r.moves += ' ';
        r.moves += std::to_string(m.Card);
        r.moves += ':';
        r.moves += std::to_string(m.Slot);
    }
    r.moveCount = static_cast<int32_t>(d.moves.size());
    r.started = d.started;
    r.ended = UnixNow();
    // A rated duel counts when both have played in it, and only so many
    // times a day for the same two accounts: a second account that gives up
    // at once farms nothing.
    if (d.kind == ProposeDuel) {
        // If player 0 moves once and player 1 then gives up, moved is {1, 0} and the duel does not
        // count.
        bool played = d.moved[0] > 0 && d.moved[1] > 0;
        // Starts as false, so when the store cannot be asked the duel is not counted.
        bool withinDay = false;
        if (played) {
            try {
                // The window is the 24 hours before this duel's end, not a calendar day. This duel
                // is not stored yet and so not in the number: with a limit of 3, two earlier ones
                // let it count and three do not.
                withinDay =
                    store_.CountedDuelsBetween(r.players[0], r.players[1], r.ended - 24 * 3600) <
                    config_.ratedPerPairDay;
            } catch (const std::exception& e) {
                ServerLog("Cannot count the duels of " + std::to_string(d.id) + ": " +
                          ExceptionMessage(e));
            }
        }
        r.counted = played && withinDay;
        if (!r.counted)
            ServerLog("Duel " + std::to_string(d.id) + " does not count: " +
                      (played ? "the two played their rated duels for the day"
                              : "given up before both had moved"));
    }
    std::string winnerName = d.duel.Players[winner].PlayerName.Str();
    try {
        // Only players still online have a session whose level needs updating. If the store
        // throws, the levels stay as they were and the duel is over all the same.
        TLevelUpdate u = store_.RecordDuel(r);
        for (int i = 0; i < 2; ++i)
            if (TSession* s = SessionOf(d.accounts[i])) s->level = u.level[i];
    } catch (const std::exception& e) {
        ServerLog("Cannot store duel " + std::to_string(d.id) + ": " + ExceptionMessage(e));
    }
    ServerLog("Duel " + std::to_string(d.id) + " over: " + LogText(winnerName) + " won (" + reason +
              ", " + std::to_string(r.moveCount) + " moves)");
}

}  // namespace orv
