// The player list's rows (free players, then the pairs in a duel), the player
// under the mouse, and the items of the menu for each kind of player.
#include "game/screens/lobby/lobby_players.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

TChatPlayer P(int32_t id, int32_t level, int32_t partner = 0) {
    return TChatPlayer{id, "p" + std::to_string(id), level, partner};
}

TEST(LobbyPlayers, FreePlayersThenPairs) {
    // Own player, two free players, a pair, an entry without a partner among
    // the pairs (skipped), and a second pair.
    const std::vector<TChatPlayer> players = {P(1, 2),     P(2, 3),     P(3, 4),
                                              P(4, 1, 5),  P(5, 1, 4),  P(6, 1),
                                              P(7, 2, 8),  P(8, 2, 7)};
    const std::vector<TPlayerRow> rows = PlayerRows(players);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].first, 0);
    EXPECT_EQ(rows[0].y, 94);
    EXPECT_EQ(rows[2].first, 2);
    EXPECT_EQ(rows[2].second, -1);
    EXPECT_EQ(rows[2].y, 154);
    EXPECT_EQ(rows[3].first, 3);
    EXPECT_EQ(rows[3].second, 4);
    EXPECT_EQ(rows[3].y, 94 + 3 * 30 + 4);
    EXPECT_EQ(rows[4].first, 6);
    EXPECT_EQ(rows[4].second, 7);
    EXPECT_EQ(rows[4].y, rows[3].y + 60);
}

TEST(LobbyPlayers, ThePlayerUnderTheMouse) {
    const std::vector<TChatPlayer> players = {P(1, 2), P(2, 3), P(4, 1, 5), P(5, 1, 4)};
    const std::vector<TPlayerRow> rows = PlayerRows(players);
    const int32_t x = 782, pair = 94 + 2 * 30 + 4;
    struct Case {
        int32_t px, py;
        int index;
        int32_t rowY;
    } cases[] = {
        {x + 1, 94, 0, 94},          {x + 209, 117, 0, 94},
        {x + 50, 118, -1, 0},        // the gap between two rows
        {x + 50, 124, 1, 124},       {x, 124, -1, 0},
        {x + 210, 124, -1, 0},       {x + 50, pair + 23, 2, pair},
        {x + 50, pair + 24, 3, pair}, {x + 50, pair + 47, 3, pair},
        {x + 50, pair + 48, -1, 0},  {x + 50, 93, -1, 0},
    };
    for (const Case& c : cases) {
        const TPlayerHit hit = PlayerAt(rows, x, c.px, c.py);
        EXPECT_EQ(hit.index, c.index) << c.px << "," << c.py;
        if (c.index >= 0) {
            EXPECT_EQ(hit.rowY, c.rowY) << c.px << "," << c.py;
        }
    }
}

TEST(LobbyPlayers, TheMenuOffersWhatThePlayerAllows) {
    // This player is level 2 (index 0, id 1).
    const std::vector<TChatPlayer> players = {P(1, 2), P(2, 5), P(3, 13), P(4, 1, 5), P(5, 1, 4)};
    struct Case {
        int index;
        TMenuItems items;
    } cases[] = {
        {0, {MenuViewProfile}},
        {1, {MenuProposeDuel, MenuProposeTraining, MenuViewProfile, MenuPrivateMessage}},
        {2, {MenuProposeTraining, MenuViewProfile, MenuPrivateMessage}},  // far above
        {3, {MenuViewProfile, MenuPrivateMessage}},                       // in a duel
        {9, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(MenuItemsFor(players, c.index, 1), c.items) << c.index;
    EXPECT_STREQ(MenuItemText(MenuProposeDuel), "Propose a duel");
    EXPECT_STREQ(MenuItemText(MenuProposeTraining), "Propose a training");
    EXPECT_STREQ(MenuItemText(MenuViewProfile), "View profile");
    EXPECT_STREQ(MenuItemText(MenuPrivateMessage), "Send a private message");
}

}  // namespace
}  // namespace orv
