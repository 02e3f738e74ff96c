// The level rule of rated duels: experience for the winner (more for beating
// a higher level) and a little for the loser; the level follows from the
// experience and never goes down. Trainings change nothing.
#pragma once

#include <cstdint>

namespace orv {

struct TLevelState {
    int32_t level = 1;
    int32_t experience = 0;
};

// The winner gains 10 + 5 x (the loser's level - the winner's level, when
// positive), the loser 2.
constexpr int32_t WinExperience(int32_t winnerLevel, int32_t loserLevel) {
    return 10 + 5 * (loserLevel > winnerLevel ? loserLevel - winnerLevel : 0);
}
constexpr int32_t LossExperience = 2;

// Level = 1 + the whole square root of (experience div 10): 10 points reach
// level 2, 40 level 3, 90 level 4, 160 level 5.
int32_t LevelForExperience(int32_t experience);

// Both sides after a rated duel.
void ApplyRatedResult(TLevelState& winner, TLevelState& loser);

}  // namespace orv
