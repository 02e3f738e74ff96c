// The operator's account commands on the data folder of a running server: what
// they change is what the server's next login sees (a ban, a new password, a new
// or deleted account); bad input fails with one line and changes nothing; run as
// root on the service's folder they leave every file its owner's.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "engine/core/files.h"
#include "server/account_admin.h"
#include "tests/server/lobby_harness.h"
#include "tests/support/run_process.h"

namespace orv::test {
namespace {

struct TAdminResult {
    int code = 0;
    std::string out, err;
};

class AccountAdminTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The commands hash as cheaply as the test server does.
        WriteFile(h.folder + "/" + ServerConfigFile, ServerConfigText(FastServerConfig()));
    }

    TAdminResult Admin(const std::vector<std::string>& args, const std::string& input = "") {
        std::istringstream in(input);
        std::ostringstream out, err;
        TAdminResult r;
        r.code = RunAccountCommand(h.folder, args, in, out, err);
        r.out = out.str();
        r.err = err.str();
        return r;
    }
    bool Login(const std::string& name, const std::string& password) {
        return h.Login(h.AddClient(), name, password);
    }

    TLobbyHarness h;
};

TEST_F(AccountAdminTest, WhatTheCommandsChangeHoldsFromTheServersNextLogin) {
    ASSERT_EQ(Admin({"add", "Ann", "secret1"}).code, 0);
    ASSERT_TRUE(Login("ann", "secret1"));
    TClientSide& open = *h.clients.back();

    // A ban leaves the open session alone and refuses the next login.
    TAdminResult r = Admin({"ban", "ANN"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "banned Ann\n");
    EXPECT_TRUE(h.store.IsBanned(h.store.FindByLogin("Ann")->id));
    TClientSide& refused = h.AddClient();
    EXPECT_FALSE(h.Login(refused, "Ann", "secret1"));
    EXPECT_EQ(refused.client->LastServerError(),
              std::to_string(leWrongLogin) + ": " + LobbyErrorText(leWrongLogin));
    h.Loop(50);
    EXPECT_TRUE(open.client->LoggedIn());
    r = Admin({"list"});
    EXPECT_NE(r.out.find("Ann                 1          0     0     0  banned\n"),
              std::string::npos)
        << r.out;

    ASSERT_EQ(Admin({"unban", "Ann"}).code, 0);
    EXPECT_TRUE(Login("Ann", "secret1"));

    // A new password, here from standard input: the old one no longer logs in.
    r = Admin({"passwd", "Ann", "-"}, "secret2\n");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_FALSE(Login("Ann", "secret1"));
    EXPECT_TRUE(Login("Ann", "secret2"));

    // Deleting takes the account and the duels it played; the other player's
    // account and levels stay.
    ASSERT_EQ(Admin({"add", "Bob", "secret3"}).code, 0);
    TDuelResult duel;
    duel.players[0] = h.store.FindByLogin("Ann")->id;
    duel.players[1] = h.store.FindByLogin("Bob")->id;
    duel.winner = 1;
    duel.reason = "win";
    h.store.RecordDuel(duel);
    const int32_t bobLevel = h.store.FindByLogin("Bob")->level;
    r = Admin({"delete", "ann"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_FALSE(h.store.FindByLogin("Ann"));
    EXPECT_TRUE(h.store.Duels().empty());
    EXPECT_EQ(h.store.FindByLogin("Bob")->level, bobLevel);
    EXPECT_FALSE(Login("Ann", "secret2"));
    EXPECT_TRUE(Login("Bob", "secret3"));
    r = Admin({"list"});
    EXPECT_EQ(r.out.find("Ann"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\nBob "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("1 account\n"), std::string::npos) << r.out;
}

TEST_F(AccountAdminTest, BadInputFailsWithOneLineAndChangesNothing) {
    ASSERT_EQ(Admin({"add", "Ann", "secret1"}).code, 0);
    struct Case {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{}, "usage: orvandel-lobbyd DIR account list | add NAME PASSWORD"},
        {{"frob"}, "unknown account command frob"},
        {{"ban"}, "usage:"},
        {{"list", "extra"}, "usage:"},
        {{"add", "ann", "secret2"}, "the name ann is taken"},
        {{"add", "A b", "secret2"}, "bad name A b"},
        {{"add", "Carl", "abc"}, "bad password"},
        {{"add", "Carl", "-"}, "bad password"},  // nothing on standard input
        {{"passwd", "Nobody", "secret2"}, "no account Nobody"},
        {{"passwd", "Ann", "no way"}, "bad password"},
        {{"ban", "Nobody"}, "no account Nobody"},
        {{"delete", "Nobody"}, "no account Nobody"},
    };
    for (const Case& c : cases) {
        TAdminResult r = Admin(c.args);
        EXPECT_EQ(r.code, 1) << c.message;
        EXPECT_EQ(r.out, "") << c.message;
        EXPECT_EQ(r.err.rfind("orvandel-lobbyd: " + c.message, 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    EXPECT_EQ(h.store.AccountCount(), 1);
    EXPECT_TRUE(Login("Ann", "secret1"));

    // A folder without a server's database is no data folder.
    const std::string empty = TestFolder() + "/empty";
    std::filesystem::create_directories(empty);
    std::istringstream in;
    std::ostringstream out, err;
    EXPECT_EQ(RunAccountCommand(empty, {"list"}, in, out, err), 1);
    EXPECT_NE(err.str().find("no lobby.db in " + empty + " (make the folder with --init)"),
              std::string::npos)
        << err.str();
    EXPECT_FALSE(FileExists(empty + "/lobby.db"));
}

// As the service's operator does it: root, on a folder that belongs to the
// service's own user, through the program. Every file it touched (the WAL and
// its index among them) stays that user's, so the server can go on using them.
TEST(AccountAdminAsRoot, TheCommandsActAsTheFoldersOwner) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root";
    const char* bin = std::getenv("ORV_BIN_DIR");
    ASSERT_TRUE(bin);
    const std::string lobbyd = std::string(bin) + "/orvandel-lobbyd";
    const std::string root = TestFolder();
    const std::string dir = root + "/lobby";
    const std::vector<std::string> env = {"ASAN_OPTIONS=detect_leaks=0"};
    ASSERT_EQ(RunProcess({lobbyd, "--init", dir}, env, root).exitCode, 0);
    WriteFile(dir + "/" + ServerConfigFile, ServerConfigText(FastServerConfig()));
    const uid_t owner = 65534;  // nobody, as a service's dynamic user would be
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
        ASSERT_EQ(chown(entry.path().c_str(), owner, owner), 0);
    ASSERT_EQ(chown(dir.c_str(), owner, owner), 0);

    // A connection open meanwhile, as the running server's is, keeps the WAL and
    // its index in the folder.
    TAccountStore running(dir + "/lobby.db");
    TProcessResult r = RunProcess({lobbyd, dir, "account", "add", "Ann", "secret1"}, env, root);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    r = RunProcess({lobbyd, dir, "account", "list"}, env, root);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("\nAnn "), std::string::npos) << r.out;
    EXPECT_TRUE(running.FindByLogin("Ann"));
    EXPECT_TRUE(FileExists(dir + "/lobby.db-wal"));
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        struct stat st {};
        ASSERT_EQ(stat(entry.path().c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, owner) << entry.path();
    }
}

}  // namespace
}  // namespace orv::test
