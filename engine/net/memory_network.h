// An in-memory datagram network for tests: sockets bound to made-up
// addresses and ports that deliver to each other through queues ordered by
// due time, on a clock the test controls. A seeded fault rule and a filter
// decide what each datagram suffers; Inject delivers a hand-made datagram.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/net/fault_rule.h"
#include "engine/net/net_types.h"
#include "engine/platform/net/datagram_socket.h"

namespace orv {

struct TMemoryDatagram {
    TNetAddress from;
    TNetAddress to;
    std::vector<uint8_t> data;
};

struct TMemoryNetworkStats {
    uint64_t sent = 0;       // datagrams handed to the network
    uint64_t delivered = 0;  // datagrams taken by a receiving socket
    uint64_t lost = 0;       // dropped by the rule or the filter, or sent nowhere
};

class TMemoryNetwork {
public:
    explicit TMemoryNetwork(TNetClock clock);
    ~TMemoryNetwork();
    TMemoryNetwork(const TMemoryNetwork&) = delete;
    TMemoryNetwork& operator=(const TMemoryNetwork&) = delete;

    // A socket bound to address:port (port 0: a free one). EError "UDP: Bind
    // failed..." when the pair is taken. Sockets may outlive the network.
    std::unique_ptr<TDatagramSocket> Open(uint32_t address, uint16_t port);

    // The rule for every datagram from now on (a fresh seed restarts its dice).
    void SetRule(const TFaultRule& rule);
    // Sees every sent datagram before the rule; false drops it; it may change
    // it. Runs on the sending thread, under the network's own lock.
    void SetFilter(std::function<bool(TMemoryDatagram&)> filter);
    // Delivers a datagram as given, due at once, past filter and rule.
    void Inject(const TMemoryDatagram& datagram);

    // Datagrams waiting in some socket's queue.
    size_t InFlight() const;
    TMemoryNetworkStats Stats() const;

    struct TState;

private:
    std::shared_ptr<TState> state_;
};

}  // namespace orv
