/*
 * Keeps one generator for the whole process, created on first use and seeded from the steady
 * clock, and uses it only with its mutex held. The mutex is not recursive, so a function given to
 * WithProcessRandom must draw from the generator passed to it; calling ProcessRandom there would
 * lock the same mutex twice.
 */
#include "game/rules/random.h"

#include <chrono>
#include <mutex>

namespace orv {

void TRandomGenerator::SetSeed(uint64_t seed) {
    state_ = seed;
}

// splitmix64: small, fast and well spread for any seed.
uint32_t TRandomGenerator::Next32() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<uint32_t>((z ^ (z >> 31)) >> 32);
}

int TRandomGenerator::Next(int n) {
    if (n <= 1) return 0;
    // Takes the high half of a 64-bit product: for n = 6 a draw of 0x80000000 gives 3 and the
    // largest draw gives 5.
    return static_cast<int>((static_cast<uint64_t>(Next32()) * static_cast<uint32_t>(n)) >> 32);
}

namespace {

struct TProcessRandom {
    std::mutex lock;  // guards generator
    TRandomGenerator generator{
        static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())};
};

TProcessRandom& Process() {
    static TProcessRandom p;
    return p;
}

}  // namespace

namespace detail {
TRandomGenerator& LockProcessRandom() {
    Process().lock.lock();
    return Process().generator;
}
void UnlockProcessRandom() {
    Process().lock.unlock();
}
}  // namespace detail

int ProcessRandom(int n) {
    std::lock_guard<std::mutex> guard(Process().lock);
    return Process().generator.Next(n);
}

void SeedProcessRandom(uint64_t seed) {
    std::lock_guard<std::mutex> guard(Process().lock);
    Process().generator.SetSeed(seed);
}

}  // namespace orv
