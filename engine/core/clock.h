// The program's millisecond tick count: a monotonic clock that tests replace
// with a manual one. Locks, the thread watchdog, timers and the network all read it.
#pragma once

#include <cstdint>

namespace orv {

// Milliseconds of a monotonic clock (the system's, or the installed manual clock).
int64_t TickCount();

// The same clock in milliseconds as a real number, at the system's resolution
// (the manual clock's whole milliseconds while one is installed).
double PreciseTickMs();

// Sleeps for ms milliseconds of real time (a manual clock is not advanced).
void SleepMs(int64_t ms);

// A manual clock for tests: while one exists, TickCount returns its value.
// Only one may exist at a time; it is safe to read from any thread.
class TManualClock {
public:
    explicit TManualClock(int64_t start = 1000);
    ~TManualClock();
    TManualClock(const TManualClock&) = delete;
    TManualClock& operator=(const TManualClock&) = delete;

    void Set(int64_t now);
    void Advance(int64_t ms);
    int64_t Now() const;
};

}  // namespace orv
