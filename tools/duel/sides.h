// The sides that choose moves in "play": a name given on the command line
// makes a side. Only "random" exists so far.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "game/rules/duel.h"

namespace orv::duel_tool {

class TSide {
public:
    virtual ~TSide() = default;
    virtual std::string Name() const = 0;
    // A legal move for the duel's player to move.
    virtual TMove ChooseMove(const TDuel& d) = 0;
};

// EBadInput for an unknown name; seed makes random choices repeatable.
std::unique_ptr<TSide> MakeSide(const std::string& name, uint64_t seed);
// The names MakeSide knows, for messages.
std::string SideNames();

}  // namespace orv::duel_tool
