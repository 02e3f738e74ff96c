// The fonts' part of the demo scene: the game's fonts, loaded from game.ctl the
// way start-up loads them, each slot font writing a line below the cells.
#pragma once

#include <string>

#include "engine/render/dx_painter.h"

namespace orv {

// Installs the text output into the painter, loads the fonts of dataFolder +
// "/game.ctl" from dataFolder and adds a section for each font slot.
void AddFontSections(TDXPainter8& painter, const std::string& dataFolder);

}  // namespace orv
