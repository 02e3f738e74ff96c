// The computer opponent as a side of "play" (ai1..ai4, with either brain),
// and the factory that makes every side "play" knows.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "tools/duel/sides.h"

namespace orv::duel_tool {

// A side that can be reseeded for each duel, so that a match gives the same
// results however its duels are spread over jobs.
class TMatchSide {
public:
    virtual ~TMatchSide() = default;
    virtual std::string Name() const = 0;
    virtual void Reseed(uint64_t seed) = 0;
    virtual TMove ChooseMove(const TDuel& d) = 0;
};

// "random" or "ai1".."ai4" (levels 1..3 and Master); brain 1 (campaign
// evaluation) or 2. EBadInput for another name.
std::unique_ptr<TMatchSide> MakeMatchSide(const std::string& name, int brain);
std::string MatchSideNames();
// The level of an AI side name, 0 for another.
int AILevelOf(const std::string& name);

}  // namespace orv::duel_tool
