/*
 * Keeps accounts, finished duels and bans in one SQLite database, through a single connection that
 * the constructor opens and brings up to the current tables. The methods put a TStatement on the
 * stack, bind its values and step it, so it is finalized whether they return or throw. Database
 * errors become EError, while expected outcomes such as an unknown login or a taken name come back
 * as an empty optional. RecordDuel is the method that changes several rows together, and it does
 * so in one transaction.
 */
#include "server/account_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

#include "engine/core/exceptions.h"
#include "engine/core/text_utils.h"
#include "server/level_rule.h"

namespace orv {
namespace {

// Run at each start. IF NOT EXISTS leaves existing tables untouched, so a column added here
// reaches an older database only through an ALTER TABLE, as the constructor does for counted.
// login_key holds the upper-case login, and its UNIQUE rule makes "Ann" and "ANN" the same name.
// AUTOINCREMENT keeps the id of a deleted account from being given out again.
const char* const Schema = R"sql(
CREATE TABLE IF NOT EXISTS accounts (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  login TEXT NOT NULL,
  login_key TEXT NOT NULL UNIQUE,
  password_hash TEXT NOT NULL,
  portrait INTEGER NOT NULL DEFAULT 1,
  email TEXT NOT NULL DEFAULT '',
  full_name TEXT NOT NULL DEFAULT '',
  age INTEGER NOT NULL DEFAULT 0,
  location TEXT NOT NULL DEFAULT '',
  about TEXT NOT NULL DEFAULT '',
  level INTEGER NOT NULL DEFAULT 1,
  experience INTEGER NOT NULL DEFAULT 0,
  wins INTEGER NOT NULL DEFAULT 0,
  losses INTEGER NOT NULL DEFAULT 0,
  created INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS duels (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  kind INTEGER NOT NULL,
  player0 INTEGER NOT NULL REFERENCES accounts(id),
  player1 INTEGER NOT NULL REFERENCES accounts(id),
  winner INTEGER NOT NULL,
  reason TEXT NOT NULL,
  moves TEXT NOT NULL,
  move_count INTEGER NOT NULL,
  started INTEGER NOT NULL,
  ended INTEGER NOT NULL,
  counted INTEGER NOT NULL DEFAULT 1
);
CREATE TABLE IF NOT EXISTS bans (
  account_id INTEGER PRIMARY KEY REFERENCES accounts(id),
  since INTEGER NOT NULL
);
)sql";

// ReadAccount fetches these by position, so the order here and the indexes there must change
// together.
const char* const AccountColumns =
    "id, login, password_hash, portrait, email, full_name, age, location, about, level, "
    "experience, wins, losses";

int64_t UnixNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// One prepared statement; parameters are bound by position from 1.
class TStatement {
public:
    // If preparing fails, the destructor does not run, but SQLite leaves no statement behind then,
    // so nothing leaks.
    TStatement(sqlite3* db, const std::string& sql) : db_(db) {
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt_, nullptr) != SQLITE_OK)
            throw EError(std::string("Database: ") + sqlite3_errmsg(db));
    }
    // Must happen before the connection closes: sqlite3_close refuses while a statement is still
    // open.
    ~TStatement() { sqlite3_finalize(stmt_); }
    TStatement(const TStatement&) = delete;
    TStatement& operator=(const TStatement&) = delete;

