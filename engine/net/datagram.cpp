/*
 * Turns datagram headers into bytes and back, putting each field at a fixed offset so that neither
 * host byte order nor struct padding can change the layout.
 */
#include "engine/net/datagram.h"

#include <cstring>

#include "engine/net/net_types.h"

namespace orv {

void WriteDatagramHeader(uint8_t* out, const TDatagramHeader& h) {
    WriteU32(out, h.id);
    // Low byte first: number 0x1234 goes out as 0x34, 0x12.
    out[4] = static_cast<uint8_t>(h.number);
    out[5] = static_cast<uint8_t>(h.number >> 8);
    out[6] = h.kind;
    out[7] = h.reserved;
}

TDatagramHeader ReadDatagramHeader(const uint8_t* in) {
    TDatagramHeader h;
    h.id = ReadU32(in);
    h.number = static_cast<uint16_t>(in[4] | in[5] << 8);
    h.kind = in[6];
    h.reserved = in[7];
    return h;
}

std::vector<uint8_t> MakeDatagram(const TDatagramHeader& h, const uint8_t* payload,
                                  size_t payloadSize) {
    std::vector<uint8_t> d(DatagramHeaderSize + payloadSize);
    WriteDatagramHeader(d.data(), h);
    // memcpy must not be given the default null payload, even for zero bytes.
    if (payloadSize > 0) std::memcpy(d.data() + DatagramHeaderSize, payload, payloadSize);
    return d;
}

}  // namespace orv
