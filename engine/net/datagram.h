// The transport's datagram layout: an 8-byte header (session id, number,
// kind, a reserved zero) before the payload, little-endian, written and read
// by explicit offsets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orv {

enum TDatagramKind : uint8_t {
    DgRequest = 1,          // id = requester's session id; number = two random bytes
    DgAcceptance = 2,       // echoes the request's header; payload = acceptor's session id
    DgRejection = 3,        // echoes the request's header
    DgDisconnect = 4,       // id = the receiver's session id; number 0
    DgData = 5,             // id = the receiver's session id; payload = a slice of the stream
    DgAcknowledgement = 6,  // id = the data sender's session id; number of the datagram
};

struct TDatagramHeader {
    uint32_t id = 0;
    uint16_t number = 0;
    uint8_t kind = 0;
    uint8_t reserved = 0;
};

// Writes the header at out[0..7].
void WriteDatagramHeader(uint8_t* out, const TDatagramHeader& h);
// Reads the header of a datagram of at least 8 bytes.
TDatagramHeader ReadDatagramHeader(const uint8_t* in);

// A whole datagram: header + payload.
std::vector<uint8_t> MakeDatagram(const TDatagramHeader& h, const uint8_t* payload = nullptr,
                                  size_t payloadSize = 0);

inline void WriteU32(uint8_t* out, uint32_t v) {
    out[0] = static_cast<uint8_t>(v);
    out[1] = static_cast<uint8_t>(v >> 8);
    out[2] = static_cast<uint8_t>(v >> 16);
    out[3] = static_cast<uint8_t>(v >> 24);
}

inline uint32_t ReadU32(const uint8_t* in) {
    return static_cast<uint32_t>(in[0]) | static_cast<uint32_t>(in[1]) << 8 |
           static_cast<uint32_t>(in[2]) << 16 | static_cast<uint32_t>(in[3]) << 24;
}

}  // namespace orv
