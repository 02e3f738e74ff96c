// High-resolution timing: milliseconds since start and 16 measurement slots
// with running averages, used for frame statistics and diagnostics.
#pragma once

#include <cstdint>
#include <string>

namespace orv {

// (counter now - time base) in milliseconds since the module started, rounded.
int64_t MillisecondsSinceStart();

// ms as minutes ":" seconds "." milliseconds, no leading zeros (61005 -> "1:1.5").
std::string ElapsedText(int64_t ms);
std::string ElapsedText();

// Slots 1..16; other slots are ignored (StopTiming returns 0 for them). They
// measure with the program's clock (engine/core/clock.h), manual in tests.
void StartTiming(int slot);
double StopTiming(int slot);          // true mean average
double StopTimingSmoothed(int slot);  // average := 0.9 average + 0.1 elapsed
double TimingAverage(int slot);

}  // namespace orv
