// The whole path over 127.0.0.1: the lobby server on a real socket and two
// headless players on the real client code, each client losing 20% of its
// datagrams in both directions. They create accounts, log in, see each other,
// chat and play a whole duel; both clients and the server must agree on every
// move and on the winner, and the database must hold the result.
//
// One thread runs every loop (the server's and both networks') about once a
// millisecond instead of every 10 ms: the transport counts its delays and
// resends in loop passes, so the run is the same, only about ten times quicker.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

#include "engine/core/clock.h"
#include "engine/events/event_manager.h"
#include "engine/net/address.h"
#include "engine/net/fault_rule.h"
#include "engine/net/network.h"
#include "engine/platform/net/udp_socket.h"
#include "game/lobby/headless_player.h"
#include "server/lobby_server.h"
#include "server/password_hasher.h"
#include "tests/server/server_fixtures.h"
#include "tests/support/test_folder.h"

namespace orv::test {
namespace {

constexpr double Loss = 0.2;

// One player: its own network on a lossy socket, a client and the headless player.
class TLoopbackPlayer {
public:
    TLoopbackPlayer(uint16_t serverPort, const TServerPublicKey& key, const std::string& login,
                    uint64_t seed) {
        TNetworkOptions o;
        o.listener = [this](const TNetEvent& e) {
            if (client_) client_->HandleNetEvent(e);
        };
        net_ = std::make_unique<TNetwork>(o);
        TFaultRule rule;
        rule.loss = Loss;
        rule.seed = seed;
        net_->Open(std::make_unique<TFaultySocket>(
            std::make_unique<UDPSocket2>(0, MakeAddress(127, 0, 0, 1)), rule,
            [] { return TickCount(); }));
        TLobbyClientOptions c;
        c.network = net_.get();
        c.serverAddress = "127.0.0.1:" + std::to_string(serverPort);
        c.serverKey = key;
        c.serverConfigPath = "";
        c.hooks = THeadlessPlayer::Hooks(playerPtr_);
        c.useDefaultHooks = false;
        client_ = std::make_unique<TLobbyClient>(c);
        THeadlessOptions p;
        p.login = login;
        p.password = "Pass-" + login;
        p.create = true;
        p.seek = false;
        p.makeChooser = [seed]() mutable { return std::make_unique<TGreedyChooser>(++seed); };
        player_ = std::make_unique<THeadlessPlayer>(*client_, p);
        playerPtr_ = player_.get();
    }
    ~TLoopbackPlayer() { playerPtr_ = nullptr; }

    // One pass of the player's network loop and of the player.
    void Step() {
        net_->Step();
        player_->Poll();
    }

    TLobbyClient& Client() { return *client_; }
    THeadlessPlayer& Player() { return *player_; }

