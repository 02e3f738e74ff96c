// Datagrams that are wrong in every way a peer or a stranger can make them:
// dropped without a reply unless they open with the session's key, and a
// sealed stream that breaks the rules breaks the link; never a crash or a
// huge allocation. Also numbering: repeats and the wrap of the 16-bit number
// into the session's sequence, and the address that moves with a session.
#include <gtest/gtest.h>

#include <functional>

#include "engine/net/datagram.h"
#include "net_harness.h"

namespace orv {
namespace {

using test::TNetHarness;
using test::TRawPeer;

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
    // What reaches the server on the peer's session. Only what opens with the
    // session's key is the peer's: a sealed stream that breaks the rules
    // breaks the link; anything else is dropped without a reply.
    using TMake = std::function<std::vector<uint8_t>(TRawPeer&)>;
    auto sealed = [](std::vector<uint8_t> plain) {
        return TMake([plain](TRawPeer& p) { return p.Sealed(DgData, 1, plain); });
    };
    auto raw = [](uint8_t kind, std::vector<uint8_t> payload, uint16_t number = 1) {
        return TMake([=](TRawPeer& p) {
            return MakeDatagram({p.remoteId, number, kind, 0}, payload.data(), payload.size());
        });
    };
    std::vector<uint8_t> cut = Stream({1, 0});
    cut.resize(6);
    struct Case {
        const char* what;
        TMake make;
        bool fromStranger;
        bool breaks;
        int delivered;
    } cases[] = {
        {"7 bytes", [](TRawPeer&) { return std::vector<uint8_t>(7, 5); }, false, false, 0},
        {"kind 0", raw(0, {}), false, false, 0},
        {"kind 8", raw(8, {}), false, false, 0},
        {"request with a payload of 1", raw(DgRequest, {1}), false, false, 0},
        {"sound data", sealed(Stream({3})), false, false, 1},
        {"data unsealed", raw(DgData, Stream({3})), false, false, 0},
        {"data with a changed byte",
         [](TRawPeer& p) {
             std::vector<uint8_t> d = p.Sealed(DgData, 1, Stream({3}));
             d.back() ^= 1;
             return d;
         },
         false, false, 0},
        {"data over 1400 bytes", sealed(std::vector<uint8_t>(1401)), false, false, 0},
        {"length prefix cut", sealed({2, 0}), false, true, 0},
        {"prefix cut after a message", sealed(cut), false, true, 0},
        {"length over 30000", sealed(Stream({30001})), false, true, 0},
        {"length 4 GB", sealed(Stream({0xFFFFFFFF})), false, true, 0},
        {"data out of order", [](TRawPeer& p) { return p.Sealed(DgData, 2, Stream({3})); }, false,
         false, 0},
        {"data for another session",
         [](TRawPeer& p) {
             p.remoteId ^= 0x1000;
             std::vector<uint8_t> d = p.Sealed(DgData, 1, Stream({3}));
             p.remoteId ^= 0x1000;
             return d;
         },
         false, false, 0},
        {"sealed ack of nothing in flight",
         [](TRawPeer& p) { return p.Sealed(DgAcknowledgement, 1); }, false, false, 0},
        {"ack unsealed", raw(DgAcknowledgement, {0, 0, 0, 0}), false, false, 0},
        {"disconnect unsealed", raw(DgDisconnect, {}, 0), false, false, 0},
        {"disconnect with a payload, unsealed", raw(DgDisconnect, std::vector<uint8_t>(16), 0),
         false, false, 0},
        {"garbage from a stranger", raw(DgData, {2, 0}), true, false, 0},
        {"acceptance while connected", raw(DgAcceptance, std::vector<uint8_t>(36)), false, false,
         0},
        {"rejection while connected", raw(DgRejection, {}), false, false, 0},
        {"cookie while connected", raw(DgCookie, std::vector<uint8_t>(20)), false, false, 0},
    };
    for (const Case& k : cases) {
        TNetHarness h(/*serverAcceptsAll=*/true);
        TRawPeer peer(h, {MakeAddress(10, 0, 0, 2), 0});
        ASSERT_TRUE(peer.Open());
        ASSERT_EQ(h.server.Count(TNetEventKind::Connected), 1);
        TConnectionId s = h.server.events[0].connection;
        TNetAddress stranger{MakeAddress(10, 7, 7, 7), 999};
        peer.SendFrom(k.fromStranger ? stranger : peer.self, k.make(peer));
        h.Loop(3);
        std::vector<std::vector<uint8_t>> answers = peer.Take();
        EXPECT_EQ(h.server.Count(TNetEventKind::Broken, s), k.breaks ? 1 : 0) << k.what;
        EXPECT_EQ(h.server.net->IsConnected(s), !k.breaks) << k.what;
        EXPECT_EQ(h.server.Count(TNetEventKind::Message, s), k.delivered) << k.what;
        // A broken link tells its peer, sealed; a dropped datagram gets no
        // reply, and what a stranger sends moves nothing.
        std::vector<uint8_t> bye = TRawPeer::OfKind(answers, DgDisconnect);
        EXPECT_EQ(!bye.empty() && peer.Opens(bye, 0), k.breaks) << k.what;
        if (k.delivered == 0 && !k.breaks) EXPECT_TRUE(answers.empty()) << k.what;
        EXPECT_EQ(h.server.net->Info(s)->remote, peer.self) << k.what;
        if (!k.breaks) {
            // The link still carries messages.
            peer.Send(peer.Sealed(DgData, k.delivered + 1, Stream({1})));
            h.Loop(1);
            EXPECT_EQ(h.server.Count(TNetEventKind::Message, s), k.delivered + 1) << k.what;
        }
    }
}

TEST(Malformed, OnlyASealedAcknowledgementCountsWhereverItComesFrom) {
    TNetHarness h;
    TConnectionId s, c;
    h.Connect(s, c);
    std::vector<uint8_t> ack;
    h.wire.SetFilter([&](TMemoryDatagram& d) {
        if (d.from == h.server.address && d.data[6] == DgAcknowledgement) {
            ack = d.data;
            return false;
        }
        return true;
    });
    uint8_t b = 1;
    h.client.net->SendData(c, &b, 1, 0);
    h.Loop(2);
    ASSERT_EQ(ack.size(), SealedEmptySize);
    auto ci = *h.client.net->Info(c);
    std::vector<uint8_t> changed = ack;
    changed[10] ^= 1;
    for (const auto& forged : {MakeDatagram({ci.localId, 1, DgAcknowledgement, 0}), changed})
        h.wire.Inject({h.server.address, h.client.address, forged});
    h.Loop(1);
    EXPECT_EQ(h.client.net->Info(c)->queuedDatagrams, 1u);
    // The server's own, passed on by another host.
    h.wire.Inject({{MakeAddress(10, 7, 7, 7), 999}, h.client.address, ack});
    h.Loop(1);
    EXPECT_EQ(h.client.net->Info(c)->queuedDatagrams, 0u);
}

TEST(Malformed, AnAddressMovesOnlyWithTheNextDatagramThatOpens) {
    TNetHarness h(/*serverAcceptsAll=*/true);
    TRawPeer peer(h, {MakeAddress(10, 0, 0, 2), 0});
    ASSERT_TRUE(peer.Open());
    TConnectionId s = h.server.events[0].connection;
    std::vector<uint8_t> first = peer.Data(Stream({1}));
    peer.Send(first);
    h.Loop(1);
    peer.Take();
    TRawPeer moved(h, {MakeAddress(10, 0, 0, 77), 5555});
    // A replay of the last datagram, an unsealed next one and one sealed with
    // a changed byte, all from elsewhere: nothing moves and nobody is answered.
    std::vector<uint8_t> bad = peer.Sealed(DgData, 2, Stream({1}));
    bad[9] ^= 1;
    for (const auto& d : {first, MakeDatagram({peer.remoteId, 2, DgData, 0}), bad})
        moved.Send(d);
    h.Loop(1);
    EXPECT_EQ(h.server.net->Info(s)->remote, peer.self);
    EXPECT_TRUE(moved.Take().empty());
    EXPECT_TRUE(peer.Take().empty());
    // The peer's next datagram, from its new address: followed, and answered there.
    moved.Send(peer.Data(Stream({1})));
    h.Loop(1);
    EXPECT_EQ(h.server.net->Info(s)->remote, moved.self);
    EXPECT_EQ(h.server.Count(TNetEventKind::Message, s), 2);
    std::vector<uint8_t> ack = TRawPeer::OfKind(moved.Take(), DgAcknowledgement);
    EXPECT_TRUE(peer.Opens(ack, 2));
}

TEST(Numbering, RepeatsAreAcknowledgedButDeliveredOnceAndTheNumberWraps) {
    TNetHarness h(/*serverAcceptsAll=*/true);
    TRawPeer peer(h, {MakeAddress(10, 0, 0, 2), 0});
    ASSERT_TRUE(peer.Open());
    TConnectionId s = h.server.events[0].connection;
    std::vector<uint8_t> m = Stream({2});
    std::vector<uint8_t> one = peer.Data(m);
    peer.Send(one);
    peer.Send(one);
    h.Loop(1);
    std::vector<std::vector<uint8_t>> acks = peer.Take();
    ASSERT_EQ(acks.size(), 2u);
    EXPECT_TRUE(peer.Opens(acks[0], 1));
    EXPECT_EQ(acks[0], acks[1]);
    EXPECT_EQ(h.server.Count(TNetEventKind::Message, s), 1);
    // Keep-alives 2..65535 (acknowledged, nothing delivered), then numbers 0
    // and 1 again, which count as new: the sequence goes on past 16 bits.
    // (Their acknowledgements are not kept: the peer has no use for them.)
    h.wire.SetFilter([&](TMemoryDatagram& d) { return d.to != peer.self; });
    for (uint32_t n = 2; n <= 65535; ++n)
        peer.Send(peer.Data());
    h.Loop(1);
    h.wire.SetFilter({});
    EXPECT_EQ(h.server.Count(TNetEventKind::Message, s), 1);
    std::vector<uint8_t> wrapped = peer.Data(m);
    EXPECT_EQ(ReadDatagramHeader(wrapped.data()).number, 0);
    peer.Send(wrapped);
    peer.Send(peer.Data(m));
    h.Loop(1);
    EXPECT_EQ(h.server.Count(TNetEventKind::Message, s), 3);
    EXPECT_TRUE(h.server.net->IsConnected(s));
    // The datagram numbered 1 of the first round, sent again now, does not open.
    peer.Send(one);
    h.Loop(1);
    EXPECT_EQ(h.server.Count(TNetEventKind::Message, s), 3);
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
                h.client.net->Connect(c, h.server.address, h.key.publicKey);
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
