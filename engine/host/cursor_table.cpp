/*
 * Scans a fixed array filled from front to back; nothing removes an entry, so every loop ends at
 * count_ and a pointer from Chosen stays valid as long as the table.
 */
#include "engine/host/cursor_table.h"

namespace orv {

bool TCursorTable::Register(int32_t id, int32_t priority, int image) {
    if (count_ >= CursorSlots) return false;
    slots_[count_++] = {id, priority, image, false};
    return true;
}

void TCursorTable::Toggle(int32_t id, bool visible) {
    for (int i = 0; i < count_; ++i) {
        if (slots_[i].id == id) slots_[i].visible = visible;
    }
}

void TCursorTable::HideAll() {
    for (int i = 0; i < count_; ++i)
        slots_[i].visible = false;
}

int32_t TCursorTable::ShowDefault() {
    TGameCursor* lowest = nullptr;
    for (int i = 0; i < count_; ++i) {
        // The strict comparison keeps the first of equals. Priorities 5, 0 and 2 pick 2, and
        // returning 0 cannot be mistaken for a real choice.
        if (slots_[i].priority > 0 && (!lowest || slots_[i].priority < lowest->priority))
            lowest = &slots_[i];
    }
    if (!lowest) return 0;
    lowest->visible = true;
    return lowest->priority;
}

const TGameCursor* TCursorTable::Chosen() const {
    const TGameCursor* best = nullptr;
    for (int i = 0; i < count_; ++i) {
        if (slots_[i].visible && (!best || slots_[i].priority > best->priority)) best = &slots_[i];
    }
    return best;
}

}  // namespace orv
