/*
 * Carries datagrams between in-memory sockets through one shared state, in which each open socket
 * has a queue sorted by due time. Send runs the filter, then the dice, then Deliver once per copy;
 * Receive takes the front of its own queue once the clock has reached its due time. Sockets share
 * ownership of the state with the network, so either may be destroyed first. One mutex guards it
 * all, and the filter and the clock are called while it is held.
 */
#include "engine/net/memory_network.h"

#include <map>
#include <mutex>
#include <optional>

#include "engine/core/exceptions.h"

namespace orv {

struct TMemoryNetwork::TState {
    struct TQueued {
        TNetAddress from;
        std::vector<uint8_t> data;
    };
    using TQueue = std::map<std::pair<int64_t, uint64_t>, TQueued>;  // by (due, order)

    // Re-entrant, so a filter may inject datagrams.
    std::recursive_mutex mutex;
    TNetClock clock;
    // Empty until SetRule is called; until then each datagram gets the default fate, one copy with
    // no delay.
    std::optional<TFaultDice> dice;
    std::function<bool(TMemoryDatagram&)> filter;
    // An entry exists as long as its socket does, even with nothing queued, and so marks the
    // address as taken.
    std::map<uint64_t, TQueue> ports;  // by Key(address, port)
    uint16_t nextPort = 40000;
    uint64_t order = 0;
    TMemoryNetworkStats stats;

    // The port fills the low 16 bits, so Deliver can read it back with a mask: address 1, port 5
    // gives 0x10005.
    static uint64_t Key(TNetAddress a) { return static_cast<uint64_t>(a.address) << 16 | a.port; }

    // Queues a datagram for every socket it is addressed to; false when none.
    bool Deliver(const TMemoryDatagram& d, int64_t due) {
        bool any = false;
        if (d.to.address == BroadcastAddress) {
            for (auto& [key, queue] : ports) {
                // A broadcast reaches the sockets on that port at whatever address, except the
                // sender's own.
                if ((key & 0xFFFF) != d.to.port || key == Key(d.from)) continue;
                // The running order makes each key unique, so emplace cannot refuse a datagram,
                // and those due together leave in sending order.
                queue.emplace(std::make_pair(due, order++), TQueued{d.from, d.data});
                any = true;
            }
            return any;
        }
        auto it = ports.find(Key(d.to));
        if (it == ports.end()) return false;
        it->second.emplace(std::make_pair(due, order++), TQueued{d.from, d.data});
        return true;
    }
};

namespace {

class TMemorySocket : public TDatagramSocket {
public:
    TMemorySocket(std::shared_ptr<TMemoryNetwork::TState> state, TNetAddress self)
        : state_(std::move(state)), self_(self) {}

    ~TMemorySocket() override {
        std::lock_guard guard(state_->mutex);
        // Drops whatever is still queued and frees the address for another Open.
        state_->ports.erase(TMemoryNetwork::TState::Key(self_));
    }

    bool Receive(uint8_t* buffer, size_t capacity, TReceivedDatagram& got) override {
        std::lock_guard guard(state_->mutex);
        auto& queue = state_->ports[TMemoryNetwork::TState::Key(self_)];
        // The front has the earliest due time, so when it is not due yet, nothing is.
        if (queue.empty() || queue.begin()->first.first > state_->clock()) return false;
        auto& q = queue.begin()->second;
        // The full size is reported even when only capacity bytes are copied below.
        got.size = q.data.size();
        got.address = q.from.address;
        got.port = q.from.port;
        std::copy_n(q.data.begin(), std::min(q.data.size(), capacity), buffer);
        queue.erase(queue.begin());
        ++state_->stats.delivered;
        return true;
    }

    void Send(uint32_t address, uint16_t port, const uint8_t* data, size_t size) override {
        std::lock_guard guard(state_->mutex);
        ++state_->stats.sent;
        TMemoryDatagram d{self_, {address, port}, std::vector<uint8_t>(data, data + size)};
        if (state_->filter && !state_->filter(d)) {
            ++state_->stats.lost;
            return;
        }
        TFaultFate fate;
        if (state_->dice) fate = state_->dice->Roll(d.data.size());
        // Losses count per copy: a duplicated datagram to an address without a socket adds 1 to
        // sent and 2 to lost.
        if (fate.copies == 0) ++state_->stats.lost;
        int64_t now = state_->clock();
        for (int i = 0; i < fate.copies; ++i) {
            TMemoryDatagram copy = d;
            ApplyFate(fate, copy.data);
            if (!state_->Deliver(copy, now + fate.delayMs[i])) ++state_->stats.lost;
        }
    }

    uint16_t LocalPort() const override { return self_.port; }

private:
    std::shared_ptr<TMemoryNetwork::TState> state_;
    TNetAddress self_;
};

}  // namespace

TMemoryNetwork::TMemoryNetwork(TNetClock clock) : state_(std::make_shared<TState>()) {
    state_->clock = std::move(clock);
}

TMemoryNetwork::~TMemoryNetwork() = default;

std::unique_ptr<TDatagramSocket> TMemoryNetwork::Open(uint32_t address, uint16_t port) {
    std::lock_guard guard(state_->mutex);
    if (port == 0) {
        for (int i = 0; i < 65536; ++i) {
            uint16_t p = state_->nextPort++;
            // After 65535 the counter wraps to 0 and is put back to 40000, so automatic ports come
            // from 40000..65535.
            if (state_->nextPort < 1024) state_->nextPort = 40000;
            if (p != 0 && !state_->ports.count(TState::Key({address, p}))) {
                port = p;
                break;
            }
        }
    }
    TNetAddress self{address, port};
    // The port is still 0 here when the search found none free.
    if (port == 0 || state_->ports.count(TState::Key(self))) {
        throw EError("UDP: Bind failed, port " + std::to_string(port) + ": address in use");
    }
    // Creates the empty queue, which claims the address and lets datagrams arrive before the first
    // Receive.
    state_->ports[TState::Key(self)];
    return std::make_unique<TMemorySocket>(state_, self);
}

void TMemoryNetwork::SetRule(const TFaultRule& rule) {
    std::lock_guard guard(state_->mutex);
    state_->dice.emplace(rule);
}

void TMemoryNetwork::SetFilter(std::function<bool(TMemoryDatagram&)> filter) {
    std::lock_guard guard(state_->mutex);
    state_->filter = std::move(filter);
}

void TMemoryNetwork::Inject(const TMemoryDatagram& datagram) {
    std::lock_guard guard(state_->mutex);
    // The result is ignored, so an injected datagram that finds no socket is not counted as lost.
    state_->Deliver(datagram, state_->clock());
}

size_t TMemoryNetwork::InFlight() const {
    std::lock_guard guard(state_->mutex);
    size_t n = 0;
    for (const auto& [key, queue] : state_->ports)
        n += queue.size();
    return n;
}

TMemoryNetworkStats TMemoryNetwork::Stats() const {
    std::lock_guard guard(state_->mutex);
    return state_->stats;
}

}  // namespace orv
