// The handshake and the life of a connection: the cookie that comes before
// any state, requests, acceptances only from the holder of the server's key,
// rejections and who may send them, an address's share of sessions,
// disconnects, reconnects and a server that starts afresh with its key.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "engine/net/datagram.h"
#include "net_harness.h"

namespace orv {
namespace {

using test::TNetHarness;
using test::TRawPeer;

// The terminating zero is left out, so "welcome" becomes 7 bytes and compares equal to a received
// message of that length.
std::vector<uint8_t> Bytes(const char* text) {
    return std::vector<uint8_t>(text, text + std::strlen(text));
}

// Two rounds on one pair of connections. The first loses the server's cookie and shows what the
// server has spent by then; the second lets everything through and checks the four datagrams
// against each other and against the state both ends report.
TEST(Handshake, ACookieComesFirstAndOnlyItsReturnMakesAConnection) {
    TNetHarness h;
    std::vector<TMemoryDatagram> sent;
    bool loseCookies = true;
    // Recording comes before the verdict, so a datagram that the filter drops by returning false
    // still shows up in sent. That is how the lost cookie can be inspected below.
    h.wire.SetFilter([&](TMemoryDatagram& d) {
        sent.push_back(d);
        return !(loseCookies && d.data[6] == DgCookie);
    });
    TConnectionId s = h.server.net->CreateConnection(true);
    TConnectionId c = h.client.net->CreateConnection(false);
    h.client.net->Connect(c, h.server.address, h.key.publicKey);
    h.Loop(3);
    // The first request costs the server nothing but its answer: no slot, no event.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].data.size(), RequestSize);
    EXPECT_EQ(sent[1].data[6], DgCookie);
    EXPECT_EQ(sent[1].data.size(), CookieReplySize);
    EXPECT_EQ(h.server.net->Info(s)->state, ConnIdle);
    EXPECT_EQ(h.server.Count(TNetEventKind::Connected), 0);

    loseCookies = false;
    // Emptied so that the indexes below count from the second attempt: 0 request, 1 cookie, 2
    // request with the cookie, 3 acceptance.
    sent.clear();
    h.client.net->Connect(c, h.server.address, h.key.publicKey);  // the caller tries again
    h.Loop(3);
    ASSERT_TRUE(h.client.net->IsConnected(c));
    ASSERT_EQ(sent.size(), 4u);
    const std::vector<uint8_t>& rq = sent[2].data;
    const std::vector<uint8_t>& ac = sent[3].data;
    ASSERT_EQ(rq.size(), RequestWithCookieSize);
    // The cookie follows the 8-byte header in the reply and is copied unchanged behind the plain
    // request, so the server can check it without having remembered anything.
    EXPECT_TRUE(std::equal(sent[1].data.begin() + 8, sent[1].data.end(), rq.begin() + RequestSize));
    ASSERT_EQ(ac.size(), AcceptanceSize);
    EXPECT_TRUE(std::equal(rq.begin(), rq.begin() + 6, ac.begin()));  // id and number echoed
    // Every answer is no larger than what it answers.
    EXPECT_LE(sent[1].data.size(), sent[0].data.size());
    EXPECT_LE(ac.size(), rq.size());
    auto ci = *h.client.net->Info(c);
    auto si = *h.server.net->Info(s);
    // The client picks its own session id and sends it as the first four bytes of the request. The
    // server's id comes back in the acceptance, which is why the two ends mirror each other below.
    EXPECT_EQ(ReadU32(rq.data()), ci.localId);
    EXPECT_EQ(ci.remoteId, si.localId);
    EXPECT_EQ(si.remoteId, ci.localId);
    // The session id keeps the slot bits of the connection handle; the other bits need not match,
    // so the comparison masks both sides.
    EXPECT_EQ(si.localId & SlotMask, s & SlotMask);
    EXPECT_EQ(si.remote, h.client.address);
    EXPECT_EQ(h.client.Count(TNetEventKind::Connected, c), 1);
    EXPECT_EQ(h.server.Count(TNetEventKind::Connected, s), 1);
    // The session id travels sealed: it is nowhere in the acceptance's bytes.
    uint8_t id[4];
    WriteU32(id, si.localId);
    EXPECT_EQ(std::search(ac.begin(), ac.end(), id, id + 4), ac.end());
}

TEST(Handshake, OnlyACookieOfThisServerForThisRequestAndAddressAdmits) {
    // With a server that accepts everyone, a request that passes the cookie check shows up as a
    // live connection. Nothing but that check can keep the bad cases out.
    TNetHarness h(/*serverAcceptsAll=*/true);
    TRawPeer peer(h, {MakeAddress(10, 0, 0, 3), 0});
    peer.Send(peer.Request());
    h.Loop(1);
    std::vector<uint8_t> reply = TRawPeer::OfKind(peer.Take(), DgCookie);
    ASSERT_EQ(reply.size(), CookieReplySize);
    const std::vector<uint8_t> cookie(reply.begin() + 8, reply.end());
    // Each change spoils one thing the cookie depends on, either in the peer that builds the
    // request or in the cookie's own bytes. The unchanged cookie has to stay last: the Connected
    // count is never reset, so a success earlier in the table would make the later cases, which
    // expect 0, fail.
    struct Case {
        const char* what;
        std::function<void(TRawPeer&, std::vector<uint8_t>&)> change;
        bool admitted;
    } cases[] = {
        {"another request number", [](TRawPeer& p, auto&) { ++p.requestNumber; }, false},
        {"another session id", [](TRawPeer& p, auto&) { p.localId ^= 0x10000; }, false},
        {"another key", [](TRawPeer& p, auto&) { p.pair = GenerateKeyPair(); }, false},
        {"a changed byte", [](TRawPeer&, auto& k) { k[10] ^= 1; }, false},
        {"a made-up time", [](TRawPeer&, auto& k) { k[0] ^= 1; }, false},
        {"the real one", [](TRawPeer&, auto&) {}, true},
    };
    // Saved because the cases alter the peer itself. Without putting these back at the top of the
    // loop, a later case would carry the earlier changes too, and the real cookie would no longer
    // fit its request.
    const TKeyPair pair = peer.pair;
    const uint32_t id = peer.localId;
    const uint16_t number = peer.requestNumber;
    for (const Case& k : cases) {
        peer.pair = pair;
        peer.localId = id;
        peer.requestNumber = number;
        std::vector<uint8_t> c = cookie;
        k.change(peer, c);
        peer.Send(peer.Request(c));
        h.Loop(1);
        // Throws away whatever the server answered, so replies from one case do not pile up in the
        // peer's queue.
        peer.Take();
        EXPECT_EQ(h.server.Count(TNetEventKind::Connected), k.admitted ? 1 : 0) << k.what;
        EXPECT_EQ(h.server.net->LiveCount(), k.admitted ? 1 : 0) << k.what;
    }
    // From another address, or once its lifetime is over, the real cookie admits nobody.
    TRawPeer other(h, {MakeAddress(10, 0, 0, 4), 0});
    other.pair = pair;
    other.Send(other.Request(cookie));
    h.now += CookieLifetimeMs + 1000;
    TRawPeer late(h, {MakeAddress(10, 0, 0, 5), 0});
    late.Send(late.Request());
    h.Loop(1);
    std::vector<uint8_t> lateCookie = TRawPeer::OfKind(late.Take(), DgCookie);
    // The clock moves after this peer has its cookie and before it returns it, so age is the one
    // thing wrong with the request.
    h.now += CookieLifetimeMs + 1000;
    late.Send(late.Request(std::vector<uint8_t>(lateCookie.begin() + 8, lateCookie.end())));
    h.Loop(1);
    // The one connection is the one the unchanged cookie opened in the table above; neither late
    // arrival added to it.
    EXPECT_EQ(h.server.Count(TNetEventKind::Connected), 1);
    // Both were answered with a fresh cookie.
    EXPECT_EQ(TRawPeer::OfKind(other.Take(), DgCookie).size(), CookieReplySize);
    EXPECT_EQ(TRawPeer::OfKind(late.Take(), DgCookie).size(), CookieReplySize);
}

TEST(Handshake, SpoofedRequestsLeaveNoStateAndGetNoLargerAnswer) {
    TNetHarness h(/*serverAcceptsAll=*/true);
    size_t asked = 0, answered = 0;
    // Adds up what the filter sees as the server's answers. The final comparison relies on
    // injected requests not passing through here: if they did, answered would contain asked and
    // could not be smaller.
    h.wire.SetFilter([&](TMemoryDatagram& d) {
        answered += d.data.size();
        return true;
    });
    for (uint32_t i = 0; i < 5000; ++i) {
        TKeyPair pair = GenerateKeyPair();
        std::vector<uint8_t> payload(pair.publicKey.begin(), pair.publicKey.end());
        // Odd rounds keep the 32 key bytes and fill the rest with 0x77 up to the size of a request
        // with a cookie. The 8 taken off are the header, which MakeDatagram adds. Even rounds send
        // a plain request.
        if (i % 2) payload.resize(RequestWithCookieSize - 8, 0x77);  // a cookie made up
        std::vector<uint8_t> d = MakeDatagram({0x4000 + i, static_cast<uint16_t>(i), DgRequest, 0},
                                              payload.data(), payload.size());
        asked += d.size();
        h.wire.Inject({{MakeAddress(10, 50, static_cast<uint8_t>(i >> 8), static_cast<uint8_t>(i)),
                        static_cast<uint16_t>(1000 + i)},
                       h.server.address,
                       d});
        // Lets the server work through the backlog as it grows; the requests after i = 4500 are
        // handled by the loop below.
        if (i % 500 == 0) h.Loop(1);
    }
    h.Loop(2);
    EXPECT_EQ(h.server.net->LiveCount(), 0);
    EXPECT_EQ(h.server.Count(TNetEventKind::Connected), 0);
    // One cookie per request, with or without a made-up one: a wrong cookie is answered like a
    // missing one.
    EXPECT_EQ(h.server.net->Stats().cookies, 5000u);
    EXPECT_LT(answered, asked);
    // An honest client still gets in at once.
    TConnectionId c = h.client.net->CreateConnection(false);
    h.client.net->Connect(c, h.server.address, h.key.publicKey);
    h.Loop(3);
    EXPECT_TRUE(h.client.net->IsConnected(c));
}

TEST(Handshake, AnAddressHoldsAtMostItsShareOfSessions) {
    TNetHarness h;
    TNetworkOptions o;
    o.maxPerAddress = 2;
    // The harness has already built a server with default options. It is taken down first, so the
    // new one with a share of two can take over the same address and port.
    h.server.net.reset();
    h.Make(h.server, MakeAddress(10, 0, 0, 1), TNetHarness::ServerPort, true, true, o);
    std::vector<TConnectionId> conns;
    for (int i = 0; i < 3; ++i) {
        conns.push_back(h.client.net->CreateConnection(false));
        h.client.net->Connect(conns.back(), h.server.address, h.key.publicKey);
    }
    h.Loop(4);
    // Requests go out in slot order, so which one is refused is not known.
    int connected = 0;
    TConnectionId refused = NoConnection;
    for (TConnectionId c : conns) {
        if (h.client.net->IsConnected(c)) ++connected;
        if (h.client.Count(TNetEventKind::Rejected, c) == 1) refused = c;
    }
    EXPECT_EQ(connected, 2);
    ASSERT_NE(refused, NoConnection);
    EXPECT_EQ(h.server.net->Stats().refusedAdmissions, 1u);
    // Another address is not held back, and a closed session frees its share.
    TRawPeer other(h, {MakeAddress(10, 0, 0, 9), 0});
    EXPECT_TRUE(other.Open());
    // Picks a client that did get in: if the first was the refused one, the second must be
    // connected, since just one of the three was refused.
    h.client.net->Disconnect(conns[0] == refused ? conns[1] : conns[0], false);
    h.Loop(2);
    // The disconnect reaches the server as a Closed event, and the connection object then still
    // has to be destroyed by its owner. The test does that before the refused client asks again.
    for (const TNetEvent& e : h.server.events)
        if (e.kind == TNetEventKind::Closed) h.server.net->DestroyConnection(e.connection);
    h.client.net->Connect(refused, h.server.address, h.key.publicKey);
    h.Loop(4);
    EXPECT_TRUE(h.client.net->IsConnected(refused));
}

// The server neither accepts everyone nor has a connection created with true, so there is nothing
// to give the client. The client's connection survives the refusal and goes back to idle, from
// where Connect may be called again.
TEST(Handshake, NobodyListeningMeansRejection) {
    TNetHarness h;
    TConnectionId c = h.client.net->CreateConnection(false);
    h.client.net->Connect(c, h.server.address, h.key.publicKey);
    h.Loop(5);
    EXPECT_EQ(h.client.Count(TNetEventKind::Rejected, c), 1);
    EXPECT_EQ(h.client.net->Info(c)->state, ConnIdle);
    EXPECT_EQ(h.server.net->LiveCount(), 0);
}

TEST(Handshake, ServerOpensAConnectionPerClient) {
    TNetHarness h(/*serverAcceptsAll=*/true);
    TConnectionId a = h.client.net->CreateConnection(false);
    TConnectionId b = h.client.net->CreateConnection(false);
    h.client.net->Connect(a, h.server.address, h.key.publicKey);
    h.client.net->Connect(b, h.server.address, h.key.publicKey);
    h.Loop(5);
    EXPECT_TRUE(h.client.net->IsConnected(a));
    EXPECT_TRUE(h.client.net->IsConnected(b));
    ASSERT_EQ(h.server.Count(TNetEventKind::Connected), 2);
    // The server made these connections itself, so their ids are known only from its events. Which
    // of them belongs to a and which to b is not known here, so the check at the end compares the
    // two messages with each other and not with fixed values.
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
    // Header of the latest request seen on the wire. Answer copies it, so a forged reply starts
    // out with the right session id, and the tests shift its number.
    TDatagramHeader request;
    TPublicKey clientKey{};
    TWaiting() {
        // The filter holds a pointer to this object, so a TWaiting must stay where it was built; a
        // copy or a move would leave the filter writing to the old place.
        h.wire.SetFilter([this](TMemoryDatagram& d) {
            if (d.data[6] == DgRequest) {
                request = ReadDatagramHeader(d.data.data());
                // The client's public key is bytes 8 to 39 of the request. Answer needs it to
                // derive the same session keys as the client.
                std::copy(d.data.begin() + 8, d.data.begin() + 40, clientKey.begin());
            }
            return d.data[6] != DgRequest;  // the server never sees it
        });
        c = h.client.net->CreateConnection(false);
        h.client.net->Connect(c, h.server.address, h.key.publicKey);
        h.Loop(2);
    }
    // An answer made with a key pair (the server's, unless another is given)
    // for the session id 0x12345000.
    void Answer(TNetAddress from, uint8_t kind, uint16_t number, size_t size,
                const TKeyPair* signer = nullptr, bool changeSalt = false) {
        // Starts as zeros, so a size for which nothing is sealed below leaves a valid header
        // followed by zero bytes.
        std::vector<uint8_t> d(size);
        TDatagramHeader a = request;
        a.kind = kind;
        a.number = number;
        WriteDatagramHeader(d.data(), a);
        // Sizes below a full acceptance are not sealed, because the sealed id would run past the
        // end of the buffer. An oversized one is sealed at the usual place and has a zero byte
        // left over at its end.
        if (kind == DgAcceptance && size >= AcceptanceSize) {
            uint8_t* salt = d.data() + 8;
            RandomBytes(salt, SessionSaltSize);
            // The keys come from the signer's pair, the client's public key and the salt, so a
            // different signer gives keys the client will not arrive at.
            auto keys = AcceptorSessionKeys(signer ? *signer : h.key, clientKey, salt);
            uint8_t id[4];
            WriteU32(id, 0x12345000);
            // Header and salt, 24 bytes together, go in along with the id, and the sealed id is
            // written straight after them.
            SealPayload(keys->send, DgAcceptance, 0, d.data(), 24, id, 4, d.data() + 24);
            // Flipped after sealing, so the salt sent is not the one the keys were made from.
            // Flipped before the keys were derived, it would be just another sound salt and the
            // acceptance would open.
            if (changeSalt) salt[0] ^= 1;
        }
        h.wire.Inject({from, h.client.address, d});
        h.Loop(1);
    }
};

TEST(Handshake, AcceptanceOnlyInReplyToOurRequestAndFromTheKeysHolder) {
    const TKeyPair impostor = GenerateKeyPair();
    // One row differs from the genuine answer in one respect, so a failure points at the check
    // that is missing. A null signer stands for the server's own key.
    struct Case {
        const char* what;
        bool otherAddress;
        int numberShift;
        size_t size;
        const TKeyPair* signer;
        bool changeSalt;
        bool taken;
    } cases[] = {
        {"the real one", false, 0, AcceptanceSize, nullptr, false, true},
        {"one byte short", false, 0, AcceptanceSize - 1, nullptr, false, false},
        {"one byte long", false, 0, AcceptanceSize + 1, nullptr, false, false},
        {"12 bytes, unsealed", false, 0, 12, nullptr, false, false},
        {"another request's number", false, 1, AcceptanceSize, nullptr, false, false},
        {"from another host", true, 0, AcceptanceSize, nullptr, false, false},
        {"sealed by another key", false, 0, AcceptanceSize, &impostor, false, false},
        {"its salt changed", false, 0, AcceptanceSize, nullptr, true, false},
    };
    for (const Case& k : cases) {
        // A fresh client per case: once an acceptance is taken the connection is no longer
        // waiting, and later rows would prove nothing.
        TWaiting w;
        ASSERT_EQ(w.h.client.net->Info(w.c)->state, ConnRequested);
        TNetAddress from = w.h.server.address;
        // The port stays the server's, so the host address alone tells the two apart.
        if (k.otherAddress) from.address = MakeAddress(10, 9, 9, 9);
        // The cast lets the shifted number wrap, so 65535 + 1 becomes 0 as it would on the wire.
        w.Answer(from, DgAcceptance, static_cast<uint16_t>(w.request.number + k.numberShift),
                 k.size, k.signer, k.changeSalt);
        EXPECT_EQ(w.h.client.net->IsConnected(w.c), k.taken) << k.what;
        EXPECT_EQ(w.h.client.Count(TNetEventKind::Connected), k.taken ? 1 : 0) << k.what;
        if (k.taken) {
            // This id was sent nowhere in the clear, so the client can have it only by opening the
            // seal.
            EXPECT_EQ(w.h.client.net->Info(w.c)->remoteId, 0x12345000u);
        }
    }
}

TEST(Handshake, RejectionOnlyInReplyToOurRequest) {
    TWaiting w;
    TNetAddress stranger{MakeAddress(10, 9, 9, 9), TNetHarness::ServerPort};
    // A rejection is a bare 8-byte header with no seal, so the sender's address and the request
    // number are what the client has to go by. The two wrong ones come first because the right one
    // ends the wait.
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
    // The same acceptance connects a client that is still waiting, as the table above shows; here
    // it comes after the request was given up and must find nobody waiting for it.
    w.Answer(w.h.server.address, DgAcceptance, w.request.number, AcceptanceSize);
    EXPECT_FALSE(w.h.client.net->IsConnected(w.c));
    EXPECT_EQ(w.h.client.Count(TNetEventKind::Connected), 0);
}

TEST(Handshake, RepeatedRequestIsAnsweredWithTheSameAcceptance) {
    TNetHarness h;
    std::vector<std::vector<uint8_t>> acceptances;
    // Loses the first acceptance after keeping a copy. The server then counts the session as open
    // while the client still waits.
    h.wire.SetFilter([&](TMemoryDatagram& d) {
        if (d.data[6] != DgAcceptance) return true;
        acceptances.push_back(d.data);
        return acceptances.size() > 1;  // lose the first one
    });
    TConnectionId s = h.server.net->CreateConnection(true);
    TConnectionId c = h.client.net->CreateConnection(false);
    h.client.net->Connect(c, h.server.address, h.key.publicKey);
    h.Loop(5);
    EXPECT_FALSE(h.client.net->IsConnected(c));
    uint32_t session = h.client.net->Info(c)->localId;
    h.client.net->Connect(c, h.server.address, h.key.publicKey);  // the caller tries again
    h.Loop(5);
    ASSERT_EQ(acceptances.size(), 2u);
    // Equal bytes mean the same salt and the same session id. As the keys are derived from the
    // salt, a new one would put the client on different keys from the session the server already
    // holds.
    EXPECT_EQ(acceptances[0], acceptances[1]);
    EXPECT_TRUE(h.client.net->IsConnected(c));
    // Calling Connect again while still waiting keeps the session id, so the server sees a repeat
    // and not a second session. After a disconnect the id changes, as the reconnect test shows.
    EXPECT_EQ(h.client.net->Info(c)->localId, session);
    EXPECT_EQ(h.client.net->Info(c)->remoteId, h.server.net->Info(s)->localId);
    EXPECT_EQ(h.server.Count(TNetEventKind::Connected), 1);
    EXPECT_EQ(h.server.net->LiveCount(), 1);
}

TEST(Disconnect, OnlyTheConnectionsOwnPeerCanClose) {
    TNetHarness h;
    TConnectionId s, c;
    h.Connect(s, c);
    // The forgeries below carry the true session id, so knowing it is shown not to be enough to
    // close the link.
    uint32_t serverSession = h.server.net->Info(s)->localId;
    std::vector<uint8_t> forged = MakeDatagram({serverSession, 0, DgDisconnect, 0});
    // Has the length of a sealed datagram with an empty payload, so its size gives nothing away.
    // The filler after the header does not open with the session's key.
    std::vector<uint8_t> badSeal(SealedEmptySize, 0x33);
    WriteDatagramHeader(badSeal.data(), {serverSession, 0, DgDisconnect, 0});
    h.wire.Inject({{MakeAddress(10, 6, 6, 6), 4000}, h.server.address, forged});
    for (const auto& d : {forged, badSeal})  // from the peer's own address, unsealed
        h.wire.Inject({h.client.address, h.server.address, d});
    h.Loop(2);
    EXPECT_TRUE(h.server.net->IsConnected(s));
    EXPECT_EQ(h.server.Count(TNetEventKind::Closed), 0);

    // Now the real, sealed disconnect. The two ends finish in different states, which tell the
    // side that closed from the side that was closed on.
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
    // The connection must outlive the call, because its disconnect datagram has not gone out yet.
    // It disappears during the loop below, and the server's Closed event shows that the datagram
    // was sent first.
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
    h.client.net->Connect(c, h.server.address, h.key.publicKey);
    h.Loop(3);
    // Thirty messages carry the old session's numbering well past 1, so that starting again at 1
    // later cannot be mistaken for simply going on.
    for (int i = 0; i < 30; ++i) {
        uint8_t b = static_cast<uint8_t>(i);
        h.client.net->SendData(c, &b, 1, 0);
        h.Loop(3);
    }
    // Copied now because the filter overwrites oldData with every further data datagram from the
    // client.
    std::vector<uint8_t> stale = oldData;
    uint32_t oldSession = h.client.net->Info(c)->localId;
    h.client.net->Disconnect(c, false);
    h.Loop(2);
    EXPECT_EQ(h.server.Count(TNetEventKind::Closed, s), 1);

    // The first server connection was closed by its peer, so a new one is created to wait for the
    // second session.
    TConnectionId s2 = h.server.net->CreateConnection(true);
    // From here on the list holds the new session's numbers alone, which makes its first entry
    // meaningful.
    numbers.clear();
    h.client.net->Connect(c, h.server.address, h.key.publicKey);  // the same connection object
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
    // Moves the client's count of received datagrams far beyond 1. If that count outlived the
    // session, the restarted server's first message would look like an old repeat and be dropped.
    for (int i = 0; i < 50; ++i) {
        uint8_t b = static_cast<uint8_t>(i);
        h.server.net->SendData(s, &b, 1, 0);
        h.Loop(2);
    }
    // Empties the inbox, so that the message taken at the end can only be the new server's.
    while (h.client.net->TakeMessage(c)) {
    }
    // The server process starts again on the same port, knowing nothing.
    h.server.events.clear();
    h.server.net.reset();
    h.Make(h.server, h.server.address.address, TNetHarness::ServerPort, true);
    // The new server does not know this session, so the goodbye has no effect there; it is needed
    // to end the session on the client's side, so that Connect starts a new one.
    h.client.net->Disconnect(c, false);
    h.Loop(2);
    h.client.net->Connect(c, h.server.address, h.key.publicKey);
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
