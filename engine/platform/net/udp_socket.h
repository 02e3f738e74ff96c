// UDPSocket2: the POSIX datagram socket of the network thread: non-blocking,
// broadcast allowed, bound to one local port. Failures raise the errors below
// with the reason appended, so a caller can say exactly what went wrong.
#pragma once

#include <cstdint>
#include <string>

#include "engine/platform/net/datagram_socket.h"

namespace orv {

class UDPSocket2 : public TDatagramSocket {
public:
    // Opens the socket and binds it to bindAddress:port (port 0: the system
    // chooses; bindAddress 0: every interface). Errors: "UDP2: Cannot create
    // socket", "UDP2: Cannot make non-blocking socket", "UDP2: Cannot allow
    // broadcast", "UDP: Bind failed" (a port in use is never replaced by another).
    UDPSocket2(uint16_t port, uint32_t bindAddress = 0, bool broadcast = true);
    ~UDPSocket2() override;
    UDPSocket2(const UDPSocket2&) = delete;
    UDPSocket2& operator=(const UDPSocket2&) = delete;

    bool Receive(uint8_t* buffer, size_t capacity, TReceivedDatagram& got) override;
    void Send(uint32_t address, uint16_t port, const uint8_t* data, size_t size) override;
    uint16_t LocalPort() const override { return port_; }

    int LastError() const { return lastError_; }

private:
    int socket_ = -1;
    uint16_t port_ = 0;
    int lastError_ = 0;  // errno of the last failed send
};

// The text used in socket error messages for a system error code.
std::string SocketErrorText(int code);

// The first IPv4 address of a host name in network byte order, 0 when it has
// none or the lookup fails. Blocks while the system resolves the name.
uint32_t LookupHostAddress(const std::string& name);

}  // namespace orv
