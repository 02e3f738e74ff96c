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
    // Only the host is left open here; the port must still be the one asked. Once HandleCookie has
    // put the answering host into c->remote, later answers to the same request must match address
    // and port exactly.
    if (c->remote.address == 0 || c->remote.address == BroadcastAddress) {
        return c->remote.port == from.port;
    }
    return c->remote == from;
}

}  // namespace

// The lock is held for the whole pass, so the handlers called from here use the table, the
// counters and the socket without locking again. What they find goes into events, which Step
// reports after the lock is released.
void TNetwork::ReceivePass(TEvents& events) {
    TLockGuard guard(lock_);
    if (!socket_) return;
    // An exception that gets this far, such as one from Receive, ends the pass and becomes one
    // Error event tied to no connection. The handlers catch their own send errors, so a failed
    // reply does not stop the reading.
    try {
        // Stop reading once a pass has collected its share of events; the
        // rest wait on the socket for the next pass.
        while (events.size() < EventsPerPass) {
            TReceivedDatagram got;
            if (!socket_->Receive(buffer_.data(), buffer_.size(), got)) break;
            ++stats_.receivedDatagrams;
            stats_.receivedBytes += got.size;
            // got.size can be larger than what the buffer holds, so this test must come before
            // HandleDatagram, which trusts n as the count of readable bytes at p.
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

// Sorts one datagram by kind. Nothing in the header is proven at this point: each handler makes
// its own checks of state, size, source or seal before it changes the connection.
void TNetwork::HandleDatagram(const uint8_t* p, size_t n, TNetAddress from, TEvents& events) {
    if (n < DatagramHeaderSize) {
        ++stats_.droppedDatagrams;
        return;
    }
    TDatagramHeader h = ReadDatagramHeader(p);
    // The kinds run from 1 to DgCookie, so DgCookie must stay the highest; a kind added above it
    // would be dropped here.
    if (h.kind == 0 || h.kind > DgCookie) {
        ++stats_.droppedDatagrams;
        return;
    }
    // The id in a request is the requester's own session id, not one of ours, so a request must
    // branch off before the table lookup.
    if (h.kind == DgRequest) {
        HandleRequest(h, p, n, from, events);
        return;
    }
    // Every other datagram names the receiver's session: its slot is the
    // session id's low bits, so it is found without a search.
    TConnectionRecord* c = table_[h.id & SlotMask].get();
    // Different ids share a slot: with 4096 slots, 4099 and 8195 both lead to slot 3. Comparing
    // the whole id keeps datagrams of an earlier session away from the one that holds the slot
    // now.
    if (c != nullptr && c->localId != h.id) c = nullptr;
    if (c == nullptr) {
        ++stats_.droppedDatagrams;
        if (NetTraceOn()) {
            LogLine("NET: no connection " + std::to_string(h.id & SlotMask) + " for packet " +
                        std::to_string(h.number) + " size " + std::to_string(n) + " from " +
                        From(from) + "\r\n" + DumpUnless(!options_.dumpReceived, p, n, 32),
                    LogNetwork);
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
            HandleDisconnect(c, h, p, n, from, events);
            break;
        case DgData:
            HandleData(c, h, p, n, from, events);
            break;
        case DgAcknowledgement:
            HandleAcknowledgement(c, h, p, n, from, events);
            break;
        case DgCookie:
            HandleCookie(c, h, p, n, from);
            break;
        default:
            break;
    }
}

// Builds header, salt and sealed session id, in that order. The salt and id come from the record,
// so calling it again for a repeated request leads the client to the same keys and the same id.
std::vector<uint8_t> TNetwork::Acceptance(const TConnectionRecord* c,
                                          const TDatagramHeader& request) const {
    // The copy keeps the request's id and number: the client finds its record by the id, and
    // HandleAcceptance compares the number with requestNumber.
    TDatagramHeader a = request;
    a.kind = DgAcceptance;
    a.reserved = 0;
    std::vector<uint8_t> d(AcceptanceSize);
    WriteDatagramHeader(d.data(), a);
    std::copy(c->salt.begin(), c->salt.end(), d.begin() + DatagramHeaderSize);
    uint8_t id[4];
    WriteU32(id, c->localId);
    // The header and the salt are bound to the sealed id: only the holder of
    // the acceptor's secret key can make an acceptance that opens.
    SealPayload(c->keys->send, DgAcceptance, 0, d.data(), DatagramHeaderSize + SessionSaltSize, id,
                sizeof id, d.data() + DatagramHeaderSize + SessionSaltSize);
    return d;
}

// Answers a request in stages: size, own echo, cookie, session already up, room, share of the
// address, keys. Only after all of them is a listener taken or a record created, so a request that
// fails earlier occupies no slot.
void TNetwork::HandleRequest(const TDatagramHeader& h, const uint8_t* p, size_t n, TNetAddress from,
                             TEvents& events) {
    // Past this test the client key lies within the datagram, and the bytes from RequestSize on
    // are read only when the longer form arrived.
    if (n != RequestSize && n != RequestWithCookieSize) {
        if (NetTraceOn())
            LogLine("NET: malformed request of " + std::to_string(n) + " bytes from " + From(from),
                    LogNetwork);
        ++stats_.droppedDatagrams;
        return;
    }
    // Our own request, come back through the broadcast address.
    if (TConnectionRecord* own = table_[h.id & SlotMask].get();
        own != nullptr && own->state == ConnRequested && own->localId == h.id) {
        // No rejection is sent for it: that would come back to this same socket with matching id
        // and number, and HandleRejection would cancel the request still under way.
        LogLine("NET: Wrong connection attempt ignored " + std::to_string(h.id & SlotMask));
        return;
    }
    // The cookie is made and checked over the source address and port, the session id, the number
    // and the client key, so the second request must repeat all of them unchanged.
    TCookieSubject subject;
    subject.from = from;
    subject.sessionId = h.id;
    subject.number = h.number;
    std::copy(p + DatagramHeaderSize, p + DatagramHeaderSize + KeySize, subject.clientKey.begin());
    auto reject = [&](const char* why) {
        // No larger than the request: a spoofed source gains nothing by it.
        try {
            // The id and number are echoed because the requester finds its record by the first and
            // HandleRejection compares the second.
            SendRaw(from, MakeDatagram({h.id, h.number, DgRejection, 0}));
        } catch (const std::exception& e) {
            LogLineAlways("NET: send error #3: " + ErrorMessage(e));
        }
        if (NetTraceOn()) LogLine("NET: rejection to " + From(from) + ": " + why, LogNetwork);
    };
    // A listening connection already has its slot, so the live limit counts only when a new record
    // would be made. Without an identity there is no room at all.
    const bool room =
        options_.identity &&
        (!listeners_.empty() || (options_.acceptIncoming && live_ < MaxLiveConnections));
    // A first request, or a cookie that is not ours or too old: the cookie
    // goes back and nothing is kept. The answer is smaller than the request.
    if (!options_.identity ||
        (n == RequestSize || !cookies_.Check(subject, Now(), p + RequestSize))) {
        // Without an identity room is false, so this line always returns then, and the code below
        // may dereference options_.identity.
        if (!room) return reject("nobody accepts");
        std::vector<uint8_t> d = MakeDatagram({h.id, h.number, DgCookie, 0});
        d.resize(CookieReplySize);
        cookies_.Make(subject, Now(), d.data() + DatagramHeaderSize);
        try {
            SendRaw(from, d);
        } catch (const std::exception& e) {
            LogLineAlways("NET: send error #2: " + ErrorMessage(e));
        }
        ++stats_.cookies;
        return;
    }
    // The requester receives at its address. A request repeated for a session
    // that is up gets that session's acceptance again.
    auto known = byPeer_.find({from.address, from.port, h.id});
    if (known != byPeer_.end()) {
        TConnectionRecord* k = table_[known->second].get();
        // The client key must match as well; a request with the same address, port and id but
        // another key gets no answer. The return below covers that case too, so one peer entry
        // never leads to a second connection.
        if (k != nullptr && k->state == ConnConnected && k->clientKey == subject.clientKey) {
            LogLine("NET: Already connected, repeat confirmation " +
                    std::to_string(h.id & SlotMask));
            try {
                SendRaw(from, Acceptance(k, h));
            } catch (const std::exception& e) {
                LogLineAlways("NET: send error #2: " + ErrorMessage(e));
            }
        }
        return;
    }
    // Asked again because a request with a good cookie skipped the earlier test, and the place may
    // have gone since the cookie was sent. Repeats for a running session were answered above, so a
    // full table does not stop them.
    if (!room) return reject("nobody accepts");
    if (options_.maxPerAddress > 0) {
        auto held = perAddress_.find(from.address);
        // With a limit of 2, an address that holds two sessions is refused a third. The counts are
        // kept by Admit and Release.
        if (held != perAddress_.end() && held->second >= options_.maxPerAddress) {
            ++stats_.refusedAdmissions;
            return reject("the address holds its share");
        }
    }
    std::array<uint8_t, SessionSaltSize> salt;
    RandomBytes(salt.data(), salt.size());
    // The keys are derived before a listener or a new record is taken, so a key that yields none
    // uses up nothing.
    std::optional<TSessionKeys> keys =
        AcceptorSessionKeys(*options_.identity, subject.clientKey, salt.data());
    if (!keys) {
        ++stats_.droppedDatagrams;
        return;  // an unusable public key
    }
    TConnectionRecord* c = nullptr;
    if (!listeners_.empty()) {
        c = table_[*listeners_.begin()].get();
        // Taken off the list at once, or the next request would pick the same connection.
        SetListening(c, false);
    } else {
        c = NewRecord(false);
    }
    // The new id must carry the slot in its low bits, since HandleDatagram finds the record by
    // them.
    c->localId = NewSessionId(c->Slot(), c->localId);
    c->remoteId = h.id;
    c->remote = from;
    StartSession(c);
    c->keys = std::move(keys);
    c->salt = salt;
    c->clientKey = subject.clientKey;
    // Files the session under its address, port and remote id, so remote and remoteId must be set
    // before this call.
    Admit(c);
    LogLine("NET: connection " + std::to_string(c->Slot()) + "/" + std::to_string(h.id & SlotMask) +
            " established with " + From(from));
    // The session stands even if the send below fails: the client repeats its request, and the
    // byPeer_ lookup above answers with the acceptance again.
    events.push_back({TNetEventKind::Connected, c->handle, {}});
    try {
        SendRaw(from, Acceptance(c, h));
    } catch (const std::exception& e) {
        LogLineAlways("NET: send error #2: " + ErrorMessage(e));
    }
    LogLine("NET: acceptance to " + From(from) + " conn " + std::to_string(c->Slot()) +
            " sessID=" + std::to_string(c->localId));
}

// The client's middle step: it stores the cookie and asks again, while the state stays
// ConnRequested until an acceptance or rejection arrives.
void TNetwork::HandleCookie(TConnectionRecord* c, const TDatagramHeader& h, const uint8_t* p,
                            size_t n, TNetAddress from) {
    if (n != CookieReplySize || c->state != ConnRequested || h.number != c->requestNumber ||
        !FromAsked(c, from)) {
        ++stats_.droppedDatagrams;
        return;
    }
    std::vector<uint8_t> cookie(p + DatagramHeaderSize, p + n);
    if (cookie == c->cookie) return;  // the answer to a request sent twice
    c->cookie = std::move(cookie);
    // Broadcast requests go to whoever answered.
    if (c->remote.address == 0 || c->remote.address == BroadcastAddress) c->remote = from;
    // Cookie and remote must both be set by now, as the repeated request has to bring the cookie
    // back to the host that made it.
    SendRequest(c);
}

void TNetwork::HandleAcceptance(TConnectionRecord* c, const TDatagramHeader& h, const uint8_t* p,
                                size_t n, TNetAddress from, TEvents& events) {
    LogLine("Acceptance");
    // A second acceptance must stop here, because going on would run StartSession over a live
    // session.
    if (c->LinkUp()) {
        LogLine("NET: already connected (duplicated acceptance?)");
        return;
    }
    std::optional<TSessionKeys> keys;
    uint8_t id[4];
    // The size is tested before the salt is read. Until keys is filled nothing in the record
    // changes, so an incorrect acceptance leaves the request waiting for a proper one.
    if (n == AcceptanceSize && c->state == ConnRequested && h.number == c->requestNumber &&
        FromAsked(c, from)) {
        keys = ClientSessionKeys(c->ephemeral, c->peerKey, p + DatagramHeaderSize);
        if (keys &&
            !OpenPayload(keys->receive, DgAcceptance, 0, p, DatagramHeaderSize + SessionSaltSize,
                         p + DatagramHeaderSize + SessionSaltSize,
                         n - DatagramHeaderSize - SessionSaltSize, id))
            keys.reset();
    }
    if (!keys) {
        LogLine("NET: Incorrect acceptance");
        ++stats_.droppedDatagrams;
        return;
    }
    c->remote = from;
    // The acceptor's session id, which names the receiver in the datagrams sent to it from now on.
    c->remoteId = ReadU32(id);
    StartSession(c);
    c->keys = std::move(keys);
    // The secret key has served its purpose once the session keys are derived, so it is wiped only
    // after ClientSessionKeys has used it.
    c->ephemeral.secretKey.Wipe();
    c->cookie.clear();
    LogLine("NET: accepted, sessID=" + std::to_string(c->localId) +
            ", remID=" + std::to_string(c->remoteId));
    events.push_back({TNetEventKind::Connected, c->handle, {}});
}

void TNetwork::HandleRejection(TConnectionRecord* c, const TDatagramHeader& h, size_t n,
                               TNetAddress from, TEvents& events) {
    if (n != RejectionSize || c->state != ConnRequested || h.number != c->requestNumber ||
        !FromAsked(c, from)) {
        LogLine("NET: rejection ignored, conn " + std::to_string(c->Slot()) + " from " +
                From(from));
        ++stats_.droppedDatagrams;
        return;
    }
    // The record keeps its slot and handle, so the owner can call Connect on it again.
    c->state = ConnIdle;
    FreeAll(c);
    LogLine("NET: connection rejected");
    events.push_back({TNetEventKind::Rejected, c->handle, {}});
}

bool TNetwork::OpensEmpty(const TConnectionRecord* c, const uint8_t* p, size_t n,
                          uint64_t sequence) {
    // SealedEmptySize leaves room for the tag alone, so opening yields no bytes; the array only
    // provides a valid pointer. The kind passed to OpenPayload is byte 6 of the header, so a
    // sealed acknowledgement does not pass as a disconnect.
    uint8_t none[1];
    if (!c->keys || n != SealedEmptySize ||
        !OpenPayload(c->keys->receive, p[6], sequence, p, DatagramHeaderSize,
                     p + DatagramHeaderSize, n - DatagramHeaderSize, none)) {
        ++stats_.unopened;
        ++stats_.droppedDatagrams;
        return false;
    }
    return true;
}

void TNetwork::HandleDisconnect(TConnectionRecord* c, const TDatagramHeader&, const uint8_t* p,
                                size_t n, TNetAddress from, TEvents& events) {
    // Disconnects are sealed under sequence 0, a value HandleData never uses for data.
    if (!c->LinkUp() || !OpensEmpty(c, p, n, 0)) return;
    LogLine("NET: connection " + std::to_string(c->Slot()) + " (" + From(from) +
            ") closed by remote side");
    c->state = ConnClosedByPeer;
    FreeAll(c);
    // The event must be added before Destroy, which frees c; it holds only the handle and so
    // outlives the record.
    events.push_back({TNetEventKind::Closed, c->handle, {}});
    if (c->freeAfterDisconnect) Destroy(c);
}

// The order matters: the number picks the sequence, the seal is opened, and only then may the
// datagram break the link, move the address, be acknowledged or advance inSequence.
void TNetwork::HandleData(TConnectionRecord* c, const TDatagramHeader& h, const uint8_t* p,
                          size_t n, TNetAddress from, TEvents& events) {
    if (!c->LinkUp() || !c->keys || n < SealedEmptySize ||
        n > DatagramHeaderSize + MaxPayload + SealTagSize) {
        if (NetTraceOn()) {
            LogLine("NET: packet " + std::to_string(h.number) + " of " + std::to_string(n) +
                        " bytes for conn " + std::to_string(c->Slot()) + " dropped",
                    LogNetwork);
        }
        ++stats_.droppedDatagrams;
        return;
    }
    // One datagram is in flight at a time, so only the next one and a
    // repeat of the last can come; the number is the sequence's low bits.
    uint64_t sequence;
    // The cast makes the comparison wrap at 16 bits: with inSequence at 65535 the next sequence is
    // 65536, which travels as number 0.
    if (h.number == static_cast<uint16_t>(c->inSequence + 1)) {
        sequence = c->inSequence + 1;
    } else if (c->inSequence > 0 && h.number == static_cast<uint16_t>(c->inSequence)) {
        // While inSequence is 0 nothing has been received, so number 0 is no repeat and falls to
        // the drop below.
        sequence = c->inSequence;
    } else {
        if (NetTraceOn()) {
            LogLine("NET: packet " + std::to_string(h.number) + " out of order, conn " +
                        std::to_string(c->Slot()) + " expects " +
                        std::to_string(static_cast<uint16_t>(c->inSequence + 1)),
                    LogNetwork);
        }
        ++stats_.droppedDatagrams;
        return;
    }
    // Cannot go below zero, because n was held to at least SealedEmptySize above; at exactly that
    // size the result is 0, a keep-alive.
    const size_t size = n - DatagramHeaderSize - SealTagSize;
    std::vector<uint8_t> plain(size);
    // Opening takes the full sequence, not the 16-bit number. Number 5 fits sequence 5 as well as
    // 65541, and a datagram sealed under the first does not open as the second.
    if (!OpenPayload(c->keys->receive, DgData, sequence, p, DatagramHeaderSize,
                     p + DatagramHeaderSize, n - DatagramHeaderSize, plain.data())) {
        ++stats_.unopened;
        ++stats_.droppedDatagrams;
        return;
    }
    const uint8_t* payload = plain.data();
    bool fromPeer = c->remote == from;
    if (NetTraceOn()) {
        LogLine("NET: packet " + std::to_string(h.number) + " received from conn: " +
                    std::to_string(c->Slot()) + " size " + std::to_string(size) + "\r\n" +
                    DumpUnless(!options_.dumpReceived, payload, size, 64),
                LogNetwork);
    }
    // c->remote is read when the lambda runs, so after an address change the reply goes to the new
    // address. A failed send is only logged: the peer sends the datagram again and the repeat is
    // acknowledged.
    auto acknowledge = [&] {
        try {
            SendRaw(c->remote, Sealed(c, {c->remoteId, h.number, DgAcknowledgement, 0}, sequence));
        } catch (const std::exception& e) {
            LogLineAlways("NET: error in packet confirmation - " + ErrorMessage(e));
        }
    };
    if (sequence == c->inSequence) {
        // A repeat: acknowledged again so the sender moves on, but only to the
        // session's peer (a copy replayed from elsewhere moves nothing).
        if (fromPeer) acknowledge();
        return;
    }
    // Checked before the acknowledgement, so a payload the assembler cannot take is never
    // confirmed to the sender.
    std::string fault = c->assembler.Check(payload, size);
    if (!fault.empty()) {
        BreakLink(c, fault, events);
        return;
    }
    // Tested before this datagram's messages are added, so the inbox can end up over the limit:
    // with a limit of 1000, 1000 bytes waiting still lets it in and 1001 does not. inSequence
    // stays as it is, so the resend again counts as the next one.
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
        // The peer's new datagram, sealed with the session's key: its address has changed.
        LogLine("NET: remote address changed, conn: " + std::to_string(c->Slot()) +
                " ip: " + AddressText(from.address) + " port: " + std::to_string(from.port));
        if (c->admitted) {
            // Release must run while c->remote still holds the old address, under which the
            // session is filed and counted; Admit then files it under the new one.
            Release(c);
            c->remote = from;
            Admit(c);
        } else {
            c->remote = from;
        }
    }
    acknowledge();
    // From here on a copy of this datagram counts as a repeat and its messages are not delivered
    // twice.
    c->inSequence = sequence;
    if (size == 0) return;  // a keep-alive
    std::vector<std::vector<uint8_t>> messages;
    // One datagram may complete several small messages, or none when it carries only part of a
    // long one.
    c->assembler.Feed(payload, size, messages);
    for (auto& m : messages) {
        if (NetTraceOn()) {
            LogLine("NET: message received from conn " + std::to_string(c->Slot()) + ", " +
                        From(c->remote) + " size " + std::to_string(m.size()) + "\r\n" +
                        DumpUnless(!options_.dumpReceived, m.data(), m.size(), 32),
                    LogNetwork);
        }
        // The size is added before the move, after which m can no longer be relied on for it.
        c->inboxBytes += m.size();
        c->inbox.push_back(std::move(m));
        ++stats_.deliveredMessages;
        events.push_back({TNetEventKind::Message, c->handle, {}});
    }
}

// Completes the one datagram in flight, the front of out. With attempts at 0 the front has not
// been sent yet, so no acknowledgement can belong to it.
void TNetwork::HandleAcknowledgement(TConnectionRecord* c, const TDatagramHeader& h,
                                     const uint8_t* p, size_t n, TNetAddress, TEvents&) {
    if (!c->LinkUp() || c->out.empty() || c->out.front().number != h.number ||
        c->out.front().attempts == 0) {
        ++stats_.droppedDatagrams;
        return;  // a repeat of an acknowledgement already taken, or not for what is in flight
    }
    // Sealed by the peer: it counts from wherever it comes.
    if (!OpensEmpty(c, p, n, c->out.front().sequence)) return;
    int64_t now = Now();
    // Measured from the first sending, so time lost to resends counts. First sent at 1000 ms and
    // confirmed at 1250 gives a ping of 0.25 s, and an average of 0.1 becomes 0.1 * 0.8 + 0.25 *
    // 0.2 = 0.13.
    int64_t first = c->out.front().firstSent;
    // When no time has passed, or the clock reads earlier than the sending, both figures keep
    // their old values.
    if (first < now) {
        c->ping = static_cast<float>(now - first) / 1000.0f;
        c->avgPing = c->avgPing * 0.8f + c->ping * 0.2f;
    }
    // The minimum keeps the unsigned count from wrapping below zero. The payload size must be read
    // before pop_front removes the entry.
    c->outBytes -= std::min(c->outBytes, c->out.front().payload.size());
    c->out.pop_front();
    if (NetTraceOn()) {
        LogLine("NET: conn: " + std::to_string(c->Slot()) + ", packet " + std::to_string(h.number) +
                    " confirmed, avg ping: " +
                    std::to_string(static_cast<int>(std::lround(c->avgPing * 1000))),
                LogNetwork);
    }
}

}  // namespace orv
