// The host's 32 cursor slots: each a program cursor number, a priority (larger
// wins when several are visible), the image that shows it and whether it is
// wanted now. The default cursor (the smallest positive priority) is always
// made visible; the visible cursor of the highest priority is the one shown.
// Guarded by the host lock.
#pragma once

#include <cstdint>

namespace orv {

struct TGameCursor {
    int32_t id = 0;
    int32_t priority = 0;
    int image = 0;  // image manager handle
    bool visible = false;
};

constexpr int CursorSlots = 32;

class TCursorTable {
public:
    // In the first free slot; false (nothing happens) when all 32 are used.
    bool Register(int32_t id, int32_t priority, int image);
    // Every cursor with that id.
    void Toggle(int32_t id, bool visible);
    void HideAll();
    // Makes the cursor of the smallest positive priority visible and returns
    // that priority (0 when there is none).
    int32_t ShowDefault();
    // The visible cursor of the highest priority (the first of equals), or nullptr.
    const TGameCursor* Chosen() const;
    int Count() const { return count_; }

private:
    TGameCursor slots_[CursorSlots];
    int count_ = 0;
};

}  // namespace orv
