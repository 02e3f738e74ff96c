// The engine's message bus: named events ("Mouse\BtnDown\Left") with a
// pointer-sized tag. A handler bound to a name also receives every event below
// it. Handlers run at once in the raising thread, or are queued to the thread
// that bound them; events can be delayed and linked to other events.
//
// A tag is a plain number. Senders that refer to an object pass an id (a
// handle, a slot, a connection id), never a raw pointer: a script or the
// console may send any tag to any event.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>

namespace orv {

using TEventTag = intptr_t;
using TEventProc = std::function<void(const std::string& name, TEventTag tag)>;

enum TEventMode : int {
    EventQueued = 0,     // runs in the binding thread's ProcessQueuedEvents
    EventImmediate = 1,  // runs at once in the raising thread
    EventOwnThread = 2,  // at once from the binding thread, queued from others
};

constexpr int MaxEventName = 127;
constexpr int QueueRing = 128;  // holds at most 127 waiting events
constexpr int DelayedSlots = 16;
constexpr int MaxImmediatePerName = 150;
constexpr int MaxLinkDepth = 16;  // a chain of links deeper than this is cut and logged
constexpr int MaxProcessedPerCall = 100;

// Binds proc to name (a trailing "\" is dropped). The key identifies the
// handler: binding the same key to the same name again has no effect. With no
// key every call binds a new handler.
void AddEventHandler(const std::string& name, TEventProc proc, TEventMode mode,
                     const void* key = nullptr);
// Plain functions are their own key.
void AddEventHandler(const std::string& name, void (*proc)(const std::string&, TEventTag),
                     TEventMode mode);
// Any other callable (a lambda, with or without captures) binds as a TEventProc.
template <typename F>
requires(!std::is_pointer_v<std::decay_t<F>> && !std::is_same_v<std::decay_t<F>, TEventProc> &&
         std::is_invocable_v<F&, const std::string&,
                             TEventTag>) void AddEventHandler(const std::string& name, F&& proc,
                                                              TEventMode mode,
                                                              const void* key = nullptr) {
    AddEventHandler(name, TEventProc(std::forward<F>(proc)), mode, key);
}

// Unbinds every handler bound with this key and drops its queued events (for
// objects that go away, and tests). A call that another thread has already
// started may still be running when this returns.
void RemoveEventHandlers(const void* key);

void Signal(const std::string& name, TEventTag tag = 0);
// Queued handlers get the event at now + delayMs; immediate handlers at once.
// A thread's delayed list holds 16 events: from the 16th on the overflow is
// reported ("Error\EventMan\QueueOverflow"), and a 17th is dropped.
void SignalDelayed(const std::string& name, int64_t delayMs, TEventTag tag = 0);

// Runs up to 100 of the calling thread's due queued events (the ring first,
// then delayed events whose due time has come). Returns how many ran. A ring
// holds 127 waiting events; one more drops the oldest and reports the overflow.
int ProcessQueuedEvents();

// Raising source (or an event below it) also raises target, with this tag, or
// with the raised event's tag when tag is -1. Duplicates each fire. A link
// whose target is already being raised further up the same chain of links
// (A -> A, A -> B -> A) is not followed, and neither is a chain deeper than
// MaxLinkDepth; both are logged.
void Link(const std::string& source, const std::string& target, TEventTag tag = -1);
// Removes every link between exactly these two names.
void Unlink(const std::string& source, const std::string& target);

// Drops every handler, link and queue (tests only).
void ResetEventManager();

}  // namespace orv
