/*
 * Remembers failed logins and recent events by key, with the caller passing in the time. In
 * TLoginThrottle, byTime_ mirrors entries_ in order of last failure, so both must change together.
 * THourlyQuota keeps a queue of times per key; Add checks no limit per key, so callers ask Count
 * first.
 */
#include "server/login_throttle.h"

#include <algorithm>
#include <limits>

namespace orv {
namespace {

constexpr int64_t HourMs = 3600 * 1000;

}  // namespace

void TLoginThrottle::Forget(const std::string& key) {
    auto it = entries_.find(key);
    if (it == entries_.end()) return;
    byTime_.erase({it->second.last, key});
    entries_.erase(it);
}

void TLoginThrottle::Prune(int64_t nowMs) {
    while (!byTime_.empty() && nowMs - byTime_.begin()->first > rule_.forgetAfterMs) {
        // A copy, because Forget erases the set element that holds this string.
        std::string key = byTime_.begin()->second;
        Forget(key);
    }
    // Still full: the oldest give way.
    while (entries_.size() >= maxEntries_ && !byTime_.empty()) {
        std::string key = byTime_.begin()->second;
        Forget(key);
    }
}

int64_t TLoginThrottle::WaitMs(const std::string& key, int64_t nowMs) {
    auto it = entries_.find(key);
    if (it == entries_.end()) return 0;
    if (nowMs - it->second.last > rule_.forgetAfterMs) {
        Forget(key);
        return 0;
    }
    return std::max<int64_t>(0, it->second.allowedAt - nowMs);
}

void TLoginThrottle::Failed(const std::string& key, int64_t nowMs) {
    auto it = entries_.find(key);
    if (it == entries_.end()) {
        // Only a new key needs room, so pruning waits until here and runs before the insertion.
        Prune(nowMs);
        it = entries_.emplace(key, TEntry{}).first;
    } else {
        // The old pair is found by its old time, so it must go before e.last changes.
        byTime_.erase({it->second.last, key});
    }
    TEntry& e = it->second;
    if (nowMs - e.last > rule_.forgetAfterMs) e.failures = 0;
    ++e.failures;
    e.last = nowMs;
    const int over = e.failures - rule_.freeFailures;
    if (over > 0) {
        // With the default rule the 4th failure waits 1000 ms and the 5th 2000; the 10th would
        // reach 64000 and is cut to 60000. Stopping at the limit also keeps the doubling from
        // overflowing.
        int64_t delay = rule_.firstDelayMs;
        for (int i = 1; i < over && delay < rule_.longestDelayMs; ++i)
            delay *= 2;
        e.allowedAt = nowMs + std::min(delay, rule_.longestDelayMs);
    }
    byTime_.insert({e.last, key});
}

bool TLoginThrottle::Clean(const std::string& key, int64_t nowMs) const {
    auto it = entries_.find(key);
    return it == entries_.end() || nowMs - it->second.last > rule_.forgetAfterMs;
}

void TLoginThrottle::Succeeded(const std::string& key) {
    Forget(key);
}

void THourlyQuota::Drop(std::deque<int64_t>& times, int64_t nowMs) const {
    // Times are added at the back, so the oldest is in front; one exactly an hour old is already
    // dropped.
    while (!times.empty() && nowMs - times.front() >= HourMs)
        times.pop_front();
}

int THourlyQuota::Count(const std::string& key, int64_t nowMs) {
    auto it = events_.find(key);
    if (it == events_.end()) {
        // The sweep over every key is paid for only when the table is full.
        if (events_.size() < maxKeys_) return 0;
        for (auto k = events_.begin(); k != events_.end();) {
            Drop(k->second, nowMs);
            k = k->second.empty() ? events_.erase(k) : std::next(k);
        }
        // As many keys as it can hold, all of the last hour: a new one waits.
        return events_.size() < maxKeys_ ? 0 : std::numeric_limits<int>::max();
    }
    Drop(it->second, nowMs);
    if (it->second.empty()) {
        events_.erase(it);
        return 0;
    }
    return static_cast<int>(it->second.size());
}

void THourlyQuota::Add(const std::string& key, int64_t nowMs) {
    if (events_.size() >= maxKeys_ && !events_.count(key)) return;  // Count said no already
    events_[key].push_back(nowMs);
}

}  // namespace orv