    TStatement& Bind(int i, int64_t v) {
        Check(sqlite3_bind_int64(stmt_, i, v));
        return *this;
    }
    TStatement& Bind(int i, const std::string& v) {
        // The length is passed, so a zero byte inside the text does not cut it. SQLITE_TRANSIENT
        // makes SQLite copy the bytes, which is needed for temporaries such as the result of
        // UpperCase, gone before the first step.
        Check(sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
        return *this;
    }
    // True while rows come; false at the end.
    bool Step() {
        int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        throw EError(std::string("Database: ") + sqlite3_errmsg(db_));
    }
    // Runs a statement that returns no rows; the result code for constraint checks.
    int Run() {
        // A broken constraint is returned and not thrown, so that CreateAccount can tell a taken
        // name from a real failure. Callers that treat it as an error must check the result.
        int rc = sqlite3_step(stmt_);
        if (rc != SQLITE_DONE && rc != SQLITE_CONSTRAINT)
            throw EError(std::string("Database: ") + sqlite3_errmsg(db_));
        return rc;
    }
    int64_t Int(int col) const { return sqlite3_column_int64(stmt_, col); }
    std::string Text(int col) const {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
        // The text is fetched before its length, because sqlite3_column_text may convert the value
        // and the byte count must match the converted form. NULL becomes an empty string.
        return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(stmt_, col))) : "";
    }

private:
    void Check(int rc) {
        if (rc != SQLITE_OK) throw EError(std::string("Database: ") + sqlite3_errmsg(db_));
    }
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// The statement must stand on a row, that is, Step has just returned true, and must have selected
// AccountColumns.
TAccount ReadAccount(const TStatement& s) {
    TAccount a;
    a.id = static_cast<int32_t>(s.Int(0));
    a.login = s.Text(1);
    a.passwordHash = s.Text(2);
    a.profile.portrait = static_cast<int32_t>(s.Int(3));
    a.profile.email = s.Text(4);
    a.profile.fullName = s.Text(5);
    a.profile.age = static_cast<int32_t>(s.Int(6));
    a.profile.location = s.Text(7);
    a.profile.about = s.Text(8);
    a.level = static_cast<int32_t>(s.Int(9));
    a.experience = static_cast<int32_t>(s.Int(10));
    a.wins = static_cast<int32_t>(s.Int(11));
    a.losses = static_cast<int32_t>(s.Int(12));
    return a;
}

}  // namespace

TAccountStore::TAccountStore(const std::string& path) {
    // SQLite gives the journal and WAL files the mode of the database file.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // fchmod narrows a file that already existed, where the mode given to open has no effect. The
    // descriptor is closed before SQLite opens the file, since closing it later would drop the
    // process's POSIX locks on it. A failed open is passed over here; SQLite's own open reports it
    // below.
    if (fd >= 0) {
        ::fchmod(fd, 0600);
        ::close(fd);
    }
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        // Copied before the close, because the message belongs to the handle. The handle is null
        // only when SQLite could not allocate it.
        std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw EError("Cannot open the database " + path + ": " + message);
    }
    sqlite3_busy_timeout(db_, 2000);
    // With a write-ahead log, readers and a writer do not block each other, so another process can
    // read accounts while a duel is being stored.
    Exec("PRAGMA journal_mode=WAL");
    // In WAL mode this skips the sync at each commit: a power loss may undo the latest commits but
    // does not corrupt the database.
    Exec("PRAGMA synchronous=NORMAL");
    Exec("PRAGMA foreign_keys=ON");
    Exec(Schema);
    // A database of an older server has no column for duels that did not count.
    bool hasCounted = false;
    {
        // Column 1 of table_info is the column's name. The inner block finalizes this statement
        // before the ALTER TABLE below runs.
        TStatement columns(db_, "PRAGMA table_info(duels)");
        while (columns.Step())
            hasCounted = hasCounted || columns.Text(1) == "counted";
    }
    // Skipped for a new database, whose schema already has the column. Duels stored earlier get
    // the default 1 and so count.
    if (!hasCounted) Exec("ALTER TABLE duels ADD COLUMN counted INTEGER NOT NULL DEFAULT 1");
}

TAccountStore::~TAccountStore() {
    sqlite3_close(db_);
}

void TAccountStore::Exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        // SQLite allocates the error text, so it is copied and freed before the throw.
        std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw EError("Database: " + message);
    }
}

