/*
 * Hashes and checks passwords with libsodium on worker threads, keeping the slow work off the
 * caller's thread. Hash and Verify queue a job through Add and return its id, or nothing when
 * there is no room. A worker, or a caller of RunOne, executes Do outside the lock and leaves the
 * result in done_ for Take. mutex_ guards the queue, the counters, the results and stop_;
 * settings_ and dummyHash_ are read without it because they stay fixed once the constructor has
 * started the workers.
 */
#include "server/password_hasher.h"

#include <sodium.h>

#include <algorithm>

#include "engine/core/exceptions.h"

namespace orv {
namespace {

// The bytes are overwritten before clear, which only resets the length. sodium_memzero is used
// because a compiler may drop a plain memset on memory that is not read again.
void Wipe(std::string& s) {
    if (!s.empty()) sodium_memzero(s.data(), s.size());
    s.clear();
}

}  // namespace

std::string TPasswordHasher::HashNow(const std::string& password, const THashSettings& s) {
    if (sodium_init() < 0) throw EError("libsodium cannot start");
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, password.data(), password.size(), s.opsLimit, s.memoryBytes) != 0)
        throw EError("Password hashing failed (out of memory?)");
    return out;
}

TPasswordHasher::TPasswordHasher(const THashSettings& settings, bool workers)
    : settings_(settings) {
    if (sodium_init() < 0) throw EError("libsodium cannot start");
    // libsodium refuses costs below its minimum, so they are raised here, before the dummy hash is
    // made with them.
    if (settings_.opsLimit < crypto_pwhash_OPSLIMIT_MIN)
        settings_.opsLimit = crypto_pwhash_OPSLIMIT_MIN;
    if (settings_.memoryBytes < crypto_pwhash_MEMLIMIT_MIN)
        settings_.memoryBytes = crypto_pwhash_MEMLIMIT_MIN;
    if (settings_.threads < 1) settings_.threads = 1;
    if (settings_.maxPending < 1) settings_.maxPending = 1;
    // A random password: nobody can log in with it, but checking it costs
    // what a real check costs, so unknown names answer as slowly as known ones.
    unsigned char random[24];
    randombytes_buf(random, sizeof random);
    std::string secret(reinterpret_cast<char*>(random), sizeof random);
    dummyHash_ = HashNow(secret, settings_);
    Wipe(secret);
    sodium_memzero(random, sizeof random);
    // Without workers, jobs stay queued until someone calls RunOne.
    for (int i = 0; workers && i < settings_.threads; ++i)
        workers_.emplace_back([this] { Worker(); });
}

TPasswordHasher::~TPasswordHasher() {
    {
        std::lock_guard guard(mutex_);
        // Set under the mutex, so a worker cannot miss it between testing its condition and going
        // to sleep. Queued jobs are dropped without a result; running ones finish before join
        // returns.
        stop_ = true;
        for (TJob& j : jobs_)
            Wipe(j.password);
        jobs_.clear();
    }
    wake_.notify_all();
    for (std::thread& t : workers_)
        t.join();
}

std::optional<uint64_t> TPasswordHasher::Add(TJob job) {
    std::lock_guard guard(mutex_);
    // Urgent jobs stand ahead of ordinary ones, and this is the boundary. Inserting at it keeps
    // urgent jobs in their order of arrival.
    auto firstOrdinary =
        std::find_if(jobs_.begin(), jobs_.end(), [](const TJob& j) { return !j.urgent; });
    // Running jobs count too: with maxPending 2, one running and one queued is full.
    if (jobs_.size() + running_ >= settings_.maxPending) {
        if (!job.urgent || firstOrdinary == jobs_.end()) {
            Wipe(job.password);
            return std::nullopt;
        }
        // The newest ordinary job gives way, and is answered as busy.
        auto last = std::prev(jobs_.end());
        THashResult gone;
        gone.job = last->id;
        gone.busy = true;
        done_.push_back(std::move(gone));
        Wipe(last->password);
        const bool wasFirst = last == firstOrdinary;
        jobs_.erase(last);
        // The erase may invalidate the iterator, so the boundary is searched again. If the only
        // ordinary job went, the urgent one belongs at the end.
        firstOrdinary = wasFirst ? jobs_.end()
                                 : std::find_if(jobs_.begin(), jobs_.end(),
                                                [](const TJob& j) { return !j.urgent; });
    }
    job.id = nextId_++;
    uint64_t id = job.id;
    if (job.urgent)
        jobs_.insert(firstOrdinary, std::move(job));
    else
        jobs_.push_back(std::move(job));
    wake_.notify_one();
    return id;
}

std::optional<uint64_t> TPasswordHasher::Hash(std::string password, bool urgent) {
    TJob job;
    job.urgent = urgent;
    job.password = std::move(password);
    return Add(std::move(job));
}

std::optional<uint64_t> TPasswordHasher::Verify(std::string password, const std::string& hash,
                                                bool urgent) {
    TJob job;
    job.urgent = urgent;
    job.verify = true;
    job.password = std::move(password);
    job.hash = hash.empty() ? dummyHash_ : hash;
    return Add(std::move(job));
}

std::vector<THashResult> TPasswordHasher::Take() {
    std::lock_guard guard(mutex_);
    std::vector<THashResult> out;
    out.swap(done_);
    return out;
}

size_t TPasswordHasher::Pending() const {
    std::lock_guard guard(mutex_);
    return jobs_.size() + running_;
}

THashResult TPasswordHasher::Do(TJob& job) const {
    THashResult result;
    result.job = job.id;
    if (job.verify) {
        // The hash string carries its own salt and costs, so hashes made under other settings
        // still verify.
        result.ok = crypto_pwhash_str_verify(job.hash.c_str(), job.password.data(),
                                             job.password.size()) == 0;
    } else {
        char out[crypto_pwhash_STRBYTES];
        result.ok = crypto_pwhash_str(out, job.password.data(), job.password.size(),
                                      settings_.opsLimit, settings_.memoryBytes) == 0;
        if (result.ok) result.hash = out;
    }
    Wipe(job.password);
    return result;
}

bool TPasswordHasher::RunOne() {
    TJob job;
    {
        std::lock_guard guard(mutex_);
        if (jobs_.empty()) return false;
        job = std::move(jobs_.front());
        jobs_.pop_front();
        ++running_;
    }
    THashResult result = Do(job);
    std::lock_guard guard(mutex_);
    // The count falls and the result appears under one lock, so a job never seems neither pending
    // nor done.
    --running_;
    done_.push_back(std::move(result));
    return true;
}

void TPasswordHasher::Worker() {
    for (;;) {
        TJob job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
            // Checked before the queue, so no further job starts once the destructor has begun.
            if (stop_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
            ++running_;
        }
        THashResult result = Do(job);
        std::lock_guard guard(mutex_);
        --running_;
        done_.push_back(std::move(result));
    }
}

}  // namespace orv
