// Random numbers outside a duel's own generator: a small seeded generator for
// deals and choices, and the process-wide one (guarded by its own mutex) that
// the deal, the campaign and the computer opponent draw from by default.
#pragma once

#include <cstdint>

namespace orv {

class TRandomGenerator {
public:
    explicit TRandomGenerator(uint64_t seed = 0) { SetSeed(seed); }
    void SetSeed(uint64_t seed);
    uint32_t Next32();
    // A uniform number in 0..n-1; 0 for n <= 1.
    int Next(int n);

private:
    uint64_t state_ = 0;
};

// Draws from the process-wide generator (thread-safe).
int ProcessRandom(int n);
void SeedProcessRandom(uint64_t seed);
// Runs fn with the process-wide generator held, for a run of draws.
template <typename F>
void WithProcessRandom(F&& fn);

namespace detail {
TRandomGenerator& LockProcessRandom();
void UnlockProcessRandom();
}  // namespace detail

template <typename F>
void WithProcessRandom(F&& fn) {
    TRandomGenerator& g = detail::LockProcessRandom();
    try {
        fn(g);
    } catch (...) {
        detail::UnlockProcessRandom();
        throw;
    }
    detail::UnlockProcessRandom();
}

}  // namespace orv
