/*
 * Draws a fate for each datagram from a seeded generator and carries it out on the bytes.
 * TFaultySocket::Receive drains the inner socket into a held list, then hands out the earliest
 * copy that is due; Send passes its copies on at once. Both directions draw from the same dice, so
 * a run repeats only when sends and receives come in the same order.
 */
#include "engine/net/fault_rule.h"

#include <algorithm>

namespace orv {

uint64_t TFaultDice::Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

double TFaultDice::Uniform() {
    // The top 53 bits fit a double exactly, so the result is a multiple of 2^-53 and stays below
    // 1.
    return static_cast<double>(Next() >> 11) * 0x1.0p-53;
}

TFaultFate TFaultDice::Roll(size_t size) {
    TFaultFate f;
    if (Uniform() < rule_.loss) {
        f.copies = 0;
        return f;
    }
    f.copies = Uniform() < rule_.duplicate ? 2 : 1;
    for (int i = 0; i < f.copies; ++i) {
        int64_t delay = rule_.delayMs;
        if (rule_.jitterMs > 0) delay += static_cast<int64_t>(Next() % (rule_.jitterMs + 1));
        // Held back long enough for several later datagrams to overtake it.
        if (Uniform() < rule_.reorder) delay += 10 + static_cast<int64_t>(Next() % 300);
        f.delayMs[i] = delay;
    }
    // The remainder lies in 0..size-1, so a cut always shortens and may leave nothing.
    if (size > 0 && Uniform() < rule_.truncate) f.cutTo = static_cast<size_t>(Next() % size);
    if (size > 0 && Uniform() < rule_.corrupt) {
        f.corruptAt = static_cast<size_t>(Next() % size);
        // The mask is 1..255; a zero mask would leave the byte as it was.
        f.corruptMask = static_cast<uint8_t>(1 + Next() % 255);
    }
    return f;
}

void ApplyFate(const TFaultFate& fate, std::vector<uint8_t>& datagram) {
    if (fate.cutTo < datagram.size()) datagram.resize(fate.cutTo);
    // Tested against the size after the cut: with cutTo 20, a corruptAt of 50 changes nothing. The
    // SIZE_MAX defaults switch both steps off.
    if (fate.corruptAt < datagram.size()) datagram[fate.corruptAt] ^= fate.corruptMask;
}

TFaultySocket::TFaultySocket(std::unique_ptr<TDatagramSocket> inner, const TFaultRule& rule,
                             TNetClock clock)
    : inner_(std::move(inner)), clock_(std::move(clock)), dice_(rule), scratch_(65536) {}

bool TFaultySocket::Receive(uint8_t* buffer, size_t capacity, TReceivedDatagram& got) {
    std::lock_guard guard(mutex_);
    int64_t now = clock_();
    TReceivedDatagram info;
    while (inner_->Receive(scratch_.data(), scratch_.size(), info)) {
        size_t size = std::min(info.size, scratch_.size());
        TFaultFate fate = dice_.Roll(size);
        for (int i = 0; i < fate.copies; ++i) {
            THeld h{
                now + fate.delayMs[i], order_++, info,
                std::vector<uint8_t>(scratch_.begin(), scratch_.begin() + static_cast<long>(size))};
            ApplyFate(fate, h.data);
            h.info.size = h.data.size();
            held_.push_back(std::move(h));
        }
    }
    auto best = held_.end();
    for (auto it = held_.begin(); it != held_.end(); ++it) {
        if (it->due > now) continue;
        // Copies due in the same millisecond leave in the order they were queued.
        if (best == held_.end() || it->due < best->due ||
            (it->due == best->due && it->order < best->order)) {
            best = it;
        }
    }
    if (best == held_.end()) return false;
    got = best->info;
    std::copy_n(best->data.begin(), std::min(best->data.size(), capacity), buffer);
    held_.erase(best);
    return true;
}

void TFaultySocket::Send(uint32_t address, uint16_t port, const uint8_t* data, size_t size) {
    TFaultFate fate;
    {
        // The lock covers the dice only; the inner Send runs outside it.
        std::lock_guard guard(mutex_);
        fate = dice_.Roll(size);
    }
    for (int i = 0; i < fate.copies; ++i) {
        std::vector<uint8_t> copy(data, data + size);
        ApplyFate(fate, copy);
        if (!copy.empty()) inner_->Send(address, port, copy.data(), copy.size());
    }
}

}  // namespace orv
