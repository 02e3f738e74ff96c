// The duel of the campaign's first mission as the campaign prepares it: a new
// hero (10 HP in slot 6, the five first cards in its books: Firebolt, Wall of
// Ice, Rejuvenation, Gremlin, Acid Fog) with Peasants in its slots, against a
// campaign opponent (Controller 3) with undead, a catapult and a small deck.
// The hero's catalogue entry is rebuilt by the set-up: reset the catalogue
// after the test (ResetCardCatalogue).
#pragma once

#include <string>

#include "game/rules/duel.h"
#include "game/rules/random.h"
#include "game/screens/campaign/mission_rules.h"
#include "game/screens/campaign/player_file.h"

namespace orv::test {

// Peasants in 1, 3 and 4 (slots 2 and 5 free); a Skeleton, a Zombie and the
// catapult (attack 2) on the other side.
constexpr const char* MissionOneConditions =
    "SLOT01=137;SLOT03=137;SLOT04=137;SLOT08=70;SLOT09=72;SLOT10=16/2";

inline TDuel MissionOneDuel(const std::string& conditions = MissionOneConditions,
                            uint64_t seed = 1) {
    TMission mission;
    mission.Number = 1;
    mission.Goal = "KILLALL";
    mission.Conditions = conditions;
    mission.Deck = "70,72";
    mission.ParsedGoal = ParseGoal(mission.Goal);
    mission.ParsedConditions = ParseConditions(mission.Conditions);
    TPlayerRecord hero = NewHero("Allister", 1);
    TRandomGenerator random(seed);
    TDuel duel;
    SetupMissionDuel(duel, mission, hero, random);
    return duel;
}

}  // namespace orv::test
