// The reliable message layer's shared vocabulary: limits and timings,
// connection states, addresses, the events a network reports and the figures
// it keeps. Used by the transport, the lobby client and the lobby server.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace orv {

// A connection's handle: its table slot in the low 12 bits and a serial above
// it. It stays the same through reconnects and is never reused by another
// connection of the same network, so a stale handle finds nothing.
using TConnectionId = uint32_t;
constexpr TConnectionId NoConnection = 0;

constexpr int ConnectionSlots = 4096;  // slot = session id & 0xFFF
constexpr uint32_t SlotMask = 0xFFF;
constexpr int MaxLiveConnections = 4000;
constexpr size_t DatagramHeaderSize = 8;
constexpr size_t MaxPayload = 1400;  // payload bytes per data datagram
constexpr size_t AppendLimit = 699;  // an unsent datagram takes more messages up to this size
constexpr size_t ReceiveBufferSize = 16500;
constexpr int LoopSleepMs = 10;              // one loop tick is about 10 ms
constexpr int BreakAtAttempt = 11;           // ten sends, broken at the 11th due time
constexpr int64_t MaxDatagramAgeMs = 30000;  // counted from the datagram's first sending
constexpr int SendBudgetPerPass = 8192;      // payload + DatagramOverhead per datagram
constexpr int DatagramOverhead = 60;
constexpr uint32_t KeepAliveIdleTicks = 100;
constexpr size_t EventsPerPass = 1000;
constexpr float FirstPing = 0.15f;  // seconds
constexpr uint32_t FirstLoopTick = 10000;
constexpr size_t MaxMessageSize = 30000;  // bytes of one message, prefix not counted
constexpr size_t LengthPrefixSize = 4;
constexpr size_t InboxLimitBytes =
    1 << 20;  // undelivered bytes before a connection stops taking data

// Connection states; a connection is connected exactly in ConnConnected.
enum TConnectionState : int32_t {
    ConnNotRegistered = 0,
    ConnIdle = 1,          // ready; with accept set it listens
    ConnDisconnected = 3,  // disconnected by this side
    ConnClosedByPeer = 4,
    ConnBroken = 5,      // a datagram could not be delivered, or the peer sent garbage
    ConnWanted = 20,     // Connect called, the request is not out yet
    ConnRequested = 21,  // request sent, waiting for the acceptance
    ConnConnected = 30,
    ConnDisconnectWanted = 40,
};

constexpr uint32_t BroadcastAddress = 0xFFFFFFFF;

// How a message is sent. The bytes of a private message (a password, a key)
// never appear in the per-datagram trace, nor do those of any datagram that
// carries a part of it: "(N bytes withheld)" stands in for the dump.
enum TSendFlags : unsigned { SendNormal = 0, SendPrivate = 1 };

// An IPv4 address in network byte order and a port in host order.
struct TNetAddress {
    uint32_t address = 0;
    uint16_t port = 0;
    bool operator==(const TNetAddress&) const = default;
};

enum class TNetEventKind : int {
    Connected = 1,  // the handshake finished (either side)
    Rejected = 2,   // the peer rejected this side's request
    Message = 3,    // a whole message waits in the connection's inbox (TakeMessage)
    Closed = 4,     // the peer disconnected
    Broken = 5,     // a datagram could not be delivered, or the peer broke the protocol
    Error = 6,      // a pass of the network loop failed; text holds the message
};

struct TNetEvent {
    TNetEventKind kind = TNetEventKind::Error;
    TConnectionId connection = NoConnection;
    std::string text;
};

// The event manager's name for an event: "NET\Conn\Connected",
// "NET\Conn\ConnectionRejected", "NET\Conn\UserMsg", "Net\Conn\ConnectionClosed",
// "NET\Conn\ConnectionBroken", "Net\Error\" + text.
std::string NetEventName(const TNetEvent& event);

// Receives every event of a network, outside its lock, on the thread that
// runs the network's loop.
using TNetListener = std::function<void(const TNetEvent&)>;

// Milliseconds of a monotonic clock.
using TNetClock = std::function<int64_t()>;

// A snapshot of one connection.
struct TConnectionInfo {
    TConnectionId id = NoConnection;
    int32_t state = ConnNotRegistered;
    bool connected = false;
    bool accept = false;
    TNetAddress remote;
    uint32_t localId = 0;        // this side's session id, new for every session
    uint32_t remoteId = 0;       // the peer's session id
    float ping = FirstPing;      // latest round trip, seconds
    float avgPing = FirstPing;   // smoothed round trip, seconds
    size_t queuedDatagrams = 0;  // outgoing datagrams not yet acknowledged
    size_t queuedBytes = 0;
    size_t inboxMessages = 0;  // delivered messages not yet taken
    size_t inboxBytes = 0;
};

// Figures of one network since it was made.
struct TNetStats {
    uint64_t sentDatagrams = 0;
    uint64_t sentBytes = 0;
    uint64_t receivedDatagrams = 0;
    uint64_t receivedBytes = 0;
    uint64_t resentDatagrams = 0;  // sends of a data datagram after its first
    uint64_t deliveredMessages = 0;
    uint64_t brokenLinks = 0;
    uint64_t droppedDatagrams = 0;   // ignored: unknown session, wrong peer, malformed, too large
    uint64_t unopened = 0;           // of those: sealed datagrams that did not open
    uint64_t cookies = 0;            // cookies sent in answer to first requests
    uint64_t refusedAdmissions = 0;  // requests refused for their address's share
    uint64_t fullQueues = 0;         // links broken off for a send queue over its cap
};

}  // namespace orv
