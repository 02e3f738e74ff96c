/*
 * Runs one account command against the SQLite database of a data folder and reports the outcome.
 * RunAccountCommand checks the arguments and the folder, builds TCommands and calls one of its
 * methods; failures travel as exceptions to its handlers, which print a line and lead to exit code
 * 1. TCommands holds two connections to the same file: the account store for lookups and new
 * accounts, and TAdminDatabase for the other statements. The folder checks must come before
 * TCommands is built, because opening the store creates a database that does not exist.
 */
#include "server/account_admin.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <optional>

#include "engine/core/exceptions.h"
#include "engine/core/files.h"
#include "game/lobby/protocol_messages.h"
#include "server/account_store.h"
#include "server/password_hasher.h"
#include "server/server_config.h"

namespace orv {
namespace {

// How long a command waits for the running server to finish a write.
constexpr int BusyTimeoutMs = 10000;

// A failure to report in one line.
struct TAdminError {
    // The bare text: the handler in RunAccountCommand adds the program name in front and the line
    // end.
    std::string message;
};

// The database's own connection for the commands the store does not offer;
// every statement takes its values as parameters.
class TAdminDatabase {
public:
    // Opened without SQLITE_OPEN_CREATE, so a missing file is an error here and not a new empty
    // database.
    explicit TAdminDatabase(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            // A failed open usually still yields a handle, which must be closed. The message
            // belongs to that handle, so it is copied first.
            std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            throw TAdminError{"cannot open " + path + ": " + message};
        }
        // Applies to this connection only; the store's connection sets its own wait of 2000 ms.
        sqlite3_busy_timeout(db_, BusyTimeoutMs);
        Run("PRAGMA foreign_keys=ON", {});
    }
    ~TAdminDatabase() { sqlite3_close(db_); }
    TAdminDatabase(const TAdminDatabase&) = delete;
    TAdminDatabase& operator=(const TAdminDatabase&) = delete;

    using TRow = std::vector<std::string>;
    // Runs sql with the integer or text parameters; returns the rows.
    std::vector<TRow> Run(const char* sql, const std::vector<std::string>& params) {
        // Prepares, binds, steps to the end and finalizes in one call, so no statement stays open
        // between calls. Statements without rows, such as BEGIN or DELETE, return an empty vector.
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr) != SQLITE_OK) Fail();
        for (size_t i = 0; i < params.size(); ++i) {
            // Everything is bound as text. The INTEGER affinity of the id and since columns turns
            // "42" into 42 for both comparing and storing. Parameters count from 1, the vector
            // from 0.
            sqlite3_bind_text(stmt, static_cast<int>(i + 1), params[i].c_str(), -1,
                              SQLITE_TRANSIENT);
        }
        std::vector<TRow> rows;
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            TRow row;
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                const unsigned char* text = sqlite3_column_text(stmt, c);
                // A NULL column becomes an empty string, so callers cannot tell the two apart.
                row.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
            }
            rows.push_back(std::move(row));
        }
        // Finalized before the result is checked, so that the statement is released even when Fail
        // throws.
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE) Fail();
        return rows;
    }

private:
    [[noreturn]] void Fail() { throw TAdminError{std::string("database: ") + sqlite3_errmsg(db_)}; }

    sqlite3* db_ = nullptr;
};

// Seconds since the Unix epoch, as text because Run takes its parameters as strings.
std::string UnixNowText() {
    return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count());
}

// The data folder. Root may work on the service's folder: SQLite gives the
// journal and WAL files that root creates the owner of the database, so they
// stay the server's.
void CheckFolder(const std::string& dir) {
    struct stat st {};
    // stat follows symbolic links, so a link to a folder is accepted.
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        throw TAdminError{"no data folder " + dir + " (make one with --init)"};
}

