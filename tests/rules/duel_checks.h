// Helpers shared by the rules tests: the invariants a duel keeps between
// moves, a random side, and a small board builder.
#pragma once

#include <string>

#include "game/rules/duel.h"

namespace orv::test {

// Empty when every invariant holds, else the first broken one.
std::string BrokenInvariant(const TDuel& d);

// A legal move chosen uniformly by the generator.
TMove RandomMove(const TDuel& d, TRandomGenerator& random);

// A duel with both Mage Towers, empty books, powers 10 and CurPlayer 0; the
// rules read the compiled catalogue.
TDuel EmptyBoard();
// Puts a ready unit (catalogue numbers) in a slot for its side's player.
void Put(TDuel& d, int slot, int card, int owner = -1);

}  // namespace orv::test
