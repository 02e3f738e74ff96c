// The artist's layout of the duel screen, read from data/layout.ctl for each
// screen mode: everything is inside the screen, the slots face each other as
// the battlefield lies (player 0 on the left), the books hold nine cards.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/core/control_file.h"
#include "game/screens/combat/combat_layout.h"

namespace orv {
namespace {

bool Inside(const TRect& r, const TCombatLayout& l) {
    return r.left >= 0 && r.top >= 0 && r.right <= l.width && r.bottom <= l.height && !r.Empty();
}

TEST(CombatLayout, EveryModeIsReadAndFitsItsScreen) {
    TControlFile file(std::string(std::getenv("ORV_SOURCE_DIR")) + "/data/layout.ctl");
    const int sizes[4][2] = {{}, {1024, 768}, {1280, 800}, {1360, 768}};
    for (int mode = 1; mode <= 3; ++mode) {
        SCOPED_TRACE(mode);
        TCombatLayout l;
        std::string error;
        ASSERT_TRUE(ReadCombatLayout(file, mode, l, error)) << error;
        EXPECT_EQ(l.width, sizes[mode][0]);
        EXPECT_EQ(l.height, sizes[mode][1]);
        for (int s = 1; s <= SlotCount; ++s) {
            EXPECT_TRUE(Inside(l.slots[s], l)) << s;
            EXPECT_EQ(l.slots[s].Width(), 90);
            EXPECT_EQ(l.slots[s].Height(), 120);
            // The frame is the card's rectangle grown by (4, 3).
            EXPECT_EQ(l.frames[s].x, l.slots[s].left - 4);
            EXPECT_EQ(l.frames[s].y, l.slots[s].top - 3);
        }
        // Player 0 on the left: own 2nd line, own 1st, enemy 1st, enemy 2nd.
        EXPECT_LT(l.slots[4].left, l.slots[1].left);
        EXPECT_LT(l.slots[1].left, l.slots[9].left);
        EXPECT_LT(l.slots[9].left, l.slots[11].left);
        EXPECT_EQ(l.slots[1].top, l.slots[9].top);  // 1 faces 9
        EXPECT_EQ(l.slots[2].top, l.slots[8].top);
        EXPECT_EQ(l.slots[6].top, l.slots[2].top);  // the tower behind 2
        for (int b = 1; b <= BookCount; ++b) {
            EXPECT_TRUE(Inside(l.books[b], l));
            EXPECT_LE(l.bookCards[b].x + 2 + l.cardPitch * 8 + 45, l.books[b].right);
        }
        EXPECT_EQ(l.cardPitch, 47);
        EXPECT_EQ(l.logLineHeight, 19);
        EXPECT_TRUE(Inside(l.log, l));
        EXPECT_LT(l.logOnline.bottom, l.chatList.bottom);
        // The chat box where the screen's formula puts it.
        EXPECT_EQ(l.chatBox.left, static_cast<int>(0.6 * l.width + 80));
        EXPECT_EQ(l.chatBox.top, l.height - 220);
        EXPECT_EQ(l.cardInfo.x, l.width / 2 - 192);
        EXPECT_EQ(l.cardInfo.y, l.height - 121);
    }
}

TEST(CombatLayout, AMissingKeyIsNamed) {
    TControlFile file(std::string(std::getenv("ORV_SOURCE_DIR")) + "/data/layout.ctl");
    TCombatLayout l;
    std::string error;
    EXPECT_FALSE(ReadCombatLayout(file, 7, l, error));
    EXPECT_NE(error.find("Combat\\Mode7\\Size"), std::string::npos) << error;
}

}  // namespace
}  // namespace orv
