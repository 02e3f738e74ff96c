// A lobby server and its clients on one in-memory network, stepped by hand on
// a simulated clock (one loop = 10 ms): clients on the real client code, and
// raw clients that send hand-made messages. Used by the server tests.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/text_utils.h"
#include "engine/net/address.h"
#include "engine/net/memory_network.h"
#include "engine/net/network.h"
#include "game/lobby/lobby_client.h"
#include "game/lobby/protocol_password.h"
#include "server/lobby_server.h"
#include "tests/server/server_fixtures.h"
#include "tests/support/test_folder.h"

namespace orv::test {

// A client on the real client code; it records its events and message boxes.
struct TClientSide {
    std::unique_ptr<TNetwork> net;
    std::unique_ptr<TLobbyClient> client;
    std::vector<std::pair<std::string, TEventTag>> events;
    std::vector<std::string> boxes;
    bool silent = false;  // its network is no longer stepped: the link goes quiet

    int Count(const std::string& name) const {
        int n = 0;
        for (const auto& e : events)
            n += SameText(e.first, name) ? 1 : 0;
        return n;
    }
    // The tag of the last event of that name; -1 when there was none.
    TEventTag LastTag(const std::string& name) const {
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (SameText(it->first, name)) return it->second;
        return -1;
    }
    bool Lists(const std::string& name) const {
        for (const TChatPlayer& p : client->PlayersCopy())
            if (p.name == name) return true;
        return false;
    }
    int32_t IdOf(const std::string& name) const {
        for (const TChatPlayer& p : client->PlayersCopy())
            if (p.name == name) return p.id;
        return 0;
    }
};

// A connection that sends what it is given and keeps what arrives.
struct TRawSide {
    std::unique_ptr<TNetwork> net;
    TConnectionId conn = NoConnection;
    TNetAddress address;
    std::vector<std::vector<uint8_t>> got;
    bool ended = false;  // the server closed or broke the link

    void Send(const std::vector<uint8_t>& m) { net->SendData(conn, m.data(), m.size(), 20); }
    // The messages of one type received so far.
    std::vector<std::vector<uint8_t>> OfType(uint8_t type) const {
        std::vector<std::vector<uint8_t>> out;
        for (const auto& m : got)
            if (!m.empty() && m[0] == type) out.push_back(m);
        return out;
    }
};

inline std::vector<uint8_t> LoginMessage(const std::string& login, const std::string& password) {
    TLoginRecord r;
    r.login = login;
    r.block = PasswordBlock(password);
    auto record = EncodeLoginRecord(r);
    std::vector<uint8_t> m(1 + record.size(), lobby_msg::Login);
    std::copy(record.begin(), record.end(), m.begin() + 1);
    return m;
}

inline std::vector<uint8_t> NewAccountMessage(const std::string& login,
                                              const std::string& password) {
    TNewAccountRecord r;
    r.login = login;
    r.block = PasswordBlock(password);
    auto record = EncodeNewAccountRecord(r);
    std::vector<uint8_t> m(1 + record.size(), lobby_msg::NewAccount);
    std::copy(record.begin(), record.end(), m.begin() + 1);
    return m;
}

class TLobbyHarness {
public:
    explicit TLobbyHarness(TServerConfig config = FastServerConfig())
        : wire([this] { return now; }), folder(TestFolder()), store(folder + "/lobby.db") {
        server = std::make_unique<TLobbyServer>(
            config, TestServerKey(), store, wire.Open(ServerIp(), 4996), [this] { return now; });
    }

    static uint32_t ServerIp() { return MakeAddress(10, 0, 0, 1); }

    TClientSide& AddClient() {
        auto side = std::make_unique<TClientSide>();
        TClientSide* s = side.get();
        TNetworkOptions o;
        o.clock = [this] { return now; };
        o.listener = [s](const TNetEvent& e) { s->client->HandleNetEvent(e); };
        s->net = std::make_unique<TNetwork>(o);
        s->net->Open(wire.Open(MakeAddress(10, 0, 1, static_cast<uint8_t>(++hosts)), 0));
        TLobbyClientOptions c;
        c.network = s->net.get();
        c.serverAddress = "10.0.0.1:4996";
        c.serverKey = TestServerKey().publicKey;
        c.serverConfigPath = "";
        c.useDefaultHooks = false;
        c.hooks.signal = [s](const std::string& name, TEventTag tag) {
            s->events.push_back({name, tag});
        };
        c.hooks.showMessage = [s](const std::string& text) { s->boxes.push_back(text); };
        s->client = std::make_unique<TLobbyClient>(c);
        clients.push_back(std::move(side));
        return *s;
    }

