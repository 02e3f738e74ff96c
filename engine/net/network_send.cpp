// The sending side of the loop: packing messages into datagrams, the send
// pass with its resend schedule, keep-alives and the handshake's requests
// and disconnects.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/net/address.h"
#include "engine/net/connection_record.h"
#include "engine/net/datagram.h"
#include "engine/net/net_log.h"
#include "engine/net/network.h"

namespace orv {
namespace {

std::string To(TNetAddress a) {
    return AddressText(a.address) + ":" + std::to_string(a.port);
}

// Wrap-safe "tick a is not later than tick b".
bool NotLater(uint32_t a, uint32_t b) {
    // The subtraction wraps and is read as signed, so a = 0xFFFFFFFE and b = 3 give -5 and count
    // as "not later". It holds only while the two ticks are less than 2^31 apart.
    return static_cast<int32_t>(a - b) <= 0;
}

// Ticks until a datagram is due again after its attempts-th sending.
uint32_t ResendDelay(float avgPing, int attempts, size_t payload) {
    auto pingTicks = static_cast<uint32_t>(std::nearbyint(avgPing * 75.0f));  // halves to even
    // The quadratic part spaces out repeated sendings: 20 ticks after the first, 45 after the
    // second, 80 after the third.
    uint32_t backoff = 5u * static_cast<uint32_t>((attempts + 1) * (attempts + 1));
    // Larger datagrams wait longer, one tick for every 40 bytes. With avgPing 0.2 and attempts 2
    // the sum is 15 + 45 = 60 ticks plus that size part.
    return pingTicks + backoff + static_cast<uint32_t>((payload + DatagramOverhead) / 40);
}

}  // namespace

// Frames the message with its length and adds it to the connection's queue as a byte stream: small
// messages share the last unsent datagram, a long one runs on through as many as it needs. Nothing
// is sent here; SendPass takes datagrams from the front of the same queue. It works under lock_,
// which this method does not take itself, so the caller has to hold it.
void TNetwork::QueueMessage(TConnectionRecord* c, const uint8_t* data, size_t length, int delayMs,
                            TSendFlags flags) {
    bool trace = NetTraceOn();
    bool secret = (flags & SendPrivate) != 0;
    if (trace) {
        LogLine("NET: outgoing message, conn " + std::to_string(c->Slot()) + " size " +
                    std::to_string(length) + "\r\n" + DumpUnless(secret, data, length, 32),
                LogNetwork);
    }
    // A tick is 10 ms and the division rounds down: 25 ms become 2 ticks, and anything below 10 ms
    // or negative is due at once.
    uint32_t delayTicks = static_cast<uint32_t>(std::max(delayMs, 0) / 10);
    auto newPacket = [&](uint32_t delay) -> TOutPacket& {
        TOutPacket& p = c->out.emplace_back();
        p.sequence = ++c->outSequence;
        // The header has room for the low 16 bits only, so sequence 65537 travels as number 1; the
        // seal is given the full sequence.
        p.number = static_cast<uint16_t>(p.sequence);
        p.timer = tick_ + delay;
        return p;
    };
    c->outBytes += LengthPrefixSize + length;
    // back() below needs at least one datagram in the queue.
    if (c->out.empty()) {
        TOutPacket& p = newPacket(delayTicks);
        if (trace) {
            LogLine("NET: new packet created " + std::to_string(p.number) +
                        ", time: " + std::to_string(p.timer),
                    LogNetwork);
        }
    }
    TOutPacket* last = &c->out.back();
    // A datagram that has been sent must keep its payload, because a resend goes out under the
    // same number and sequence. A message that joins a waiting datagram takes over that datagram's
    // due time, and its own delay is ignored.
    if (last->payload.size() > AppendLimit || last->attempts > 0) {
        last = &newPacket(delayTicks);
        if (trace) {
            LogLine("NET: new packet created(2) " + std::to_string(last->number) + ", time " +
                        std::to_string(last->timer),
                    LogNetwork);
        }
    } else if (trace) {
        LogLine("NET: appending to packet " + std::to_string(last->number), LogNetwork);
    }
    // The prefix always fits: a datagram takes more only while it holds at
    // most AppendLimit bytes, far below MaxPayload - 4.
    uint8_t prefix[LengthPrefixSize];
    WriteU32(prefix, static_cast<uint32_t>(length));
    last->payload.insert(last->payload.end(), prefix, prefix + LengthPrefixSize);
    size_t done = 0;
    for (;;) {
        // The mark is never taken back: one private message hides the whole datagram from the
        // trace, including the ordinary messages that share it. Each further datagram of a split
        // message gets it too.
        last->holdsPrivate = last->holdsPrivate || secret;
        size_t room = MaxPayload - last->payload.size();
        size_t take = std::min(room, length - done);
        last->payload.insert(last->payload.end(), data + done, data + done + take);
        done += take;
        // Checked before a new datagram is made, so a message that exactly fills the room leaves
        // no empty one behind. An empty message ends here with just its prefix.
        if (done == length) break;
        // Continuations need no delay of their own, since SendPass does not reach them before the
        // datagrams ahead have left the queue.
        last = &newPacket(0);
        if (trace) {
            LogLine("NET: creating additional packet for data: " + std::to_string(last->number),
                    LogNetwork);
        }
    }
}

// Looks only at the front datagram of each connection, so at most one per connection is under way
// and the rest keep their order behind it. The front stays queued after sending, with its timer
// moved on, and is sent again whenever that timer runs out, until it is removed elsewhere or the
// link is declared broken.
void TNetwork::SendPass(TEvents& events) {
    TLockGuard guard(lock_);
    if (!socket_) return;
    int64_t now = Now();
    int budget = 0;
    size_t broken = 0;
    // Each pass starts where the last one ran out of budget, so under load
    // every slot gets its turn.
    bool done = false;
    int start = sendCursor_;
    ForEachUsed(start, ConnectionSlots, [&](int slot) {
        TConnectionRecord* c = table_[slot].get();
        // Returning from the callback ends only this slot's visit, so done makes the remaining
        // visits do nothing.
        if (done || !c->LinkUp() || c->out.empty()) return;
        TOutPacket& p = c->out.front();
        if (!NotLater(p.timer, tick_)) return;
        ++p.attempts;
        // The attempt is counted before the test, so a datagram goes out at most BreakAtAttempt -
        // 1 times. A negative firstSent means it was never sent and has no age yet.
        if (p.attempts >= BreakAtAttempt ||
            (p.firstSent >= 0 && now - p.firstSent > MaxDatagramAgeMs)) {
            LogLine("NET: cannot deliver pkt " + std::to_string(p.number) + " to " + To(c->remote) +
                    " (" + std::to_string(p.attempts) +
                    "), connection broken: " + std::to_string(slot));
            FreeAll(c);
            c->state = ConnBroken;
            ++stats_.brokenLinks;
            events.push_back({TNetEventKind::Broken, c->handle, {}});
            // Limits how many Broken events one pass can add; the slots after this one are looked
            // at by the next pass.
            if (++broken >= EventsPerPass) {
                sendCursor_ = (slot + 1) & static_cast<int>(SlotMask);
                done = true;
            }
            return;
        }
        try {
            SendRaw(c->remote, Sealed(c, {c->remoteId, p.number, DgData, 0}, p.sequence,
                                      p.payload.data(), p.payload.size()));
        } catch (const std::exception& e) {
            // Not sent: due again at the next pass, the attempt not counted.
            --p.attempts;
            LogLineAlways("Send error: " + ErrorMessage(e));
            // The next pass begins with this same connection, so the failure does not cost it its
            // turn.
            sendCursor_ = slot;
            done = true;
            return;
        }
        if (p.attempts > 1) ++stats_.resentDatagrams;
        // Set at the first sending only, so the age limit above and the ping estimate in
        // Housekeeping measure the whole wait, resends included.
        if (p.firstSent < 0) p.firstSent = now;
        // Counted from now, not from the old due time: a datagram that waited
        // behind others must not come due again at once.
        p.timer = tick_ + ResendDelay(c->avgPing, p.attempts, p.payload.size());
        c->lastSendTick = tick_;
        budget += static_cast<int>(p.payload.size()) + DatagramOverhead;
        if (NetTraceOn()) {
            LogLine("NET: Sending with conn: " + std::to_string(slot) + " (" + To(c->remote) +
                        ") size: " + std::to_string(p.payload.size()) +
                        ", pkt: " + std::to_string(p.number) + " timer: " + std::to_string(tick_) +
                        "\r\n" + DumpUnless(p.holdsPrivate, p.payload.data(), p.payload.size(), 32),
                    LogNetwork);
        }
        // Tested after the sending, so a pass may exceed the budget by part of one datagram, and
        // even a tiny budget lets one through.
        if (budget > options_.sendBudget) {
            sendCursor_ = (slot + 1) & static_cast<int>(SlotMask);
            done = true;
        }
    });
}

// Spreads its table scans over successive ticks, so that no single pass has to visit all
// connections.
void TNetwork::Housekeeping() {
    TLockGuard guard(lock_);
    int64_t now = Now();
    // The ping estimate grows while a datagram waits for its acknowledgement.
    ForEachUsed(static_cast<int>(tick_ & 3) * 1024, 1024, [&](int slot) {
        TConnectionRecord* c = table_[slot].get();
        if (c->out.empty() || c->out.front().firstSent < 0) return;
        int64_t waited = now - c->out.front().firstSent;
        // The wait is in milliseconds and ping in seconds: after 350 ms a ping of 0.2 rises to
        // 0.35. The estimate is never lowered here.
        if (static_cast<float>(waited) > c->ping * 1000.0f) {
            c->ping = static_cast<float>(waited) / 1000.0f;
        }
    });
    // Keep-alives, a slice of the table per pass.
    int groupSize = live_ <= 2000 ? 16 : 8;
    // Both splits cover the same 4096 slots, as 256 groups of 16 or 512 groups of 8. At tick 261 a
    // small table checks group 5, slots 80 to 95, and a large one group 261, slots 2088 to 2095.
    int group = static_cast<int>(live_ <= 2000 ? (tick_ & 0xFF) : (tick_ & 0x1FF));
    ForEachUsed(group * groupSize, groupSize, [&](int slot) {
        TConnectionRecord* c = table_[slot].get();
        if (c->state != ConnConnected || !c->out.empty()) return;
        if (static_cast<int32_t>(tick_ - c->lastSendTick) <=
            static_cast<int32_t>(KeepAliveIdleTicks)) {
            return;
        }
        // A keep-alive is an ordinary datagram with an empty payload. It passes through the same
        // queue and resend schedule, so a peer that stays silent ends as a broken link. A message
        // queued before it is sent simply joins it.
        TOutPacket& p = c->out.emplace_back();
        p.sequence = ++c->outSequence;
        p.number = static_cast<uint16_t>(p.sequence);
        p.timer = tick_;
        if (NetTraceOn()) {
            LogLine("NET: ping packet " + std::to_string(p.number) + " created for conn " +
                        std::to_string(slot),
                    LogNetwork);
        }
    });
    // Without a socket the flag stays set, and the requests wait until there is one. It is cleared
    // before the work, so a flag raised during it survives for the next pass.
    if (work_ && socket_) {
        work_ = false;
        ServeRequestsAndDisconnects();
    }
}

void TNetwork::SendRequest(TConnectionRecord* c) {
    TNetAddress to = c->remote;
    // Address 0 stands for "whoever answers" and becomes a broadcast; c->remote itself is left as
    // it was.
    if (to.address == 0) to.address = BroadcastAddress;
    // The payload is the 32-byte public key, followed by the cookie once there is one. It is not
    // sealed, because the session keys also depend on the acceptor's salt.
    std::vector<uint8_t> payload(c->ephemeral.publicKey.begin(), c->ephemeral.publicKey.end());
    payload.insert(payload.end(), c->cookie.begin(), c->cookie.end());
    LogLine("NET: sending conn " + std::to_string(c->Slot()) + " request to " + To(to) +
            (c->cookie.empty() ? "" : " with its cookie"));
    try {
        SendRaw(to, MakeDatagram({c->localId, c->requestNumber, DgRequest, 0}, payload.data(),
                                 payload.size()));
    } catch (const std::exception& e) {
        // Only logged: the caller moves the connection to ConnRequested whether or not the request
        // went out.
        LogLineAlways("NET: send error #1: " + ErrorMessage(e));
    }
}

void TNetwork::ServeRequestsAndDisconnects() {
    ForEachUsed(0, ConnectionSlots, [&](int slot) {
        TConnectionRecord* c = table_[slot].get();
        if (c->state == ConnWanted) {
            SendRequest(c);
            c->state = ConnRequested;
        } else if (c->state == ConnDisconnectWanted) {
            LogLine("NET: sending conn " + std::to_string(slot) + " disconnect to " +
                    To(c->remote));
            SendDisconnect(c);
            c->state = ConnDisconnected;
            FreeAll(c);
            Release(c);
            // An accepting connection does not stay disconnected but goes back to listening for
            // the next peer.
            if (c->accept) {
                c->state = ConnIdle;
                SetListening(c, true);
                LogLine("Disconnected, ready to accept");
            }
            // Comes last because c must not be used after it.
            if (c->freeAfterDisconnect) Destroy(c);
        }
    });
}

}  // namespace orv
