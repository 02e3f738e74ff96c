// The seven font slots every screen draws with, filled at start-up from the
// "fonts" section of game.ctl: "fonts" lists the font files under "fonts\",
// and each slot names its file by number in that list (from 1, default 1).
// Each slot keeps the loaded source font and the painter font made from it;
// screens select a slot with painter.SetFont(MainFont.font).
#pragma once

#include <string>

namespace orv {

class TControlFile;
class TPainter;

struct TFontSlot {
    int sourceFont = 0;  // source font handle (101..120)
    int font = 0;        // painter font (1..32)
};

inline TFontSlot MainFont, LargeFont, HugeFont, SmallFont, NumericFont, ConsoleFont, MediumFont;

constexpr int FontSlotCount = 7;
// Slot names, in the order they are read: "MainFont", "LargeFont", ...
extern const char* const FontSlotNames[FontSlotCount];
// The slot of a position in that order.
TFontSlot& FontSlotAt(int index);

// Loads every file of "fonts\fonts" from folder + "fonts\" and prepares the
// font of each slot (a font several slots share is prepared once). EError
// "Font not found: fonts\" + name for a file that is missing; ERangeError for
// more than 20 files or a slot number outside 1..20 or past the list; the
// errors of LoadSourceFont and PrepareFont otherwise.
void LoadGameFonts(const TControlFile& gameCtl, TPainter& painter, const std::string& folder = "");

}  // namespace orv