// A password from the command line, or "-": one line of standard input.
std::string PasswordArgument(const std::string& arg, std::istream& in) {
    if (arg != "-") return arg;
    std::string line;
    // With no input the line stays empty and goes on to CheckPassword like any other password.
    std::getline(in, line);
    // getline removes only the "\n"; input with "\r\n" line ends would otherwise leave a "\r" as
    // the password's last character.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

// Used for new names only. The other commands look the name up, so a malformed one ends as "no
// account".
void CheckName(const std::string& name) {
    if (!IsValidLoginName(name))
        throw TAdminError{"bad name " + name + ": 3 to 15 of A-Z a-z 0-9 - _"};
}

// Unlike CheckName, the message does not repeat the value, which keeps the password off the error
// output.
void CheckPassword(const std::string& password) {
    if (!IsValidPassword(password)) throw TAdminError{"bad password: 5 to 30 of A-Z a-z 0-9 - _"};
}

// One method per command (Ban serves two), each printing its own result. It keeps a reference to
// the output stream, which must outlive it.
class TCommands {
public:
    TCommands(const std::string& folder, std::ostream& out)
        : folder_(folder),
          out_(out),
          store_(JoinPath(folder, ServerDatabaseFile)),
          db_(JoinPath(folder, ServerDatabaseFile)) {}

    void List() {
        // The LEFT JOIN keeps accounts without a ban; the last column is then "0", otherwise "1".
        // Sorting by the upper-case key puts "bob" after "Ann" and before "Carl".
        std::vector<TAdminDatabase::TRow> rows = db_.Run(
            "SELECT a.login, a.level, a.experience, a.wins, a.losses, b.account_id IS NOT NULL "
            "FROM accounts a LEFT JOIN bans b ON b.account_id = a.id ORDER BY a.login_key",
            {});
        char line[128];
        std::snprintf(line, sizeof line, "%-15s %5s %10s %5s %5s\n", "name", "level", "experience",
                      "won", "lost");
        out_ << line;
        for (const auto& r : rows) {
            // A full row needs about 53 characters with the banned mark. snprintf cuts anything
            // longer at the buffer's end instead of overrunning it.
            std::snprintf(line, sizeof line, "%-15s %5s %10s %5s %5s%s\n", r[0].c_str(),
                          r[1].c_str(), r[2].c_str(), r[3].c_str(), r[4].c_str(),
                          r[5] == "1" ? "  banned" : "");
            out_ << line;
        }
        out_ << rows.size() << (rows.size() == 1 ? " account\n" : " accounts\n");
    }

    void Add(const std::string& name, const std::string& password) {
        CheckName(name);
        CheckPassword(password);
        // Checked first so that a taken name costs no password hashing. The server may still take
        // the name before the insert, which is why an empty result of CreateAccount gives the same
        // message.
        if (store_.FindByLogin(name)) throw TAdminError{"the name " + name + " is taken"};
        if (!store_.CreateAccount(name, Hash(password), TProfile{}))
            throw TAdminError{"the name " + name + " is taken"};
        out_ << "added " << name << "\n";
    }

    void Passwd(const std::string& name, const std::string& password) {
        CheckPassword(password);
        TAccount account = Find(name);
        // Only the hash changes; the row is addressed by id, so the case in which the name was
        // typed does not matter.
        db_.Run("UPDATE accounts SET password_hash = ? WHERE id = ?",
                {Hash(password), std::to_string(account.id)});
        out_ << "new password for " << account.login << "\n";
    }

    void Ban(const std::string& name, bool banned) {
        TAccount account = Find(name);
        if (banned) {
            // account_id is the primary key of bans, so banning twice is ignored and the first
            // date stays.
            db_.Run("INSERT OR IGNORE INTO bans (account_id, since) VALUES (?, ?)",
                    {std::to_string(account.id), UnixNowText()});
        } else {
            // Lifting a ban that does not exist deletes no row and is still reported as done.
            db_.Run("DELETE FROM bans WHERE account_id = ?", {std::to_string(account.id)});
        }
        out_ << (banned ? "banned " : "unbanned ") << account.login << "\n";
    }

    // The account, its profile, its ban and the finished duels it played go in
    // one transaction; the other players' levels stay as they are.
    void Delete(const std::string& name) {
        TAccount account = Find(name);
        const std::string id = std::to_string(account.id);
        // Takes the write lock at once, so waiting for the server happens here and not halfway
        // through the deletes. It stands outside the try because there is nothing to roll back if
        // it fails.
        db_.Run("BEGIN IMMEDIATE", {});
        try {
            // Bans and duels refer to accounts without a cascade, so with foreign keys on the
            // account row must go last.
            db_.Run("DELETE FROM bans WHERE account_id = ?", {id});
            db_.Run("DELETE FROM duels WHERE player0 = ? OR player1 = ?", {id, id});
            db_.Run("DELETE FROM accounts WHERE id = ?", {id});
            db_.Run("COMMIT", {});
        } catch (...) {
            db_.Run("ROLLBACK", {});
            throw;
        }
        out_ << "deleted " << account.login << "\n";
    }

private:
    // The lookup ignores case, so "ann" finds "Ann". Callers print account.login, the stored
    // spelling, and not the argument.
    TAccount Find(const std::string& name) {
        std::optional<TAccount> account = store_.FindByLogin(name);
        if (!account) throw TAdminError{"no account " + name};
        return *account;
    }

    // Hashed as the server hashes, with the folder's settings.
    std::string Hash(const std::string& password) {
        const std::string settings = JoinPath(folder_, ServerConfigFile);
        // Without a settings file the defaults of TServerConfig apply. The file is read for each
        // hash, so its current values count.
        THashSettings hash =
            FileExists(settings) ? ReadServerConfig(settings).hash : TServerConfig{}.hash;
        return TPasswordHasher::HashNow(password, hash);
    }

    std::string folder_;
    std::ostream& out_;
    // Members are built in the order of declaration, so moving this below db_ would open the plain
    // connection first.
    TAccountStore store_;  // opened first: it makes the tables a new server would
    TAdminDatabase db_;
};

const char* const Usage =
    "account list | add NAME PASSWORD | passwd NAME PASSWORD | ban NAME | unban NAME | "
    "delete NAME (PASSWORD - reads it from standard input)";

}  // namespace

