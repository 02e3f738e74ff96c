/*
 * Keeps a table of connections and drives them over one datagram socket. Public calls change
 * records under lock_ and leave requests and disconnects to the loop by setting work_; Step then
 * receives, sends and does the housekeeping. Events are collected in a list and reported between
 * the passes without the lock, so that a handler can call back into the network. Closing down goes
 * the other way round: the thread is stopped first, then the records and the socket go.
 */
#include "engine/net/network.h"

#include <cmath>
#include <future>
#include <optional>

#include "engine/core/clock.h"
#include "engine/core/exceptions.h"
#include "engine/core/log.h"
#include "engine/core/threads.h"
#include "engine/core/timing.h"
#include "engine/events/event_manager.h"
#include "engine/net/address.h"
#include "engine/net/connection_record.h"
#include "engine/net/datagram.h"
#include "engine/net/net_log.h"
#include "engine/platform/net/os_random.h"
#include "engine/platform/net/udp_socket.h"

namespace orv {

TNetwork::TNetwork(TNetworkOptions options)
    : options_(std::move(options)), buffer_(ReceiveBufferSize) {}

TNetwork::~TNetwork() {
    // The thread uses the table and the socket, so it has to end before they are torn down.
    StopThread();
    TLockGuard guard(lock_);
    for (auto& c : table_)
        c.reset();
    used_.fill(0);
    live_ = 0;
    socket_.reset();
}

int64_t TNetwork::Now() const {
    return options_.clock ? options_.clock() : TickCount();
}

// ---- socket ----

void TNetwork::Open(std::unique_ptr<TDatagramSocket> socket) {
    TLockGuard guard(lock_);
    // Replaces a socket already open; the connections in the table stay as they are.
    socket_ = std::move(socket);
}

void TNetwork::OpenPort(uint16_t port) {
    Open(std::make_unique<UDPSocket2>(port, 0, true));
}

void TNetwork::CloseSocket() {
    TLockGuard guard(lock_);
    socket_.reset();
}

bool TNetwork::IsOpen() const {
    TLockGuard guard(lock_);
    return socket_ != nullptr;
}

uint16_t TNetwork::LocalPort() const {
    TLockGuard guard(lock_);
    return socket_ ? socket_->LocalPort() : 0;
}

void TNetwork::SendRaw(const TNetAddress& to, const std::vector<uint8_t>& datagram) {
    if (!socket_) throw EError("UDP2: not initialized!");
    socket_->Send(to.address, to.port, datagram.data(), datagram.size());
    // Counted only after Send has returned, so a send that throws leaves the figures alone.
    ++stats_.sentDatagrams;
    stats_.sentBytes += datagram.size();
}

std::vector<uint8_t> TNetwork::Sealed(const TConnectionRecord* c, const TDatagramHeader& h,
                                      uint64_t sequence, const uint8_t* plain, size_t n) const {
    std::vector<uint8_t> d(DatagramHeaderSize + n + SealTagSize);
    // The header has to be complete before sealing, because SealPayload takes it as associated
    // data. With n = 0 the datagram is just header and tag.
    WriteDatagramHeader(d.data(), h);
    SealPayload(c->keys->send, h.kind, sequence, d.data(), DatagramHeaderSize, plain, n,
                d.data() + DatagramHeaderSize);
    return d;
}

void TNetwork::SendDisconnect(TConnectionRecord* c) {
    // Without session keys there is nothing to seal the datagram with. A failed send is only
    // logged, so the caller's teardown goes on.
    if (!c->keys) return;
    try {
        SendRaw(c->remote, Sealed(c, {c->remoteId, 0, DgDisconnect, 0}, 0));
    } catch (const std::exception& e) {
        LogLineAlways("Error in disconnection: " + ErrorMessage(e));
    }
}

void TNetwork::SetListening(TConnectionRecord* c, bool listening) {
    if (listening)
        listeners_.insert(c->Slot());
    else
        listeners_.erase(c->Slot());
}

void TNetwork::Admit(TConnectionRecord* c) {
    // Ends an earlier admission first, so that one record never counts twice for its address.
    Release(c);
    c->admitted = true;
    // Release looks the entries up by this copy, so it still finds them after remote has changed.
    // remoteId has no such copy and must stay the same until Release.
    c->admittedFrom = c->remote;
    ++perAddress_[c->remote.address];
    byPeer_[{c->remote.address, c->remote.port, c->remoteId}] = c->Slot();
}

void TNetwork::Release(TConnectionRecord* c) {
    if (!c->admitted) return;
    c->admitted = false;
    auto it = perAddress_.find(c->admittedFrom.address);
    // An address leaves the map with its last admitted connection, so the map does not grow with
    // every address ever seen.
    if (it != perAddress_.end() && --it->second <= 0) perAddress_.erase(it);
    auto peer = byPeer_.find({c->admittedFrom.address, c->admittedFrom.port, c->remoteId});
    // Another record may have been admitted under the same key since; its entry must stay.
    if (peer != byPeer_.end() && peer->second == c->Slot()) byPeer_.erase(peer);
}

// ---- table ----

TConnectionRecord* TNetwork::Find(TConnectionId id) const {
    if (id == NoConnection) return nullptr;
    TConnectionRecord* c = table_[id & SlotMask].get();
    // The slot alone is not enough, since it may have been reused: handle 0x5012 means slot 0x012
    // with serial 5, and a later record there has another serial.
    return c != nullptr && c->handle == id ? c : nullptr;
}

uint32_t TNetwork::NewSessionId(uint32_t slot, uint32_t old) const {
    for (;;) {
        // The low 12 bits carry the slot, so an id leads straight to its table entry: random
        // 0xABCDE123 with slot 0x012 gives 0xABCDE012. Slot 0 could yield 0, hence the test below.
        uint32_t id = (OsRandom32() & ~SlotMask) | slot;
        if (id != 0 && id != old) return id;
    }
}

TConnectionRecord* TNetwork::NewRecord(bool accept) {
    // This limit also ends the search below: fewer than 4000 of the 4096 slots are taken, so a
    // free one is always found.
    if (live_ >= MaxLiveConnections) {
        throw EError("Too many connections: " + std::to_string(live_) + " are live");
    }
    uint32_t slot = OsRandom32() & SlotMask;
    while (table_[slot])
        slot = (slot + 1) & SlotMask;
    serial_ = (serial_ + 1) & 0xFFFFF;
    // The serial has 20 bits and skips 0, so that a handle in slot 0 never equals NoConnection.
    if (serial_ == 0) serial_ = 1;
    auto c = std::make_unique<TConnectionRecord>();
    c->handle = serial_ << 12 | slot;
    c->localId = NewSessionId(slot, 0);
    c->accept = accept;
    c->state = ConnIdle;
    c->lastSendTick = tick_;
    TConnectionRecord* raw = c.get();
    table_[slot] = std::move(c);
    // One bit per slot, 64 to a word: slot 200 is bit 8 of word 3. It must be set and cleared
    // together with the table entry.
    used_[slot >> 6] |= uint64_t{1} << (slot & 63);
    ++live_;
    LogLine("Connection created: " + std::to_string(slot) + " count=" + std::to_string(live_) +
            " accept: " + (accept ? "-1" : "0"));
    return raw;
}

void TNetwork::Destroy(TConnectionRecord* c) {
    uint32_t slot = c->Slot();
    // Release and SetListening read the record, so they come before the reset that deletes it; c
    // must not be used afterwards.
    Release(c);
    SetListening(c, false);
    table_[slot].reset();
    used_[slot >> 6] &= ~(uint64_t{1} << (slot & 63));
    --live_;
    LogLine("Connection destroyed: " + std::to_string(slot) + " count=" + std::to_string(live_));
}

void TNetwork::FreeAll(TConnectionRecord* c) {
    try {
        // The inbox is left alone, so messages already delivered can still be taken after the link
        // has ended, until the record is destroyed or a new session starts.
        c->out.clear();
        c->outBytes = 0;
        c->assembler.Reset();
    } catch (const std::exception& e) {
        LogLineAlways("FATAL error in net2:FreeAll: " + ErrorMessage(e));
    }
}

// A new session: both sides number their data datagrams from 1 again.
void TNetwork::StartSession(TConnectionRecord* c) {
    c->state = ConnConnected;
    c->accept = false;
    c->out.clear();
    c->outBytes = 0;
    c->outSequence = 0;
    c->inSequence = 0;
    c->assembler.Reset();
    // Messages of the previous session that nobody took are dropped here.
    c->inbox.clear();
    c->inboxBytes = 0;
    c->lastSendTick = tick_;
    c->ping = FirstPing;
    c->avgPing = FirstPing;
}

void TNetwork::BreakLink(TConnectionRecord* c, const std::string& reason, TEvents& events) {
    LogLineAlways("NET: conn " + std::to_string(c->Slot()) + " (" + AddressText(c->remote) +
                  ") broken: " + reason);
    // Tell the peer, so it stops sending into a link that is gone.
    SendDisconnect(c);
    FreeAll(c);
    c->state = ConnBroken;
    ++stats_.brokenLinks;
    // Only appended to the list; the handler runs later, from Report.
    events.push_back({TNetEventKind::Broken, c->handle, {}});
}

// ---- connection operations ----

TConnectionId TNetwork::CreateConnection(bool accept) {
    TLockGuard guard(lock_);
    TConnectionRecord* c = NewRecord(accept);
    SetListening(c, accept);
    return c->handle;
}

void TNetwork::DestroyConnection(TConnectionId id) {
    TLockGuard guard(lock_);
    TConnectionRecord* c = Find(id);
    if (c == nullptr) return;
    // The disconnect goes out at once, as the record will not exist for a later pass. Without a
    // socket SendDisconnect would only log an error.
    if (c->LinkUp() && socket_) SendDisconnect(c);
    FreeAll(c);
    Destroy(c);
}

void TNetwork::Connect(TConnectionId id, TNetAddress peer, const TPublicKey& peerKey) {
    TLockGuard guard(lock_);
    TConnectionRecord* c = Find(id);
    if (c == nullptr) throw EError("Connect: no connection " + std::to_string(id));
    // A link that is up is left alone, even when peer names another address; it has to be
    // disconnected first.
    if (c->LinkUp()) return;
    // A repeated call while our request is out repeats that same request, so a
    // late acceptance of the first one still counts; anything else is a new
    // session with a new id and key pair, and stale datagrams of the old one
    // find nothing.
    bool repeat = (c->state == ConnWanted || c->state == ConnRequested) && c->remote == peer &&
                  c->peerKey == peerKey;
    if (!repeat) {
        c->localId = NewSessionId(c->Slot(), c->localId);
        c->requestNumber = static_cast<uint16_t>(OsRandom32());
        c->ephemeral = GenerateKeyPair();
        c->peerKey = peerKey;
        c->cookie.clear();
        c->keys.reset();
        FreeAll(c);
    }
    // An admission held from an earlier session ends here, which lowers the count of that
    // session's address.
    Release(c);
    SetListening(c, false);
    c->remote = peer;
    c->accept = false;
    c->state = ConnWanted;
    // Nothing is sent here; the flag tells the loop that a request is waiting.
    work_ = true;
}

void TNetwork::Disconnect(TConnectionId id, bool freeAfter) {
    TLockGuard guard(lock_);
    TConnectionRecord* c = Find(id);
    if (c == nullptr) return;
    LogLine("Disconnect called for " + std::to_string(c->Slot()));
    if (c->LinkUp()) {
        c->state = ConnDisconnectWanted;
        // Once a caller has asked for the record to be freed, a later call without freeAfter does
        // not take that back.
        c->freeAfterDisconnect = c->freeAfterDisconnect || freeAfter;
        work_ = true;
        return;
    }
    // A request still unanswered is just given up, with no datagram to the peer. Records in other
    // states, such as broken or closed, keep theirs.
    if (c->state == ConnWanted || c->state == ConnRequested) c->state = ConnDisconnected;
    if (freeAfter) {
        FreeAll(c);
        Destroy(c);
    }
}

void TNetwork::SendData(TConnectionId id, const void* data, size_t length, int delayMs,
                        TSendFlags flags) {
    TLockGuard guard(lock_);
    TConnectionRecord* c = Find(id);
    // All checks come before queueing, so when this method throws, nothing of the message has been
    // queued.
    if (c == nullptr || c->state != ConnConnected) {
        throw EWarning("Can't send data: not connected " + std::to_string(c ? c->localId : 0) +
                       " status=" + std::to_string(c ? c->state : 0));
    }
    if (length > MaxMessageSize) {
        throw EError("Can't send data: a message of " + std::to_string(length) +
                     " bytes is longer than " + std::to_string(MaxMessageSize));
    }
    // A limit of 0 means no cap. The prefix counts too: with a limit of 1000 and 900 bytes queued,
    // a message of 96 fits, while one of 97 makes 1001 and cuts the link.
    if (options_.sendQueueLimit > 0 &&
        c->outBytes + length + LengthPrefixSize > options_.sendQueueLimit) {
        // The peer takes nothing in: the link is cut rather than the memory spent.
        ++stats_.fullQueues;
        LogLineAlways("NET: conn " + std::to_string(c->Slot()) + " (" + AddressText(c->remote) +
                      ") broken: send queue over " + std::to_string(options_.sendQueueLimit) +
                      " bytes");
        SendDisconnect(c);
        FreeAll(c);
        c->state = ConnBroken;
        ++stats_.brokenLinks;
        // The caller holds no event list of a running pass, so the event waits in pending_ for the
        // next Step.
        pending_.push_back({TNetEventKind::Broken, c->handle, {}});
        throw EWarning("Can't send data: the send queue of " + std::to_string(c->localId) +
                       " is full");
    }
    QueueMessage(c, static_cast<const uint8_t*>(data), length, delayMs, flags);
}

std::optional<std::vector<uint8_t>> TNetwork::TakeMessage(TConnectionId id) {
    TLockGuard guard(lock_);
    TConnectionRecord* c = Find(id);
    if (c == nullptr || c->inbox.empty()) return std::nullopt;
    std::vector<uint8_t> m = std::move(c->inbox.front());
    c->inbox.pop_front();
    // m now holds the bytes, so its size is what the inbox gives up; inboxBytes must match the
    // messages left.
    c->inboxBytes -= m.size();
    return m;
}

std::optional<TConnectionInfo> TNetwork::Info(TConnectionId id) const {
    TLockGuard guard(lock_);
    TConnectionRecord* c = Find(id);
    if (c == nullptr) return std::nullopt;
    TConnectionInfo i;
    i.id = c->handle;
    i.state = c->state;
    i.connected = c->state == ConnConnected;
    i.accept = c->accept;
    i.remote = c->remote;
    i.localId = c->localId;
    i.remoteId = c->remoteId;
    i.ping = c->ping;
    i.avgPing = c->avgPing;
    i.queuedDatagrams = c->out.size();
    for (const TOutPacket& p : c->out)
        i.queuedBytes += p.payload.size();
    i.inboxMessages = c->inbox.size();
    i.inboxBytes = c->inboxBytes;
    return i;
}

bool TNetwork::IsConnected(TConnectionId id) const {
    TLockGuard guard(lock_);
    TConnectionRecord* c = Find(id);
    return c != nullptr && c->state == ConnConnected;
}

std::vector<TConnectionId> TNetwork::Connections() const {
    TLockGuard guard(lock_);
    std::vector<TConnectionId> ids;
    // The entry is used without a null check, which relies on used_ having a bit only where the
    // table holds a record.
    ForEachUsed(0, ConnectionSlots, [&](int slot) { ids.push_back(table_[slot]->handle); });
    return ids;
}

uint32_t TNetwork::LoopTick() const {
    TLockGuard guard(lock_);
    return tick_;
}

int TNetwork::LiveCount() const {
    TLockGuard guard(lock_);
    return live_;
}

TNetStats TNetwork::Stats() const {
    TLockGuard guard(lock_);
    return stats_;
}

// ---- the loop ----

void TNetwork::Step() {
    TEvents events;
    {
        TLockGuard guard(lock_);
        ++tick_;
        // Takes the events left by SendData and empties pending_ in one move under the lock; they
        // are reported before this tick's own.
        events.swap(pending_);
    }
    Report(events);
    ReceivePass(events);
    // Reported before the send pass, so that what handlers queue in answer to received messages is
    // there when SendPass runs.
    Report(events);
    SendPass(events);
    Report(events);
    Housekeeping();
}

void TNetwork::Report(TEvents& events) {
    for (const TNetEvent& e : events) {
        // Caught per event, so that a handler that throws does not keep the later events from
        // being reported.
        try {
            if (options_.listener) {
                options_.listener(e);
            } else {
                // Without a listener, events go to the event manager by name; an error belongs to
                // no connection and is signalled with 0.
                Signal(NetEventName(e), e.kind == TNetEventKind::Error ? 0 : e.connection);
            }
        } catch (const std::exception& ex) {
            LogLineAlways("NET: error in an event handler - " + ErrorMessage(ex));
        }
    }
    events.clear();
}

void TNetwork::StartThread() {
    // A second call while the thread runs does nothing.
    if (running_.load()) return;
    if (thread_.joinable()) thread_.join();  // a thread that stopped by itself
    terminate_ = false;
    running_ = true;
    std::promise<void> started;
    std::future<void> holding = started.get_future();
    thread_ = std::thread([this, started = std::move(started)]() mutable {
        TLockGuard life(lifeLock_);
        std::optional<TThreadRegistration> registration;
        try {
            registration.emplace("Netwrk2");
        } catch (const std::exception& e) {
            // A failed registration is only logged; the thread goes on without it.
            LogLineAlways("NET: error in NET thread - " + ErrorMessage(e));
        }
        // Reached after a failed registration as well, since StartThread is blocked until this is
        // set.
        started.set_value();
        ThreadMain();
        // Unregistered first, so that ThreadRunning turns false only after the registration is
        // gone.
        registration.reset();
        running_ = false;
    });
    // Return only once the thread is registered and holds its life lock, so
    // a StopThread right after this call waits for it.
    holding.wait();
}

void TNetwork::StopThread() {
    if (!thread_.joinable()) return;
    {
        TLockGuard guard(lock_);
        terminate_ = true;
    }
    // A thread cannot join itself. The loop ends after the current Step, and the join is left to a
    // later StopThread or StartThread.
    if (thread_.get_id() == std::this_thread::get_id()) return;  // asked by a handler on the thread
    {
        TLockGuard life(lifeLock_);  // the thread holds it until its very end
    }
    thread_.join();
}

bool TNetwork::ThreadRunning() const {
    return running_.load();
}

void TNetwork::ThreadMain() {
    try {
        LogLine(ElapsedText() +
                " NET: Initializing, threadID=" + std::to_string(CurrentThreadId()));
        // The flag is looked at once per turn, so a stop takes effect after the current Step and
        // its sleep.
        while (!terminate_.load()) {
            // An exception costs only the rest of this Step; the loop carries on with the next.
            try {
                Step();
            } catch (const std::exception& e) {
                LogLineAlways("NET: error in NET thread - " + ErrorMessage(e));
            }
            ReportAlive();
            SleepMs(LoopSleepMs);
        }
        // Disconnects asked for before the stop still reach their peers.
        {
            TLockGuard guard(lock_);
            if (work_ && socket_) {
                work_ = false;
                ServeRequestsAndDisconnects();
            }
        }
        LogLine("NET: thread stopping " + std::to_string(MillisecondsSinceStart()));
        LogLine("NET: thread done " + std::to_string(MillisecondsSinceStart()));
    } catch (const std::exception& e) {
        LogLineAlways("NET: error in NET thread - " + ErrorMessage(e));
    }
}

}  // namespace orv