    // A raw client at the address (0: one of its own).
    TRawSide& AddRaw(uint32_t address = 0) {
        auto side = std::make_unique<TRawSide>();
        TRawSide* s = side.get();
        TNetworkOptions o;
        o.clock = [this] { return now; };
        o.listener = [s](const TNetEvent& e) {
            if (e.kind == TNetEventKind::Closed || e.kind == TNetEventKind::Broken) s->ended = true;
            if (e.kind != TNetEventKind::Message) return;
            while (auto m = s->net->TakeMessage(e.connection))
                s->got.push_back(*m);
        };
        s->net = std::make_unique<TNetwork>(o);
        if (address == 0) address = MakeAddress(10, 0, 2, static_cast<uint8_t>(++hosts));
        s->net->Open(wire.Open(address, 0));
        s->address = {address, s->net->LocalPort()};
        s->conn = s->net->CreateConnection(false);
        s->net->Connect(s->conn, {ServerIp(), 4996}, TestServerKey().publicKey);
        raws.push_back(std::move(side));
        LoopUntil([s] { return s->net->IsConnected(s->conn); }, 50);
        return *s;
    }

    // One loop of everybody; a client can be left out (a link that goes silent).
    void Loop(int n = 1) {
        for (int i = 0; i < n; ++i) {
            now += 10;
            server->Step();
            for (auto& c : clients)
                if (!c->silent) c->net->Step();
            for (auto& r : raws)
                r->net->Step();
        }
    }

    // Loops until done() holds, at most `most` loops. The hasher works on
    // threads of its own, in real time: loops while it works do not count.
    bool LoopUntil(const std::function<bool()>& done, int most = 3000) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (int i = 0; i < most && std::chrono::steady_clock::now() < end;) {
            if (done()) return true;
            if (server->Stats().passwordJobs > 0) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            } else {
                ++i;
            }
            Loop();
        }
        return done();
    }

    // The real client's steps of account creation; the state it ended in.
    int32_t Create(TClientSide& s, const std::string& login, const std::string& password) {
        TNewAccountFields f;
        f.login = login;
        f.password = f.confirm = password;
        f.email = login + "@example.org";
        if (!s.client->CheckNewAccount(f)) return psIdle;
        if (!Connect(s)) return psNoReply;
        s.client->SendNewAccount(f);
        LoopUntil([&] { return s.client->State() != psWaiting; });
        int32_t state = s.client->State();
        s.client->FinishNewAccount();
        LoopUntil([&] { return !s.client->Disconnecting(); });
        return state;
    }

    // Logs in and waits for the player list.
    bool Login(TClientSide& s, const std::string& login, const std::string& password) {
        if (!Connect(s)) return false;
        s.client->SendLogin(login, password);
        LoopUntil([&] { return s.client->State() != psWaiting; });
        s.client->FinishLogin();
        if (!s.client->LoggedIn()) return false;
        return LoopUntil([&] { return !s.client->PlayersCopy().empty(); });
    }

    // A new client with a new account, logged in and in the lobby.
    TClientSide& Player(const std::string& login) {
        TClientSide& s = AddClient();
        std::string password = "Pw-" + login;
        EXPECT_EQ(Create(s, login, password), psAccepted) << login;
        EXPECT_TRUE(Login(s, login, password)) << login;
        return s;
    }

    bool Connect(TClientSide& s) {
        if (!s.client->StartConnect()) return false;
        return LoopUntil([&] { return s.client->IsConnected(); });
    }

    int64_t now = 1000000;
    TMemoryNetwork wire;
    std::string folder;
    TAccountStore store;
    std::unique_ptr<TLobbyServer> server;
    std::vector<std::unique_ptr<TClientSide>> clients;
    std::vector<std::unique_ptr<TRawSide>> raws;
    int hosts = 0;
};

}  // namespace orv::test
