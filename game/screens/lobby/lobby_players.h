// The lobby's player list as it is laid out on the screen (free players in
// rows of 30 pixels, then the duelling pairs in rows of 60) and the pop-up
// menu of actions for a player. Pure functions of the list, for the lobby
// screen's drawing and mouse handling.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "game/lobby/lobby_client.h"

namespace orv {

constexpr int32_t PlayerListTop = 94;
constexpr int32_t FreeRowHeight = 30;
constexpr int32_t PairRowHeight = 60;
constexpr int32_t PairGap = 4;
constexpr int32_t RowWidth = 210;
constexpr int32_t FreeRowHover = 24;
constexpr int32_t PairRowHover = 48;

// One row of the list: a free player, or a pair in a duel.
struct TPlayerRow {
    int first = 0;    // list index
    int second = -1;  // the pair's second player, or -1 for a free player
    int32_t y = 0;    // top of the row
};

// The rows, from y 94: free players from index 0 while they have no partner,
// then 4 pixels, then each entry with a partner and the one after it as a pair
// (entries without a partner in that part are skipped).
std::vector<TPlayerRow> PlayerRows(const std::vector<TChatPlayer>& players);

struct TPlayerHit {
    int index = -1;    // list index of the player under the point, or -1
    int32_t rowY = 0;  // top of his row
};
// The player under the point, for a list drawn at x (rows x < px < x + 210;
// the upper 24 pixels of a pair's row are its first player).
TPlayerHit PlayerAt(const std::vector<TPlayerRow>& rows, int32_t x, int32_t px, int32_t py);

// Codes of the menu's items.
enum TMenuItem : int {
    MenuNone = 0,
    MenuProposeDuel = 1,
    MenuProposeTraining = 2,
    MenuViewProfile = 7,
    MenuPrivateMessage = 8,
};
constexpr int MenuItemSlots = 6;
using TMenuItems = std::array<int, MenuItemSlots>;

// The items for list entry `index`: the two proposals for a free player other
// than this one (index 0), the duel only at close levels (LevelsClose); the
// profile; a private message to anyone but oneself.
TMenuItems MenuItemsFor(const std::vector<TChatPlayer>& players, int index, int32_t ownId);
const char* MenuItemText(int code);

}  // namespace orv
