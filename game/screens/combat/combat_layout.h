// Where the combat screen puts things in each screen mode, as the artist laid
// them out in "layout.ctl" (section "Combat\Mode" + n; docs/layout.md): the
// battlefield and its twelve slots, the two status panels, the five book
// panels, the combat log (smaller online, with the chat under it), the
// status bar with the card information and the buttons.
#pragma once

#include <string>

#include "engine/core/rect.h"
#include "game/rules/duel.h"

namespace orv {

class TControlFile;

struct TStatusLayout {
    TRect panel, portrait;
    TPoint name, towerHP;
    TRect powers[BookCount + 1];              // 1..5: Fire .. Craft
    TRect enchantments[MaxEnchantments + 1];  // 1..4
};

struct TCombatLayout {
    int width = 1024, height = 768;
    TPoint background, battlefieldImage;
    TRect battlefield;
    TRect slots[SlotCount + 1];    // the 90 x 120 card of each slot
    TPoint frames[SlotCount + 1];  // its 98 x 127 frame
    TPoint own1st, own2nd, enemy1st, enemy2nd;
    TStatusLayout own, enemy;  // left and right
    TRect books[BookCount + 1];
    TPoint bookPowers[BookCount + 1];
    TPoint bookCards[BookCount + 1];
    int cardPitch = 47;
    TRect log, logOnline;
    int logLineHeight = 19;
    TRect chatList, chatBox;
    TPoint statusBar;
    TRect infoPlate;
    TPoint cardInfo;
    TRect buttons;
    TRect turnBanner;
};

// Reads mode 1..3 from the file. False with the first missing or damaged key
// in error (the layout then holds what was read).
bool ReadCombatLayout(const TControlFile& file, int mode, TCombatLayout& layout,
                      std::string& error);
// From "layout.ctl" in the working folder; a file or key that is missing is
// logged and leaves the defaults of mode 1.
TCombatLayout LoadCombatLayout(int mode);

}  // namespace orv
