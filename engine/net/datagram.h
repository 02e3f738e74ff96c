// The transport's datagram layout: an 8-byte header (session id, number,
// kind, a reserved zero) before the payload, little-endian, written and read
// by explicit offsets. After the handshake every datagram is sealed: its
// payload is the sealed plain text, the header its associated data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orv {

enum TDatagramKind : uint8_t {
    // id = requester's session id; number = two random bytes; payload = the
    // requester's public key for this session, then the cookie once it has one.
    DgRequest = 1,
    // Echoes the request's header; payload = the acceptor's salt, then its
    // session id sealed.
    DgAcceptance = 2,
    DgRejection = 3,   // echoes the request's header
    DgDisconnect = 4,  // id = the receiver's session id; number 0; sealed, empty
    DgData = 5,        // id = the receiver's session id; payload = a slice of the stream, sealed
    DgAcknowledgement =
        6,         // id = the data sender's session id; number of the datagram; sealed, empty
    DgCookie = 7,  // echoes the request's header; payload = the cookie to come back with
};

// Sizes of the handshake's datagrams and of a sealed empty one.
constexpr size_t RequestSize = 8 + 32;
constexpr size_t RequestWithCookieSize = RequestSize + 20;
constexpr size_t CookieReplySize = 8 + 20;
constexpr size_t AcceptanceSize = 8 + 16 + 4 + 16;
constexpr size_t RejectionSize = 8;
constexpr size_t SealedEmptySize = 8 + 16;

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
