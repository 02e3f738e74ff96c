// Two networks (a server and a client) on one in-memory network, stepped by
// hand on a simulated clock: one loop = 10 ms. Shared by the net tests.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/net/address.h"
#include "engine/net/memory_network.h"
#include "engine/net/network.h"

namespace orv::test {

struct TPeer {
    std::unique_ptr<TNetwork> net;
    std::vector<TNetEvent> events;
    TNetAddress address;

    int Count(TNetEventKind kind, TConnectionId id = NoConnection) const {
        int n = 0;
        for (const TNetEvent& e : events) {
            if (e.kind == kind && (id == NoConnection || e.connection == id)) ++n;
        }
        return n;
    }
};

class TNetHarness {
public:
    static constexpr uint16_t ServerPort = 4996;

    explicit TNetHarness(bool serverAcceptsAll = false, bool serverDumpsReceived = true)
        : wire([this] { return now; }) {
        Make(server, MakeAddress(10, 0, 0, 1), ServerPort, serverAcceptsAll, serverDumpsReceived);
        Make(client, MakeAddress(10, 0, 0, 2), 0, false);
    }

    void Make(TPeer& peer, uint32_t address, uint16_t port, bool acceptAll,
              bool dumpReceived = true) {
        TNetworkOptions o;
        o.clock = [this] { return now; };
        o.listener = [&peer](const TNetEvent& e) { peer.events.push_back(e); };
        o.acceptIncoming = acceptAll;
        o.dumpReceived = dumpReceived;
        peer.net = std::make_unique<TNetwork>(o);
        peer.net->Open(wire.Open(address, port));
        peer.address = {address, peer.net->LocalPort()};
    }

    // One loop of both sides.
    void Loop(int n = 1) {
        for (int i = 0; i < n; ++i) {
            now += 10;
            server.net->Step();
            client.net->Step();
        }
    }

    // Loops until done() holds; false if it did not within most loops.
    bool LoopUntil(const std::function<bool()>& done, int most = 100000) {
        for (int i = 0; i < most; ++i) {
            if (done()) return true;
            Loop();
        }
        return done();
    }

    // A listening connection on the server and a client connection to it, connected.
    void Connect(TConnectionId& serverConn, TConnectionId& clientConn) {
        serverConn = server.net->CreateConnection(true);
        clientConn = client.net->CreateConnection(false);
        client.net->Connect(clientConn, server.address);
        LoopUntil(
            [&] {
                return server.net->IsConnected(serverConn) && client.net->IsConnected(clientConn);
            },
            200);
    }

    int64_t now = 1000000;
    TMemoryNetwork wire;
    TPeer server;
    TPeer client;
};

}  // namespace orv::test
