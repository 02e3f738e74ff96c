// The layout of one line shared by TextOut and TextOutEx: where the line starts
// for its alignment, the letter spacing and the extra pixels of a justified line.
#pragma once

#include <cstdint>
#include <string>

#include "engine/render/fonts/font.h"

namespace orv {

struct TLineLayout {
    int x = 0;             // left edge of the line
    int spacing = 0;       // extra pixels after every character with a picture
    float charExtra = 0;   // justified lines without spaces: after every character
    float spaceExtra = 0;  // justified lines: after every space
    int width = 0;         // the line's width as laid out
};

// text is already translated; x is the caller's x for the alignment.
TLineLayout AlignLine(const TFont& font, const std::string& text, int x, uint8_t align,
                      int spacing);

}  // namespace orv
