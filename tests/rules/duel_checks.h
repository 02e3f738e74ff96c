// Helpers shared by the rules tests: the invariants a duel keeps between
// moves and the board they start from (the builders are in
// tests/support/duel_fixtures.h).
#pragma once

#include <string>

#include "game/rules/duel.h"
#include "tests/support/duel_fixtures.h"

namespace orv::test {

// Empty when every invariant holds, else the first broken one.
std::string BrokenInvariant(const TDuel& d);

// A duel with both Mage Towers, empty books, powers 10 and CurPlayer 0; the
// rules read the compiled catalogue.
inline TDuel EmptyBoard() {
    return TowerBoard(10);
}

}  // namespace orv::test
