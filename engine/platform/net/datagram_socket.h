// The datagram socket the network layer talks through: one non-blocking
// receive and one send per call. UDPSocket2 is the real one; tests and tools
// put an in-memory network or a faulty wrapper behind the same interface.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orv {

// What one receive brought. size is the datagram's real length, which may
// exceed the buffer given: such a datagram is cut and must be dropped.
struct TReceivedDatagram {
    size_t size = 0;
    uint32_t address = 0;  // sender's IPv4 address in network byte order
    uint16_t port = 0;     // sender's port in host order
};

class TDatagramSocket {
public:
    virtual ~TDatagramSocket() = default;

    // One non-blocking receive into buffer. False when no datagram waits.
    // Raises EError on a socket failure.
    virtual bool Receive(uint8_t* buffer, size_t capacity, TReceivedDatagram& got) = 0;

    // Sends one datagram (address in network byte order, port in host order).
    // Raises EWarning when the system refuses it.
    virtual void Send(uint32_t address, uint16_t port, const uint8_t* data, size_t size) = 0;

    // The local port the socket is bound to (host order).
    virtual uint16_t LocalPort() const = 0;
};

}  // namespace orv
