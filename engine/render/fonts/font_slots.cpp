/*
 * Fills the seven global font slots from the control file in two passes: the first loads the
 * listed files into source font handles, the second reads the number each slot names and has the
 * painter prepare that font. FontSlotNames and the pointer array in FontSlotAt are matched by
 * position, so both must keep the same order. Failures leave as exceptions, and slots filled
 * before one keep their new values.
 */
#include "engine/render/fonts/font_slots.h"

#include "engine/core/control_file.h"
#include "engine/core/exceptions.h"
#include "engine/core/files.h"
#include "engine/render/fonts/source_font.h"
#include "engine/render/painter.h"

namespace orv {

const char* const FontSlotNames[FontSlotCount] = {
    "MainFont", "LargeFont", "HugeFont", "SmallFont", "NumericFont", "ConsoleFont", "MediumFont"};

TFontSlot& FontSlotAt(int index) {
    TFontSlot* const slots[FontSlotCount] = {&MainFont,    &LargeFont,   &HugeFont,  &SmallFont,
                                             &NumericFont, &ConsoleFont, &MediumFont};
    if (index < 0 || index >= FontSlotCount)
        throw ERangeError("Font slot " + std::to_string(index));
    return *slots[index];
}

void LoadGameFonts(const TControlFile& gameCtl, TPainter& painter, const std::string& folder) {
    const std::vector<std::string> files = gameCtl.ReadList("fonts\\fonts");
    if (files.size() > static_cast<size_t>(MaxSourceFonts)) {
        throw ERangeError("Font list: " + std::to_string(files.size()) + " files, at most " +
                          std::to_string(MaxSourceFonts));
    }
    // Entry 0 stays unused so that the numbers in the control file index directly: files[0] goes
    // to loaded[1].
    int loaded[MaxSourceFonts + 1] = {};
    for (size_t i = 0; i < files.size(); ++i) {
        const std::string name = "fonts\\" + files[i];
        const int handle = LoadSourceFont(folder.empty() ? name : JoinPath(folder, name));
        if (handle == 0) throw EError("Font not found: " + name);
        loaded[i + 1] = handle;
    }
    int prepared[MaxSourceFonts + 1] = {};
    for (int s = 0; s < FontSlotCount; ++s) {
        const std::string key = std::string("fonts\\") + FontSlotNames[s];
        const int k = gameCtl.ReadInt(key, 1);
        // With an empty list even the default 1 fails here.
        if (k < 1 || k > MaxSourceFonts || k > static_cast<int>(files.size())) {
            throw ERangeError(std::string("Font slot ") + FontSlotNames[s] + ": font " +
                              std::to_string(k) + " is not in the font list");
        }
        // Handle 0 means "not prepared yet", which works because PrepareFont returns 0 only on
        // failure.
        if (!prepared[k]) {
            prepared[k] = painter.PrepareFont(loaded[k], 0);
            if (!prepared[k])
                throw EError(std::string("Font slot ") + FontSlotNames[s] +
                             ": the painter has no room");
        }
        FontSlotAt(s) = {loaded[k], prepared[k]};
    }
}

}  // namespace orv
