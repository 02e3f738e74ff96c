/*
 * Turns total experience into a level and applies one rated duel's outcome to both players' states
 * in place.
 */
#include "server/level_rule.h"

#include <algorithm>

namespace orv {

int32_t LevelForExperience(int32_t experience) {
    int32_t units = std::max(experience, 0) / 10;
    int32_t root = 0;
    // Finds the largest root whose square fits: experience 95 gives units 9, root 3, level 4.
    while ((root + 1) * (root + 1) <= units)
        ++root;
    return 1 + root;
}

void ApplyRatedResult(TLevelState& winner, TLevelState& loser) {
    int32_t gain = WinExperience(winner.level, loser.level);
    winner.experience += gain;
    loser.experience += LossExperience;
    winner.level = std::max(winner.level, LevelForExperience(winner.experience));
    loser.level = std::max(loser.level, LevelForExperience(loser.experience));
}

}  // namespace orv
