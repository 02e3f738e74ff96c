/*
 * Loads the game's fonts into the painter and registers one demo row for each font slot. The rows
 * are only drawn later, by DrawDemoScene, so this has to run first.
 */
#include "tools/picture/font_demo.h"

#include <algorithm>

#include "engine/core/control_file.h"
#include "engine/core/files.h"
#include "engine/render/fonts/font_slots.h"
#include "engine/render/fonts/text_output.h"
#include "tools/picture/demo_scene.h"

namespace orv {

void AddFontSections(TDXPainter8& painter, const std::string& dataFolder) {
    InstallFonts(painter);
    TControlFile gameCtl(JoinPath(dataFolder, "game.ctl"));
    LoadGameFonts(gameCtl, painter, dataFolder);
    for (int i = 0; i < FontSlotCount; ++i) {
        const TFontSlot slot = FontSlotAt(i);
        painter.SetFont(slot.font);
        const int height = painter.FontHeight();
        std::string label = FontSlotNames[i];
        label = label.substr(0, label.size() - 4);  // "MainFont" -> "Main"
        const std::string text =
            std::string(FontSlotNames[i]) + " (lines of " + std::to_string(height) +
            "): Two mages duel behind their towers - \xC5sa, Zo\xEB, 1234567890 \x80";
        AddDemoSection(
            label,
            [slot, text, height](TDXPainter8& p, TDxTextureMan&, const TRect& area) {
                // Runs after the loop has ended, so slot, text and height are captured as copies.
                // The font is set again because the painter holds whichever was set last.
                p.SetFont(slot.font);
                p.TextOut(area.left, area.top + (area.Height() - height) / 2, 0xFFF0E0C0, text, 0,
                          0);
            },
            std::max(26, height + 6));
    }
}

}  // namespace orv