    // Chat texts received so far, in order.
    std::vector<std::string> Chat() {
        std::string text;
        while (client_->TakeChatText(text))
            chat_.push_back(text);
        return chat_;
    }

private:
    THeadlessPlayer* playerPtr_ = nullptr;
    std::unique_ptr<TNetwork> net_;
    std::unique_ptr<TLobbyClient> client_;
    std::unique_ptr<THeadlessPlayer> player_;
    std::vector<std::string> chat_;
};

bool Lists(TLobbyClient& c, const std::string& name) {
    for (const TChatPlayer& p : c.PlayersCopy())
        if (p.name == name) return true;
    return false;
}

TEST(LobbyEndToEnd, TwoPlayersChatAndPlayAWholeDuelOverALossyLoopback) {
    std::string dir = TestFolder();
    TServerKeyPair key = TestServerKey();
    TAccountStore store(dir + "/lobby.db");
    TLobbyServer server(FastServerConfig(), key, store,
                        std::make_unique<UDPSocket2>(0, MakeAddress(127, 0, 0, 1)));

    TLoopbackPlayer ann(server.Port(), key.publicKey, "Ann", 11);
    TLoopbackPlayer bob(server.Port(), key.publicKey, "Bob", 22);
    TLoopbackPlayer* both[] = {&ann, &bob};
    // Polls both players until done() holds or the time is up.
    auto pollUntil = [&](const std::function<bool()>& done, int64_t ms) {
        int64_t end = TickCount() + ms;
        while (!done() && TickCount() < end) {
            server.Step();
            for (TLoopbackPlayer* p : both)
                p->Step();
            SleepMs(1);
        }
        return done();
    };
    auto failures = [&] { return ann.Player().FailureText() + " / " + bob.Player().FailureText(); };

    // Accounts, logins, and each in the other's list.
    ASSERT_TRUE(pollUntil(
        [&] {
            return ann.Player().InLobby() && bob.Player().InLobby() && Lists(ann.Client(), "Bob") &&
                   Lists(bob.Client(), "Ann");
        },
        60000))
        << failures();

    // Chat: the server writes the sender itself and strips control bytes,
    // so nobody can speak for another player or plant a link.
    ann.Client().SendChat(
        "hello \x01"
        "ACCEPT=1\x01"
        "accept\x01",
        "");
    bob.Client().SendChat("psst", "Ann");
    bob.Client().SendChat(std::string("Ann\0I give up", 13), "");
    const std::string fromAnn("Ann\0hello ACCEPT=1accept", 24);
    const std::string privateFromBob("Bob\0psst", 8);
    const std::string forged("Bob\0AnnI give up", 16);
    auto has = [](TLoopbackPlayer& p, const std::string& text) {
        std::vector<std::string> chat = p.Chat();
        return std::find(chat.begin(), chat.end(), text) != chat.end();
    };
    ASSERT_TRUE(pollUntil(
        [&] { return has(bob, fromAnn) && has(ann, privateFromBob) && has(ann, forged); }, 30000))
        << failures();

    // A whole duel.
    ann.Player().Seek(true);
    bob.Player().Seek(true);
    ASSERT_TRUE(pollUntil([&] { return ann.Player().Done() && bob.Player().Done(); }, 240000))
        << failures();

    const TPlayedDuel& a = ann.Player().Results().at(0);
    const TPlayedDuel& b = bob.Player().Results().at(0);
    EXPECT_EQ(a.reason, "win");
    EXPECT_EQ(a.moves, b.moves);
    EXPECT_EQ(a.winner, b.winner);
    EXPECT_NE(a.localPlayer, b.localPlayer);
    EXPECT_NE(a.won, b.won);
    EXPECT_GT(a.moves.size(), 2u);

    std::vector<TDuelResult> stored = store.Duels();
    ASSERT_EQ(stored.size(), 1u);
    const TDuelResult& r = stored[0];
    EXPECT_EQ(r.moves, MovesText(a.moves));
    EXPECT_EQ(r.moveCount, static_cast<int32_t>(a.moves.size()));
    EXPECT_EQ(r.winner, a.winner);
    EXPECT_EQ(r.reason, "win");
    EXPECT_EQ(r.kind, ProposeDuel);
    EXPECT_EQ(store.FindById(r.players[a.localPlayer])->login, "Ann");
    EXPECT_EQ(store.FindById(r.players[b.localPlayer])->login, "Bob");
    // Rated: the winner has won one duel and gained its experience.
    std::optional<TAccount> winner = store.FindById(r.players[r.winner]);
    std::optional<TAccount> loser = store.FindById(r.players[1 - r.winner]);
    EXPECT_EQ(winner->wins, 1);
    EXPECT_EQ(winner->experience, WinExperience(1, 1));
    EXPECT_EQ(loser->losses, 1);
    EXPECT_EQ(loser->experience, LossExperience);
}

// The game's own path: the program's network and thread, its events through
// the event manager to the thread that made the client, the blocking Login on
// a worker thread.
TEST(LobbyEndToEnd, TheProgramsClientLogsInThroughTheEventManager) {
    std::string dir = TestFolder();
    TServerKeyPair key = TestServerKey();
    TServerConfig config = FastServerConfig();
    TAccountStore store(dir + "/lobby.db");
    ASSERT_TRUE(
        store.CreateAccount("Ann", TPasswordHasher::HashNow("secret1", config.hash), TProfile{}));
    TLobbyServer server(config, key, store,
                        std::make_unique<UDPSocket2>(0, MakeAddress(127, 0, 0, 1)));
    std::atomic<bool> stop{false};
    std::thread serverThread([&] { server.Run(stop); });

    std::mutex mutex;
    std::vector<std::string> events;
    TLobbyClientOptions o;
    o.serverAddress = "127.0.0.1:" + std::to_string(server.Port());
    o.serverKey = key.publicKey;
    o.serverConfigPath = "";
    o.hooks.signal = [&](const std::string& name, TEventTag) {
        std::lock_guard guard(mutex);
        events.push_back(name);
    };
    o.hooks.showMessage = [](const std::string&) {};
    {
        TLobbyClient client(o);
        std::thread login([&] { client.Login("Ann", "secret1"); });
        auto seen = [&](const std::string& name) {
            std::lock_guard guard(mutex);
            return std::find(events.begin(), events.end(), name) != events.end();
        };
        int64_t end = TickCount() + 20000;
        while (!(client.LoggedIn() && !client.PlayersCopy().empty()) && TickCount() < end) {
            ProcessQueuedEvents();
            SleepMs(5);
        }
        login.join();
        EXPECT_TRUE(client.LoggedIn());
        EXPECT_TRUE(seen("UI\\NEWGAME\\LOGGED"));
        ASSERT_FALSE(client.PlayersCopy().empty());
        EXPECT_EQ(client.PlayersCopy()[0].name, "Ann");
        client.Logout();
        client.ShutdownNetwork();
    }
    stop = true;
    serverThread.join();
}

}  // namespace
}  // namespace orv::test
