/*
 * Turns the chat player list into screen rows, finds the player under a point and picks the menu
 * entries for him. PlayerRows fixes the positions and PlayerAt tests against those same rows, so
 * drawing and hit testing agree. Results refer to players by list index, so they hold just as long
 * as the list is unchanged.
 */
#include "game/screens/lobby/lobby_players.h"

#include "game/lobby/protocol_messages.h"

namespace orv {

std::vector<TPlayerRow> PlayerRows(const std::vector<TChatPlayer>& players) {
    std::vector<TPlayerRow> rows;
    const int count = static_cast<int>(players.size());
    int32_t y = PlayerListTop;
    int i = 0;
    for (; i < count && players[i].partner == 0; ++i) {
        rows.push_back({i, -1, y});
        y += FreeRowHeight;
    }
    // Three free players take y 94, 124 and 154, so a pair after them starts at 184 + 4 = 188.
    y += PairGap;
    while (i + 1 < count) {
        if (players[i].partner == 0) {
            ++i;
            continue;
        }
        rows.push_back({i, i + 1, y});
        y += PairRowHeight;
        i += 2;
    }
    return rows;
}

TPlayerHit PlayerAt(const std::vector<TPlayerRow>& rows, int32_t x, int32_t px, int32_t py) {
    if (!(x < px && px < x + RowWidth)) return {};
    for (const TPlayerRow& row : rows) {
        if (row.second < 0) {
            // The hover band is shorter than the row step, so the last 6 pixels of a free row hit
            // nobody.
            if (row.y <= py && py < row.y + FreeRowHover) return {row.first, row.y};
        } else if (row.y <= py && py < row.y + PairRowHover) {
            return {py < row.y + FreeRowHover ? row.first : row.second, row.y};
        }
    }
    return {};
}

TMenuItems MenuItemsFor(const std::vector<TChatPlayer>& players, int index, int32_t ownId) {
    // Value-initialised to zeros, so the slots left unfilled read as MenuNone and end the list.
    TMenuItems items{};
    if (index < 0 || index >= static_cast<int>(players.size())) return items;
    const TChatPlayer& p = players[index];
    size_t n = 0;
    if (p.partner == 0 && index != 0) {
        if (LevelsClose(players[0].level, p.level)) items[n++] = MenuProposeDuel;
        items[n++] = MenuProposeTraining;
    }
    items[n++] = MenuViewProfile;
    if (p.id != ownId) items[n++] = MenuPrivateMessage;
    return items;
}

const char* MenuItemText(int code) {
    switch (code) {
        case MenuProposeDuel:
            return "Propose a duel";
        case MenuProposeTraining:
            return "Propose a training";
        case MenuViewProfile:
            return "View profile";
        case MenuPrivateMessage:
            return "Send a private message";
        default:
            return "";
    }
}

}  // namespace orv
