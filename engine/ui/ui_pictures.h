// Pictures named "images\..." for the interface: the picture control draws
// "images\" + its name and a scene its background through the image manager.
// The drawer loads a picture on first use and draws it at the asked size; a
// picture that cannot be loaded is logged once and draws nothing.
#pragma once

namespace orv {

// Registers the "images\" drawer with the image manager (InitUI does it once).
void RegisterUIPictureDrawer();

}  // namespace orv
