// Online play end to end, as two players meet it: orvandel-lobbyd on a free
// port of 127.0.0.1 and two real games in their windows (the offscreen video
// driver), each on an installation of its own with the server's server.cfg
// and the Internet mode open. Input scripts make both accounts in the
// new-account window, log in, chat, propose and accept a duel from the
// player's menu, pass a turn each, and then one player gives the duel up from
// the duel screen's Menu; the winner's end box leads back to the lobby, and
// both log out. The scripts wait for the events the screens raise, so a step
// that waits in vain is a fault in Game.log; the server's database and log
// hold the outcome.
//
// Places on the 1024 x 768 screen: the main menu's Start game (880,524); the
// new-game window's Internet (396,127), its Login and Password boxes
// (537,376 and 537,426), Create an account (537,487) and Play (891,525); the
// new-account window's boxes (595,380 and on, 31 apart), portrait arrows
// (373,257 and 648,257) and Create (425,609); the lobby's chat box
// (300,750), the second player's row (882,136), the first item of his menu
// (660,143) and Log out (823,27); the duel screen's Skip (960,746) and Menu
// (960,716).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <thread>

#include "engine/core/clock.h"
#include "engine/net/address.h"
#include "engine/platform/net/udp_socket.h"
#include "server/account_store.h"
#include "tests/startup/game_process.h"

namespace orv::test {
namespace {

// A player's way from the main menu to the lobby: a new account with the
// portrait two steps to the right (Ann) or one to the left (Bob), then the login.
std::string ToTheLobby(const std::string& login, const std::string& password, bool right) {
    std::string arrows = right ? "move 648 257\nclick left\nwait 200\nclick left\nwait 200\n"
                               : "move 373 257\nclick left\nwait 200\n";
    return R"(focus
wait 300
move 880 524
click left
waitfor Sound\Play\WndShow
wait 800
move 396 127
click left
wait 300
move 537 487
click left
waitfor Sound\Play\WndShow
wait 700
move 595 380
click left
text )" + login +
           R"(
move 595 411
click left
text )" + password +
           R"(
move 595 442
click left
text )" + password +
           R"(
move 595 473
click left
text )" + login +
           R"( of the tests
)" + arrows +
           R"(move 425 609
click left
waitfor UI\NewAcc\Cancel\Click
wait 700
key Enter
wait 500
move 537 426
click left
text )" + password +
           R"(
move 891 525
click left
waitfor UI\NewGame\Logged
)";
}

const std::string AnnScript = ToTheLobby("Ann", "Secret-1", true) + R"(
# Bob comes in; a line to him, his answer; a duel proposed from his menu.
move 500 400
waitfor Lobby\UserEntered
wait 500
move 300 750
click left
text hello Bob
key Enter
waitfor Lobby\AddString
wait 300
move 882 136
click left
wait 300
move 660 143
click left
waitfor Lobby\StartGame
wait 1500
# Skip, when it is her turn; Bob gives up and her end box shows.
move 960 746
click left
wait 500
click left
wait 500
click left
wait 500
click left
wait 500
click left
wait 500
click left
wait 500
click left
wait 500
click left
wait 500
click left
wait 500
click left
wait 500
click left
wait 500
click left
waitfor Sound\Play\DuelWon
wait 500
key Enter
wait 1500
move 823 27
click left
wait 1500
close
)";

const std::string BobScript = ToTheLobby("Bob", "Secret-2", false) + R"(
# Ann's line, an answer; her proposal accepted (its link raises LOBBY\ACCEPT).
move 500 400
waitfor Lobby\AddString
wait 300
move 300 750
click left
text hi Ann
key Enter
waitfor Lobby\AddProposal
wait 500
key Win+Grave
wait 500
text SIGNAL LOBBY\ACCEPT 1
key Enter
waitfor Lobby\StartGame
wait 1500
move 960 746
click left
wait 500
click left
wait 500
click left
wait 500
click left
wait 500
click left
wait 500
click left
wait 500
click left
wait 500
click left
wait 500
click left
wait 500
click left
wait 500
click left
wait 500
click left
# He gives the duel up from the Menu ("Surrender and leave?": Yes) and is
# back in the lobby.
wait 3000
move 960 716
click left
waitfor Sound\Play\WndShow
waitfor Engine\EffectDone
key Enter
wait 2000
move 823 27
click left
wait 1500
close
)";

