// Painter fonts: TFont holds a glyph entry for each character code, the cell
// height, the border and the picture that holds the glyphs. Kerning between two
// glyphs comes from their edge profiles (8 bands of 2 bits per edge).
#pragma once

#include <cstdint>

#include "engine/render/texture_manager.h"

namespace orv {

struct TGlyph {
    uint8_t yOffset = 0;  // rows between the cell top and the first drawn row
    uint8_t width = 0;    // advance (and drawn width) in pixels
    uint8_t height = 0;   // drawn rows
    uint8_t reserved = 0;
    uint16_t leftProfile =
        0;  // band b (0 = top) in bits 2b..2b+1: nearly empty columns at the left edge
    uint16_t rightProfile = 0;  // the same at the right edge
    uint16_t texX1 = 0, texY1 = 0, texX2 = 0,
             texY2 = 0;  // place in the picture, right and bottom exclusive

    bool HasPicture() const { return texX1 != 0 || texX2 != 0; }
};

constexpr int MaxFonts = 32;

struct TFont {
    TGlyph glyphs[256];  // by character code; 0..31 stay empty
    int32_t height = 0;  // cell height
    int32_t border = 0;  // 0..3
    TDxManagedTexture* texture = nullptr;
    bool ownsTexture = false;  // loaded from files: the picture is this font's alone
};

// Characters whose glyphs get kerning profiles: ( ) , . / 0-9 < > ? A-Z [ \ ] a-z and 192..255.
bool IsKerningCode(uint8_t code);

// The pixels two glyphs may move together: at most 3, at most a quarter of
// either width, and in no band more than the empty columns facing each other.
inline int Kerning(const TGlyph& c, const TGlyph& d) {
    int k = 3;
    for (int b = 0; b < 8; ++b) {
        const int pair = (c.rightProfile >> (2 * b) & 3) + (d.leftProfile >> (2 * b) & 3);
        if (pair < k) k = pair;
    }
    if (c.width / 4 < k) k = c.width / 4;
    if (d.width / 4 < k) k = d.width / 4;
    return k;
}

}  // namespace orv
