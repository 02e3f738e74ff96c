// Datagrams that are wrong in every way a peer or a stranger can make them:
// ignored, or the link is broken with a log line; never a crash or a huge
// allocation. Also numbering: repeats and the wrap of the 16-bit number.
#include <gtest/gtest.h>

#include "engine/net/datagram.h"
#include "net_harness.h"

namespace orv {
namespace {

using test::TNetHarness;

std::vector<uint8_t> Stream(std::initializer_list<uint32_t> lengths) {
    std::vector<uint8_t> out;
    for (uint32_t n : lengths) {
        uint8_t p[4];
        WriteU32(p, n);
        out.insert(out.end(), p, p + 4);
        if (n <= MaxMessageSize) out.insert(out.end(), n, 0xAB);
    }
    return out;
}

TEST(Malformed, EachKindIsIgnoredOrBreaksTheLink) {
    enum TFrom { Peer, Stranger };
    struct Case {
        const char* what;
        TFrom from;
        uint8_t kind;
        int numberShift;  // from the next expected data number
        std::vector<uint8_t> payload;
        size_t cut = SIZE_MAX;  // total length, when shorter than the header
        uint32_t idXor = 0;     // changes the session id
        bool breaks;
        int delivered;
    } cases[] = {
        {"7 bytes", Peer, DgData, 0, {}, 7, 0, false, 0},
        {"kind 0", Peer, 0, 0, {}, SIZE_MAX, 0, false, 0},
        {"kind 7", Peer, 7, 0, {}, SIZE_MAX, 0, false, 0},
        {"request with a payload", Peer, DgRequest, 0, {1}, SIZE_MAX, 0, false, 0},
        {"sound data", Peer, DgData, 0, Stream({3}), SIZE_MAX, 0, false, 1},
        {"data over 1400 bytes", Peer, DgData, 0, std::vector<uint8_t>(1401), SIZE_MAX, 0, true, 0},
        {"length prefix cut", Peer, DgData, 0, {2, 0}, SIZE_MAX, 0, true, 0},
        {"prefix cut after a message", Peer, DgData, 0, Stream({1, 0}), 14, 0, true, 0},
        {"length over 30000", Peer, DgData, 0, Stream({30001}), SIZE_MAX, 0, true, 0},
        {"length 4 GB", Peer, DgData, 0, Stream({0xFFFFFFFF}), SIZE_MAX, 0, true, 0},
        {"ack with a payload", Peer, DgAcknowledgement, 0, {0, 0, 0, 0}, SIZE_MAX, 0, true, 0},
        {"disconnect with a payload", Peer, DgDisconnect, 0, {0}, SIZE_MAX, 0, true, 0},
        {"data out of order", Peer, DgData, 1, Stream({3}), SIZE_MAX, 0, false, 0},
        {"data for another session", Peer, DgData, 0, Stream({3}), SIZE_MAX, 0x1000, false, 0},
        {"garbage from a stranger", Stranger, DgData, 0, {2, 0}, SIZE_MAX, 0, false, 0},
        {"acceptance while connected", Peer, DgAcceptance, 0, {0, 0, 0, 0}, SIZE_MAX, 0, false, 0},
        {"rejection while connected", Peer, DgRejection, 0, {}, SIZE_MAX, 0, false, 0},
    };
    for (const Case& k : cases) {
        TNetHarness h;
        TConnectionId s, c;
        h.Connect(s, c);
        ASSERT_TRUE(h.server.net->IsConnected(s));
        auto si = *h.server.net->Info(s);
        TDatagramHeader hd{si.localId ^ k.idXor, static_cast<uint16_t>(1 + k.numberShift), k.kind,
                           0};
        std::vector<uint8_t> d = MakeDatagram(hd, k.payload.data(), k.payload.size());
        if (k.cut < d.size()) d.resize(k.cut);
        TNetAddress from =
            k.from == Peer ? h.client.address : TNetAddress{MakeAddress(10, 7, 7, 7), 999};
        h.wire.Inject({from, h.server.address, d});
        h.Loop(3);
        EXPECT_EQ(h.server.Count(TNetEventKind::Broken, s), k.breaks ? 1 : 0) << k.what;
        EXPECT_EQ(h.server.net->IsConnected(s), !k.breaks) << k.what;
        // A broken link tells its peer.
        EXPECT_EQ(h.client.Count(TNetEventKind::Closed, c), k.breaks ? 1 : 0) << k.what;
        EXPECT_EQ(h.server.Count(TNetEventKind::Message, s), k.delivered) << k.what;
        if (!k.breaks && k.delivered == 0) {
            // The link still carries messages.
            uint8_t b = 7;
            h.client.net->SendData(c, &b, 1, 0);
            h.Loop(3);
            EXPECT_EQ(h.server.Count(TNetEventKind::Message, s), k.delivered + 1) << k.what;
        }
    }
}

TEST(Malformed, AcknowledgementFromAStrangerDoesNotCount) {
    TNetHarness h;
    TConnectionId s, c;
    h.Connect(s, c);
    h.wire.SetFilter(
        [&](TMemoryDatagram& d) { return !(d.from == h.client.address && d.data[6] == DgData); });
    uint8_t b = 1;
    h.client.net->SendData(c, &b, 1, 0);
    h.Loop(1);
    auto ci = *h.client.net->Info(c);
    h.wire.Inject({{MakeAddress(10, 7, 7, 7), TNetHarness::ServerPort},
                   h.client.address,
                   MakeDatagram({ci.localId, 1, DgAcknowledgement, 0})});
    h.Loop(1);
    EXPECT_EQ(h.client.net->Info(c)->queuedDatagrams, 1u);
    h.wire.Inject(
        {h.server.address, h.client.address, MakeDatagram({ci.localId, 1, DgAcknowledgement, 0})});
    h.Loop(1);
    EXPECT_EQ(h.client.net->Info(c)->queuedDatagrams, 0u);
}

TEST(Malformed, AddressChangeIsFollowedOnlyOnTheNextDataDatagram) {
    TNetHarness h;
    TConnectionId s, c;
    h.Connect(s, c);
    uint32_t session = h.server.net->Info(s)->localId;
    TNetAddress moved{MakeAddress(10, 0, 0, 77), 5555};
    // A repeat of datagram 0 and an acknowledgement from elsewhere change nothing.
    h.wire.Inject({moved, h.server.address, MakeDatagram({session, 0, DgData, 0})});
    h.wire.Inject({moved, h.server.address, MakeDatagram({session, 0, DgAcknowledgement, 0})});
    h.Loop(1);
    EXPECT_EQ(h.server.net->Info(s)->remote, h.client.address);
    // The peer's next datagram, from its new address: followed.
    std::vector<uint8_t> one = Stream({1});
    h.wire.Inject(
        {moved, h.server.address, MakeDatagram({session, 1, DgData, 0}, one.data(), one.size())});
    h.Loop(1);
    EXPECT_EQ(h.server.net->Info(s)->remote, moved);
    EXPECT_EQ(h.server.Count(TNetEventKind::Message, s), 1);
}

TEST(Numbering, RepeatsAreAcknowledgedButDeliveredOnceAndTheNumberWraps) {
    TNetHarness h;
    TConnectionId s, c;
    h.Connect(s, c);
    uint32_t session = h.server.net->Info(s)->localId;
    int acks = 0;
    h.wire.SetFilter([&](TMemoryDatagram& d) {
        bool ack = d.from == h.server.address && d.data[6] == DgAcknowledgement;
        acks += ack;
        return !ack;  // counted here; the client has no use for them
    });
    std::vector<uint8_t> m = Stream({2});
    auto data = [&](uint16_t number, bool withMessage) {
        return withMessage ? MakeDatagram({session, number, DgData, 0}, m.data(), m.size())
                           : MakeDatagram({session, number, DgData, 0});
    };
    h.wire.Inject({h.client.address, h.server.address, data(1, true)});
    h.wire.Inject({h.client.address, h.server.address, data(1, true)});
    h.Loop(1);
    EXPECT_EQ(acks, 2);
    EXPECT_EQ(h.server.Count(TNetEventKind::Message, s), 1);
    // Keep-alives 2..65535 (acknowledged, nothing delivered), then 0 and 1
    // again: numbers 65535 lower than the last count as new.
    for (uint32_t n = 2; n <= 65535; ++n) {
        h.wire.Inject({h.client.address, h.server.address, data(static_cast<uint16_t>(n), false)});
    }
    h.Loop(1);
    EXPECT_EQ(h.server.Count(TNetEventKind::Message, s), 1);
    h.wire.Inject({h.client.address, h.server.address, data(0, true)});
    h.wire.Inject({h.client.address, h.server.address, data(1, true)});
    h.Loop(1);
    EXPECT_EQ(h.server.Count(TNetEventKind::Message, s), 3);
    EXPECT_TRUE(h.server.net->IsConnected(s));
}

TEST(Malformed, CorruptAndCutDatagramsNeverCrash) {
    for (uint64_t seed : {21u, 22u, 23u}) {
        TNetHarness h(true);
        TConnectionId s, c;
        h.Connect(s, c);
        TFaultRule rule;
        rule.loss = 0.05;
        rule.corrupt = 0.2;
        rule.truncate = 0.2;
        rule.duplicate = 0.1;
        rule.reorder = 0.1;
        rule.seed = seed;
        h.wire.SetRule(rule);
        std::vector<uint8_t> big(5000, 0x5A);
        for (int i = 0; i < 300; ++i) {
            if (h.client.net->IsConnected(c))
                h.client.net->SendData(c, big.data(), 1 + i * 13 % 5000, 0);
            for (TConnectionId id : h.server.net->Connections()) {
                if (h.server.net->IsConnected(id))
                    h.server.net->SendData(id, big.data(), i % 40, 0);
                while (h.server.net->TakeMessage(id)) {
                }
            }
            while (h.client.net->TakeMessage(c)) {
            }
            h.Loop(2);
            if (!h.client.net->IsConnected(c) && h.client.net->Info(c)->state != ConnRequested) {
                h.client.net->Connect(c, h.server.address);
            }
        }
        // Every end of a link was reported, and nothing waits unbounded.
        for (TConnectionId id : h.server.net->Connections()) {
            auto info = *h.server.net->Info(id);
            EXPECT_LE(info.inboxBytes, InboxLimitBytes + MaxMessageSize);
            if (info.state == ConnBroken) {
                EXPECT_EQ(h.server.Count(TNetEventKind::Broken, id), 1);
            }
        }
        EXPECT_GT(h.server.net->Stats().droppedDatagrams + h.client.net->Stats().droppedDatagrams,
                  0u);
    }
}

}  // namespace
}  // namespace orv
