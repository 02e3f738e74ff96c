// TNetwork: one reliable message layer over one datagram socket: the table
// of 4096 connections, the handshake, stop-and-wait delivery with resends,
// packing and splitting of messages, keep-alives and broken-link detection,
// and the loop that drives it all. The game keeps one (DefaultNetwork); the
// lobby server keeps its own; tests keep several on an in-memory network.
//
// Sessions are sealed (session_crypto.h): a client connects with the
// acceptor's public key and a key pair of its own for the session; the
// acceptor answers a first request with a cookie and keeps no state until
// the request comes back with it; after the acceptance every datagram is
// sealed, and one that does not open is dropped without a reply. A session's
// address moves only with a new datagram that opens, and acknowledgements go
// only to the session's peer.
//
// The loop is Step(): the network thread ("Netwrk2") calls it every 10 ms;
// tests call it directly, with a clock of their own, for exact timing.
// Everything the loop learns is reported as a TNetEvent, to the listener when
// one is given, otherwise as the "NET\Conn\..." events of the event manager
// with the connection's handle as tag. Delivered messages wait in their
// connection's inbox until TakeMessage takes them.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include <map>
#include <set>
#include <tuple>

#include "engine/core/lock.h"
#include "engine/net/net_types.h"
#include "engine/net/session_crypto.h"
#include "engine/platform/net/datagram_socket.h"

namespace orv {

struct TConnectionRecord;
struct TDatagramHeader;

struct TNetworkOptions {
    TNetClock clock;        // milliseconds; empty: TickCount
    TNetListener listener;  // empty: raise the event manager's "NET\Conn\..." events
    // A request that no listening connection takes opens a new connection of
    // its own (for servers with many clients) instead of being rejected. The
    // owner frees such a connection with DestroyConnection once it has heard
    // that it closed or broke; until then it keeps its slot and its inbox.
    bool acceptIncoming = false;
    int sendBudget = SendBudgetPerPass;
    size_t inboxLimit = InboxLimitBytes;
    // Whether the trace dumps what arrives. The receiving side cannot tell a
    // private message from others, so a network that receives secrets (a
    // lobby server) turns this off and logs "(N bytes withheld)" instead.
    bool dumpReceived = true;
    // The accepting side's long-term key pair; without one no request is
    // accepted. Clients connect with its public key.
    std::optional<TKeyPair> identity;
    // Incoming sessions from one IPv4 address at a time; 0: any number.
    int maxPerAddress = 0;
    // Bytes queued to one peer before the link is broken off (a peer that
    // acknowledges nothing); 0: no cap.
    size_t sendQueueLimit = 0;
};

class TNetwork {
public:
    explicit TNetwork(TNetworkOptions options = {});
    // Stops the thread and frees every connection and the socket.
    ~TNetwork();
    TNetwork(const TNetwork&) = delete;
    TNetwork& operator=(const TNetwork&) = delete;

    // The socket. OpenPort makes a UDPSocket2 bound to port (0: the system
    // chooses) and raises EError "UDP: Bind failed..." when the port is taken.
    void Open(std::unique_ptr<TDatagramSocket> socket);
    void OpenPort(uint16_t port);
    void CloseSocket();
    bool IsOpen() const;
    uint16_t LocalPort() const;

    // One pass of the loop: add one to the loop tick, receive, send, keep
    // house, and report what happened (outside the lock).
    void Step();
    // The network thread: registers "Netwrk2", runs Step every 10 ms and
    // reports itself alive each pass. StopThread sends pending disconnects
    // and returns once the thread has finished.
    void StartThread();
    void StopThread();
    bool ThreadRunning() const;

    uint32_t LoopTick() const;
    int LiveCount() const;
    TNetStats Stats() const;

    // Connections, by handle. Every operation takes the network lock.
    // EError "Too many connections" when 4000 are live.
    TConnectionId CreateConnection(bool accept);
    // Frees the connection at once (a disconnect goes to a connected peer first).
    void DestroyConnection(TConnectionId id);
    // Asks for a connection to peer (address 0: broadcast), whose public key
    // is peerKey. Ignored while connected or disconnecting. Called again
    // while the request is out, it sends the same request again. The outcome
    // arrives as an event.
    void Connect(TConnectionId id, TNetAddress peer, const TPublicKey& peerKey);
    // Connected: a disconnect goes out on the next pass and, with freeAfter,
    // the connection is freed then. Not connected: a pending request is
    // dropped and, with freeAfter, the connection is freed at once.
    void Disconnect(TConnectionId id, bool freeAfter);
    // Queues one message of at most MaxMessageSize bytes. Messages queued
    // within delayMs of each other travel in one datagram. EWarning "Can't
    // send data: not connected ..." unless connected; EError when too long.
    // SendPrivate keeps the message's bytes out of the log. A message that
    // would take the queue past sendQueueLimit breaks the link off (its
    // event comes with the next pass) and raises EWarning.
    void SendData(TConnectionId id, const void* data, size_t length, int delayMs = 0,
                  TSendFlags flags = SendNormal);
    // The oldest delivered message not yet taken; none when the inbox is empty
    // or the connection does not exist.
    std::optional<std::vector<uint8_t>> TakeMessage(TConnectionId id);
    std::optional<TConnectionInfo> Info(TConnectionId id) const;
    bool IsConnected(TConnectionId id) const;
    // Handles of every registered connection, in slot order.
    std::vector<TConnectionId> Connections() const;

