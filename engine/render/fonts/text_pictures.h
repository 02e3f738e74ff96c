// Texts inside text-described pictures: written straight from two source fonts
// into the picture's pixels, centred on their x with their top at y. Nothing in
// the game sets the fonts; until they are set such pictures fail with
// "TXT: undefined fonts".
#pragma once

namespace orv {

// Source font handles (101..120 or 1..20) for plain texts and for texts that
// began with "!"; 0 for either forgets both.
void SetTextPictureFonts(int normal, int alternate);

}  // namespace orv
