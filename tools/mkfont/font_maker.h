// The font maker behind orvandel-mkfont: renders a TrueType (or any FreeType)
// font at a pixel size into a source font, one glyph for each code of the
// game's code page, with coverage in 16 levels, each glyph's drawn width one
// less than its advance (the text output adds 1 after every character) and
// identical glyphs stored once.
#pragma once

#include <string>

namespace orv {

enum class THinting { Normal, Light, None };

struct TFontMakerOptions {
    std::string input;        // the font file
    int size = 0;             // pixel size of the em, 4..120
    int border = 0;           // empty rows above and below the cell, 0..3 (the font's border)
    bool monospaced = false;  // every character advances alike, and nothing kerns
    THinting hinting = THinting::Light;
    double gamma = 1.0;  // coverage c becomes c^(1/gamma) before it is cut to 16 levels, 0.25..4
};

struct TFontMakerReport {
    int cellWidth = 0, cellHeight = 0;
    int ascent = 0;      // rows from the cell top (inside the border) to the baseline
    int glyphs = 0;      // distinct glyphs stored
    int missing = 0;     // codes the font has no character for (drawn as U+FFFD or "?")
    std::string family;  // the font's family and style
};

// The source font data. EError with a line that says what is wrong (options,
// an unreadable font, a glyph too large for the format).
std::string MakeSourceFont(const TFontMakerOptions& options, TFontMakerReport* report = nullptr);

}  // namespace orv
