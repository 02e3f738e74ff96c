// Messages arrive exactly once, in order and byte for byte, however the
// datagrams are lost, doubled or shuffled; how messages are packed into
// datagrams; delivered messages are owned data that waits for its reader.
#include <gtest/gtest.h>

#include "engine/core/exceptions.h"
#include "engine/net/datagram.h"
#include "net_harness.h"

namespace orv {
namespace {

using test::TNetHarness;

std::vector<uint8_t> Pattern(size_t size, uint32_t seed) {
    std::vector<uint8_t> m(size);
    uint32_t x = seed * 2654435761u + 1;
    for (auto& b : m) {
        x = x * 1103515245u + 12345u;
        b = static_cast<uint8_t>(x >> 16);
    }
    return m;
}

// Sizes around every packing boundary, up to the largest message.
const size_t Sizes[] = {0,    1,    3,    4,    10,   695,  699,  700,   1395,  1396,
                        1397, 1400, 1404, 2792, 2793, 3000, 4200, 10000, 29999, 30000};

struct TLossCase {
    double loss;
    uint64_t seed;
};

class DeliveryUnderLoss : public ::testing::TestWithParam<TLossCase> {};

TEST_P(DeliveryUnderLoss, ExactlyOnceInOrderBothWays) {
    TNetHarness h;
    TConnectionId s, c;
    h.Connect(s, c);
    ASSERT_TRUE(h.client.net->IsConnected(c));
    TFaultRule rule;
    rule.loss = GetParam().loss;
    rule.duplicate = 0.1;
    rule.reorder = 0.1;
    rule.jitterMs = 30;
    rule.seed = GetParam().seed;
    h.wire.SetRule(rule);

    std::vector<std::vector<uint8_t>> toServer, toClient, atServer, atClient;
    auto drain = [&] {
        while (auto m = h.server.net->TakeMessage(s))
            atServer.push_back(std::move(*m));
        while (auto m = h.client.net->TakeMessage(c))
            atClient.push_back(std::move(*m));
    };
    uint32_t n = 0;
    const size_t count = std::size(Sizes);
    for (size_t i = 0; i < count; ++i) {
        size_t up = Sizes[i], down = Sizes[count - 1 - i];
        toServer.push_back(Pattern(up, ++n));
        h.client.net->SendData(c, toServer.back().data(), up, 20);
        toClient.push_back(Pattern(down, ++n));
        h.server.net->SendData(s, toClient.back().data(), down, 20);
        h.Loop(static_cast<int>(up % 4));
        drain();
    }
    h.LoopUntil(
        [&] {
            drain();
            return atServer.size() >= toServer.size() && atClient.size() >= toClient.size();
        },
        60000);
    h.Loop(300);  // late duplicates must not deliver anything more
    drain();

    EXPECT_EQ(h.client.Count(TNetEventKind::Broken) + h.server.Count(TNetEventKind::Broken), 0);
    ASSERT_EQ(atServer.size(), toServer.size());
    ASSERT_EQ(atClient.size(), toClient.size());
    for (size_t i = 0; i < toServer.size(); ++i) {
        EXPECT_EQ(atServer[i], toServer[i]) << "message " << i << " to the server";
        EXPECT_EQ(atClient[i], toClient[i]) << "message " << i << " to the client";
    }
    EXPECT_EQ(h.server.Count(TNetEventKind::Message, s), static_cast<int>(toServer.size()));
    if (rule.loss > 0) {
        EXPECT_GT(h.client.net->Stats().resentDatagrams, 0u);
    }
}

// Each datagram and each acknowledgement is lost at the given rate; the seeds
// are fixed so every run repeats exactly.
INSTANTIATE_TEST_SUITE_P(Loss, DeliveryUnderLoss,
                         ::testing::Values(TLossCase{0.0, 11}, TLossCase{0.1, 12},
                                           TLossCase{0.3, 13}),
                         [](const auto& info) {
                             return "Loss" +
                                    std::to_string(static_cast<int>(info.param.loss * 100));
                         });

// Records the payload sizes of the client's data datagrams as they leave.
struct TDataTap {
    std::vector<size_t> sizes;
    std::vector<uint32_t> ticks;
};

void TapClientData(TNetHarness& h, TDataTap& tap) {
    TNetAddress client = h.client.address;
    h.wire.SetFilter([&h, &tap, client](TMemoryDatagram& d) {
        if (d.from == client && d.data.size() >= SealedEmptySize && d.data[6] == DgData) {
            tap.sizes.push_back(d.data.size() - SealedEmptySize);  // the payload, unsealed
            tap.ticks.push_back(h.client.net->LoopTick());
        }
        return true;
    });
}

TEST(Packing, MessagesWithinTheDelayShareADatagram) {
    TNetHarness h;
    TConnectionId s, c;
    h.Connect(s, c);
    TDataTap tap;
    TapClientData(h, tap);
    uint8_t ten[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    uint32_t start = h.client.net->LoopTick();
    for (int i = 0; i < 3; ++i)
        h.client.net->SendData(c, ten, 10, 20);
    h.Loop(2);
    ASSERT_EQ(tap.sizes, (std::vector<size_t>{42}));
    EXPECT_EQ(tap.ticks[0], start + 2);  // 20 ms = two ticks
    // Sent once, the datagram is never changed: the fourth message waits.
    h.client.net->SendData(c, ten, 10, 0);
    h.LoopUntil([&] { return h.server.Count(TNetEventKind::Message) == 4; }, 100);
    EXPECT_EQ(tap.sizes, (std::vector<size_t>{42, 14}));
}

TEST(Packing, LongMessageIsSplitAndSentOneDatagramAtATime) {
    TNetHarness h;
    TConnectionId s, c;
    h.Connect(s, c);
    TDataTap tap;
    TapClientData(h, tap);
    std::vector<uint8_t> m = Pattern(3000, 5);
    h.client.net->SendData(c, m.data(), m.size(), 0);
    h.Loop(1);
    EXPECT_EQ(tap.sizes, (std::vector<size_t>{1400}));  // the next waits for the acknowledgement
    h.LoopUntil([&] { return h.server.Count(TNetEventKind::Message) == 1; }, 100);
    EXPECT_EQ(tap.sizes, (std::vector<size_t>{1400, 1400, 204}));
    EXPECT_EQ(h.server.net->TakeMessage(s), m);
}

TEST(Packing, PrefixNeverSplitsAfterAFullDatagram) {
    // A message that fills a datagram to 1398 bytes leaves 2 bytes: the next
    // message must start a datagram of its own.
    TNetHarness h;
    TConnectionId s, c;
    h.Connect(s, c);
    TDataTap tap;
    TapClientData(h, tap);
    std::vector<uint8_t> a = Pattern(1394, 1), b = Pattern(20, 2);
    h.client.net->SendData(c, a.data(), a.size(), 20);
    h.client.net->SendData(c, b.data(), b.size(), 20);
    h.LoopUntil([&] { return h.server.Count(TNetEventKind::Message) == 2; }, 100);
    EXPECT_EQ(tap.sizes, (std::vector<size_t>{1398, 24}));
    EXPECT_EQ(h.server.net->TakeMessage(s), a);
    EXPECT_EQ(h.server.net->TakeMessage(s), b);
}

TEST(Inbox, DeliveredMessagesAreOwnedAndWaitForTheirReader) {
    TNetHarness h;
    TConnectionId s, c;
    h.Connect(s, c);
    uint8_t hello[5] = {'h', 'e', 'l', 'l', 'o'};
    h.client.net->SendData(c, hello, 5, 0);
    h.client.net->SendData(c, hello, 0, 0);
    h.Loop(5);
    ASSERT_EQ(h.server.Count(TNetEventKind::Message, s), 2);
    h.Loop(2000);  // far past the old 1500-tick lifetime
    EXPECT_EQ(h.server.net->TakeMessage(s), (std::vector<uint8_t>(hello, hello + 5)));
    EXPECT_EQ(h.server.net->TakeMessage(s), std::vector<uint8_t>{});  // the empty message
    EXPECT_EQ(h.server.net->TakeMessage(s), std::nullopt);
    EXPECT_EQ(h.server.net->TakeMessage(s + 4096), std::nullopt);  // a handle that is not there
}

TEST(Inbox, ReaderFallingBehindHoldsTheSenderBack) {
    TNetHarness h;
    TConnectionId s, c;
    h.Connect(s, c);
    std::vector<uint8_t> m = Pattern(30000, 3);
    // Far more than the 1 MiB inbox; nothing is read for 15 s, well within
    // the ten sends before a link counts as broken.
    for (int i = 0; i < 40; ++i)
        h.client.net->SendData(c, m.data(), m.size(), 0);
    h.Loop(1500);
    auto info = h.server.net->Info(s);
    ASSERT_TRUE(info);
    EXPECT_LE(info->inboxBytes, InboxLimitBytes + m.size());
    EXPECT_GT(h.client.net->Info(c)->queuedDatagrams, 0u);
    int got = 0;
    h.LoopUntil(
        [&] {
            while (auto x = h.server.net->TakeMessage(s)) {
                EXPECT_EQ(*x, m);
                ++got;
            }
            return got == 40;
        },
        20000);
    EXPECT_EQ(got, 40);
    EXPECT_EQ(h.client.Count(TNetEventKind::Broken), 0);
}

TEST(SendData, RefusesWhatCannotGo) {
    TNetHarness h;
    TConnectionId c = h.client.net->CreateConnection(false);
    uint8_t b[1] = {0};
    EXPECT_THROW(h.client.net->SendData(c, b, 1, 0), EWarning);
    TConnectionId s;
    h.Connect(s, c);
    std::vector<uint8_t> big(MaxMessageSize + 1);
    EXPECT_THROW(h.client.net->SendData(c, big.data(), big.size(), 0), EError);
    EXPECT_EQ(h.client.net->Info(c)->queuedDatagrams, 0u);
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

TEST(SendPass, ABusyLinkDoesNotStarveTheOthersWhenTheBudgetRunsOut) {
    TNetHarness h;
    // A server whose budget ends every pass after one datagram.
    TNetworkOptions o;
    o.sendBudget = 1;
    h.server.net.reset();
    h.Make(h.server, h.server.address.address, TNetHarness::ServerPort, true, true, o);
    std::vector<TConnectionId> clients;
    for (int i = 0; i < 3; ++i) {
        clients.push_back(h.client.net->CreateConnection(false));
        h.client.net->Connect(clients.back(), h.server.address, h.key.publicKey);
    }
    h.Loop(5);
    ASSERT_EQ(h.server.Count(TNetEventKind::Connected), 3);
    std::vector<uint8_t> m(1000, 1);
    for (const TNetEvent& e : h.server.events) {
        for (int k = 0; k < 50; ++k)
            h.server.net->SendData(e.connection, m.data(), m.size(), 0);
    }
    h.Loop(60);
    for (TConnectionId c : clients)
        EXPECT_GE(h.client.net->Info(c)->inboxMessages, 10u);
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

TEST(SendQueue, APeerThatTakesNothingInIsCutOffAtTheCap) {
    TNetHarness h;
    TNetworkOptions o;
    o.sendQueueLimit = 10000;
    h.server.net.reset();
    h.Make(h.server, h.server.address.address, TNetHarness::ServerPort, true, true, o);
    TConnectionId c = h.client.net->CreateConnection(false);
    h.client.net->Connect(c, h.server.address, h.key.publicKey);
    h.Loop(4);
    ASSERT_EQ(h.server.Count(TNetEventKind::Connected), 1);
    TConnectionId s = h.server.events[0].connection;
    // The client acknowledges nothing from now on.
    h.wire.SetFilter([&](TMemoryDatagram& d) { return d.from != h.client.address; });
    std::vector<uint8_t> m(996, 7);  // 1000 bytes queued with the prefix
    int queued = 0;
    try {
        for (; queued < 100; ++queued) {
            h.server.net->SendData(s, m.data(), m.size(), 0);
            h.Loop(1);
        }
    } catch (const EWarning&) {
    }
    EXPECT_EQ(queued, 10);  // the eleventh would pass 10000 bytes
    EXPECT_FALSE(h.server.net->IsConnected(s));
    h.Loop(1);
    EXPECT_EQ(h.server.Count(TNetEventKind::Broken, s), 1);
    EXPECT_EQ(h.server.net->Stats().fullQueues, 1u);
    // Nothing more is taken for it.
    EXPECT_THROW(h.server.net->SendData(s, m.data(), m.size(), 0), EWarning);
    EXPECT_EQ(h.server.net->Info(s)->queuedBytes, 0u);
    h.wire.SetFilter({});
}

}  // namespace
}  // namespace orv
