// The service lock: a plain re-entrant lock that guards the log state, the lock
// registry and the thread table. Internal to the core module.
#pragma once

#include <mutex>

namespace orv {

std::recursive_mutex& ServiceLock();

}  // namespace orv
