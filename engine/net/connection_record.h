// The network's private record of one connection and its outgoing datagrams.
// Internal to the net module; every field is guarded by the network lock.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "engine/net/message_assembler.h"
#include "engine/net/net_types.h"

namespace orv {

// One outgoing data datagram.
struct TOutPacket {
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
    uint32_t lastSendTick = 0;
    uint16_t outNumber = 0;     // number of the last datagram made in this session
    uint16_t lastInNumber = 0;  // number of the last data datagram taken from the peer
    TMessageAssembler assembler;
    std::deque<std::vector<uint8_t>> inbox;  // delivered, not yet taken
    size_t inboxBytes = 0;

    uint32_t Slot() const { return handle & SlotMask; }
    bool LinkUp() const { return state == ConnConnected || state == ConnDisconnectWanted; }
};

}  // namespace orv
