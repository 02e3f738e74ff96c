// The mage portraits "images\faces\face" + n, counted at start-up: numbered
// from 1 without gaps (a gap ends the search), at most 100. The new-game window,
// the combat screen and the lobby draw them.
#pragma once

#include <string>

namespace orv {

class TDxManagedTexture;
class TDxTextureMan;

constexpr int MaxPortraits = 100;

// Finds and loads the portraits into the texture manager; returns how many.
// "face1" never takes "face10.png": the name must be "face" + n + "." + extension.
int LoadPortraits(TDxTextureMan& manager);
// The file names such a search finds in a folder (for tests and tools).
int CountPortraitFiles(const std::string& folder);

int PortraitCount();
// Portrait 1..PortraitCount(), or null outside that range.
TDxManagedTexture* Portrait(int n);
// Frees nothing (the texture manager owns the pictures); forgets them.
void ForgetPortraits();

}  // namespace orv