    // The network lock: guards the table, every connection and the socket.
    TMyCriticalSection& Lock() const { return lock_; }

private:
    using TEvents = std::vector<TNetEvent>;

    int64_t Now() const;
    TConnectionRecord* Find(TConnectionId id) const;
    TConnectionRecord* NewRecord(bool accept);
    void Destroy(TConnectionRecord* c);
    uint32_t NewSessionId(uint32_t slot, uint32_t old) const;
    void StartSession(TConnectionRecord* c);
    void FreeAll(TConnectionRecord* c);
    void BreakLink(TConnectionRecord* c, const std::string& reason, TEvents& events);
    void SendRaw(const TNetAddress& to, const std::vector<uint8_t>& datagram);
    // A sealed datagram of the connection's session: header + sealed payload.
    std::vector<uint8_t> Sealed(const TConnectionRecord* c, const TDatagramHeader& h,
                                uint64_t sequence, const uint8_t* plain = nullptr,
                                size_t n = 0) const;
    void SendDisconnect(TConnectionRecord* c);
    void SendRequest(TConnectionRecord* c);
    std::vector<uint8_t> Acceptance(const TConnectionRecord* c,
                                    const TDatagramHeader& request) const;
    // Counting incoming sessions under their address and finding them by peer.
    void Admit(TConnectionRecord* c);
    void Release(TConnectionRecord* c);
    void SetListening(TConnectionRecord* c, bool listening);
    void QueueMessage(TConnectionRecord* c, const uint8_t* data, size_t length, int delayMs,
                      TSendFlags flags);

    void ReceivePass(TEvents& events);
    void HandleDatagram(const uint8_t* p, size_t n, TNetAddress from, TEvents& events);
    void HandleRequest(const TDatagramHeader& h, const uint8_t* p, size_t n, TNetAddress from,
                       TEvents& events);
    void HandleCookie(TConnectionRecord* c, const TDatagramHeader& h, const uint8_t* p, size_t n,
                      TNetAddress from);
    void HandleAcceptance(TConnectionRecord* c, const TDatagramHeader& h, const uint8_t* p,
                          size_t n, TNetAddress from, TEvents& events);
    void HandleRejection(TConnectionRecord* c, const TDatagramHeader& h, size_t n, TNetAddress from,
                         TEvents& events);
    void HandleDisconnect(TConnectionRecord* c, const TDatagramHeader& h, const uint8_t* p,
                          size_t n, TNetAddress from, TEvents& events);
    void HandleData(TConnectionRecord* c, const TDatagramHeader& h, const uint8_t* p, size_t n,
                    TNetAddress from, TEvents& events);
    void HandleAcknowledgement(TConnectionRecord* c, const TDatagramHeader& h, const uint8_t* p,
                               size_t n, TNetAddress from, TEvents& events);
    // A sealed empty datagram of the peer (a disconnect, an acknowledgement) opens.
    bool OpensEmpty(const TConnectionRecord* c, const uint8_t* p, size_t n, uint64_t sequence);
    void SendPass(TEvents& events);
    void Housekeeping();
    void ServeRequestsAndDisconnects();
    void Report(TEvents& events);
    void ThreadMain();

    // Calls f(slot) for every occupied slot among count slots from first on
    // (wrapping), in order. f may free the slot it is given.
    template <class F>
    void ForEachUsed(int first, int count, F f) const {
        for (int k = 0; k < count;) {
            int slot = (first + k) & static_cast<int>(SlotMask);
            uint64_t word = used_[slot >> 6] >> (slot & 63);
            if (word == 0) {
                k += 64 - (slot & 63);
                continue;
            }
            k += __builtin_ctzll(word);
            if (k >= count) break;
            f((first + k) & static_cast<int>(SlotMask));
            ++k;
        }
    }

    TNetworkOptions options_;
    mutable TMyCriticalSection lock_{"Net"};
    // Held by the network thread for its whole life.
    TMyCriticalSection lifeLock_{"NetThreadLife"};

    // Guarded by lock_:
    std::array<std::unique_ptr<TConnectionRecord>, ConnectionSlots> table_;
    std::array<uint64_t, ConnectionSlots / 64> used_{};  // a bit per occupied slot
    int live_ = 0;
    uint32_t serial_ = 0;  // upper part of the next handle
    uint32_t tick_ = FirstLoopTick;
    bool work_ = false;   // some connection wants to connect or disconnect
    int sendCursor_ = 0;  // where the next send pass starts
    std::unique_ptr<TDatagramSocket> socket_;
    std::vector<uint8_t> buffer_;
    TNetStats stats_;
    TCookieMaker cookies_;
    std::set<uint32_t> listeners_;  // slots of idle connections that accept, lowest first
    // Incoming sessions by their peer (address, port, the peer's session id),
    // and how many each address holds.
    std::map<std::tuple<uint32_t, uint16_t, uint32_t>, uint32_t> byPeer_;
    std::map<uint32_t, int> perAddress_;
    TEvents pending_;  // found outside the loop (a full send queue), reported by the next pass

    std::thread thread_;
    std::atomic<bool> terminate_{false};
    std::atomic<bool> running_{false};
};

}  // namespace orv
