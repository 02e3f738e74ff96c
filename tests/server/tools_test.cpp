// The programs themselves: orvandel-lobbyd --init makes its data folder (the
// private key for its owner only) and prints server.cfg; a running server and
// two orvandel-duel online players play a duel whose result lands in the
// database; bad command lines fail with one line.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cstdlib>
#include <sstream>

#include "engine/core/clock.h"
#include "engine/core/files.h"
#include "engine/net/address.h"
#include "engine/platform/net/udp_socket.h"
#include "game/lobby/protocol_password.h"
#include "server/account_store.h"
#include "server/server_config.h"
#include "tests/support/run_process.h"
#include "tests/support/test_folder.h"

namespace orv::test {
namespace {

// The programs lie beside the test program unless ORV_BIN_DIR says otherwise.
std::string Bin(const std::string& name) {
    const char* dir = std::getenv("ORV_BIN_DIR");
    return (dir && *dir ? std::string(dir) + "/" : ExecutableFolder()) + name;
}

bool Exists(const std::string& path) {
    return access(path.c_str(), X_OK) == 0;
}

// A child process writing to out; the caller waits for it or stops it.
pid_t Spawn(const std::vector<std::string>& args, const std::string& out) {
    pid_t pid = fork();
    if (pid == 0) {
        int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 1);
        dup2(fd, 2);
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

int Wait(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

uint16_t FreePort() {
    UDPSocket2 probe(0, MakeAddress(127, 0, 0, 1));
    return probe.LocalPort();
}

TEST(LobbyTools, InitMakesTheDataFolder) {
    std::string folder = TestFolder();
    std::string dir = folder + "/data";
    TProcessResult r =
        RunProcess({Bin("orvandel-lobbyd"), "--init", dir, "--host", "10.1.2.3", "--port", "5000"},
                   {}, folder);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::istringstream lines(r.out);
    std::string address, key;
    std::getline(lines, address);
    std::getline(lines, key);
    EXPECT_EQ(address, "10.1.2.3:5000");
    EXPECT_TRUE(ParsePublicKeyText(key));
    EXPECT_EQ(ReadFile(dir + "/server.cfg"), r.out);
    // The folder and every file in it are the owner's only.
    struct stat st {};
    ASSERT_EQ(stat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    for (const char* f : {"server.key", "server.cfg", "lobbyd.ctl", "lobby.db"}) {
        ASSERT_EQ(stat((dir + "/" + f).c_str(), &st), 0) << f;
        EXPECT_EQ(st.st_mode & 0777, 0600u) << f;
    }
    // The secret key is nowhere but in server.key, and belongs to the public one.
    std::istringstream keyFile(ReadFile(dir + "/server.key"));
    std::string kind, secret, shown;
    keyFile >> kind >> secret >> shown;
    EXPECT_EQ(kind, "x25519");
    EXPECT_EQ(secret.size(), 64u);
    EXPECT_EQ("key " + shown, key);
    EXPECT_EQ(r.out.find(secret), std::string::npos);
    EXPECT_EQ(ReadFile(dir + "/lobbyd.ctl").find(secret), std::string::npos);
    TServerConfig c = ReadServerConfig(dir + "/lobbyd.ctl");
    EXPECT_EQ(c.port, 5000);
    EXPECT_EQ(c.host, "10.1.2.3");
    EXPECT_EQ(TAccountStore(dir + "/lobby.db").AccountCount(), 0);

    TProcessResult again = RunProcess({Bin("orvandel-lobbyd"), "--init", dir}, {}, folder);
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_NE(again.err.find("holds a server already"), std::string::npos) << again.err;

    // A folder whose key is gone gets a new pair and keeps its accounts and settings.
    TAccountStore(dir + "/lobby.db").CreateAccount("Ann", "$argon2id$x", TProfile{});
    ASSERT_EQ(unlink((dir + "/server.key").c_str()), 0);
    TProcessResult rekey =
        RunProcess({Bin("orvandel-lobbyd"), "--init", dir, "--host", "10.9.9.9", "--port", "6000"},
                   {}, folder);
    ASSERT_EQ(rekey.exitCode, 0) << rekey.err;
    EXPECT_EQ(rekey.out.substr(0, rekey.out.find('\n')), "10.9.9.9:6000");
    EXPECT_NE(rekey.out, r.out);
    EXPECT_EQ(ReadFile(dir + "/server.cfg"), rekey.out);
    EXPECT_EQ(TAccountStore(dir + "/lobby.db").AccountCount(), 1);
    EXPECT_EQ(ReadServerConfig(dir + "/lobbyd.ctl").port, 5000);
}

TEST(LobbyTools, BadCommandLinesFailWithOneLine) {
    std::string dir = TestFolder();
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    for (const Case& c : {Case{{}, "no data folder"}, Case{{"--port", "0", dir}, "--port"},
                          Case{{"--frobnicate"}, "unknown option"},
                          Case{{dir + "/missing"}, "no data folder"}, Case{{dir}, "lobbyd.ctl"}}) {
        std::vector<std::string> args{Bin("orvandel-lobbyd")};
        args.insert(args.end(), c.args.begin(), c.args.end());
        TProcessResult r = RunProcess(args, {}, dir);
        EXPECT_EQ(r.exitCode, 1) << c.says;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    TProcessResult help = RunProcess({Bin("orvandel-lobbyd"), "--help"}, {}, dir);
    EXPECT_EQ(help.exitCode, 0);
}

TEST(LobbyTools, TwoOnlinePlayersPlayOnARunningServer) {
    if (!Exists(Bin("orvandel-duel"))) GTEST_SKIP() << "orvandel-duel is not built";
    std::string folder = TestFolder();
    std::string dir = folder + "/data";
    uint16_t port = FreePort();
    TProcessResult init = RunProcess({Bin("orvandel-lobbyd"), "--init", dir, "--host", "127.0.0.1",
                                      "--port", std::to_string(port)},
                                     {}, folder);
    ASSERT_EQ(init.exitCode, 0) << init.err;
    pid_t server = Spawn({Bin("orvandel-lobbyd"), dir}, folder + "/server.out");
    // A second server on the same port stops at once with a clear error.
    SleepMs(300);
    TProcessResult taken = RunProcess({Bin("orvandel-lobbyd"), dir}, {}, folder);
    EXPECT_EQ(taken.exitCode, 1);
    EXPECT_NE(taken.err.find("Bind failed"), std::string::npos) << taken.err;

    std::string address = "127.0.0.1:" + std::to_string(port);
    auto player = [&](const std::string& login) {
        return Spawn(
            {Bin("orvandel-duel"), "online", "--server", address, "--login", login, "--password",
             "pw-" + login, "--create", "--level", "0", "--config", dir + "/server.cfg", "--json"},
            folder + "/" + login + ".out");
    };
    pid_t ann = player("Ann"), bob = player("Bob");
    int annExit = Wait(ann), bobExit = Wait(bob);
    kill(server, SIGTERM);
    EXPECT_EQ(Wait(server), 0);
    std::string annOut = ReadFile(folder + "/Ann.out"), bobOut = ReadFile(folder + "/Bob.out");
    ASSERT_EQ(annExit, 0) << annOut;
    ASSERT_EQ(bobExit, 0) << bobOut;
    EXPECT_NE(annOut.find("\"opponent\":\"Bob\""), std::string::npos) << annOut;
    // One won, one lost, and both saw the same moves.
    EXPECT_NE(annOut.find("\"won\":true") == std::string::npos,
              bobOut.find("\"won\":true") == std::string::npos);
    auto moves = [](const std::string& out) { return out.substr(out.find("\"moves\"")); };
    EXPECT_EQ(moves(annOut), moves(bobOut));
    TAccountStore store(dir + "/lobby.db");
    std::vector<TDuelResult> duels = store.Duels();
    ASSERT_EQ(duels.size(), 1u);
    EXPECT_EQ(duels[0].reason, "win");
    std::string log = ReadFile(dir + "/lobbyd.log");
    EXPECT_NE(log.find("orvandel-lobbyd: stopped"), std::string::npos);
    // What the server made is its owner's only.
    for (const char* f : {"lobbyd.log", "lobby.db", "lobby.db-wal", "lobby.db-shm"}) {
        struct stat st {};
        if (stat((dir + "/" + f).c_str(), &st) != 0) continue;  // the journal may be gone
        EXPECT_EQ(st.st_mode & 0777, 0600u) << f;
    }
    // Neither password ever reaches the log.
    EXPECT_EQ(log.find("pw-Ann"), std::string::npos);
    EXPECT_EQ(ReadFile(folder + "/server.out").find("pw-"), std::string::npos);
}

}  // namespace
}  // namespace orv::test
