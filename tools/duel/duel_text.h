// How orvandel-duel shows a duel, its moves and the effects of a move, as
// readable text or as JSON objects.
#pragma once

#include <string>

#include "game/rules/duel.h"
#include "game/rules/duel_output.h"

namespace orv::duel_tool {

std::string DuelText(const TDuel& d);
std::string DuelJson(const TDuel& d);

std::string MoveText(const TDuel& d, const TMove& m);
std::string MoveJson(const TDuel& d, const TMove& m);

// One line for an effect, named with the duel it came from.
std::string EffectText(const TEffect& e, const TDuel& d);  // with its start and kind
std::string EffectWhat(const TEffect& e, const TDuel& d);
std::string EffectJson(const TEffect& e, const TDuel& d);

std::string CardName(const TDuel& d, int card);

}  // namespace orv::duel_tool
