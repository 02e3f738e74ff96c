// A drawer of the image manager for plain pictures: names under its prefix
// ("images\" by default) load the picture file of that name on first use and
// draw it at a position, stretched to a size when one is given. Used for the
// UI picture controls and scene backgrounds.
#pragma once

#include <string>

namespace orv {

// Pictures load through the program-wide texture manager (packed, reserve
// 512 x 512) and draw with the program-wide painter. A picture that cannot be
// loaded raises its loading error from FindImage.
void RegisterPictureDrawer(const std::string& prefix = "images\\");

}  // namespace orv