std::string Bin(const std::string& name) {
    const char* dir = std::getenv("ORV_BIN_DIR");
    return std::string(dir ? dir : ".") + "/" + name;
}

uint16_t FreePort() {
    UDPSocket2 probe(0, MakeAddress(127, 0, 0, 1));
    return probe.LocalPort();
}

// A player's installation with the server's server.cfg and the Internet mode open.
std::string Install(const std::string& root, const std::string& serverCfg) {
    const std::string install = MakeInstall(root, "Unlocked 4\n");
    std::filesystem::remove(install + "/server.cfg");  // a developer's own, linked from data/
    WriteFile(install + "/server.cfg", serverCfg);
    return install;
}

TEST(OnlineGame, TwoPlayersMakeAccountsChatPlayADuelAndLogOut) {
    const std::string root = TestFolder();
    const std::string data = root + "/server";
    const uint16_t port = FreePort();
    TProcessResult init = RunProcess({Bin("orvandel-lobbyd"), "--init", data, "--host", "127.0.0.1",
                                      "--port", std::to_string(port)},
                                     {}, root);
    ASSERT_EQ(init.exitCode, 0) << init.err;
    const std::string out = root + "/server.out";
    pid_t server = fork();
    if (server == 0) {
        int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 1);
        dup2(fd, 2);
        execl(Bin("orvandel-lobbyd").c_str(), "orvandel-lobbyd", data.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(server, 0);
    auto serverSaid = [&](const std::string& text) {
        return ReadFile(out).find(text) != std::string::npos;
    };
    for (int i = 0; i < 200 && !serverSaid("serving on UDP port"); ++i)
        SleepMs(50);

    const std::string annRoot = root + "/ann", bobRoot = root + "/bob";
    const std::string annInstall = Install(annRoot, init.out);
    const std::string bobInstall = Install(bobRoot, init.out);
    TProcessResult ann, bob;
    std::thread annGame([&] { ann = RunGame(annRoot, annInstall, AnnScript); });
    // Bob comes once Ann is in the lobby, so that she sees him enter.
    for (int i = 0; i < 1200 && !serverSaid("Login: \"Ann\""); ++i)
        SleepMs(100);
    std::thread bobGame([&] { bob = RunGame(bobRoot, bobInstall, BobScript); });
    annGame.join();
    bobGame.join();
    kill(server, SIGTERM);
    int status = 0;
    waitpid(server, &status, 0);

    const std::string annLog = ReadFile(annInstall + "/Game.log");
    const std::string bobLog = ReadFile(bobInstall + "/Game.log");
    EXPECT_EQ(ann.exitCode, 0) << ann.err;
    EXPECT_EQ(bob.exitCode, 0) << bob.err;
    // Every awaited event came: the accounts, the logins, both lines of chat,
    // the proposal, the duel and its end.
    EXPECT_EQ(LogFaults(annLog), "") << annLog;
    EXPECT_EQ(LogFaults(bobLog), "") << bobLog;
    const std::string log = ReadFile(out);
    for (const char* line : {"New account: \"Ann\"", "New account: \"Bob\"", "Login: \"Ann\"",
                             "Login: \"Bob\"", "Logout: \"Ann\" (logged out)",
                             "Logout: \"Bob\" (logged out)", "orvandel-lobbyd: stopped"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;

    TAccountStore store(data + "/lobby.db");
    std::optional<TAccount> a = store.FindByLogin("Ann"), b = store.FindByLogin("Bob");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->profile.portrait, 3);
    EXPECT_GT(b->profile.portrait, 3);  // the last one
    EXPECT_EQ(a->profile.fullName, "Ann of the tests");
    std::vector<TDuelResult> duels = store.Duels();
    ASSERT_EQ(duels.size(), 1u);
    const TDuelResult& d = duels[0];
    EXPECT_EQ(d.kind, 0);
    EXPECT_EQ(d.reason, "surrender");
    EXPECT_EQ(d.players[d.winner], a->id);
    EXPECT_EQ(d.players[1 - d.winner], b->id);
    EXPECT_GE(d.moveCount, 2);
    // Both passed: the rated duel counted, and Ann's win took her to level 2.
    EXPECT_TRUE(d.counted);
    EXPECT_EQ(a->wins, 1);
    EXPECT_EQ(a->level, 2);
    EXPECT_EQ(b->losses, 1);
    EXPECT_NE(annLog.find("Duel over! Ann won!"), std::string::npos) << annLog;
}

}  // namespace
}  // namespace orv::test
