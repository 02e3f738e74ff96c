/*
 * Checks the elapsed-time text and the timing slots. A manual clock stands in for real time while
 * it exists, so gaps are exact and nothing has to sleep.
 */
#include "engine/core/timing.h"

#include <gtest/gtest.h>

#include "engine/core/clock.h"

namespace orv {
namespace {

TEST(ElapsedText, MinutesSecondsAndMillisecondsWithoutLeadingZeros) {
    struct Case {
        int64_t ms;
        const char* text;
    };
    // The parts are plain numbers, so 5 ms after 61 seconds reads "1:1.5", not "1:1.005". Minutes
    // run on past 59.
    for (const Case& c : {Case{61005, "1:1.5"}, Case{0, "0:0.0"}, Case{60000, "1:0.0"},
                          Case{3599999, "59:59.999"}, Case{7230045, "120:30.45"}}) {
        EXPECT_EQ(ElapsedText(c.ms), c.text) << c.ms;
    }
}

TEST(Timing, StopTimingKeepsATrueMean) {
    TManualClock clock(5000);
    // The means follow from 30, (30 + 10) / 2 = 20 and (30 + 10 + 50) / 3 = 30.
    const int64_t gaps[] = {30, 10, 50};
    const double means[] = {30, 20, 30};
    for (int i = 0; i < 3; ++i) {
        StartTiming(1);
        clock.Advance(gaps[i]);
        EXPECT_DOUBLE_EQ(StopTiming(1), static_cast<double>(gaps[i]));
        EXPECT_DOUBLE_EQ(TimingAverage(1), means[i]);
    }
}

// The average starts from 0: a tenth of 100 gives 10, then 10 + (200 - 10) / 10 = 29. The slot
// must be unused before this test.
TEST(Timing, StopTimingSmoothedMovesTheAverageATenthOfTheWay) {
    TManualClock clock(5000);
    StartTiming(16);
    clock.Advance(100);
    EXPECT_DOUBLE_EQ(StopTimingSmoothed(16), 100);
    EXPECT_DOUBLE_EQ(TimingAverage(16), 10);
    StartTiming(16);
    clock.Advance(200);
    StopTimingSmoothed(16);
    EXPECT_DOUBLE_EQ(TimingAverage(16), 29);
}

TEST(Timing, SlotsOutsideOneToSixteenAreIgnored) {
    TManualClock clock(5000);
    for (int slot : {0, 17, -1}) {
        StartTiming(slot);
        clock.Advance(10);
        EXPECT_EQ(StopTiming(slot), 0);
        EXPECT_EQ(StopTimingSmoothed(slot), 0);
    }
}

}  // namespace
}  // namespace orv
