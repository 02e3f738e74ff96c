// Number helpers shared by the engine: rounding as the program rounds (halves
// to even), powers of two, clamping and the easing curves of scene effects.
#pragma once

#include <cmath>
#include <cstdint>

namespace orv {

// Round to nearest, halves to even.
inline int64_t Round(double x) {
    return static_cast<int64_t>(std::nearbyint(x));
}

// Smallest power of two >= n, at least 1 (so at least 256 when n >= 256).
inline int64_t NextPowerOfTwo(int64_t n) {
    int64_t p = 1;
    while (p < n)
        p <<= 1;
    return p;
}

template <typename T>
constexpr T Clamp(T x, T lo, T hi) {
    return x < lo ? lo : x > hi ? hi : x;
}

// x < 0: low; x > 255: high; below the knee a line from low to mid, above it from mid to high.
inline int MapThroughKnee(int x, int knee, int low, int mid, int high) {
    if (x < 0) return low;
    if (x > 255) return high;
    if (x < knee) return low + x * (mid - low) / knee;
    return mid + (x - knee) * (high - mid) / (256 - knee);
}

inline double CubicEase(double t, double a, double b, double c, double d, double k) {
    double u = (2 - 4 * k) * t * t + (4 * k - 1) * t;
    double m = d - b - 2 * c + 2 * a;
    double n = c - a - b - m;
    return a + b * u + n * u * u + m * u * u * u;
}

}  // namespace orv
