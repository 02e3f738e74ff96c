/*
 * Draws random bytes from getrandom, repeating the call until the whole buffer is filled.
 */
#include "engine/platform/net/os_random.h"

#include <sys/random.h>
#include <cerrno>
#include <cstring>

#include "engine/core/exceptions.h"

namespace orv {

void OsRandomBytes(void* out, size_t n) {
    auto* p = static_cast<uint8_t*>(out);
    while (n > 0) {
        ssize_t got = ::getrandom(p, n, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw EError(std::string("Cannot read the system random source: ") +
                         std::strerror(errno));
        }
        // A call may bring fewer bytes than asked: with 300 wanted and 256 read, the next round
        // asks for 44.
        p += got;
        n -= static_cast<size_t>(got);
    }
}

uint32_t OsRandom32() {
    uint32_t value;
    OsRandomBytes(&value, sizeof value);
    return value;
}

}  // namespace orv
