// Guards of the lobby server's doors, on its loop thread. TLoginThrottle
// puts a rising delay after failed logins, per account name and per address:
// the first few failures cost nothing, then each doubles the wait before the
// next try, up to a minute; a try during the wait is refused before any
// password is hashed, so guessing cannot keep the hashing threads busy.
// THourlyQuota counts what an address did in the last hour (accounts made).
// Both keep a bounded number of entries and forget old ones.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <set>
#include <string>
#include <unordered_map>

namespace orv {

struct TThrottleRule {
    int freeFailures = 3;         // failures before the first delay
    int64_t firstDelayMs = 1000;  // then 1 s, 2 s, 4 s ...
    int64_t longestDelayMs = 60000;
    int64_t forgetAfterMs = 15 * 60000;  // a count is forgotten this long after its last failure
};

class TLoginThrottle {
public:
    explicit TLoginThrottle(TThrottleRule rule = {}, size_t maxEntries = 100000)
        : rule_(rule), maxEntries_(maxEntries) {}

    // Milliseconds until the key may try again; 0 now.
    int64_t WaitMs(const std::string& key, int64_t nowMs);
    void Failed(const std::string& key, int64_t nowMs);
    void Succeeded(const std::string& key);
    // No failure of the key is remembered.
    bool Clean(const std::string& key, int64_t nowMs) const;
    size_t Size() const { return entries_.size(); }

private:
    struct TEntry {
        int failures = 0;
        int64_t last = 0;       // time of the last failure
        int64_t allowedAt = 0;  // no try before this
    };
    void Forget(const std::string& key);
    void Prune(int64_t nowMs);

    TThrottleRule rule_;
    size_t maxEntries_;
    std::unordered_map<std::string, TEntry> entries_;
    std::set<std::pair<int64_t, std::string>> byTime_;  // (last failure, key), oldest first
};

class THourlyQuota {
public:
    explicit THourlyQuota(size_t maxKeys = 100000) : maxKeys_(maxKeys) {}
    // Events of the key in the last hour; as good as endless for a new key
    // while the quota holds as many keys as it may, all of the last hour.
    int Count(const std::string& key, int64_t nowMs);
    void Add(const std::string& key, int64_t nowMs);
    size_t Size() const { return events_.size(); }

private:
    void Drop(std::deque<int64_t>& times, int64_t nowMs) const;
    size_t maxKeys_;
    std::unordered_map<std::string, std::deque<int64_t>> events_;
};

}  // namespace orv
