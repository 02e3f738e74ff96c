#include "engine/core/service_lock.h"

namespace orv {

std::recursive_mutex& ServiceLock() {
    // Built on first use, so locks created during static initialisation can register.
    static std::recursive_mutex* lock = new std::recursive_mutex;  // never destroyed
    return *lock;
}

}  // namespace orv
