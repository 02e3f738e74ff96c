/*
 * Wraps one IPv4 UDP socket in non-blocking calls and turns system error codes into exceptions
 * with readable text. The constructor opens, configures and binds the socket and then reads back
 * its port; Receive and Send use the same descriptor until the destructor closes it. Having no
 * datagram waiting is an ordinary false result, while real failures are raised. LookupHostAddress
 * needs no socket, and its result can be passed straight to Send.
 */
#include "engine/platform/net/udp_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

#include "engine/core/exceptions.h"
#include "engine/core/log.h"

namespace orv {
namespace {

// Larger system buffers let a busy server ride out bursts of datagrams.
constexpr int SystemBufferBytes = 1 << 20;

std::string Reason(int code) {
    return std::string(": ") + std::strerror(code);
}

sockaddr_in MakeAddress(uint32_t address, uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    // Stored as it is, since callers already give network byte order; only the port needs
    // converting.
    a.sin_addr.s_addr = address;
    return a;
}

}  // namespace

std::string SocketErrorText(int code) {
    switch (code) {
        case EFAULT:
            return "program fault";
        // On Linux EWOULDBLOCK has the same value, so a case of its own would be a duplicate
        // label.
        case EAGAIN:
            return "need to block";
        case EMSGSIZE:
            return "wrong message size";
        case ENETDOWN:
            return "network down";
        case ECONNRESET:
            return "connection reset";
        case ENOBUFS:
            return "no buffer space";
        case ESHUTDOWN:
            return "shutdown";
        case ETIMEDOUT:
            return "timeout";
        case EHOSTUNREACH:
            return "host unreacheable";
        default:
            return "unknown, code " + std::to_string(code);
    }
}

UDPSocket2::UDPSocket2(uint16_t port, uint32_t bindAddress, bool broadcast) {
    socket_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (socket_ < 0) throw EError("UDP2: Cannot create socket" + Reason(errno));
    try {
        // The present flags are read first and O_NONBLOCK is added to them, so that setting it
        // clears no other flag.
        int flags = ::fcntl(socket_, F_GETFL, 0);
        if (flags < 0 || ::fcntl(socket_, F_SETFL, flags | O_NONBLOCK) < 0) {
            throw EError("UDP2: Cannot make non-blocking socket" + Reason(errno));
        }
        int on = 1;
        if (broadcast && ::setsockopt(socket_, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) < 0) {
            throw EError("UDP2: Cannot allow broadcast" + Reason(errno));
        }
        // Best effort: the system caps these at its own limits.
        int size = SystemBufferBytes;
        ::setsockopt(socket_, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
        ::setsockopt(socket_, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
        sockaddr_in local = MakeAddress(bindAddress, port);
        if (::bind(socket_, reinterpret_cast<sockaddr*>(&local), sizeof local) < 0) {
            // Kept at once, because building the message allocates memory and may change errno.
            int code = errno;
            throw EError("UDP: Bind failed, port " + std::to_string(port) + Reason(code));
        }
        // With port 0 the system picks the number, so it has to be asked for: a request for 0 that
        // was given 40000 leaves 40000 in port_.
        socklen_t len = sizeof local;
        if (::getsockname(socket_, reinterpret_cast<sockaddr*>(&local), &len) == 0) {
            port_ = ntohs(local.sin_port);
        } else {
            port_ = port;
        }
    } catch (...) {
        ::close(socket_);
        // A constructor that throws gets no destructor call, so the descriptor is closed here
        // before the error goes on.
        throw;
    }
    LogLine("UDP2: Socket initialized, port: " + std::to_string(port_));
}

UDPSocket2::~UDPSocket2() {
    if (socket_ >= 0) ::close(socket_);
}

bool UDPSocket2::Receive(uint8_t* buffer, size_t capacity, TReceivedDatagram& got) {
    // Interrupted calls, late error reports and empty datagrams go round again; the loop ends with
    // a datagram, an empty queue or an exception.
    for (;;) {
        sockaddr_in from{};
        socklen_t len = sizeof from;
        // MSG_TRUNC reports the datagram's real length when it exceeds the buffer.
        ssize_t n = ::recvfrom(socket_, buffer, capacity, MSG_TRUNC,
                               reinterpret_cast<sockaddr*>(&from), &len);
        if (n < 0) {
            int code = errno;
            if (code == EAGAIN || code == EWOULDBLOCK) return false;
            if (code == EINTR) continue;
            if (code == ECONNRESET || code == ECONNREFUSED) {
                // A late error report of an earlier send; an unconnected socket stays usable.
                LogLine("UDP2: ECONNRESET");
                continue;
            }
            throw EError("UDP2: error on receive - " + SocketErrorText(code));
        }
        if (n == 0) continue;  // only datagrams of at least one byte count
        // May be larger than capacity: a 1500-byte datagram read into 512 bytes gives size 1500
        // with only 512 bytes written, which is how the caller notices the cut.
        got.size = static_cast<size_t>(n);
        got.address = from.sin_addr.s_addr;
        got.port = ntohs(from.sin_port);
        return true;
    }
}

void UDPSocket2::Send(uint32_t address, uint16_t port, const uint8_t* data, size_t size) {
    sockaddr_in to = MakeAddress(address, port);
    ssize_t n;
    // A signal can interrupt the call before anything is sent, so it is simply repeated.
    do {
        n = ::sendto(socket_, data, size, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        // Stored before the throw so that LastError still has the code after the exception is
        // handled. A later successful send does not clear it.
        lastError_ = errno;
        throw EWarning("UDP2: sending error - " + SocketErrorText(lastError_));
    }
    if (static_cast<size_t>(n) != size) throw EWarning("UDP2: data was not sent");
}

uint32_t LookupHostAddress(const std::string& name) {
    addrinfo hints{};
    // Restricts the answers to IPv4, the only kind MakeAddress can express.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* list = nullptr;
    if (::getaddrinfo(name.c_str(), nullptr, &hints, &list) != 0 || list == nullptr) return 0;
    uint32_t address = 0;
    for (addrinfo* a = list; a != nullptr; a = a->ai_next) {
        if (a->ai_family == AF_INET && a->ai_addrlen >= sizeof(sockaddr_in)) {
            address = reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr.s_addr;
            break;
        }
    }
    ::freeaddrinfo(list);
    return address;
}

}  // namespace orv
