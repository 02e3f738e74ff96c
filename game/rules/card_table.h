// The compiled catalogue as data, indexed by card id + 1 (id -1 first).
#pragma once

#include <array>

#include "game/rules/card_catalogue.h"

namespace orv {

// A function-local table, so it is ready even during static initialisation.
const std::array<TCardInfo, CardCount>& CompiledCardTable();

}  // namespace orv
