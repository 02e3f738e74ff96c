/*
 * Checks that AlignedAlloc gives writable blocks on 16-byte boundaries, even for a size of zero,
 * and that AlignedFree takes null but raises EWarning for a pointer that AlignedAlloc did not
 * return.
 */
#include "engine/core/aligned_memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "engine/core/exceptions.h"

namespace orv {
namespace {

TEST(AlignedMemory, BlocksAreSixteenByteAlignedAndUsable) {
    for (size_t n : {size_t{0}, size_t{1}, size_t{17}, size_t{4096}}) {
        void* p = AlignedAlloc(n);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u) << n;
        std::memset(p, 0xAB, n);
        AlignedFree(p);
    }
    AlignedFree(nullptr);
}

TEST(AlignedMemory, FreeingAForeignBlockRaisesAWarning) {
    alignas(16) unsigned char buffer[64] = {};
    try {
        // buffer + 16 is itself 16-byte aligned, so alignment alone cannot tell it from a real
        // block.
        AlignedFree(buffer + 16);
        ADD_FAILURE();
    } catch (const EWarning& e) {
        EXPECT_EQ(e.Text(), "Cannot release memory block: invalid pointer");
    }
    EXPECT_THROW(AlignedFree(buffer + 17), EWarning);
}

}  // namespace
}  // namespace orv
