/*
 * Keeps named threads in a fixed table and logs those whose heartbeat stops. No thread here is set
 * aside as the watcher: each ReportAlive call records the caller's own ping and then judges the
 * other entries. ServiceLock guards the table, while a thread-local guard counts the entries its
 * thread still holds and frees them when the thread ends.
 */
#include "engine/core/threads.h"

#include <pthread.h>
#include <unistd.h>

#include "engine/core/clock.h"
#include "engine/core/exceptions.h"
#include "engine/core/lock.h"
#include "engine/core/log.h"
#include "engine/core/service_lock.h"

namespace orv {
namespace {

constexpr int MaxThreads = 100;

struct TThreadInfo {
    TThreadId id = 0;  // 0 = free
    std::string name;
    int64_t pings = 0;
    int64_t firstPing = 0;
    int64_t lastPing = 0;
    int64_t lastWarning = 0;
    int64_t averageInterval = 0;
    pthread_t handle{};
};

// Guarded by ServiceLock().
struct TThreadTable {
    TThreadInfo entries[MaxThreads];
    int count = 0;
};

TThreadTable& Table() {
    // Never deleted, so exit guards that run late in shutdown still find the table.
    static auto* table = new TThreadTable;
    return *table;
}

// Frees the entries a thread still holds when it ends, so a thread that ends
// without UnregisterThread (an exception, an early return) leaves no stale
// entry that a later thread with the same id would inherit.
struct TThreadExitGuard {
    TThreadId id = 0;
    int registrations = 0;
    ~TThreadExitGuard();
};

thread_local TThreadExitGuard exitGuard;

// Frees the calling thread's first entry; under the service lock. Returns its name.
bool FreeEntryOf(TThreadId id, std::string* name) {
    TThreadTable& t = Table();
    for (TThreadInfo& e : t.entries) {
        // A thread may hold several entries; the one in the lowest slot is freed, whatever its
        // age.
        if (e.id != id) continue;
        *name = e.name;
        // Resets the id to 0, which marks the slot free, and clears the heartbeat figures for the
        // next owner.
        e = TThreadInfo{};
        --t.count;
        return true;
    }
    return false;
}

}  // namespace

TThreadId CurrentThreadId() {
    thread_local TThreadId id = static_cast<TThreadId>(gettid());
    return id;
}

void RegisterThread(const std::string& name) {
    TThreadId me = CurrentThreadId();
    {
        std::lock_guard guard(ServiceLock());
        TThreadTable& t = Table();
        // Thrown before anything changes, so the table and the exit guard's count stay in step.
        if (t.count >= MaxThreads) throw EError("Threads array overflow");
        for (TThreadInfo& e : t.entries) {
            if (e.id != 0) continue;
            e = TThreadInfo{};
            e.id = me;
            e.name = name;
            e.handle = pthread_self();
            ++t.count;
            break;
        }
        exitGuard.id = me;
        ++exitGuard.registrations;
    }
    // The system shows at most 15 characters of a thread's name.
    pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
    LogLineAlways("Thread ID:" + std::to_string(me) + " named " + name);
}

void UnregisterThread() {
    TThreadId me = CurrentThreadId();
    std::string name;
    {
        std::lock_guard guard(ServiceLock());
        TThreadTable& t = Table();
        if (t.count == 0) throw EError("No threads to unreg");
        // Counted down only when an entry was really freed, so the exit guard later releases just
        // what remains.
        if (FreeEntryOf(me, &name) && exitGuard.registrations > 0) --exitGuard.registrations;
    }
    LogLineAlways("Thread " + name + " unregistered");
}

void ReportAliveQuietly() {
    const TThreadId me = CurrentThreadId();
    const int64_t now = TickCount();
    std::lock_guard guard(ServiceLock());
    for (TThreadInfo& e : Table().entries) {
        if (e.id != me) continue;
        // The first ping has no interval to measure. Later ones move the average by an eighth:
        // from 0, intervals of 80 give 10, then (70 + 80) / 8 = 18. This must run before lastPing
        // is overwritten.
        if (++e.pings > 1) e.averageInterval = (7 * e.averageInterval + (now - e.lastPing)) / 8;
        e.lastPing = now;
        if (e.pings == 1) e.firstPing = now;
    }
}

void ReportAlive() {
    TThreadId me = CurrentThreadId();
    int64_t now = TickCount();
    bool dump = false;
    // Held through the logging below, which works because this lock is re-entrant.
    std::lock_guard guard(ServiceLock());
    for (TThreadInfo& e : Table().entries) {
        if (e.id == 0) continue;
        if (e.id == me) {
            ++e.pings;
            if (e.pings == 1) {
                e.firstPing = now;
            } else {
                e.averageInterval = (7 * e.averageInterval + (now - e.lastPing)) / 8;
            }
            e.lastPing = now;
        } else if (e.pings > 10 && now - e.lastPing > 2 * e.averageInterval + 100 &&
                   now > e.lastWarning + 300) {
            // Reached after more than ten pings, once the average means something, and when the
            // silence exceeds twice that average plus 100: with an average of 50, beyond 200.
            int64_t silence = now - e.lastPing;
            LogLineAlways("Thread " + e.name + " does not respond for " + std::to_string(silence));
            dump = dump || silence > 1000;
            // Shared by all watching threads, so together they repeat a warning only after more
            // than 300 ticks.
            e.lastWarning = now;
        }
    }
    // One dump after the loop covers all the threads found silent for over 1000 ticks.
    if (dump) DumpLocks();
}

std::string ThreadName(TThreadId id) {
    {
        std::lock_guard guard(ServiceLock());
        for (const TThreadInfo& e : Table().entries) {
            // The name is returned as a copy made under the lock, so it outlives the entry.
            if (e.id != 0 && e.id == id) return e.name;
        }
    }
    return "unknown(" + std::to_string(id) + ")";
}

std::string CurrentThreadName() {
    return ThreadName(CurrentThreadId());
}

int RegisteredThreadCount() {
    std::lock_guard guard(ServiceLock());
    return Table().count;
}

namespace {

TThreadExitGuard::~TThreadExitGuard() {
    const TThreadId me = id;
    // One pass per entry still held, as a thread can register more than once; it stops early if
    // the table has none left for this id.
    while (registrations > 0) {
        std::string name;
        {
            std::lock_guard guard(ServiceLock());
            if (!FreeEntryOf(me, &name)) break;
        }
        --registrations;
        LogLineAlways("Thread " + name + " unregistered at its end");
    }
}

}  // namespace

TThreadRegistration::TThreadRegistration(const std::string& name) {
    RegisterThread(name);
}

TThreadRegistration::~TThreadRegistration() {
    // UnregisterThread can throw, and an exception leaving a destructor would end the program.
    try {
        UnregisterThread();
    } catch (const std::exception& e) {
        LogLineAlways(std::string("Thread unregistration failed: ") + e.what());
    }
}

}  // namespace orv
