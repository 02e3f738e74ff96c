/*
 * Checks the number helpers against tables of inputs and results, chosen at the edges where
 * rounding, limits or a change of slope could go wrong.
 */
#include "engine/core/math_utils.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

// The nearest even number wins on both sides of zero, so -0.5 gives 0 and -1.5 gives -2.
TEST(MathUtils, RoundTakesHalvesToEven) {
    struct Case {
        double x;
        int64_t r;
    };
    for (const Case& c : {Case{0.5, 0}, Case{1.5, 2}, Case{2.5, 2}, Case{-0.5, 0}, Case{-1.5, -2},
                          Case{2.4999, 2}, Case{2.5001, 3}}) {
        EXPECT_EQ(Round(c.x), c.r) << c.x;
    }
}

TEST(MathUtils, NextPowerOfTwo) {
    struct Case {
        int64_t n, p;
    };
    // Exact powers stay as they are, and zero and negative input give 1, the smallest power.
    for (const Case& c : {Case{300, 512}, Case{3, 4}, Case{0, 1}, Case{1, 1}, Case{-5, 1},
                          Case{256, 256}, Case{257, 512}, Case{1025, 2048}}) {
        EXPECT_EQ(NextPowerOfTwo(c.n), c.p) << c.n;
    }
}

TEST(MathUtils, ClampAndKnee) {
    EXPECT_EQ(Clamp(5, 0, 3), 3);
    EXPECT_EQ(Clamp(-1, 0, 3), 0);
    EXPECT_EQ(Clamp(2.5, 0.0, 3.0), 2.5);
    struct Case {
        int x, knee, low, mid, high, out;
    };
    // The line runs from low at 0 through mid at the knee to high at 256, with fractions cut off:
    // 64 gives 10 + 90 x 64 / 128 = 55, and 255 gives 100 + 100 x 127 / 128 = 199. A knee of 0
    // leaves only the upper part: 10 + 10 x 200 / 256 = 17.
    const Case cases[] = {
        {-1, 128, 10, 100, 200, 10}, {256, 128, 10, 100, 200, 200}, {0, 128, 10, 100, 200, 10},
        {64, 128, 10, 100, 200, 55}, {128, 128, 10, 100, 200, 100}, {255, 128, 10, 100, 200, 199},
        {1, 3, 0, 10, 20, 3},        {200, 0, 0, 10, 20, 17},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MapThroughKnee(c.x, c.knee, c.low, c.mid, c.high), c.out) << c.x << " " << c.knee;
    }
}

TEST(MathUtils, CubicEaseRunsFromAToC) {
    for (double k : {0.0, 0.25, 0.5, 1.0}) {
        EXPECT_DOUBLE_EQ(CubicEase(0, 3, 1, 7, 2, k), 3) << k;
        EXPECT_DOUBLE_EQ(CubicEase(1, 3, 1, 7, 2, k), 7) << k;
    }
    // k = 0.5: u = t; a = 0, b = 1, c = 1, d = 0 gives m = -3, n = 3: t + 3t^2 - 3t^3.
    EXPECT_DOUBLE_EQ(CubicEase(0.5, 0, 1, 1, 0, 0.5), 0.5 + 0.75 - 0.375);
    // k = 0.25: u = t^2.
    EXPECT_DOUBLE_EQ(CubicEase(0.5, 0, 1, 1, 0, 0.25), 0.25 + 3 * 0.0625 - 3 * 0.015625);
}

}  // namespace
}  // namespace orv
