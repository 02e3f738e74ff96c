// Two networks (a server, which holds a key pair, and a client) on one
// in-memory network, stepped by hand on a simulated clock: one loop = 10 ms;
// and a peer played by hand, which opens a session as the client does and
// then sends sealed datagrams of any content. Shared by the net tests.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <optional>

#include "engine/net/address.h"
#include "engine/net/datagram.h"
#include "engine/net/memory_network.h"
#include "engine/net/network.h"
#include "engine/net/session_crypto.h"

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
        : wire([this] { return now; }), key(GenerateKeyPair()) {
        Make(server, MakeAddress(10, 0, 0, 1), ServerPort, serverAcceptsAll, serverDumpsReceived);
        Make(client, MakeAddress(10, 0, 0, 2), 0, false);
    }

    // Only the server holds the key pair; options may change the rest.
    void Make(TPeer& peer, uint32_t address, uint16_t port, bool acceptAll,
              bool dumpReceived = true, TNetworkOptions o = {}) {
        o.clock = [this] { return now; };
        o.listener = [&peer](const TNetEvent& e) { peer.events.push_back(e); };
        o.acceptIncoming = acceptAll;
        o.dumpReceived = dumpReceived;
        if (&peer == &server) o.identity = key;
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
        client.net->Connect(clientConn, server.address, key.publicKey);
        LoopUntil(
            [&] {
                return server.net->IsConnected(serverConn) && client.net->IsConnected(clientConn);
            },
            200);
    }

    int64_t now = 1000000;
    TMemoryNetwork wire;
    TKeyPair key;  // the server's
    TPeer server;
    TPeer client;
};

// A client played by hand: its socket on the wire, its key pair, and once
// Open has succeeded the session's keys, ids and sequences.
struct TRawPeer {
    TRawPeer(TNetHarness& harness, TNetAddress at)
        : h(harness), socket(harness.wire.Open(at.address, at.port)), pair(GenerateKeyPair()) {
        self = {at.address, socket->LocalPort()};
    }

    // The request, with the cookie when given.
    std::vector<uint8_t> Request(const std::vector<uint8_t>& cookie = {}) const {
        std::vector<uint8_t> payload(pair.publicKey.begin(), pair.publicKey.end());
        payload.insert(payload.end(), cookie.begin(), cookie.end());
        return MakeDatagram({localId, requestNumber, DgRequest, 0}, payload.data(), payload.size());
    }
    void Send(const std::vector<uint8_t>& d) { h.wire.Inject({self, h.server.address, d}); }
    void SendFrom(TNetAddress from, const std::vector<uint8_t>& d) {
        h.wire.Inject({from, h.server.address, d});
    }
    // What arrived since the last call.
    std::vector<std::vector<uint8_t>> Take() {
        std::vector<std::vector<uint8_t>> got;
        std::vector<uint8_t> buffer(ReceiveBufferSize);
        TReceivedDatagram info;
        while (socket->Receive(buffer.data(), buffer.size(), info))
            got.emplace_back(buffer.begin(), buffer.begin() + info.size);
        return got;
    }
    static std::vector<uint8_t> OfKind(const std::vector<std::vector<uint8_t>>& got, uint8_t kind) {
        for (const auto& d : got)
            if (d.size() >= 8 && d[6] == kind) return d;
        return {};
    }
    // The whole handshake; false when the server did not accept.
    bool Open() {
        Send(Request());
        h.Loop(1);
        std::vector<uint8_t> cookie = OfKind(Take(), DgCookie);
        if (cookie.size() != CookieReplySize) return false;
        Send(Request(std::vector<uint8_t>(cookie.begin() + 8, cookie.end())));
        h.Loop(1);
        std::vector<uint8_t> a = OfKind(Take(), DgAcceptance);
        if (a.size() != AcceptanceSize) return false;
        keys = ClientSessionKeys(pair, h.key.publicKey, a.data() + 8);
        uint8_t id[4];
        if (!keys || !OpenPayload(keys->receive, DgAcceptance, 0, a.data(), 24, a.data() + 24,
                                  a.size() - 24, id))
            return false;
        remoteId = ReadU32(id);
        return true;
    }
    // A sealed datagram of this session.
    std::vector<uint8_t> Sealed(uint8_t kind, uint64_t sequence,
                                const std::vector<uint8_t>& plain = {}) const {
        std::vector<uint8_t> d(8 + plain.size() + SealTagSize);
        WriteDatagramHeader(d.data(), {remoteId, static_cast<uint16_t>(sequence), kind, 0});
        SealPayload(keys->send, kind, sequence, d.data(), 8, plain.data(), plain.size(),
                    d.data() + 8);
        return d;
    }
    // The next data datagram of the stream.
    std::vector<uint8_t> Data(const std::vector<uint8_t>& plain = {}) {
        return Sealed(DgData, ++outSequence, plain);
    }
    // Whether a datagram of the server opens with this session's receive key.
    bool Opens(const std::vector<uint8_t>& d, uint64_t sequence) const {
        if (d.size() < 8 + SealTagSize) return false;
        std::vector<uint8_t> plain(d.size() - 8 - SealTagSize);
        return OpenPayload(keys->receive, d[6], sequence, d.data(), 8, d.data() + 8, d.size() - 8,
                           plain.data());
    }

    TNetHarness& h;
    std::unique_ptr<TDatagramSocket> socket;
    TKeyPair pair;
    TNetAddress self;
    uint32_t localId = 0x1234A000 | 0x123;
    uint16_t requestNumber = 0x4242;
    uint32_t remoteId = 0;
    std::optional<TSessionKeys> keys;
    uint64_t outSequence = 0;
};

}  // namespace orv::test
