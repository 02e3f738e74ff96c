/*
 * Wraps a recursive mutex with bookkeeping that other threads can read. Enter notes the caller
 * and, when it has to wait, a deadline; Entered replaces these with the owner's data, and Leave
 * updates them before unlocking. Each lock sits in a registry under ServiceLock, which
 * LockDumpText and CheckLockTimeouts walk. A waiting thread does not time out by itself, so
 * another thread must call CheckLockTimeouts regularly.
 */
#include "engine/core/lock.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/exceptions.h"
#include "engine/core/log.h"
#include "engine/core/service_lock.h"
#include "engine/core/threads.h"

namespace orv {
namespace {

// Guarded by ServiceLock().
std::vector<TMyCriticalSection*>& Registry() {
    // Never freed, so a lock with static lifetime can still remove itself at process exit.
    static auto* registry = new std::vector<TMyCriticalSection*>;
    return *registry;
}

std::string Hex8(const void* p) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08llX",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(p)) & 0xFFFFFFFFull);
    return buf;
}

}  // namespace

TMyCriticalSection::TMyCriticalSection(std::string name) : name_(std::move(name)) {
    std::lock_guard guard(ServiceLock());
    Registry().push_back(this);
}

TMyCriticalSection::~TMyCriticalSection() {
    std::lock_guard guard(ServiceLock());
    auto& r = Registry();
    auto it = std::find(r.begin(), r.end(), this);
    if (it != r.end()) {
        *it = r.back();
        r.pop_back();
    }
}

void TMyCriticalSection::Enter() {
    const void* caller = __builtin_return_address(0);
    const void* none = nullptr;
    // Only an empty field is filled, so a later thread does not overwrite a call site, or below a
    // deadline, already recorded.
    waitingCaller.compare_exchange_strong(none, caller);
    if (!section_.try_lock()) {
        // The thread first, so a dump that sees the deadline also sees who waits.
        waitingThread = CurrentThreadId();
        int64_t zero = 0;
        waitDeadline.compare_exchange_strong(zero, TickCount() + LockWaitLimit);
        section_.lock();
    }
    Entered(caller);
}

// Does not touch the watch fields on failure, so a thread that polls does not count as waiting.
bool TMyCriticalSection::TryEnter() {
    if (!section_.try_lock()) return false;
    Entered(__builtin_return_address(0));
    return true;
}

void TMyCriticalSection::Entered(const void* caller) {
    waitingCaller = nullptr;
    waitingThread = 0;
    waitDeadline = 0;
    ownerCaller = caller;
    ownerThread_ = CurrentThreadId();
    ++recursion_;
}

void TMyCriticalSection::Leave() {
    // The owner goes only with the outermost Leave, and before unlock, after which the next owner
    // may already be writing its own id.
    if (--recursion_ == 0) ownerThread_ = 0;
    waitingCaller = nullptr;
    ownerCaller = nullptr;
    section_.unlock();
}

bool TMyCriticalSection::HeldByCurrentThread() const {
    return ownerThread_.load() == CurrentThreadId();
}

std::string LockDumpText() {
    std::lock_guard guard(ServiceLock());
    std::string text = "CRITICAL SECTIONS:";
    int64_t now = TickCount();
    int index = 1;
    for (TMyCriticalSection* lock : Registry()) {
        text += "\r\n " + std::to_string(index++) + ") " + lock->Name() + " ";
        int recursion = lock->RecursionCount();
        if (recursion <= 0) {
            text += "FREE";
        } else {
            text += "LOCKED " + std::to_string(recursion) + " AT: " + Hex8(lock->ownerCaller) +
                    " OWNED BY " + ThreadName(lock->OwnerThread());
        }
        const void* waiting = lock->waitingCaller;
        if (waiting) {
            // Negative while the wait is within its limit: at tick 10000 a deadline of 11000
            // prints -1000.
            text += " PENDING FROM " + ThreadName(lock->waitingThread) + " AT:" + Hex8(waiting) +
                    " time " + std::to_string(now - lock->waitDeadline);
        }
    }
    return text;
}

void DumpLocks() {
    LogLineAlways(LockDumpText());
}

void CheckLockTimeouts() {
    std::string timedOut;
    int64_t now = TickCount();
    {
        std::lock_guard guard(ServiceLock());
        for (TMyCriticalSection* lock : Registry()) {
            int64_t d = lock->waitDeadline;
            // A deadline 1000000 or more ticks old is ignored: at tick 2000000, one of 1999000
            // counts as passed and one of 900000 does not.
            if (d != 0 && d < now && (now - 1000000 < d || now < 1000000)) {
                timedOut = lock->Name();
                break;
            }
        }
    }
    if (timedOut.empty()) return;
    LogLineAlways("Timeout for: " + timedOut + " thread: " + CurrentThreadName());
    DumpLocks();
    SleepMs(100);
    throw EFatalError("Critical section timeout occured, see log");
}

}  // namespace orv