std::optional<TAccount> TAccountStore::FindByLogin(const std::string& login) {
    TStatement s(db_,
                 std::string("SELECT ") + AccountColumns + " FROM accounts WHERE login_key = ?");
    // Must use the same UpperCase as CreateAccount, or stored names would no longer be found.
    s.Bind(1, UpperCase(login));
    if (!s.Step()) return std::nullopt;
    return ReadAccount(s);
}

std::optional<TAccount> TAccountStore::FindById(int32_t id) {
    TStatement s(db_, std::string("SELECT ") + AccountColumns + " FROM accounts WHERE id = ?");
    s.Bind(1, id);
    if (!s.Step()) return std::nullopt;
    return ReadAccount(s);
}

std::optional<int32_t> TAccountStore::CreateAccount(const std::string& login,
                                                    const std::string& passwordHash,
                                                    const TProfile& p) {
    TStatement s(db_,
                 "INSERT INTO accounts (login, login_key, password_hash, portrait, email, "
                 "full_name, age, location, about, created) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    s.Bind(1, login).Bind(2, UpperCase(login)).Bind(3, passwordHash).Bind(4, p.portrait);
    s.Bind(5, p.email).Bind(6, p.fullName).Bind(7, p.age).Bind(8, p.location).Bind(9, p.about);
    s.Bind(10, UnixNow());
    // The UNIQUE rule on login_key decides whether a name is free, so no lookup is needed first
    // and two connections cannot both create it. Level, experience, wins and losses are not named
    // in the insert and start from the schema's defaults, 1 and three zeros.
    if (s.Run() == SQLITE_CONSTRAINT) return std::nullopt;
    // The last row id is kept per connection, so an insert made by another process does not
    // disturb it.
    return static_cast<int32_t>(sqlite3_last_insert_rowid(db_));
}

// Leaves login, password and level alone. An unknown id changes no row and raises no error.
void TAccountStore::UpdateProfile(int32_t id, const TProfile& p) {
    TStatement s(db_,
                 "UPDATE accounts SET portrait = ?, email = ?, full_name = ?, age = ?, "
                 "location = ?, about = ? WHERE id = ?");
    s.Bind(1, p.portrait).Bind(2, p.email).Bind(3, p.fullName).Bind(4, p.age);
    s.Bind(5, p.location).Bind(6, p.about).Bind(7, id);
    s.Run();
}

// Stores the duel and, for a counted one of kind 0, the new levels of both players. The result
// holds each player's level, experience and wins after the duel; for duels that change no level
// these are the stored values.
TLevelUpdate TAccountStore::RecordDuel(const TDuelResult& r) {
    TLevelUpdate update;
    // Takes the write lock before the levels are read, so no other connection can change them
    // between the read and the updates. It stands outside the try because a failed BEGIN leaves
    // nothing to roll back.
    Exec("BEGIN IMMEDIATE");
    try {
        TStatement insert(
            db_,
            "INSERT INTO duels (kind, player0, player1, winner, reason, moves, "
            "move_count, started, ended, counted) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        insert.Bind(1, r.kind).Bind(2, r.players[0]).Bind(3, r.players[1]).Bind(4, r.winner);
        insert.Bind(5, r.reason).Bind(6, r.moves).Bind(7, r.moveCount).Bind(8, r.started);
        insert.Bind(9, r.ended).Bind(10, r.counted ? 1 : 0);
        // Run returns a constraint failure, such as a player id without an account, instead of
        // throwing, so it is turned into an error here to undo the transaction.
        if (insert.Run() != SQLITE_DONE) throw EError("Database: the duel was not stored");
        std::optional<TAccount> a[2] = {FindById(r.players[0]), FindById(r.players[1])};
        for (int i = 0; i < 2; ++i) {
            if (!a[i]) continue;
            update.level[i] = a[i]->level;
            update.experience[i] = a[i]->experience;
            update.wins[i] = a[i]->wins;
        }
        if (r.kind == 0 && r.counted && a[0] && a[1]) {
            // w and l index the players: winner 1 gives w = 1 and l = 0, any other value gives w =
            // 0 and l = 1.
            int w = r.winner == 1 ? 1 : 0, l = 1 - w;
            TLevelState winner{a[w]->level, a[w]->experience}, loser{a[l]->level, a[l]->experience};
            // Changes both states in place; they are then copied to the result and written to the
            // accounts.
            ApplyRatedResult(winner, loser);
            update.level[w] = winner.level;
            update.experience[w] = winner.experience;
            update.level[l] = loser.level;
            update.experience[l] = loser.experience;
            // Mirrors wins = wins + 1 in the statement below, since the value read above is from
            // before this duel.
            update.wins[w] += 1;
            TStatement win(db_,
                           "UPDATE accounts SET level = ?, experience = ?, wins = wins + 1 "
                           "WHERE id = ?");
            win.Bind(1, winner.level).Bind(2, winner.experience).Bind(3, a[w]->id).Run();
            TStatement loss(db_,
                            "UPDATE accounts SET level = ?, experience = ?, losses = losses + 1 "
                            "WHERE id = ?");
            loss.Bind(1, loser.level).Bind(2, loser.experience).Bind(3, a[l]->id).Run();
        }
        Exec("COMMIT");
    } catch (...) {
        // Called directly and its result ignored, so that a failing rollback cannot replace the
        // error being rethrown.
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    return update;
}

// The presence of a row is the ban; its date is not looked at.
bool TAccountStore::IsBanned(int32_t id) {
    TStatement s(db_, "SELECT 1 FROM bans WHERE account_id = ?");
    s.Bind(1, id);
    return s.Step();
}

// Counts the same duels that RecordDuel rates, kind 0 and counted, that ended at or after since.
// Either seating matches: for accounts 3 and 7, both 3 against 7 and 7 against 3. That is why both
// ids are bound twice, in swapped order.
int64_t TAccountStore::CountedDuelsBetween(int32_t a, int32_t b, int64_t since) {
    TStatement s(db_,
                 "SELECT COUNT(*) FROM duels WHERE kind = 0 AND counted = 1 AND ended >= ? AND "
                 "((player0 = ? AND player1 = ?) OR (player0 = ? AND player1 = ?))");
    s.Bind(1, since).Bind(2, a).Bind(3, b).Bind(4, b).Bind(5, a);
    return s.Step() ? s.Int(0) : 0;
}

int64_t TAccountStore::AccountCount() {
    TStatement s(db_, "SELECT COUNT(*) FROM accounts");
    // COUNT(*) gives one row even for an empty table, so Step is true and the answer is then 0.
    return s.Step() ? s.Int(0) : 0;
}

int64_t TAccountStore::DuelCount() {
    TStatement s(db_, "SELECT COUNT(*) FROM duels");
    return s.Step() ? s.Int(0) : 0;
}

// Reads the whole table into memory, oldest first, since ids grow with each insert. The ids
// themselves are not returned.
std::vector<TDuelResult> TAccountStore::Duels() {
    TStatement s(
        db_,
        "SELECT kind, player0, player1, winner, reason, moves, move_count, started, ended, "
        "counted FROM duels ORDER BY id");
    std::vector<TDuelResult> out;
    while (s.Step()) {
        // The indexes follow the SELECT list above, so a column added there belongs at its end or
        // shifts these.
        TDuelResult r;
        r.kind = static_cast<uint8_t>(s.Int(0));
        r.players[0] = static_cast<int32_t>(s.Int(1));
        r.players[1] = static_cast<int32_t>(s.Int(2));
        r.winner = static_cast<int>(s.Int(3));
        r.reason = s.Text(4);
        r.moves = s.Text(5);
        r.moveCount = static_cast<int32_t>(s.Int(6));
        r.started = s.Int(7);
        r.ended = s.Int(8);
        r.counted = s.Int(9) != 0;
        out.push_back(r);
    }
    return out;
}

}  // namespace orv
