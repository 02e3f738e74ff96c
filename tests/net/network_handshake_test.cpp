// The handshake and the life of a connection: requests, acceptances and
// rejections and who may send them, disconnects, reconnects and a server
// that starts afresh.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/net/datagram.h"
#include "net_harness.h"

namespace orv {
namespace {

using test::TNetHarness;

std::vector<uint8_t> Bytes(const char* text) {
    return std::vector<uint8_t>(text, text + std::strlen(text));
}

TEST(Handshake, ConnectsBothSidesWithTheRequestEchoed) {
    TNetHarness h;
    std::vector<TMemoryDatagram> requests, acceptances;
    h.wire.SetFilter([&](TMemoryDatagram& d) {
        if (d.data[6] == DgRequest) requests.push_back(d);
        if (d.data[6] == DgAcceptance) acceptances.push_back(d);
        return true;
    });
    TConnectionId s, c;
    h.Connect(s, c);
    ASSERT_TRUE(h.client.net->IsConnected(c));
    ASSERT_EQ(requests.size(), 1u);
    ASSERT_EQ(acceptances.size(), 1u);
    auto ci = *h.client.net->Info(c);
    auto si = *h.server.net->Info(s);
    const std::vector<uint8_t>& rq = requests[0].data;
    const std::vector<uint8_t>& ac = acceptances[0].data;
    ASSERT_EQ(rq.size(), 8u);
    EXPECT_EQ(ReadU32(rq.data()), ci.localId);
    EXPECT_EQ(rq[7], 0);
    ASSERT_EQ(ac.size(), 12u);
    EXPECT_TRUE(std::equal(rq.begin(), rq.begin() + 6, ac.begin()));  // id and number echoed
    EXPECT_EQ(ReadU32(ac.data() + 8), si.localId);
    EXPECT_EQ(ci.remoteId, si.localId);
    EXPECT_EQ(si.remoteId, ci.localId);
    EXPECT_EQ(si.localId & SlotMask, s & SlotMask);
    EXPECT_EQ(si.remote, h.client.address);
    EXPECT_EQ(h.client.Count(TNetEventKind::Connected, c), 1);
    EXPECT_EQ(h.server.Count(TNetEventKind::Connected, s), 1);
}

TEST(Handshake, NobodyListeningMeansRejection) {
    TNetHarness h;
    TConnectionId c = h.client.net->CreateConnection(false);
    h.client.net->Connect(c, h.server.address);
    h.Loop(5);
    EXPECT_EQ(h.client.Count(TNetEventKind::Rejected, c), 1);
    EXPECT_EQ(h.client.net->Info(c)->state, ConnIdle);
    EXPECT_EQ(h.server.net->LiveCount(), 0);
}

TEST(Handshake, ServerOpensAConnectionPerClient) {
    TNetHarness h(/*serverAcceptsAll=*/true);
    TConnectionId a = h.client.net->CreateConnection(false);
    TConnectionId b = h.client.net->CreateConnection(false);
    h.client.net->Connect(a, h.server.address);
    h.client.net->Connect(b, h.server.address);
    h.Loop(5);
    EXPECT_TRUE(h.client.net->IsConnected(a));
    EXPECT_TRUE(h.client.net->IsConnected(b));
    ASSERT_EQ(h.server.Count(TNetEventKind::Connected), 2);
    TConnectionId sa = h.server.events[0].connection, sb = h.server.events[1].connection;
    EXPECT_NE(sa, sb);
    uint8_t x[1] = {1}, y[1] = {2};
    h.client.net->SendData(a, x, 1, 0);
    h.client.net->SendData(b, y, 1, 0);
    h.Loop(5);
    // Each message reaches the server connection of its own client.
    auto ma = h.server.net->TakeMessage(sa), mb = h.server.net->TakeMessage(sb);
    ASSERT_TRUE(ma && mb);
    EXPECT_NE((*ma)[0], (*mb)[0]);
}

// A client waiting for an acceptance from a server that does not answer.
struct TWaiting {
    TNetHarness h;
    TConnectionId c;
    TDatagramHeader request;
    TWaiting() {
        h.wire.SetFilter([this](TMemoryDatagram& d) {
            if (d.data[6] == DgRequest) request = ReadDatagramHeader(d.data.data());
            return d.data[6] != DgRequest;  // the server never sees it
        });
        c = h.client.net->CreateConnection(false);
        h.client.net->Connect(c, h.server.address);
        h.Loop(2);
    }
    void Answer(TNetAddress from, uint8_t kind, uint16_t number, size_t size) {
        std::vector<uint8_t> d(size);
        TDatagramHeader a = request;
        a.kind = kind;
        a.number = number;
        WriteDatagramHeader(d.data(), a);
        if (size >= 12) WriteU32(d.data() + 8, 0x12345000);
        h.wire.Inject({from, h.client.address, d});
        h.Loop(1);
    }
};

TEST(Handshake, AcceptanceOnlyInReplyToOurRequest) {
    struct Case {
        const char* what;
        bool otherAddress;
        int numberShift;
        size_t size;
        bool taken;
    } cases[] = {
        {"the real one", false, 0, 12, true},
        {"11 bytes", false, 0, 11, false},
        {"13 bytes", false, 0, 13, false},
        {"another request's number", false, 1, 12, false},
        {"from another host", true, 0, 12, false},
    };
    for (const Case& k : cases) {
        TWaiting w;
        ASSERT_EQ(w.h.client.net->Info(w.c)->state, ConnRequested);
        TNetAddress from = w.h.server.address;
        if (k.otherAddress) from.address = MakeAddress(10, 9, 9, 9);
        w.Answer(from, DgAcceptance, static_cast<uint16_t>(w.request.number + k.numberShift),
                 k.size);
        EXPECT_EQ(w.h.client.net->IsConnected(w.c), k.taken) << k.what;
        EXPECT_EQ(w.h.client.Count(TNetEventKind::Connected), k.taken ? 1 : 0) << k.what;
        if (k.taken) {
            EXPECT_EQ(w.h.client.net->Info(w.c)->remoteId, 0x12345000u);
        }
    }
}

TEST(Handshake, RejectionOnlyInReplyToOurRequest) {
    TWaiting w;
    TNetAddress stranger{MakeAddress(10, 9, 9, 9), TNetHarness::ServerPort};
    w.Answer(stranger, DgRejection, w.request.number, 8);
    w.Answer(w.h.server.address, DgRejection, static_cast<uint16_t>(w.request.number + 1), 8);
    EXPECT_EQ(w.h.client.net->Info(w.c)->state, ConnRequested);
    w.Answer(w.h.server.address, DgRejection, w.request.number, 8);
    EXPECT_EQ(w.h.client.Count(TNetEventKind::Rejected, w.c), 1);
    EXPECT_EQ(w.h.client.net->Info(w.c)->state, ConnIdle);
}

TEST(Handshake, DisconnectCancelsAWaitingRequest) {
    TWaiting w;
    w.h.client.net->Disconnect(w.c, false);
    w.Answer(w.h.server.address, DgAcceptance, w.request.number, 12);
    EXPECT_FALSE(w.h.client.net->IsConnected(w.c));
    EXPECT_EQ(w.h.client.Count(TNetEventKind::Connected), 0);
}

TEST(Handshake, RepeatedRequestIsAnsweredWithTheSameAcceptance) {
    TNetHarness h;
    int acceptances = 0;
    h.wire.SetFilter([&](TMemoryDatagram& d) {
        return !(d.data[6] == DgAcceptance && ++acceptances == 1);  // lose the first one
    });
    TConnectionId s = h.server.net->CreateConnection(true);
    TConnectionId c = h.client.net->CreateConnection(false);
    h.client.net->Connect(c, h.server.address);
    h.Loop(5);
    EXPECT_FALSE(h.client.net->IsConnected(c));
    uint32_t session = h.client.net->Info(c)->localId;
    h.client.net->Connect(c, h.server.address);  // the caller tries again
    h.Loop(5);
    EXPECT_TRUE(h.client.net->IsConnected(c));
    EXPECT_EQ(h.client.net->Info(c)->localId, session);
    EXPECT_EQ(h.client.net->Info(c)->remoteId, h.server.net->Info(s)->localId);
    EXPECT_EQ(h.server.Count(TNetEventKind::Connected), 1);
    EXPECT_EQ(h.server.net->LiveCount(), 1);
}

TEST(Disconnect, OnlyTheConnectionsOwnPeerCanClose) {
    TNetHarness h;
    TConnectionId s, c;
    h.Connect(s, c);
    uint32_t serverSession = h.server.net->Info(s)->localId;
    std::vector<uint8_t> forged = MakeDatagram({serverSession, 0, DgDisconnect, 0});
    h.wire.Inject({{MakeAddress(10, 6, 6, 6), 4000}, h.server.address, forged});
    h.wire.Inject(
        {{h.client.address.address, 1}, h.server.address, forged});  // right host, wrong port
    h.Loop(2);
    EXPECT_TRUE(h.server.net->IsConnected(s));
    EXPECT_EQ(h.server.Count(TNetEventKind::Closed), 0);

    h.client.net->Disconnect(c, false);
    h.Loop(2);
    EXPECT_EQ(h.client.net->Info(c)->state, ConnDisconnected);
    EXPECT_EQ(h.server.net->Info(s)->state, ConnClosedByPeer);
    EXPECT_EQ(h.server.Count(TNetEventKind::Closed, s), 1);
}

TEST(Disconnect, FreeAfterDisconnectFreesOnceTheDatagramIsOut) {
    TNetHarness h;
    TConnectionId s, c;
    h.Connect(s, c);
    h.client.net->Disconnect(c, true);
    EXPECT_TRUE(h.client.net->Info(c));
    h.Loop(2);
    EXPECT_FALSE(h.client.net->Info(c));
    EXPECT_EQ(h.client.net->LiveCount(), 0);
    EXPECT_EQ(h.server.Count(TNetEventKind::Closed, s), 1);
}

TEST(Reconnect, NewSessionNumbersFromOneAndIgnoresTheOldOne) {
    TNetHarness h;
    std::vector<uint8_t> oldData;
    std::vector<uint16_t> numbers;
    h.wire.SetFilter([&](TMemoryDatagram& d) {
        if (d.from == h.client.address && d.data[6] == DgData && d.data.size() > 8) {
            oldData = d.data;
            numbers.push_back(ReadDatagramHeader(d.data.data()).number);
        }
        return true;
    });
    TConnectionId s = h.server.net->CreateConnection(true);
    TConnectionId c = h.client.net->CreateConnection(false);
    h.client.net->Connect(c, h.server.address);
    h.Loop(3);
    for (int i = 0; i < 30; ++i) {
        uint8_t b = static_cast<uint8_t>(i);
        h.client.net->SendData(c, &b, 1, 0);
        h.Loop(3);
    }
    std::vector<uint8_t> stale = oldData;
    uint32_t oldSession = h.client.net->Info(c)->localId;
    h.client.net->Disconnect(c, false);
    h.Loop(2);
    EXPECT_EQ(h.server.Count(TNetEventKind::Closed, s), 1);

    TConnectionId s2 = h.server.net->CreateConnection(true);
    numbers.clear();
    h.client.net->Connect(c, h.server.address);  // the same connection object
    h.Loop(3);
    ASSERT_TRUE(h.client.net->IsConnected(c));
    EXPECT_NE(h.client.net->Info(c)->localId, oldSession);
    EXPECT_EQ(h.server.Count(TNetEventKind::Connected, s2), 1);
    // A datagram of the old session arriving late reaches nothing.
    h.wire.Inject({h.client.address, h.server.address, stale});
    h.Loop(2);
    EXPECT_EQ(h.server.net->TakeMessage(s2), std::nullopt);
    uint8_t b = 99;
    h.client.net->SendData(c, &b, 1, 0);
    h.Loop(3);
    EXPECT_EQ(h.server.net->TakeMessage(s2), std::vector<uint8_t>{99});
    ASSERT_FALSE(numbers.empty());
    EXPECT_EQ(numbers[0], 1);
}

TEST(Reconnect, ClientReachesARestartedServer) {
    TNetHarness h;
    TConnectionId s, c;
    h.Connect(s, c);
    for (int i = 0; i < 50; ++i) {
        uint8_t b = static_cast<uint8_t>(i);
        h.server.net->SendData(s, &b, 1, 0);
        h.Loop(2);
    }
    while (h.client.net->TakeMessage(c)) {
    }
    // The server process starts again on the same port, knowing nothing.
    h.server.events.clear();
    h.server.net.reset();
    h.Make(h.server, h.server.address.address, TNetHarness::ServerPort, true);
    h.client.net->Disconnect(c, false);
    h.Loop(2);
    h.client.net->Connect(c, h.server.address);
    h.Loop(3);
    ASSERT_TRUE(h.client.net->IsConnected(c));
    ASSERT_EQ(h.server.Count(TNetEventKind::Connected), 1);
    TConnectionId fresh = h.server.events[0].connection;
    std::vector<uint8_t> hello = Bytes("welcome");
    h.server.net->SendData(fresh, hello.data(), hello.size(), 0);
    h.Loop(3);
    EXPECT_EQ(h.client.net->TakeMessage(c), hello);
}

}  // namespace
}  // namespace orv
