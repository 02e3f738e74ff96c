// Random bytes from the operating system's source (getrandom), for session
// ids, handshake numbers and anything else a peer must not guess.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orv {

// Fills n bytes; raises EError when the system source fails.
void OsRandomBytes(void* out, size_t n);
uint32_t OsRandom32();

}  // namespace orv
