// The transport on real sockets over 127.0.0.1, driven by its own threads,
// with its events through the event manager; the process-wide network's
// start count; a port that is taken.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include "engine/core/clock.h"
#include "engine/core/exceptions.h"
#include "engine/core/text_utils.h"
#include "engine/core/threads.h"
#include "engine/events/event_manager.h"
#include "engine/net/address.h"
#include "engine/net/connection.h"
#include "engine/net/network.h"
#include "engine/net/network_service.h"
#include "engine/platform/net/udp_socket.h"

namespace orv {
namespace {

// Waits in real time for a condition (a guard against hanging, not a measurement).
bool WaitFor(const std::function<bool()>& done) {
    // At least 2500 sleeps of 2 ms, so about five seconds or more before it gives up. The
    // condition runs on the calling thread and may do work of its own, as the one that drains the
    // inbox below does.
    for (int i = 0; i < 2500; ++i) {
        if (done()) return true;
        SleepMs(2);
    }
    // One last look, so that a condition that came true during the final sleep still counts.
    return done();
}

const uint32_t Loopback = MakeAddress(127, 0, 0, 1);

// An accepting side holds a key pair.
TNetworkOptions WithKey(const TKeyPair& key) {
    TNetworkOptions o;
    o.identity = key;
    return o;
}

// Both ends live in this process but talk through real sockets, each network on its own thread.
// The test's thread only queues, polls and compares, so every result is awaited rather than
// expected at once.
TEST(NetworkThread, DeliversOverLoopbackWithEvents) {
    ResetEventManager();
    std::atomic<int> connected{0}, messages{0};
    std::mutex m;
    std::vector<TEventTag> connectedTags;
    // One handler takes both kinds of event and tells them apart by full name. The address of the
    // counter serves as the key by which the handler is removed at the end.
    AddEventHandler(
        "NET\\CONN",
        [&](const std::string& name, TEventTag tag) {
            if (SameText(name, "NET\\Conn\\Connected")) {
                std::lock_guard g(m);
                // The tag goes in before the count rises, so whoever sees a count of 2 finds both
                // tags in the list.
                connectedTags.push_back(tag);
                ++connected;
            }
            if (SameText(name, "NET\\Conn\\UserMsg")) ++messages;
        },
        EventImmediate, &connected);

    // Compared as a difference, since other threads of the process may already be registered.
    int threadsBefore = RegisteredThreadCount();
    const TKeyPair key = GenerateKeyPair();
    TNetwork server(WithKey(key)), client;
    // Port 0 lets the system pick a free one; the client asks for the number with LocalPort() when
    // it connects.
    server.OpenPort(0);
    client.OpenPort(0);
    server.StartThread();
    client.StartThread();
    EXPECT_EQ(RegisteredThreadCount(), threadsBefore + 2);
    TConnection listening(server, true);
    TConnection conn(client, false);
    conn.Connect({Loopback, server.LocalPort()}, key.publicKey);
    ASSERT_TRUE(WaitFor([&] { return conn.Connected() && listening.Connected(); }));
    // Client and server share one event manager, so a single link raises two Connected events, one
    // for each end.
    ASSERT_TRUE(WaitFor([&] { return connected.load() == 2; }));
    {
        std::lock_guard g(m);
        EXPECT_NE(std::find(connectedTags.begin(), connectedTags.end(),
                            static_cast<TEventTag>(conn.Id())),
                  connectedTags.end());
    }
    // A pattern with a period of 251 does not line up with power-of-two sizes, so a piece put back
    // in the wrong place would show in the comparison.
    std::vector<uint8_t> big(30000);
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<uint8_t>(i % 251);
    conn.SendData(big.data(), big.size(), 0);
    for (int i = 0; i < 100; ++i) {
        uint8_t b = static_cast<uint8_t>(i);
        conn.SendData(&b, 1, 20);
    }
    std::vector<std::vector<uint8_t>> got;
    // Each poll empties the inbox into got, which keeps the order of arrival. 101 is the big
    // message plus the hundred single bytes.
    ASSERT_TRUE(WaitFor([&] {
        while (auto x = listening.TakeMessage())
            got.push_back(std::move(*x));
        return got.size() == 101;
    }));
    // The inbox fills before the events are raised.
    EXPECT_TRUE(WaitFor([&] { return messages.load() == 101; }));
    EXPECT_EQ(got[0], big);
    // Message i + 1 must hold byte i: the small ones arrive in sending order, behind the big one
    // that was queued first.
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(got[i + 1], std::vector<uint8_t>{static_cast<uint8_t>(i)});

    conn.Disconnect(false);
    // The client's thread is still running here, so this is the ordinary way out for a disconnect;
    // the next test takes the thread away first.
    ASSERT_TRUE(WaitFor([&] { return listening.State() == ConnClosedByPeer; }));
    client.StopThread();
    server.StopThread();
    EXPECT_FALSE(client.ThreadRunning());
    EXPECT_EQ(RegisteredThreadCount(), threadsBefore);
    // The handler holds references to this function's locals, so it has to go before they do.
    RemoveEventHandlers(&connected);
}

// Once StopThread returns, no client thread is left to send anything, so the server can learn of
// the disconnect only if stopping sends it.
TEST(NetworkThread, StopSendsPendingDisconnects) {
    const TKeyPair key = GenerateKeyPair();
    TNetwork server(WithKey(key)), client;
    server.OpenPort(0);
    client.OpenPort(0);
    server.StartThread();
    client.StartThread();
    TConnection listening(server, true);
    TConnection conn(client, false);
    conn.Connect({Loopback, server.LocalPort()}, key.publicKey);
    ASSERT_TRUE(WaitFor([&] { return conn.Connected() && listening.Connected(); }));
    conn.Disconnect(true);
    client.StopThread();  // at once, maybe before the thread's next pass
    // The server's thread must keep running until this holds, as it is what receives the
    // disconnect.
    ASSERT_TRUE(WaitFor([&] { return listening.State() == ConnClosedByPeer; }));
    server.StopThread();
}

TEST(NetworkService, CountsStartsAndStops) {
    // The count belongs to the whole process, so this holds only if whatever ran earlier balanced
    // its starts and stops.
    ASSERT_EQ(NetworkStartCount(), 0);
    StopNetwork();  // one stop too many does not count below zero
    StartNetwork(0);
    StartNetwork(0);
    StopNetwork();
    // Two starts less one stop leave 1, so the network stays up. Had the extra stop counted to -1,
    // the same calls would have reached 0 here and closed it.
    EXPECT_TRUE(DefaultNetwork().ThreadRunning());
    EXPECT_TRUE(DefaultNetwork().IsOpen());
    StopNetwork();
    // Returns only after the thread has finished.
    EXPECT_FALSE(DefaultNetwork().ThreadRunning());
    EXPECT_FALSE(DefaultNetwork().IsOpen());
    EXPECT_EQ(NetworkStartCount(), 0);
}

TEST(NetworkService, TakenPortIsAClearErrorNeverAnotherPort) {
    // Holds a port the system chose for as long as the test runs, so the port is sure to be taken.
    UDPSocket2 holder(0);
    uint16_t port = holder.LocalPort();
    TNetwork n;
    try {
        n.OpenPort(port);
        FAIL() << "bound a port that is taken";
    } catch (const EError& e) {
        EXPECT_NE(e.Text().find("UDP: Bind failed, port " + std::to_string(port)),
                  std::string::npos)
            << e.Text();
    }
    EXPECT_FALSE(n.IsOpen());
    // A start that throws is not counted, so it needs no matching stop.
    EXPECT_THROW(StartNetwork(port), EError);
    EXPECT_EQ(NetworkStartCount(), 0);
    EXPECT_FALSE(DefaultNetwork().ThreadRunning());
}

}  // namespace
}  // namespace orv