int RunAccountCommand(const std::string& dir, const std::vector<std::string>& args,
                      std::istream& in, std::ostream& out, std::ostream& err) {
    try {
        if (args.empty()) throw TAdminError{std::string("usage: orvandel-lobbyd DIR ") + Usage};
        const std::string& command = args[0];
        // The number of arguments including the command itself: "add NAME PASSWORD" is 3, "list"
        // is 1. Zero marks an unknown command, so a new command needs an entry here as well as a
        // branch below.
        const size_t wanted = command == "list"                                               ? 1
                              : command == "add" || command == "passwd"                       ? 3
                              : command == "ban" || command == "unban" || command == "delete" ? 2
                                                                                              : 0;
        if (wanted == 0) throw TAdminError{"unknown account command " + command};
        if (args.size() != wanted)
            throw TAdminError{std::string("usage: orvandel-lobbyd DIR ") + Usage};
        CheckFolder(dir);
        // The store would create a missing database, so without this check a mistyped folder would
        // gain an empty one.
        if (!FileExists(JoinPath(dir, ServerDatabaseFile)))
            throw TAdminError{"no " + std::string(ServerDatabaseFile) + " in " + dir +
                              " (make the folder with --init)"};
        TCommands commands(dir, out);
        if (command == "list") {
            commands.List();
        } else if (command == "add") {
            commands.Add(args[1], PasswordArgument(args[2], in));
        } else if (command == "passwd") {
            commands.Passwd(args[1], PasswordArgument(args[2], in));
        } else if (command == "delete") {
            commands.Delete(args[1]);
        } else {
            // Only ban and unban reach this branch, since unknown commands were refused above;
            // unban passes false.
            commands.Ban(args[1], command == "ban");
        }
        return 0;
    } catch (const TAdminError& e) {
        err << "orvandel-lobbyd: " << e.message << "\n";
    } catch (const TBaseException& e) {
        err << "orvandel-lobbyd: " << e.Text() << "\n";
    } catch (const std::exception& e) {
        err << "orvandel-lobbyd: " << e.what() << "\n";
    }
    // Reached only after a handler has printed its line, since the try block ends by returning 0.
    return 1;
}

}  // namespace orv
