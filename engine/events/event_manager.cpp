#include "engine/events/event_manager.h"

#include <array>
#include <cstdio>
#include <memory>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/exceptions.h"
#include "engine/core/lock.h"
#include "engine/core/log.h"
#include "engine/core/text_utils.h"
#include "engine/core/threads.h"

namespace orv {
namespace {

using TProcPtr = std::shared_ptr<const TEventProc>;

struct TThreadQueue;

struct THandlerEntry {
    std::string name;  // upper case
    TProcPtr proc;
    TEventMode mode;
    TThreadQueue* queue;  // none for immediate handlers
    const void* key;
};

struct TLinkEntry {
    std::string source;  // upper case
    std::string target;  // upper case
    TEventTag tag;
};

struct TQueuedEvent {
    std::string name;  // as raised
    TProcPtr proc;
    TEventTag tag = 0;
    int64_t time = 0;  // queue time in the ring, due time in the delayed list
    const void* key = nullptr;
};

struct TThreadQueue {
    TThreadId thread = 0;
    std::array<TQueuedEvent, QueueRing> ring;
    int read = 0;
    int write = 0;
    std::vector<TQueuedEvent> delayed;  // at most DelayedSlots
};

struct TOverflow {
    TThreadId thread;
};

// Everything below is guarded by Lock().
struct TEventTables {
    std::array<std::vector<THandlerEntry>, 256> handlers;  // newest first
    std::array<std::vector<TLinkEntry>, 256> links;        // newest first
    std::vector<std::unique_ptr<TThreadQueue>> queues;
};

TMyCriticalSection& Lock() {
    static auto* lock = new TMyCriticalSection("EventMan");
    return *lock;
}

TEventTables& Tables() {
    static auto* tables = new TEventTables;
    return *tables;
}

unsigned Bucket(const std::string& upper) {
    unsigned sum = static_cast<unsigned>(upper.size());
    for (char c : upper) sum += static_cast<unsigned char>(c);
    return sum % 256;
}

std::string CleanName(const std::string& name) {
    std::string n = name.substr(0, MaxEventName);
    return n;
}

std::string Hex8(const void* p) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08llX",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(p)) & 0xFFFFFFFFull);
    return buf;
}

TThreadQueue* FindQueue(TThreadId thread) {
    for (auto& q : Tables().queues) {
        if (q->thread == thread) return q.get();
    }
    return nullptr;
}

// Under the lock. Appends to the ring; on overflow drops the oldest entry.
void QueueNow(TThreadQueue& q, TQueuedEvent ev, std::vector<TOverflow>& overflows) {
    const std::string name = ev.name;
    const void* address = ev.key ? ev.key : ev.proc.get();
    q.ring[q.write] = std::move(ev);
    q.write = (q.write + 1) % QueueRing;
    if (q.write != q.read) return;
    q.ring[q.read] = TQueuedEvent{};
    q.read = (q.read + 1) % QueueRing;
    LogLineAlways("EventMan: thread queue overflow, event: " + name + ", handler: " + Hex8(address));
    for (int i = q.read; i != q.write; i = (i + 1) % QueueRing) {
        LogLine(std::to_string(q.ring[i].time) + " " + q.ring[i].name);
    }
    overflows.push_back({q.thread});
}

// Under the lock. Stores a delayed entry; a 17th is reported and dropped.
void QueueDelayed(TThreadQueue& q, TQueuedEvent ev, std::vector<TOverflow>& overflows) {
    if (q.delayed.size() >= DelayedSlots - 1) {
        const void* address = ev.key ? ev.key : ev.proc.get();
        LogLineAlways("EventMan: thread delayed queue overflow, event: " + ev.name +
                      ", handler: " + Hex8(address));
        overflows.push_back({q.thread});
    }
    if (q.delayed.size() < DelayedSlots) q.delayed.push_back(std::move(ev));
}

thread_local bool reportingOverflow = false;

void ReportOverflows(const std::vector<TOverflow>& overflows);

void CallHandler(const TEventProc& proc, const std::string& name, TEventTag tag) {
    try {
        proc(name, tag);
    } catch (const EFatalError&) {
        throw;
    } catch (const std::exception& e) {
        LogLineAlways("Error in event handler for " + name + ": " + e.what());
    }
}

void Raise(const std::string& raised, int64_t due, TEventTag tag, int depth) {
    const std::string name = CleanName(raised);
    std::string work = UpperCase(name);
    const TThreadId me = CurrentThreadId();
    const int64_t now = TickCount();
    while (true) {
        std::vector<TProcPtr> immediate;
        std::vector<std::pair<std::string, TEventTag>> targets;
        std::vector<TOverflow> overflows;
        {
            TLockGuard guard(Lock());
            TEventTables& t = Tables();
            unsigned b = Bucket(work);
            for (const THandlerEntry& e : t.handlers[b]) {
                if (e.name != work) continue;
                bool queued = e.mode == EventQueued ||
                              (e.mode == EventOwnThread && e.queue && e.queue->thread != me);
                if (queued && e.queue) {
                    TQueuedEvent ev{name, e.proc, tag, due == 0 ? now : due, e.key};
                    if (due == 0) QueueNow(*e.queue, std::move(ev), overflows);
                    else QueueDelayed(*e.queue, std::move(ev), overflows);
                } else if (immediate.size() < MaxImmediatePerName) {
                    immediate.push_back(e.proc);
                }
            }
            for (const TLinkEntry& l : t.links[b]) {
                if (l.source == work) targets.emplace_back(l.target, l.tag == -1 ? tag : l.tag);
            }
        }
        ReportOverflows(overflows);
        for (const TProcPtr& p : immediate) CallHandler(*p, name, tag);
        for (const auto& [target, linkTag] : targets) {
            if (depth + 1 > MaxLinkDepth) {
                LogLineAlways("EventMan: link chain too deep, not raised: " + target + " (from " +
                              name + ")");
                continue;
            }
            Raise(target, due, linkTag, depth + 1);
        }
        size_t slash = work.rfind('\\');
        if (slash == std::string::npos) break;
        work.resize(slash);
    }
}

void ReportOverflows(const std::vector<TOverflow>& overflows) {
    if (overflows.empty() || reportingOverflow) return;
    reportingOverflow = true;
    for (const TOverflow& o : overflows) {
        try {
            Raise("Error\\EventMan\\QueueOverflow", 0, static_cast<TEventTag>(o.thread), 0);
        } catch (...) {
            reportingOverflow = false;
            throw;
        }
    }
    reportingOverflow = false;
}

}  // namespace

