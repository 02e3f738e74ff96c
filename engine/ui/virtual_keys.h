// The Windows virtual-key code of a keyboard scan code (as the host's reader
// delivers them, extended keys with 128 added) on the standard layout: hot
// keys are registered by virtual key, keys arrive by scan code.
#pragma once

#include <cstdint>

namespace orv {

// 0 for codes without a key.
uint8_t VirtualKeyOfScan(uint8_t scanCode);

}  // namespace orv
