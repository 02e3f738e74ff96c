// Fixed tables of the board's geometry and of the deal: attack distances,
// blockers, neighbours, the nearest-target table of arrow spells and the
// balance pairs. Slots are 1..12 (index 0 unused).
#pragma once

#include <array>
#include <cstdint>

namespace orv {

// Dist[a][t]: distance from attacking slot a to target slot t.
constexpr uint8_t Dist[13][13] = {
    {},
    {0, 0, 0, 2, 0, 3, 1, 6, 5, 4, 9, 7, 8},
    {0, 0, 0, 0, 1, 1, 2, 5, 4, 5, 9, 9, 8},
    {0, 2, 0, 0, 3, 0, 1, 4, 5, 6, 7, 9, 8},
    {0, 1, 0, 0, 0, 0, 2, 6, 5, 4, 9, 7, 8},
    {0, 0, 0, 0, 0, 0, 0, 4, 5, 6, 7, 9, 8},
    {0, 0, 0, 0, 0, 0, 0, 5, 4, 5, 9, 9, 8},
    {0, 6, 5, 4, 9, 7, 8, 0, 0, 2, 0, 3, 1},
    {0, 5, 4, 5, 9, 9, 8, 0, 0, 0, 1, 1, 2},
    {0, 4, 5, 6, 7, 9, 8, 2, 0, 0, 3, 0, 1},
    {0, 3, 2, 1, 9, 7, 8, 1, 0, 0, 0, 0, 2},
    {0, 4, 5, 6, 7, 9, 8, 0, 0, 0, 0, 0, 0},
    {0, 5, 4, 5, 9, 9, 8, 0, 0, 0, 0, 0, 0},
};

// Front[s]: the slot in front of a back-line slot, 0 for front-line slots.
constexpr uint8_t Front[13] = {0, 0, 0, 0, 1, 3, 2, 0, 0, 0, 7, 9, 8};

constexpr bool IsBackLine(int s) {
    return Front[s] != 0;
}
constexpr bool IsTowerSlot(int s) {
    return s == 6 || s == 12;
}

// Near[s]: the neighbours hit by Clay Golem, in order, ended by 0.
constexpr uint8_t Near[13][8] = {
    {}, {9, 8, 2, 4},  {9, 8, 7, 3, 5, 4, 1},   {7, 8, 2, 5},  {1, 2}, {3, 2},
    {}, {3, 2, 8, 10}, {3, 2, 1, 9, 11, 10, 7}, {1, 2, 8, 11}, {7, 8}, {9, 8},
    {},
};

// Nearest[P][s]: distance of slot s from caster P for Ice Arrow and Firebolt.
constexpr uint8_t Nearest[2][13] = {
    {0, 3, 2, 3, 1, 1, 0, 5, 4, 5, 6, 6, 7},
    {0, 5, 4, 5, 6, 6, 7, 3, 2, 3, 1, 1, 0},
};

// Pairs of cards the deal splits between the players.
constexpr uint8_t BalancePairs[14][2] = {
    {8, 98},   {38, 79}, {48, 57}, {74, 78}, {52, 101}, {27, 74}, {12, 89},
    {16, 105}, {14, 18}, {11, 4},  {11, 31}, {31, 38},  {53, 59}, {99, 104},
};

}  // namespace orv
