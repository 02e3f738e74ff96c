#include "engine/events/event_manager.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/exceptions.h"
#include "engine/core/lock.h"
#include "engine/core/log.h"
#include "engine/core/threads.h"

namespace orv {
namespace {

using TProcPtr = std::shared_ptr<const TEventProc>;

// A fixed-size event name, so that queueing and raising allocate nothing.
struct TEventName {
    std::array<char, MaxEventName + 1> text{};
    uint8_t length = 0;

    void Assign(std::string_view s) {
        length = static_cast<uint8_t>(std::min<size_t>(s.size(), MaxEventName));
        std::memcpy(text.data(), s.data(), length);
        text[length] = 0;
    }
    std::string_view View() const { return {text.data(), length}; }
};

// Up to N items without allocating, more on the heap.
template <typename T, size_t N>
class TInlineList {
public:
    void Push(T item) {
        if (count_ < N)
            inline_[count_] = std::move(item);
        else
            more_.push_back(std::move(item));
        ++count_;
    }
    size_t Size() const { return count_; }
    T& operator[](size_t i) { return i < N ? inline_[i] : more_[i - N]; }
    void Clear() {
        for (size_t i = 0; i < std::min(count_, N); ++i)
            inline_[i] = T{};
        more_.clear();
        count_ = 0;
    }

private:
    std::array<T, N> inline_{};
    std::vector<T> more_;
    size_t count_ = 0;
};

struct TThreadQueue;

struct THandlerEntry {
    std::string name;  // upper case
    TProcPtr proc;
    TEventMode mode;
    TThreadQueue* queue;  // the binding thread's; none for immediate handlers
    const void* key;
};

struct TLinkEntry {
    std::string source;  // upper case
    TEventName target;   // upper case
    TEventTag tag;
};

struct TQueuedEvent {
    TEventName name;  // as raised
    TProcPtr proc;
    TEventTag tag = 0;
    int64_t time = 0;  // queue time in the ring, due time in the delayed list
    const void* key = nullptr;
};

struct TThreadQueue {
    TThreadId thread = 0;
    std::array<TQueuedEvent, QueueRing> ring;
    int read = 0;  // equal to write: empty
    int write = 0;
    std::array<TQueuedEvent, DelayedSlots> delayed;
    int delayedCount = 0;
};

// Everything below is guarded by Lock().
struct TEventTables {
    std::array<std::vector<THandlerEntry>, 256> handlers;  // newest first
    std::array<std::vector<TLinkEntry>, 256> links;        // newest first
    std::vector<std::unique_ptr<TThreadQueue>> queues;     // never removed while running
    uint64_t linkGeneration = 0;                           // counts changes of links
};

TMyCriticalSection& Lock() {
    static auto* lock = new TMyCriticalSection("EventMan");
    return *lock;
}

TEventTables& Tables() {
    static auto* tables = new TEventTables;
    return *tables;
}

unsigned Bucket(std::string_view upper) {
    unsigned sum = static_cast<unsigned>(upper.size());
    for (char c : upper)
        sum += static_cast<unsigned char>(c);
    return sum % 256;
}

char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

std::string UpperName(const std::string& name) {
    std::string n = name.substr(0, MaxEventName);
    for (char& c : n)
        c = Upper(c);
    return n;
}

std::string Hex8(const void* p) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08llX",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(p)) & 0xFFFFFFFFull);
    return buf;
}

const void* HandlerAddress(const TQueuedEvent& ev) {
    return ev.key ? ev.key : static_cast<const void*>(ev.proc.get());
}

TThreadQueue* FindQueue(TThreadId thread) {
    for (auto& q : Tables().queues) {
        if (q->thread == thread) return q.get();
    }
    return nullptr;
}

using TOverflows = TInlineList<TThreadId, 4>;

// Under the lock. Appends to the ring; a full ring drops its oldest entry.
void QueueNow(TThreadQueue& q, std::string_view raised, const THandlerEntry& e, TEventTag tag,
              int64_t now, TOverflows& overflows) {
    TQueuedEvent& slot = q.ring[q.write];
    slot.name.Assign(raised);
    slot.proc = e.proc;
    slot.tag = tag;
    slot.time = now;
    slot.key = e.key;
    q.write = (q.write + 1) % QueueRing;
    if (q.write != q.read) return;
    const void* address = HandlerAddress(slot);
    q.ring[q.read] = TQueuedEvent{};
    q.read = (q.read + 1) % QueueRing;
    LogLineAlways("EventMan: thread queue overflow, event: " + std::string(raised) +
                  ", handler: " + Hex8(address));
    for (int i = q.read; i != q.write; i = (i + 1) % QueueRing) {
        LogLine(std::to_string(q.ring[i].time) + " " + std::string(q.ring[i].name.View()));
    }
    overflows.Push(q.thread);
}

// Under the lock. Stores a delayed entry; with 15 or more waiting the overflow
// is reported, and an entry that finds all 16 places taken is dropped.
void QueueDelayed(TThreadQueue& q, std::string_view raised, const THandlerEntry& e, TEventTag tag,
                  int64_t due, TOverflows& overflows) {
    if (q.delayedCount >= DelayedSlots - 1) {
        LogLineAlways("EventMan: thread delayed queue overflow, event: " + std::string(raised) +
                      ", handler: " + Hex8(e.key ? e.key : e.proc.get()));
        overflows.Push(q.thread);
    }
    if (q.delayedCount >= DelayedSlots) {
        LogLineAlways("EventMan: delayed event dropped: " + std::string(raised));
        return;
    }
    TQueuedEvent& slot = q.delayed[q.delayedCount++];
    slot.name.Assign(raised);
    slot.proc = e.proc;
    slot.tag = tag;
    slot.time = due;
    slot.key = e.key;
}

void CallHandler(const TEventProc& proc, const std::string& name, TEventTag tag) {
    try {
        proc(name, tag);
    } catch (const EFatalError&) {
        throw;
    } catch (const std::exception& e) {
        LogLineAlways("Error in event handler for " + name + ": " + ExceptionText(e));
    }
}

// The names being raised through links on this thread, innermost first.
struct TLinkChain {
    std::string_view name;  // upper case, whole
    const TLinkChain* outer;
    int depth;
};

void ReportOverflows(TOverflows& overflows);
void RaiseLinks(std::string_view raised, const TLinkChain& here, int64_t due,
                TInlineList<TEventName, 4>& targets, TInlineList<TEventTag, 4>& targetTags);

// The lock, taken on construction, let go and taken again around calls out,
// and let go at the end even when a handler throws.
class THeldLock {
public:
    THeldLock() { Enter(); }
    ~THeldLock() {
        if (held_) Lock().Leave();
    }
    THeldLock(const THeldLock&) = delete;
    THeldLock& operator=(const THeldLock&) = delete;
    void Enter() {
        Lock().Enter();
        held_ = true;
    }
    void Leave() {
        held_ = false;
        Lock().Leave();
    }

private:
    bool held_ = false;
};

// The core of Signal and SignalDelayed. due 0: now; otherwise the due tick.
// raised is the name as raised (at most MaxEventName characters); asString,
// when given, is the same text as a string (the caller's own), so that
// handlers get it without a copy.
void Raise(std::string_view raised, const std::string* asString, int64_t due, TEventTag tag,
           const TLinkChain* chain) {
    std::array<char, MaxEventName + 1> work;
    const size_t fullLength = raised.size();
    for (size_t i = 0; i < fullLength; ++i)
        work[i] = Upper(raised[i]);
    size_t length = fullLength;
    const TLinkChain here{std::string_view(work.data(), fullLength), chain,
                          chain ? chain->depth + 1 : 0};

    std::string ownName;  // made only when a handler needs the name and the caller had none
    auto nameString = [&]() -> const std::string& {
        if (asString) return *asString;
        if (ownName.empty()) ownName.assign(raised);
        return ownName;
    };

    const TThreadId me = CurrentThreadId();
    const int64_t now = TickCount();
    TInlineList<TProcPtr, 16> immediate;
    TInlineList<TEventName, 4> targets;
    TInlineList<TEventTag, 4> targetTags;
    TOverflows overflows;

    // Under the lock.
    auto collectLinks = [&](const TEventTables& t, std::string_view w) {
        targets.Clear();
        targetTags.Clear();
        for (const TLinkEntry& l : t.links[Bucket(w)]) {
            if (l.source != w) continue;
            targets.Push(l.target);
            targetTags.Push(l.tag == -1 ? tag : l.tag);
        }
    };

    // The lock is held while the tables are read and let go for every call
    // out: handlers, overflow reports and linked events.
    THeldLock held;
    while (true) {
        const std::string_view w(work.data(), length);
        overflows.Clear();
        const TEventTables& t = Tables();
        for (const THandlerEntry& e : t.handlers[Bucket(w)]) {
            if (e.name != w) continue;
            const bool queued = e.queue && (e.mode == EventQueued ||
                                            (e.mode == EventOwnThread && e.queue->thread != me));
            if (queued) {
                if (due == 0)
                    QueueNow(*e.queue, raised, e, tag, now, overflows);
                else
                    QueueDelayed(*e.queue, raised, e, tag, due, overflows);
            } else if (immediate.Size() < MaxImmediatePerName) {
                immediate.Push(e.proc);
            }
        }
        collectLinks(t, w);
        if (immediate.Size() > 0 || targets.Size() > 0 || overflows.Size() > 0) {
            const uint64_t generation = t.linkGeneration;
            held.Leave();
            ReportOverflows(overflows);
            for (size_t i = 0; i < immediate.Size(); ++i) {
                CallHandler(*immediate[i], nameString(), tag);
            }
            // Outside the lock: a handler unbound meanwhile is destroyed here.
            immediate.Clear();
            held.Enter();
            // The handlers may have linked or unlinked this name.
            if (Tables().linkGeneration != generation) collectLinks(Tables(), w);
            if (targets.Size() > 0) {
                held.Leave();
                RaiseLinks(raised, here, due, targets, targetTags);
                held.Enter();
            }
        }
        const size_t slash = w.rfind('\\');
        if (slash == std::string_view::npos) break;
        length = slash;
    }
}

void RaiseLinks(std::string_view raised, const TLinkChain& here, int64_t due,
                TInlineList<TEventName, 4>& targets, TInlineList<TEventTag, 4>& targetTags) {
    for (size_t i = 0; i < targets.Size(); ++i) {
        const std::string_view target = targets[i].View();
        bool loop = false;
        for (const TLinkChain* c = &here; c && !loop; c = c->outer)
            loop = c->name == target;
        if (loop) {
            LogLineAlways("EventMan: link loop cut, not raised: " + std::string(target) +
                          " (from " + std::string(raised) + ")");
        } else if (here.depth + 1 > MaxLinkDepth) {
            LogLineAlways("EventMan: link chain too deep, not raised: " + std::string(target) +
                          " (from " + std::string(raised) + ")");
        } else {
            Raise(target, nullptr, due, targetTags[i], &here);
        }
    }
}

// Raised outside the lock; an overflow while reporting one is not reported
// again, so a full queue bound to the report itself cannot loop.
thread_local bool reportingOverflow = false;

void ReportOverflows(TOverflows& overflows) {
    if (overflows.Size() == 0 || reportingOverflow) return;
    reportingOverflow = true;
    struct TReset {
        ~TReset() { reportingOverflow = false; }
    } reset;
    static const std::string name = "Error\\EventMan\\QueueOverflow";
    for (size_t i = 0; i < overflows.Size(); ++i) {
        Raise(name, &name, 0, static_cast<TEventTag>(overflows[i]), nullptr);
    }
}

void RaiseTop(const std::string& name, int64_t due, TEventTag tag) {
    if (name.size() <= static_cast<size_t>(MaxEventName)) {
        Raise(name, &name, due, tag, nullptr);
    } else {
        const std::string cut = name.substr(0, MaxEventName);
        Raise(cut, &cut, due, tag, nullptr);
    }
}

}  // namespace

