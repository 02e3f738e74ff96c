// TPasswordHasher: Argon2id hashing and checking of passwords on worker
// threads, so the server's loop never waits for them. Jobs go in with an id;
// results come back through Take on the loop thread. Urgent jobs (from
// clients with no failures behind them) go ahead of the others, and when the
// queue is full one of the others gives way to them, so a flood of guesses
// does not keep honest players waiting. Passwords are wiped from memory once
// a job is done and never logged.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace orv {

struct THashSettings {
    uint64_t opsLimit = 2;           // Argon2id passes
    size_t memoryBytes = 64u << 20;  // memory per hash
    int threads = 2;                 // worker threads
    size_t maxPending = 64;          // jobs waiting or running
};

struct THashResult {
    uint64_t job = 0;
    bool ok = false;    // Verify: the password matches; Hash: the hash was made
    bool busy = false;  // not done: it gave way to an urgent job (the server is busy)
    std::string hash;   // Hash: the new hash in libsodium's string form
};

class TPasswordHasher {
public:
    // Without workers the jobs wait for RunOne (tests).
    explicit TPasswordHasher(const THashSettings& settings, bool workers = true);
    // Finishes the running jobs and drops the waiting ones.
    ~TPasswordHasher();
    TPasswordHasher(const TPasswordHasher&) = delete;
    TPasswordHasher& operator=(const TPasswordHasher&) = delete;

    // Job ids (never 0); none when maxPending jobs wait already (and, for an
    // urgent job, none of them may give way).
    std::optional<uint64_t> Hash(std::string password, bool urgent = false);
    // An empty hash checks against a made-up one, taking as long as a real check.
    std::optional<uint64_t> Verify(std::string password, const std::string& hash,
                                   bool urgent = false);

    // Finished jobs, in the order they finished.
    std::vector<THashResult> Take();
    // Does the next waiting job on the calling thread; false when none waits.
    bool RunOne();
    size_t Pending() const;

    // The hash of a password now, on the calling thread (tools, tests).
    static std::string HashNow(const std::string& password, const THashSettings& settings);

private:
    struct TJob {
        uint64_t id = 0;
        bool verify = false;
        bool urgent = false;
        std::string password;
        std::string hash;
    };
    std::optional<uint64_t> Add(TJob job);
    void Worker();
    THashResult Do(TJob& job) const;

    THashSettings settings_;
    std::string dummyHash_;     // what unknown accounts are checked against
    mutable std::mutex mutex_;  // guards everything below
    std::condition_variable wake_;
    std::deque<TJob> jobs_;
    std::vector<THashResult> done_;
    size_t running_ = 0;
    uint64_t nextId_ = 1;
    bool stop_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace orv
