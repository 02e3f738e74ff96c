// The receive pass: every datagram waiting on the socket, checked and handled.
#include <cmath>
#include <string>

#include "engine/net/address.h"
#include "engine/net/connection_record.h"
#include "engine/net/datagram.h"
#include "engine/net/net_log.h"
#include "engine/net/network.h"

namespace orv {
namespace {

std::string From(TNetAddress a) {
    return AddressText(a.address) + ":" + std::to_string(a.port);
}

// An acceptance or rejection must come from where the request went; a
// request sent to the broadcast address may be answered by any host.
bool FromAsked(const TConnectionRecord* c, TNetAddress from) {
    if (c->remote.address == 0 || c->remote.address == BroadcastAddress) {
        return c->remote.port == from.port;
    }
    return c->remote == from;
}

}  // namespace

void TNetwork::ReceivePass(TEvents& events) {
    TLockGuard guard(lock_);
    if (!socket_) return;
    try {
        // Stop reading once a pass has collected its share of events; the
        // rest wait on the socket for the next pass.
        while (events.size() < EventsPerPass) {
            TReceivedDatagram got;
            if (!socket_->Receive(buffer_.data(), buffer_.size(), got)) break;
            ++stats_.receivedDatagrams;
            stats_.receivedBytes += got.size;
            if (got.size > buffer_.size()) {
                LogLine("Packet too large, buffer size was " + std::to_string(buffer_.size()));
                ++stats_.droppedDatagrams;
                continue;
            }
            HandleDatagram(buffer_.data(), got.size, {got.address, got.port}, events);
        }
    } catch (const std::exception& e) {
        events.push_back({TNetEventKind::Error, NoConnection, ErrorMessage(e)});
    }
}

void TNetwork::HandleDatagram(const uint8_t* p, size_t n, TNetAddress from, TEvents& events) {
    if (n < DatagramHeaderSize) {
        ++stats_.droppedDatagrams;
        return;
    }
    TDatagramHeader h = ReadDatagramHeader(p);
    if (h.kind == 0 || h.kind > DgAcknowledgement) {
        ++stats_.droppedDatagrams;
        return;
    }
    if (h.kind == DgRequest) {
        HandleRequest(h, n, from, events);
        return;
    }
    TConnectionRecord* c = table_[h.id & SlotMask].get();
    if (c != nullptr && c->localId != h.id) c = nullptr;
    if (c == nullptr && h.kind != DgDisconnect) {
        ++stats_.droppedDatagrams;
        if (LogMode() == 2) {
            LogLine("NET: no connection " + std::to_string(h.id & SlotMask) + " for packet " +
                    std::to_string(h.number) + " size " + std::to_string(n) + " from " +
                    From(from) + "\r\n" + DumpUnless(!options_.dumpReceived, p, n, 32));
        }
        return;
    }
    switch (h.kind) {
        case DgAcceptance:
            HandleAcceptance(c, h, p, n, from, events);
            break;
        case DgRejection:
            HandleRejection(c, h, n, from, events);
            break;
        case DgDisconnect:
            HandleDisconnect(c, h, n, from, events);
            break;
        case DgData:
            HandleData(c, h, p, n, from, events);
            break;
        case DgAcknowledgement:
            HandleAcknowledgement(c, h, n, from, events);
            break;
        default:
            break;
    }
}

void TNetwork::HandleRequest(const TDatagramHeader& h, size_t n, TNetAddress from,
                             TEvents& events) {
    if (n != DatagramHeaderSize) {
        LogLine("NET: malformed request of " + std::to_string(n) + " bytes from " + From(from));
        ++stats_.droppedDatagrams;
        return;
    }
    TConnectionRecord* listener = nullptr;
    enum { Search, Own, Repeat } found = Search;
    TConnectionRecord* known = nullptr;
    ForEachUsed(0, ConnectionSlots, [&](int slot) {
        TConnectionRecord* c = table_[slot].get();
        if (found != Search) return;
        if (c->state == ConnRequested && c->localId == h.id) {
            found = Own;
        } else if (c->state == ConnConnected && c->remoteId == h.id && c->remote == from) {
            found = Repeat;
            known = c;
        } else if (listener == nullptr && c->accept && c->state == ConnIdle) {
            listener = c;
        }
    });
    if (found == Own) {
        // Our own request, come back through the broadcast address.
        LogLine("NET: Wrong connection attempt ignored " + std::to_string(h.id & SlotMask));
        return;
    }
    if (found == Repeat) {
        LogLine("NET: Already connected, repeat confirmation " + std::to_string(h.id & SlotMask));
        uint8_t payload[4];
        WriteU32(payload, known->localId);
        try {
            SendRaw(from, MakeDatagram({h.id, h.number, DgAcceptance, 0}, payload, 4));
        } catch (const std::exception& e) {
            LogLineAlways("NET: send error #2: " + ErrorMessage(e));
        }
        return;
    }
    if (listener == nullptr && options_.acceptIncoming && live_ < MaxLiveConnections) {
        listener = NewRecord(false);
    }
    if (listener == nullptr) {
        try {
            SendRaw(from, MakeDatagram({h.id, h.number, DgRejection, 0}));
        } catch (const std::exception& e) {
            LogLineAlways("NET: send error #3: " + ErrorMessage(e));
        }
        LogLine("NET: rejection to " + From(from));
        return;
    }
    TConnectionRecord* c = listener;
    c->localId = NewSessionId(c->Slot(), c->localId);
    c->remoteId = h.id;
    c->remote = from;
    StartSession(c);
    LogLine("NET: connection " + std::to_string(c->Slot()) + "/" + std::to_string(h.id & SlotMask) +
            " established with " + From(from));
    events.push_back({TNetEventKind::Connected, c->handle, {}});
    uint8_t payload[4];
    WriteU32(payload, c->localId);
    try {
        SendRaw(from, MakeDatagram({h.id, h.number, DgAcceptance, 0}, payload, 4));
    } catch (const std::exception& e) {
        LogLineAlways("NET: send error #2: " + ErrorMessage(e));
    }
    LogLine("NET: acceptance to " + From(from) + " conn " + std::to_string(c->Slot()) +
            " sessID=" + std::to_string(c->localId));
}

void TNetwork::HandleAcceptance(TConnectionRecord* c, const TDatagramHeader& h, const uint8_t* p,
                                size_t n, TNetAddress from, TEvents& events) {
    LogLine("Acceptance");
    if (c->LinkUp()) {
        LogLine("NET: already connected (duplicated acceptance?)");
        return;
    }
    if (n != DatagramHeaderSize + 4 || c->state != ConnRequested || h.number != c->requestNumber ||
        !FromAsked(c, from)) {
        LogLine("NET: Incorrect acceptance");
        ++stats_.droppedDatagrams;
        return;
    }
    c->remote = from;
    c->remoteId = ReadU32(p + DatagramHeaderSize);
    StartSession(c);
    LogLine("NET: accepted, sessID=" + std::to_string(c->localId) +
            ", remID=" + std::to_string(c->remoteId));
    events.push_back({TNetEventKind::Connected, c->handle, {}});
}

void TNetwork::HandleRejection(TConnectionRecord* c, const TDatagramHeader& h, size_t n,
                               TNetAddress from, TEvents& events) {
    if (n != DatagramHeaderSize || c->state != ConnRequested || h.number != c->requestNumber ||
        !FromAsked(c, from)) {
        LogLine("NET: rejection ignored, conn " + std::to_string(c->Slot()) + " from " +
                From(from));
        ++stats_.droppedDatagrams;
        return;
    }
    c->state = ConnIdle;
    FreeAll(c);
    LogLine("NET: connection rejected");
    events.push_back({TNetEventKind::Rejected, c->handle, {}});
}

void TNetwork::HandleDisconnect(TConnectionRecord* c, const TDatagramHeader& h, size_t n,
                                TNetAddress from, TEvents& events) {
    if (c == nullptr) {
        // A peer that names itself instead of us.
        ForEachUsed(0, ConnectionSlots, [&](int slot) {
            TConnectionRecord* x = table_[slot].get();
            if (c == nullptr && x->LinkUp() && x->remoteId == h.id) c = x;
        });
    }
    // Only the connection's own peer may close it.
    if (c == nullptr || !c->LinkUp() || c->remote != from) {
        ++stats_.droppedDatagrams;
        return;
    }
    if (n != DatagramHeaderSize) {
        BreakLink(c, "disconnect of " + std::to_string(n) + " bytes", events);
        return;
    }
    LogLine("NET: connection " + std::to_string(c->Slot()) + " (" + From(from) +
            ") closed by remote side");
    c->state = ConnClosedByPeer;
    FreeAll(c);
    events.push_back({TNetEventKind::Closed, c->handle, {}});
    if (c->freeAfterDisconnect) Destroy(c);
}

void TNetwork::HandleData(TConnectionRecord* c, const TDatagramHeader& h, const uint8_t* p,
                          size_t n, TNetAddress from, TEvents& events) {
    const uint8_t* payload = p + DatagramHeaderSize;
    size_t size = n - DatagramHeaderSize;
    if (!c->LinkUp()) {
        if (NetTraceOn()) {
            LogLine("NET: packet " + std::to_string(h.number) + " for conn " +
                        std::to_string(c->Slot()) + " that is not connected",
                    LogNetwork);
        }
        ++stats_.droppedDatagrams;
        return;
    }
    bool fromPeer = c->remote == from;
    if (size > MaxPayload) {
        if (fromPeer)
            BreakLink(c, "data datagram of " + std::to_string(size) + " bytes", events);
        else
            ++stats_.droppedDatagrams;
        return;
    }
    int diff = static_cast<int>(h.number) - static_cast<int>(c->lastInNumber);
    if (diff < -60000) diff += 65536;
    if (NetTraceOn()) {
        LogLine("NET: packet " + std::to_string(h.number) + " received from conn: " +
                    std::to_string(c->Slot()) + " size " + std::to_string(size) + "\r\n" +
                    DumpUnless(!options_.dumpReceived, payload, size, 64),
                LogNetwork);
    }
    std::vector<uint8_t> ack = MakeDatagram({c->remoteId, h.number, DgAcknowledgement, 0});
    if (diff < 1) {
        // A repeat: acknowledge it again so the sender moves on.
        try {
            SendRaw(from, ack);
        } catch (const std::exception& e) {
            LogLineAlways("NET: error in packet confirmation - " + ErrorMessage(e));
        }
        return;
    }
    if (diff > 1) {
        // One datagram is in flight at a time, so this cannot be the peer's next one.
        if (NetTraceOn()) {
            LogLine("NET: packet " + std::to_string(h.number) + " out of order, conn " +
                        std::to_string(c->Slot()) + " expects " +
                        std::to_string(static_cast<uint16_t>(c->lastInNumber + 1)),
                    LogNetwork);
        }
        ++stats_.droppedDatagrams;
        return;
    }
    std::string fault = c->assembler.Check(payload, size);
    if (!fault.empty()) {
        if (fromPeer)
            BreakLink(c, fault, events);
        else
            ++stats_.droppedDatagrams;
        return;
    }
    if (c->inboxBytes > options_.inboxLimit) {
        // The reader is behind: leave the datagram unacknowledged for a resend.
        if (NetTraceOn()) {
            LogLine("NET: inbox of conn " + std::to_string(c->Slot()) + " full, packet " +
                        std::to_string(h.number) + " left for a resend",
                    LogNetwork);
        }
        ++stats_.droppedDatagrams;
        return;
    }
    if (!fromPeer) {
        LogLine("NET: remote address changed, conn: " + std::to_string(c->Slot()) +
                " ip: " + AddressText(from.address) + " port: " + std::to_string(from.port));
        c->remote = from;
    }
    try {
        SendRaw(c->remote, ack);
    } catch (const std::exception& e) {
        LogLineAlways("NET: error in packet confirmation - " + ErrorMessage(e));
    }
    c->lastInNumber = h.number;
    if (size == 0) return;  // a keep-alive
    std::vector<std::vector<uint8_t>> messages;
    c->assembler.Feed(payload, size, messages);
    for (auto& m : messages) {
        if (NetTraceOn()) {
            LogLine("NET: message received from conn " + std::to_string(c->Slot()) + ", " +
                        From(c->remote) + " size " + std::to_string(m.size()) + "\r\n" +
                        DumpUnless(!options_.dumpReceived, m.data(), m.size(), 32),
                    LogNetwork);
        }
        c->inboxBytes += m.size();
        c->inbox.push_back(std::move(m));
        ++stats_.deliveredMessages;
        events.push_back({TNetEventKind::Message, c->handle, {}});
    }
}

void TNetwork::HandleAcknowledgement(TConnectionRecord* c, const TDatagramHeader& h, size_t n,
                                     TNetAddress from, TEvents& events) {
    if (!c->LinkUp() || c->remote != from) {
        ++stats_.droppedDatagrams;
        return;
    }
    if (n != DatagramHeaderSize) {
        BreakLink(c, "acknowledgement of " + std::to_string(n) + " bytes", events);
        return;
    }
    if (c->out.empty() || c->out.front().number != h.number || c->out.front().attempts == 0) {
        return;  // a repeat of an acknowledgement already taken
    }
    int64_t now = Now();
    int64_t first = c->out.front().firstSent;
    if (first < now) {
        c->ping = static_cast<float>(now - first) / 1000.0f;
        c->avgPing = c->avgPing * 0.8f + c->ping * 0.2f;
    }
    c->out.pop_front();
    if (NetTraceOn()) {
        LogLine("NET: conn: " + std::to_string(c->Slot()) + ", packet " + std::to_string(h.number) +
                    " confirmed, avg ping: " +
                    std::to_string(static_cast<int>(std::lround(c->avgPing * 1000))),
                LogNetwork);
    }
}

}  // namespace orv
