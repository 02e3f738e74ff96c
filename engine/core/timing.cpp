/*
 * Measures time in two ways: uptime from a steady clock, and slots from the program's own clock.
 * StartTiming stores a start, and either stop function returns the raw elapsed time and updates
 * the slot's average. Both share that average and count.
 */
#include "engine/core/timing.h"

#include <chrono>
#include <cmath>
#include <mutex>

#include "engine/core/clock.h"

namespace orv {
namespace {

using TCounter = std::chrono::steady_clock;
const TCounter::time_point timeBase = TCounter::now();

// Slots read the program's clock, so tests time them with the manual clock.
struct TSlot {
    double start = 0;
    int64_t count = 0;
    double average = 0;
};

std::mutex slotsLock;  // guards slots
TSlot slots[16];

// Call with slotsLock held.
double ElapsedMs(const TSlot& s) {
    return PreciseTickMs() - s.start;
}

}  // namespace

int64_t MillisecondsSinceStart() {
    return std::llround(
        std::chrono::duration<double, std::milli>(TCounter::now() - timeBase).count());
}

// Minutes are not carried into hours: 3600000 gives "60:0.0".
std::string ElapsedText(int64_t ms) {
    return std::to_string(ms / 60000) + ":" + std::to_string(ms / 1000 % 60) + "." +
           std::to_string(ms % 1000);
}

std::string ElapsedText() {
    return ElapsedText(MillisecondsSinceStart());
}

void StartTiming(int slot) {
    if (slot < 1 || slot > 16) return;
    std::lock_guard guard(slotsLock);
    slots[slot - 1].start = PreciseTickMs();
}

double StopTiming(int slot) {
    if (slot < 1 || slot > 16) return 0;
    std::lock_guard guard(slotsLock);
    TSlot& s = slots[slot - 1];
    double elapsed = ElapsedMs(s);
    // Rebuilds the total from the mean: 10 over 3 runs, then 20, gives (30 + 20) / 4 = 12.5.
    s.average = s.count == 0 ? elapsed : (s.count * s.average + elapsed) / (s.count + 1);
    ++s.count;
    return elapsed;
}

double StopTimingSmoothed(int slot) {
    if (slot < 1 || slot > 16) return 0;
    std::lock_guard guard(slotsLock);
    TSlot& s = slots[slot - 1];
    double elapsed = ElapsedMs(s);
    // Starts from 0, so a first run of 50 gives 5.
    s.average = 0.9 * s.average + 0.1 * elapsed;
    ++s.count;
    return elapsed;
}

double TimingAverage(int slot) {
    if (slot < 1 || slot > 16) return 0;
    std::lock_guard guard(slotsLock);
    return slots[slot - 1].average;
}

}  // namespace orv
