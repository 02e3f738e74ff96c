/*
 * Two atomics shared by the whole program decide the time: while the flag is set, both tick
 * functions return the manual value, otherwise they read the steady clock. TManualClock has no
 * fields and works on these atomics alone.
 */
#include "engine/core/clock.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/core/exceptions.h"

namespace orv {
namespace {

std::atomic<bool> manualActive{false};
std::atomic<int64_t> manualNow{0};

}  // namespace

int64_t TickCount() {
    if (manualActive.load(std::memory_order_acquire)) {
        return manualNow.load(std::memory_order_acquire);
    }
    using namespace std::chrono;
    // The steady clock's origin is arbitrary, so differences between ticks carry the meaning.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

double PreciseTickMs() {
    if (manualActive.load(std::memory_order_acquire)) {
        return static_cast<double>(manualNow.load(std::memory_order_acquire));
    }
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

void SleepMs(int64_t ms) {
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    else
        std::this_thread::yield();
}

TManualClock::TManualClock(int64_t start) {
    // The exchange tests and claims in one step. A refused constructor never runs the destructor,
    // so the clock already installed stays active.
    if (manualActive.exchange(true)) throw EError("A manual clock is already installed");
    manualNow.store(start);
}

TManualClock::~TManualClock() {
    manualActive.store(false);
}

void TManualClock::Set(int64_t now) {
    manualNow.store(now);
}
void TManualClock::Advance(int64_t ms) {
    manualNow.fetch_add(ms);
}
int64_t TManualClock::Now() const {
    return manualNow.load();
}

}  // namespace orv
