// The network's private record of one connection and its outgoing datagrams.
// Internal to the net module; every field is guarded by the network lock.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

#include <optional>

#include "engine/net/message_assembler.h"
#include "engine/net/net_types.h"
#include "engine/net/session_crypto.h"

namespace orv {

// One outgoing data datagram.
struct TOutPacket {
    uint64_t sequence = 0;  // in the session; its low 16 bits are the number
    uint16_t number = 0;
    uint32_t timer = 0;         // loop tick at which it is due
    int attempts = 0;           // times sent
    int64_t firstSent = -1;     // clock ms of the first sending; -1 before it
    bool holdsPrivate = false;  // carries bytes of a private message: never dumped
    std::vector<uint8_t> payload;
};

struct TConnectionRecord {
    TConnectionId handle = NoConnection;
    int32_t state = ConnIdle;
    bool accept = false;
    bool freeAfterDisconnect = false;
    TNetAddress remote;
    float ping = FirstPing;
    float avgPing = FirstPing;
    uint32_t localId = 0;
    uint32_t remoteId = 0;
    uint16_t requestNumber = 0;  // the number our connection request carries
    std::deque<TOutPacket> out;  // oldest first; only the first is in flight
    size_t outBytes = 0;         // payload bytes in out
    uint32_t lastSendTick = 0;
    uint64_t outSequence = 0;  // sequence of the last datagram made in this session
    uint64_t inSequence = 0;   // sequence of the last data datagram taken from the peer
    // The session's keys once it is up (both sides).
    std::optional<TSessionKeys> keys;
    // Requesting side: its key pair for this session, the acceptor's public
    // key and the cookie the acceptor gave.
    TKeyPair ephemeral;
    TPublicKey peerKey{};
    std::vector<uint8_t> cookie;
    // Accepting side: the requester's key and this session's salt, so a
    // repeated request gets the same acceptance; the address it is counted under.
    TPublicKey clientKey{};
    std::array<uint8_t, SessionSaltSize> salt{};
    bool admitted = false;
    TNetAddress admittedFrom;
    TMessageAssembler assembler;
    std::deque<std::vector<uint8_t>> inbox;  // delivered, not yet taken
    size_t inboxBytes = 0;

    uint32_t Slot() const { return handle & SlotMask; }
    bool LinkUp() const { return state == ConnConnected || state == ConnDisconnectWanted; }
};

}  // namespace orv
