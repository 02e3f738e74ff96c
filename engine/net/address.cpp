/*
 * Turns typed text into an IPv4 address and port, and addresses back into text. ResolveAddress
 * splits off the port first, then chooses between broadcast, dotted parsing and a name lookup for
 * the host. Addresses stay in network byte order throughout, and 0 marks a failure.
 */
#include "engine/net/address.h"

#include <cstring>

#include "engine/core/log.h"
#include "engine/platform/net/udp_socket.h"

namespace orv {
namespace {

bool AllDigits(const std::string& s) {
    if (s.empty()) return false;
    for (char ch : s) {
        if (ch < '0' || ch > '9') return false;
    }
    return true;
}

}  // namespace

uint32_t MakeAddress(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    const uint8_t bytes[4] = {a, b, c, d};
    uint32_t address;
    // Copying bytes puts a first in memory whatever the processor's byte order; AddressText reads
    // them back the same way.
    std::memcpy(&address, bytes, 4);
    return address;
}

uint32_t ParseDottedAddress(const std::string& text) {
    uint8_t parts[4];
    size_t at = 0;
    for (int i = 0; i < 4; ++i) {
        size_t end = text.find('.', at);
        if (i == 3) {
            // A dot after the fourth part, as in "1.2.3.4.5", rejects the text.
            if (end != std::string::npos) return 0;
            end = text.size();
        } else if (end == std::string::npos) {
            return 0;
        }
        std::string part = text.substr(at, end - at);
        // Checked before the conversion, so std::stoi sees one to three digits and cannot throw.
        if (!AllDigits(part) || part.size() > 3) return 0;
        int value = std::stoi(part);
        if (value > 255) return 0;
        parts[i] = static_cast<uint8_t>(value);
        at = end + 1;
    }
    return MakeAddress(parts[0], parts[1], parts[2], parts[3]);
}

std::string AddressText(uint32_t address) {
    uint8_t b[4];
    std::memcpy(b, &address, 4);
    return std::to_string(b[0]) + "." + std::to_string(b[1]) + "." + std::to_string(b[2]) + "." +
           std::to_string(b[3]);
}

std::string AddressText(const TNetAddress& a) {
    return AddressText(a.address) + ":" + std::to_string(a.port);
}

TNetAddress ResolveAddress(const std::string& text) {
    TNetAddress result;
    std::string host = text;
    size_t colon = text.find(':');
    if (colon != std::string::npos || text.find('.') == std::string::npos) {
        std::string port = colon == std::string::npos ? text : text.substr(colon + 1);
        // The length test comes before std::stoi, which then gets at most 99999.
        if (!AllDigits(port) || port.size() > 5 || std::stoi(port) > 65535) return result;
        result.port = static_cast<uint16_t>(std::stoi(port));
        host = colon == std::string::npos ? std::string() : text.substr(0, colon);
    }
    if (host.empty()) {
        result.address = BroadcastAddress;
        return result;
    }
    bool dotted = true;
    for (char ch : host) {
        if ((ch < '0' || ch > '9') && ch != '.') dotted = false;
    }
    // Digits and dots never go to the lookup: "1.2.3:4996" returns address 0 with port 4996 kept.
    if (dotted) {
        result.address = ParseDottedAddress(host);
        return result;
    }
    LogLine("Resolving host address: " + host);
    result.address = LookupHostAddress(host);
    LogLine("Resolved IP: " + AddressText(result.address));
    return result;
}

}  // namespace orv
