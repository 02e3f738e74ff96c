// Seeded faults for datagrams: loss, duplicates, delay, reordering, cutting
// and corruption, decided per datagram by a rule and a seed so that a run can
// be repeated exactly. The in-memory network applies them between its
// sockets; TFaultySocket applies them around a real socket (tools that play
// over a bad line).
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/net/net_types.h"
#include "engine/platform/net/datagram_socket.h"

namespace orv {

struct TFaultRule {
    double loss = 0;       // share of datagrams dropped
    double duplicate = 0;  // share delivered twice
    double reorder = 0;    // share held back behind later ones
    double truncate = 0;   // share cut to a random shorter length
    double corrupt = 0;    // share with one byte changed
    int64_t delayMs = 0;   // every datagram is late by this much
    int64_t jitterMs = 0;  // plus a random 0..jitterMs
    uint64_t seed = 1;
};

// What happens to one datagram.
struct TFaultFate {
    int copies = 1;               // 0 lost, 1, or 2 duplicated
    int64_t delayMs[2] = {0, 0};  // per copy
    size_t cutTo = SIZE_MAX;      // new length when cut
    size_t corruptAt = SIZE_MAX;  // byte index changed (xor corruptMask)
    uint8_t corruptMask = 0;
};

// A small deterministic generator (splitmix64) with the rule's decisions.
class TFaultDice {
public:
    explicit TFaultDice(const TFaultRule& rule) : rule_(rule), state_(rule.seed) {}
    TFaultFate Roll(size_t size);
    uint64_t Next();
    double Uniform();  // [0, 1)

    const TFaultRule& Rule() const { return rule_; }

private:
    TFaultRule rule_;
    uint64_t state_;
};

// Applies a fate to a datagram: cuts and corrupts it in place.
void ApplyFate(const TFaultFate& fate, std::vector<uint8_t>& datagram);

// A socket that puts the rule on both directions of another socket. Delays
// hold incoming datagrams until the clock passes their due time; outgoing
// datagrams are dropped, duplicated, cut or corrupted but never delayed.
class TFaultySocket : public TDatagramSocket {
public:
    TFaultySocket(std::unique_ptr<TDatagramSocket> inner, const TFaultRule& rule, TNetClock clock);

    bool Receive(uint8_t* buffer, size_t capacity, TReceivedDatagram& got) override;
    void Send(uint32_t address, uint16_t port, const uint8_t* data, size_t size) override;
    uint16_t LocalPort() const override { return inner_->LocalPort(); }

private:
    struct THeld {
        int64_t due;
        uint64_t order;
        TReceivedDatagram info;
        std::vector<uint8_t> data;
    };

    std::unique_ptr<TDatagramSocket> inner_;
    TNetClock clock_;
    std::mutex mutex_;  // guards the dice and the held datagrams
    TFaultDice dice_;
    std::vector<THeld> held_;
    uint64_t order_ = 0;
    std::vector<uint8_t> scratch_;
};

}  // namespace orv
