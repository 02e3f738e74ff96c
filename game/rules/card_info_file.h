// The card data file "cardinfo.dat": a text override of the catalogue in use,
// read once when the duel screen loads. Online duels ignore it (they play
// with the compiled catalogue).
#pragma once

#include <string>

namespace orv {

// Reads the file over the catalogue in use; false when it cannot be read.
// Each failing line is logged as "Error in cardinfo, line " + n + ": " + message.
bool LoadCardInfo(const std::string& path = "cardinfo.dat");

// The same over text already in memory; returns the number of failing lines.
int LoadCardInfoText(const std::string& text);

}  // namespace orv
