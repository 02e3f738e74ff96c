// Raising an event allocates nothing: per-frame events such as "Mouse\Move"
// must stay cheap. Counts allocations of the calling thread around Signal.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "engine/events/event_manager.h"

// GCC sees free() of what the operator new below returned and takes it for a
// mismatch; it is the pair of replacements that makes them match.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
thread_local bool counting = false;
thread_local int allocations = 0;
}  // namespace

void* operator new(std::size_t size) {
    if (counting) ++allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace orv {
namespace {

TEST(EventAllocation, RaisingImmediateAndQueuedEventsAllocatesNothing) {
    ResetEventManager();
    int immediate = 0;
    AddEventHandler(
        "Mouse", [&](const std::string&, TEventTag) { ++immediate; }, EventImmediate);
    AddEventHandler(
        "Mouse\\Move", [&](const std::string&, TEventTag) {}, EventQueued);
    const std::string name = "Mouse\\Move\\Somewhere\\Far";  // longer than a short string
    Signal(name, 1);                                         // warm up
    ProcessQueuedEvents();

    counting = true;
    allocations = 0;
    for (int i = 0; i < 50; ++i)
        Signal(name, i);
    SignalDelayed(name, 100, 1);
    counting = false;
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(immediate, 52);
    ResetEventManager();
}

}  // namespace
}  // namespace orv
