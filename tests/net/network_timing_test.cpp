// Time in the transport, on the simulated clock: the resend schedule and the
// break at its 11th due time, the 30 s age counted from the first sending,
// keep-alives and a peer that goes silent.
#include <gtest/gtest.h>

#include "engine/net/datagram.h"
#include "net_harness.h"

namespace orv {
namespace {

using test::TNetHarness;

// Loses every data datagram the client sends and notes the loop tick of each.
std::vector<uint32_t>* LoseClientData(TNetHarness& h, std::vector<uint32_t>& ticks) {
    TNetAddress client = h.client.address;
    h.wire.SetFilter([&h, &ticks, client](TMemoryDatagram& d) {
        if (d.from == client && d.data[6] == DgData) {
            ticks.push_back(h.client.net->LoopTick());
            return false;
        }
        return true;
    });
    return &ticks;
}

TEST(Resend, ScheduleAndBreakAtTheEleventhDueTime) {
    TNetHarness h;
    TConnectionId s, c;
    h.Connect(s, c);
    std::vector<uint32_t> ticks;
    LoseClientData(h, ticks);
    uint8_t ten[10] = {};
    uint32_t queued = h.client.net->LoopTick();
    h.client.net->SendData(c, ten, 10, 0);
    uint32_t brokenAt = 0;
    h.LoopUntil(
        [&] {
            if (h.client.Count(TNetEventKind::Broken) > 0 && brokenAt == 0) {
                brokenAt = h.client.net->LoopTick();
            }
            return brokenAt != 0;
        },
        4000);
    // After the k-th sending the datagram is due again in
    // round(0.15 * 75) + 5 (k + 1)^2 + (14 + 60) div 40 ticks.
    std::vector<uint32_t> expected;
    uint32_t t = queued + 1;
    for (int k = 1; k <= 10; ++k) {
        expected.push_back(t);
        t += 11 + 5 * (k + 1) * (k + 1) + 1;
    }
    EXPECT_EQ(ticks, expected);
    EXPECT_EQ(brokenAt, t);
    EXPECT_EQ(t - (queued + 1), 2645u);
    h.Loop(500);
    EXPECT_EQ(h.client.Count(TNetEventKind::Broken, c), 1);
    EXPECT_EQ(h.client.net->Info(c)->state, ConnBroken);
    EXPECT_EQ(h.client.net->Info(c)->queuedDatagrams, 0u);
    EXPECT_EQ(ticks.size(), 10u);
}

TEST(Resend, AgeCountsFromTheFirstSending) {
    TNetHarness h;
    TConnectionId s, c;
    h.Connect(s, c);
    // Held back 40 s before it first goes out: still delivered.
    uint8_t late[3] = {1, 2, 3};
    h.client.net->SendData(c, late, 3, 40000);
    h.Loop(4010);
    EXPECT_EQ(h.server.net->TakeMessage(s), std::vector<uint8_t>(late, late + 3));
    EXPECT_EQ(h.client.Count(TNetEventKind::Broken), 0);
}

TEST(Resend, BreaksThirtySecondsAfterTheFirstSendingOnASlowLoop) {
    TNetHarness h;
    TConnectionId s, c;
    h.Connect(s, c);
    uint8_t late[3] = {1, 2, 3};
    // On a slow loop (30 ms a tick) a datagram breaks the link at the first
    // due time more than 30 s after its first sending: the 8th, 32.97 s in.
    std::vector<uint32_t> ticks;
    LoseClientData(h, ticks);
    h.client.net->SendData(c, late, 3, 0);
    uint32_t first = 0, brokenAt = 0;
    for (int i = 0; i < 2000 && brokenAt == 0; ++i) {
        h.now += 20;
        h.Loop();
        if (first == 0 && !ticks.empty()) first = ticks[0];
        if (h.client.Count(TNetEventKind::Broken) > 0) brokenAt = h.client.net->LoopTick();
    }
    ASSERT_NE(brokenAt, 0u);
    EXPECT_EQ(ticks.size(), 7u);
    EXPECT_EQ(brokenAt - first, 1099u);  // 32 + 57 + 92 + 137 + 192 + 257 + 332
}

TEST(Resend, DatagramsThatWaitedInTheQueueAreNotResentAtOnce) {
    // A long message on a slow line (1 s each way): its later datagrams wait
    // seconds behind the first ones, and their resend timers start when they
    // first go out, so none of them burns its ten sends before an answer can come.
    TNetHarness h;
    TConnectionId s, c;
    h.Connect(s, c);
    TFaultRule slow;
    slow.delayMs = 1000;
    h.wire.SetRule(slow);
    std::vector<uint8_t> m(MaxMessageSize, 0x42);
    h.client.net->SendData(c, m.data(), m.size(), 0);
    ASSERT_TRUE(h.LoopUntil([&] { return h.server.Count(TNetEventKind::Message) == 1; }, 20000));
    EXPECT_EQ(h.server.net->TakeMessage(s), m);
    EXPECT_EQ(h.client.Count(TNetEventKind::Broken), 0);
    EXPECT_LT(h.client.net->Stats().resentDatagrams, 22u * 4);
}

TEST(KeepAlive, IdleLinkIsProbedAndAcknowledged) {
    TNetHarness h;
    TConnectionId s, c;
    h.Connect(s, c);
    uint32_t connectedAt = h.client.net->LoopTick();
    std::vector<uint32_t> probes;
    TNetAddress client = h.client.address;
    h.wire.SetFilter([&](TMemoryDatagram& d) {
        if (d.from == client && d.data[6] == DgData) {
            EXPECT_EQ(d.data.size(), SealedEmptySize);
            probes.push_back(h.client.net->LoopTick());
        }
        return true;
    });
    h.Loop(400);
    ASSERT_FALSE(probes.empty());
    EXPECT_GT(probes[0] - connectedAt, KeepAliveIdleTicks);
    EXPECT_LE(probes[0] - connectedAt, KeepAliveIdleTicks + 256 + 1);
    auto info = *h.client.net->Info(c);
    EXPECT_EQ(info.queuedDatagrams, 0u);  // acknowledged
    EXPECT_LT(info.avgPing, FirstPing);   // and the round trip measured
    EXPECT_EQ(h.server.Count(TNetEventKind::Message), 0);

    h.Loop(10000);  // 100 s of quiet
    EXPECT_TRUE(h.client.net->IsConnected(c));
    EXPECT_TRUE(h.server.net->IsConnected(s));
    EXPECT_GE(probes.size(), 10000u / 356);
}

TEST(KeepAlive, PeerThatGoesSilentIsFoundBroken) {
    TNetHarness h;
    TConnectionId s, c;
    h.Connect(s, c);
    h.server.net.reset();  // gone without a word
    int loops = 0;
    while (h.client.Count(TNetEventKind::Broken) == 0 && loops < 4000) {
        h.now += 10;
        h.client.net->Step();
        ++loops;
    }
    EXPECT_EQ(h.client.Count(TNetEventKind::Broken, c), 1);
    EXPECT_LE(loops, 100 + 256 + 2645 + 2);
}

}  // namespace
}  // namespace orv