void AddEventHandler(const std::string& name, TEventProc proc, TEventMode mode, const void* key) {
    std::string n = UpperName(name);
    if (!n.empty() && n.back() == '\\') n.pop_back();
    TLockGuard guard(Lock());
    TEventTables& t = Tables();
    TThreadQueue* queue = nullptr;
    if (mode != EventImmediate) {
        const TThreadId me = CurrentThreadId();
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
    bucket.insert(bucket.begin(),
                  THandlerEntry{std::move(n), std::make_shared<const TEventProc>(std::move(proc)),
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
        // Keep the order of the entries that stay.
        int kept = q->read;
        for (int i = q->read; i != q->write; i = (i + 1) % QueueRing) {
            if (q->ring[i].key == key) continue;
            if (i != kept) q->ring[kept] = std::move(q->ring[i]);
            kept = (kept + 1) % QueueRing;
        }
        for (int i = kept; i != q->write; i = (i + 1) % QueueRing)
            q->ring[i] = TQueuedEvent{};
        q->write = kept;
        for (int i = 0; i < q->delayedCount;) {
            if (q->delayed[i].key == key) {
                q->delayed[i] = std::move(q->delayed[q->delayedCount - 1]);
                q->delayed[--q->delayedCount] = TQueuedEvent{};
            } else {
                ++i;
            }
        }
    }
}

void Signal(const std::string& name, TEventTag tag) {
    RaiseTop(name, 0, tag);
}

void SignalDelayed(const std::string& name, int64_t delayMs, TEventTag tag) {
    int64_t due = TickCount() + (delayMs > 0 ? delayMs : 0);
    RaiseTop(name, due == 0 ? 1 : due, tag);  // 0 would mean "now"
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
        const int64_t now = TickCount();
        for (int i = 0; i < q->delayedCount && taken.size() < MaxProcessedPerCall;) {
            if (q->delayed[i].time <= now) {
                taken.push_back(std::move(q->delayed[i]));
                // The last entry takes the freed place: delayed events run in no set order.
                q->delayed[i] = std::move(q->delayed[q->delayedCount - 1]);
                q->delayed[--q->delayedCount] = TQueuedEvent{};
            } else {
                ++i;
            }
        }
    }
    std::string name;
    for (const TQueuedEvent& ev : taken) {
        name.assign(ev.name.View());
        CallHandler(*ev.proc, name, ev.tag);
    }
    return static_cast<int>(taken.size());
}

void Link(const std::string& source, const std::string& target, TEventTag tag) {
    std::string s = UpperName(source);
    TEventName d;
    d.Assign(UpperName(target));
    TLockGuard guard(Lock());
    TEventTables& t = Tables();
    auto& bucket = t.links[Bucket(s)];
    bucket.insert(bucket.begin(), TLinkEntry{std::move(s), d, tag});
    ++t.linkGeneration;
}

void Unlink(const std::string& source, const std::string& target) {
    const std::string s = UpperName(source);
    const std::string d = UpperName(target);
    TLockGuard guard(Lock());
    TEventTables& t = Tables();
    std::erase_if(t.links[Bucket(s)],
                  [&](const TLinkEntry& l) { return l.source == s && l.target.View() == d; });
    ++t.linkGeneration;
}

void ResetEventManager() {
    TLockGuard guard(Lock());
    TEventTables& t = Tables();
    for (auto& b : t.handlers)
        b.clear();
    for (auto& b : t.links)
        b.clear();
    t.queues.clear();
    ++t.linkGeneration;
}

}  // namespace orv
