// TAccountStore: the lobby server's accounts, profiles, levels and finished
// duels in one SQLite file. Every statement is prepared with parameters; no
// text a client sent ever becomes part of SQL. Used by the server's loop
// thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/lobby/protocol_records.h"

struct sqlite3;

namespace orv {

struct TAccount {
    int32_t id = 0;
    std::string login;
    std::string passwordHash;  // Argon2id, in libsodium's string form
    TProfile profile;
    int32_t level = 1;
    int32_t experience = 0;
    int32_t wins = 0;    // rated duels won
    int32_t losses = 0;  // rated duels lost
};

// A finished duel: players by account id in the dealt order (player 0 moved
// first), the winner's index, why it ended and the moves in the dealt
// orientation.
struct TDuelResult {
    uint8_t kind = 0;  // ProposeDuel (rated) or ProposeTraining
    int32_t players[2] = {0, 0};
    int winner = 0;
    std::string
        reason;  // "win", "surrender", "timeout", "link", "left", "illegal move", "out of turn"
    std::string moves;  // "card:slot" pairs joined by blanks
    int32_t moveCount = 0;
    int64_t started = 0;  // Unix seconds
    int64_t ended = 0;
    bool counted = true;  // a rated duel changes the levels (trainings never do)
};

// The levels after a duel, for the two players in the result's order.
struct TLevelUpdate {
    int32_t level[2] = {1, 1};
    int32_t experience[2] = {0, 0};
    int32_t wins[2] = {0, 0};
};

class TAccountStore {
public:
    // Opens or creates the database file and its tables; the file and its
    // journal are readable by their owner only. EError on failure.
    explicit TAccountStore(const std::string& path);
    ~TAccountStore();
    TAccountStore(const TAccountStore&) = delete;
    TAccountStore& operator=(const TAccountStore&) = delete;

    // Login names are unique without regard to case.
    std::optional<TAccount> FindByLogin(const std::string& login);
    std::optional<TAccount> FindById(int32_t id);
    // The new account's id; none when the name is taken.
    std::optional<int32_t> CreateAccount(const std::string& login, const std::string& passwordHash,
                                         const TProfile& profile);
    void UpdateProfile(int32_t id, const TProfile& profile);
    // Stores the duel and, for a rated one that counts, applies the level
    // rule to both accounts in the same transaction. Returns the levels after it.
    TLevelUpdate RecordDuel(const TDuelResult& result);
    // Rated duels between the two accounts (either order) that counted and
    // ended at or after the time (Unix seconds).
    int64_t CountedDuelsBetween(int32_t a, int32_t b, int64_t since);

    // The operator banned the account (orvandel-lobbyd DIR account ban).
    bool IsBanned(int32_t id);

    int64_t AccountCount();
    int64_t DuelCount();
    // The stored duels, oldest first (tools and tests).
    std::vector<TDuelResult> Duels();

private:
    void Exec(const char* sql);
    sqlite3* db_ = nullptr;
};

}  // namespace orv
