// The Windows virtual-key code of a keyboard scan code (as the host's reader
// delivers them, extended keys with 128 added): hot keys are registered by
// virtual key, keys arrive by scan code. The window layer's layout-aware table
// (engine/platform/window/key_tables.h) is installed at start-up; until then,
// and in programs without a window, the standard US layout is used.
#pragma once

#include <cstdint>

namespace orv {

// 0 for codes without a key.
uint8_t VirtualKeyOfScan(uint8_t scanCode);

using TScanToVirtualKey = uint8_t (*)(uint8_t scanCode);
// Replaces the look-up (nullptr restores the standard layout).
void SetScanToVirtualKey(TScanToVirtualKey lookUp);

}  // namespace orv
