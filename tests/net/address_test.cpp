/*
 * Checks the conversion between text and network addresses in both directions. ResolveAddress
 * splits a text into host and port, where a port alone means broadcast and a missing port reads as
 * 0. Failure is reported as address 0, so callers can tell it from broadcast.
 */
#include "engine/net/address.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(ResolveAddress, TextForms) {
    struct Case {
        const char* text;
        uint32_t address;
        uint16_t port;
    } cases[] = {
        {"4996", BroadcastAddress, 4996},
        {"10.0.0.5:4996", MakeAddress(10, 0, 0, 5), 4996},
        {"10.0.0.5", MakeAddress(10, 0, 0, 5), 0},
        {":4996", BroadcastAddress, 4996},
        {"127.0.0.1:1", MakeAddress(127, 0, 0, 1), 1},
        // A name with neither dot nor port reads the name as the port: nothing found.
        {"localhost", 0, 0},
        {"10.0.0.5:port", 0, 0},
        {"10.0.0.5:70000", 0, 0},
        {"10.0.0.5:", 0, 0},
        // Not a dotted address: failure, never the broadcast address.
        {"10.0.0.256:4996", 0, 4996},
        {"10.0.0:4996", 0, 4996},
        {"10..0.5", 0, 0},
        {"1.2.3.4.5", 0, 0},
    };
    for (const Case& c : cases) {
        TNetAddress a = ResolveAddress(c.text);
        EXPECT_EQ(a.address, c.address) << c.text;
        EXPECT_EQ(a.port, c.port) << c.text;
    }
}

TEST(ResolveAddress, LooksUpNames) {
    TNetAddress a = ResolveAddress("localhost:4996");
    EXPECT_EQ(a.port, 4996);
    // Systems may map localhost to different loopback addresses, so only the first part is
    // compared.
    EXPECT_EQ(AddressText(a.address).substr(0, 4), "127.");
    // The .invalid domain is reserved and never resolves.
    EXPECT_EQ(ResolveAddress("no-such-host.invalid:4996").address, 0u);
}

TEST(AddressText, MemoryOrder) {
    EXPECT_EQ(AddressText(MakeAddress(192, 168, 1, 20)), "192.168.1.20");
    EXPECT_EQ(AddressText(TNetAddress{MakeAddress(10, 0, 0, 1), 4996}), "10.0.0.1:4996");
    EXPECT_EQ(ParseDottedAddress("255.255.255.255"), BroadcastAddress);
}

}  // namespace
}  // namespace orv
