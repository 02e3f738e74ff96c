// Address helpers of the network layer: turning a user's text ("host",
// "host:port", "1.2.3.4:4996", a lone port) into an address and port, and
// writing addresses for logs.
#pragma once

#include <cstdint>
#include <string>

#include "engine/net/net_types.h"

namespace orv {

// If the text holds ":" or no ".", the port is the number after the colon
// (the whole text without a colon) and the host what comes before it. An
// empty host is the broadcast address; digits and dots are a dotted address;
// anything else is looked up by name (blocking). A failure leaves address 0
// (and port 0 when the port was not read yet). Safe on any thread.
TNetAddress ResolveAddress(const std::string& text);

// "a.b.c.d" with four parts of 0..255 to an address in network byte order;
// 0 when the text is not one.
uint32_t ParseDottedAddress(const std::string& text);

// Four decimal bytes in memory order.
std::string AddressText(uint32_t address);
std::string AddressText(const TNetAddress& a);  // "a.b.c.d:port"

// The address of a.b.c.d in network byte order.
uint32_t MakeAddress(uint8_t a, uint8_t b, uint8_t c, uint8_t d);

}  // namespace orv
