/*
 * Tests UDP sockets against the real network stack of the machine, along with random bytes and
 * host name lookup. The socket tests send between two sockets on loopback and poll for the answer,
 * since receiving does not block.
 */
#include "engine/platform/net/udp_socket.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <cerrno>
#include <cstring>

#include "engine/core/clock.h"
#include "engine/core/exceptions.h"
#include "engine/platform/net/os_random.h"

namespace orv {
namespace {

// In network byte order, the form in which Send, received addresses and LookupHostAddress hold an
// address.
const uint32_t Loopback = htonl(INADDR_LOOPBACK);

// Real sockets: a datagram on loopback needs a moment to arrive.
bool ReceiveSoon(UDPSocket2& s, uint8_t* buffer, size_t capacity, TReceivedDatagram& got) {
    // Gives up after 1000 tries, at least a second, so a lost datagram fails the test instead of
    // hanging it.
    for (int i = 0; i < 1000; ++i) {
        if (s.Receive(buffer, capacity, got)) return true;
        SleepMs(1);
    }
    return false;
}

TEST(UDPSocket2, SendsAndReceivesOverLoopback) {
    // Port 0 lets the system choose a free one.
    UDPSocket2 a(0), b(0);
    ASSERT_NE(a.LocalPort(), 0);
    uint8_t buffer[64];
    TReceivedDatagram got;
    EXPECT_FALSE(b.Receive(buffer, sizeof buffer, got));  // nothing waits: no block
    const uint8_t hello[5] = {'h', 'e', 'l', 'l', 'o'};
    a.Send(Loopback, b.LocalPort(), hello, 5);
    ASSERT_TRUE(ReceiveSoon(b, buffer, sizeof buffer, got));
    EXPECT_EQ(got.size, 5u);
    EXPECT_EQ(got.address, Loopback);
    EXPECT_EQ(got.port, a.LocalPort());
    EXPECT_EQ(std::memcmp(buffer, hello, 5), 0);
}

TEST(UDPSocket2, ReportsTheRealSizeOfAnOversizedDatagram) {
    UDPSocket2 a(0), b(0);
    std::vector<uint8_t> big(20000, 1);
    a.Send(Loopback, b.LocalPort(), big.data(), big.size());
    uint8_t buffer[16];
    TReceivedDatagram got;
    ASSERT_TRUE(ReceiveSoon(b, buffer, sizeof buffer, got));
    // The size sent, though only 16 bytes fit the buffer.
    EXPECT_EQ(got.size, 20000u);
}

TEST(UDPSocket2, TakenPortFailsToBind) {
    UDPSocket2 a(0);
    try {
        UDPSocket2 b(a.LocalPort());
        FAIL() << "two sockets on one port";
    } catch (const EError& e) {
        // rfind from position 0 tests the beginning only; the system's reason may follow.
        EXPECT_EQ(e.Text().rfind("UDP: Bind failed, port " + std::to_string(a.LocalPort()), 0), 0u);
    }
}

TEST(UDPSocket2, ErrorTexts) {
    EXPECT_EQ(SocketErrorText(ECONNRESET), "connection reset");
    EXPECT_EQ(SocketErrorText(EHOSTUNREACH), "host unreacheable");
    EXPECT_EQ(SocketErrorText(EMSGSIZE), "wrong message size");
    EXPECT_EQ(SocketErrorText(12345), "unknown, code 12345");
}

TEST(OsRandom, FillsEveryByte) {
    uint8_t a[64] = {}, b[64] = {};
    OsRandomBytes(a, sizeof a);
    OsRandomBytes(b, sizeof b);
    EXPECT_NE(std::memcmp(a, b, sizeof a), 0);
    int zeros = 0;
    for (uint8_t x : a)
        zeros += x == 0;
    // On average 64 / 256 = 0.25 bytes are zero, so eight mean an unfilled stretch.
    EXPECT_LT(zeros, 8);
}

TEST(LookupHostAddress, LocalhostAndNothing) {
    EXPECT_EQ(LookupHostAddress("localhost"), Loopback);
    // The .invalid domain is reserved and never resolves; failure gives 0.
    EXPECT_EQ(LookupHostAddress("no-such-host.invalid"), 0u);
}

}  // namespace
}  // namespace orv