void AddEventHandler(const std::string& name, TEventProc proc, TEventMode mode, const void* key) {
    std::string n = CleanName(name);
    if (!n.empty() && n.back() == '\\') n.pop_back();
    n = UpperCase(n);
    TLockGuard guard(Lock());
    TEventTables& t = Tables();
    TThreadQueue* queue = nullptr;
    if (mode != EventImmediate) {
        TThreadId me = CurrentThreadId();
        queue = FindQueue(me);
        if (!queue) {
            t.queues.push_back(std::make_unique<TThreadQueue>());
            queue = t.queues.back().get();
            queue->thread = me;
        }
    }
    auto& bucket = t.handlers[Bucket(n)];
    if (key) {
        for (const THandlerEntry& e : bucket) {
            if (e.key == key && e.name == n) return;
        }
    }
    bucket.insert(bucket.begin(), THandlerEntry{n, std::make_shared<const TEventProc>(std::move(proc)),
                                                mode, queue, key});
}

void AddEventHandler(const std::string& name, void (*proc)(const std::string&, TEventTag),
                     TEventMode mode) {
    AddEventHandler(name, TEventProc(proc), mode, reinterpret_cast<const void*>(proc));
}

void RemoveEventHandlers(const void* key) {
    if (!key) return;
    TLockGuard guard(Lock());
    TEventTables& t = Tables();
    for (auto& bucket : t.handlers) {
        std::erase_if(bucket, [key](const THandlerEntry& e) { return e.key == key; });
    }
    for (auto& q : t.queues) {
        std::vector<TQueuedEvent> kept;
        for (int i = q->read; i != q->write; i = (i + 1) % QueueRing) {
            if (q->ring[i].key != key) kept.push_back(std::move(q->ring[i]));
            q->ring[i] = TQueuedEvent{};
        }
        q->read = 0;
        q->write = static_cast<int>(kept.size());
        for (size_t i = 0; i < kept.size(); ++i) q->ring[i] = std::move(kept[i]);
        std::erase_if(q->delayed, [key](const TQueuedEvent& e) { return e.key == key; });
    }
}

void Signal(const std::string& name, TEventTag tag) { Raise(name, 0, tag, 0); }

void SignalDelayed(const std::string& name, int64_t delayMs, TEventTag tag) {
    int64_t due = TickCount() + (delayMs > 0 ? delayMs : 0);
    Raise(name, due == 0 ? 1 : due, tag, 0);
}

int ProcessQueuedEvents() {
    std::vector<TQueuedEvent> taken;
    {
        TLockGuard guard(Lock());
        TThreadQueue* q = FindQueue(CurrentThreadId());
        if (!q) return 0;
        while (q->read != q->write && taken.size() < MaxProcessedPerCall) {
            taken.push_back(std::move(q->ring[q->read]));
            q->ring[q->read] = TQueuedEvent{};
            q->read = (q->read + 1) % QueueRing;
        }
        int64_t now = TickCount();
        for (size_t i = 0; i < q->delayed.size() && taken.size() < MaxProcessedPerCall;) {
            if (q->delayed[i].time <= now) {
                taken.push_back(std::move(q->delayed[i]));
                q->delayed[i] = std::move(q->delayed.back());
                q->delayed.pop_back();
            } else {
                ++i;
            }
        }
    }
    for (const TQueuedEvent& ev : taken) CallHandler(*ev.proc, ev.name, ev.tag);
    return static_cast<int>(taken.size());
}

void Link(const std::string& source, const std::string& target, TEventTag tag) {
    std::string s = UpperCase(CleanName(source));
    std::string d = UpperCase(CleanName(target));
    TLockGuard guard(Lock());
    auto& bucket = Tables().links[Bucket(s)];
    bucket.insert(bucket.begin(), TLinkEntry{s, d, tag});
}

void Unlink(const std::string& source, const std::string& target) {
    std::string s = UpperCase(CleanName(source));
    std::string d = UpperCase(CleanName(target));
    TLockGuard guard(Lock());
    std::erase_if(Tables().links[Bucket(s)],
                  [&](const TLinkEntry& l) { return l.source == s && l.target == d; });
}

void ResetEventManager() {
    TLockGuard guard(Lock());
    TEventTables& t = Tables();
    for (auto& b : t.handlers) b.clear();
    for (auto& b : t.links) b.clear();
    t.queues.clear();
}

}  // namespace orv
