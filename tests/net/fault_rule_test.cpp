// The in-memory network and the seeded faults it and TFaultySocket apply.
#include "engine/net/fault_rule.h"

#include <gtest/gtest.h>

#include "engine/core/exceptions.h"
#include "engine/net/address.h"
#include "engine/net/memory_network.h"

namespace orv {
namespace {

// A network with two open sockets, a as the sender and b as the receiver, on a clock that moves
// only when a test changes now. The clock function holds this, so a TWire must stay where it was
// built.
struct TWire {
    int64_t now = 0;
    TMemoryNetwork net{[this] { return now; }};
    std::unique_ptr<TDatagramSocket> a = net.Open(MakeAddress(10, 0, 0, 1), 1000);
    std::unique_ptr<TDatagramSocket> b = net.Open(MakeAddress(10, 0, 0, 2), 2000);

    // Fills the whole datagram with the tag, so any byte that arrives identifies its datagram.
    void Send(uint8_t tag, size_t size = 20) {
        std::vector<uint8_t> d(size, tag);
        a->Send(MakeAddress(10, 0, 0, 2), 2000, d.data(), d.size());
    }
    // Takes what is due at the current time; datagrams still held back stay in the network for a
    // later call.
    std::vector<std::vector<uint8_t>> Drain(TDatagramSocket& s) {
        std::vector<std::vector<uint8_t>> got;
        uint8_t buffer[2048];
        TReceivedDatagram info;
        while (s.Receive(buffer, sizeof buffer, info))
            got.emplace_back(buffer, buffer + info.size);
        return got;
    }
};

TEST(MemoryNetwork, DeliversBindsAndBroadcasts) {
    TWire w;
    // Socket a already holds this address and port.
    EXPECT_THROW(w.net.Open(MakeAddress(10, 0, 0, 1), 1000), EError);
    // Shares the port with b but not the address, so it must miss the direct datagram and receive
    // the broadcast.
    auto c = w.net.Open(MakeAddress(10, 0, 0, 3), 2000);
    w.Send(7);
    auto got = w.Drain(*w.b);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], std::vector<uint8_t>(20, 7));
    EXPECT_TRUE(w.Drain(*c).empty());
    uint8_t x = 1;
    w.a->Send(BroadcastAddress, 2000, &x, 1);  // every socket on port 2000
    EXPECT_EQ(w.Drain(*w.b).size(), 1u);
    EXPECT_EQ(w.Drain(*c).size(), 1u);
    w.a->Send(MakeAddress(10, 0, 0, 9), 2000, &x, 1);  // nobody there
    EXPECT_EQ(w.net.Stats().lost, 1u);
}

TEST(MemoryNetwork, RuleIsRepeatableAndDoesWhatItSays) {
    auto run = [](const TFaultRule& rule) {
        TWire w;
        w.net.SetRule(rule);
        for (int i = 0; i < 1000; ++i)
            w.Send(static_cast<uint8_t>(i));
        // Gives datagrams held back by the rule time to come due before the single drain.
        w.now += 1000;
        return w.Drain(*w.b);
    };
    TFaultRule lossy;
    lossy.loss = 0.3;
    lossy.seed = 5;
    auto once = run(lossy);
    EXPECT_EQ(once, run(lossy));  // the same seed, the same fate
    // With 1000 sends at a loss of 0.3, the standard deviation is about 14.5, so the margin of 60
    // is roughly four deviations.
    EXPECT_NEAR(static_cast<double>(once.size()), 700.0, 60.0);

    TFaultRule twice;
    twice.duplicate = 1.0;
    EXPECT_EQ(run(twice).size(), 2000u);

    TFaultRule shuffled;
    shuffled.reorder = 0.3;
    auto s = run(shuffled);
    // Reordering may change the sequence but must neither drop nor add datagrams.
    ASSERT_EQ(s.size(), 1000u);
    EXPECT_FALSE(std::is_sorted(s.begin(), s.end(),
                                [](const auto& x, const auto& y) { return x[0] < y[0]; }));

    TFaultRule broken;
    broken.truncate = 1.0;
    broken.corrupt = 1.0;
    for (const auto& d : run(broken))
        EXPECT_LT(d.size(), 20u);
}

TEST(MemoryNetwork, DelayHoldsDatagramsUntilDue) {
    TWire w;
    TFaultRule rule;
    rule.delayMs = 50;
    w.net.SetRule(rule);
    w.Send(1);
    // One millisecond short of the delay. The step to exactly 50 below must release the datagram,
    // so the due time itself counts as due.
    w.now += 49;
    EXPECT_TRUE(w.Drain(*w.b).empty());
    EXPECT_EQ(w.net.InFlight(), 1u);
    w.now += 1;
    EXPECT_EQ(w.Drain(*w.b).size(), 1u);
}

TEST(FaultySocket, AppliesTheRuleBothWays) {
    TWire w;
    TFaultRule rule;
    rule.duplicate = 1.0;
    rule.delayMs = 30;
    // The faulty socket takes over b, so w.b is empty from here on and incoming datagrams are read
    // through faulty.
    TFaultySocket faulty(std::move(w.b), rule, [&w] { return w.now; });
    w.Send(3);  // incoming: doubled and held back
    uint8_t buffer[64];
    TReceivedDatagram info;
    EXPECT_FALSE(faulty.Receive(buffer, sizeof buffer, info));
    w.now += 30;
    int n = 0;
    while (faulty.Receive(buffer, sizeof buffer, info))
        ++n;
    EXPECT_EQ(n, 2);
    EXPECT_EQ(info.port, 1000);
    uint8_t x = 9;
    faulty.Send(MakeAddress(10, 0, 0, 1), 1000, &x, 1);  // outgoing: doubled at once
    // The clock has not moved since the send, so finding both copies here shows that the 30 ms
    // delay is not applied to outgoing datagrams.
    EXPECT_EQ(w.Drain(*w.a).size(), 2u);

    // A fresh network keeps leftovers of the first part out of the counts, since here nothing at
    // all may arrive in either direction.
    TWire v;
    TFaultRule dead;
    dead.loss = 1.0;
    TFaultySocket silent(std::move(v.b), dead, [&v] { return v.now; });
    v.Send(1);
    EXPECT_FALSE(silent.Receive(buffer, sizeof buffer, info));
    silent.Send(MakeAddress(10, 0, 0, 1), 1000, &x, 1);
    EXPECT_TRUE(v.Drain(*v.a).empty());
}

}  // namespace
}  // namespace orv
