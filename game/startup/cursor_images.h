// The "cursors\" images: names the host's cursor table uses ("cursors\default",
// "cursors\hand", ...), whose drawing makes that cursor the window system's.
#pragma once

namespace orv {

// Registers the drawer with the image manager (once).
void RegisterCursorImages();
// Forgets the loaded cursors (shutdown, before the window layer ends).
void ReleaseCursorImages();

}  // namespace orv
