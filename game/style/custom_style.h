// The game's custom UI style: buttons drawn from pictures with hover fading,
// pressed, focused, default and disabled looks and styled captions; edit
// boxes on a picture; vertical scroll bars with a textured thumb; skinned
// windows' backgrounds. Scripts configure it through the object "CustomStyle"
// (Scripts\InitStyles.txt at start-up).
#pragma once

#include <string>

namespace orv {

class TStyleGroups;
class TUIControl;

// Remembers the picture folder (adding a trailing "\"), loads the scroll-bar
// pictures "scrolltex", "scroll_top" and "scroll_bottom" from it, registers
// the style routine as style number and the script object "CustomStyle".
// Start-up calls it with "images\cstyle\" and 1.
void InitCustomStyle(const std::string& folder, int number);
// Unregisters the object and frees the pictures (module end, tests).
void DoneCustomStyle();

// The style's groups and pictures (guarded by the UI lock).
TStyleGroups& CustomStyleGroups();

// The drawing routine (with UIPainter(), the UI lock held).
void CustomStyleRoutine(TUIControl& control);

// Hover levels grow and shrink by opacity x this / time per drawn frame.
constexpr int HoverStepMs = 20;

}  // namespace orv
