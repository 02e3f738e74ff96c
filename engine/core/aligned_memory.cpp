/*
 * Places a 16-byte header holding a marker before each block it hands out, and checks and clears
 * that marker before the block is freed.
 */
#include "engine/core/aligned_memory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/core/exceptions.h"

namespace orv {
namespace {

constexpr uint64_t Marker = 0x4F52564D454D3136ull;  // "ORVMEM16"
constexpr size_t Header = 16;

}  // namespace

void* AlignedAlloc(size_t n) {
    // Rounding up keeps the total a multiple of 16, as aligned_alloc requires: n = 20 takes 16 +
    // 32 = 48 bytes.
    void* block = std::aligned_alloc(16, Header + ((n + 15) / 16) * 16);
    if (!block) throw std::bad_alloc();
    std::memcpy(block, &Marker, sizeof Marker);
    return static_cast<char*>(block) + Header;
}

void AlignedFree(void* p) {
    if (!p) return;
    char* block = static_cast<char*>(p) - Header;
    uint64_t marker;
    // Tested before the bytes in front of p are read.
    if (reinterpret_cast<uintptr_t>(p) % 16 != 0) {
        throw EWarning("Cannot release memory block: invalid pointer");
    }
    std::memcpy(&marker, block, sizeof marker);
    if (marker != Marker) throw EWarning("Cannot release memory block: invalid pointer");
    std::memset(block, 0, sizeof marker);
    std::free(block);
}

}  // namespace orv
