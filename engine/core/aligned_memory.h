// 16-byte aligned blocks with a marker in front, so that freeing a pointer that
// did not come from AlignedAlloc is caught (bitmaps keep their pixels here).
#pragma once

#include <cstddef>

namespace orv {

void* AlignedAlloc(size_t n);
// EWarning "Cannot release memory block: invalid pointer" when the marker is absent.
void AlignedFree(void* p);

}  // namespace orv
