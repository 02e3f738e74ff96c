// Hot keys: virtual-key codes with a shift byte that fire a control's
// onHotKey, only for controls inside the modal control.
#pragma once

#include <cstdint>

namespace orv {

class TUIControl;

// Ignored when the table is full or holds the same entry.
void AddHotKey(TUIControl* control, uint8_t key, uint8_t shift);
// Key 0: the control's first entry; otherwise its first entry with this key and shift.
void RemoveHotKey(TUIControl* control, uint8_t key, uint8_t shift);
// Fires every entry of this key whose shift equals shift, or is non-zero with
// all its bits held, and whose control lies on an enabled, visible path inside
// the modal control. Nothing fires while no control is modal.
void ProcessHotKey(uint8_t key, uint8_t shift);

}  // namespace orv
