// Watched locks: named re-entrant locks that record who waits for them and who
// holds them, kept in a process-wide registry for dumps and the 1500 ms
// timeout check of the control loop.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

namespace orv {

class TMyCriticalSection {
public:
    // InitLock: stores the name and enters the lock into the registry.
    explicit TMyCriticalSection(std::string name);
    // DeleteLock: removes it from the registry.
    ~TMyCriticalSection();
    TMyCriticalSection(const TMyCriticalSection&) = delete;
    TMyCriticalSection& operator=(const TMyCriticalSection&) = delete;

    [[gnu::noinline]] void Enter();
    void Leave();
    bool TryEnter();

    const std::string& Name() const { return name_; }
    bool HeldByCurrentThread() const;
    int RecursionCount() const { return recursion_.load(); }
    uint64_t OwnerThread() const { return ownerThread_.load(); }

    // Watch fields, read racily by dumps and timeout checks (diagnostic only).
    std::atomic<const void*> waitingCaller{nullptr};
    std::atomic<const void*> ownerCaller{nullptr};
    std::atomic<uint64_t> waitingThread{0};
    std::atomic<int64_t> waitDeadline{0};  // tick + 1500 when a thread waits; 0 otherwise

private:
    void Entered(const void* caller);

    std::recursive_mutex section_;
    std::string name_;
    std::atomic<uint64_t> ownerThread_{0};
    std::atomic<int> recursion_{0};
};

// Holds a watched lock for the life of the guard.
class TLockGuard {
public:
    explicit TLockGuard(TMyCriticalSection& lock) : lock_(lock) { lock_.Enter(); }
    ~TLockGuard() { lock_.Leave(); }
    TLockGuard(const TLockGuard&) = delete;
    TLockGuard& operator=(const TLockGuard&) = delete;

private:
    TMyCriticalSection& lock_;
};

inline void EnterLock(TMyCriticalSection& lock) {
    lock.Enter();
}
inline void LeaveLock(TMyCriticalSection& lock) {
    lock.Leave();
}

// Lock wait deadline, in milliseconds.
constexpr int64_t LockWaitLimit = 1500;

// One forced line "CRITICAL SECTIONS:" with a line per registered lock.
void DumpLocks();
std::string LockDumpText();

// Raises EFatalError "Critical section timeout occured, see log" when a wait
// has passed its deadline (after logging and dumping).
void CheckLockTimeouts();

}  // namespace orv
