// Fonts of 16-bit characters, loaded and measured (nothing in the game draws
// with them yet). A file: a 32-byte header (byte 4 a short string with the
// font's name, bytes 28..31 the glyph count n), n 16-byte glyph records (bytes
// 0-1 the code, byte 6 the advance, bytes 12..15 the offset of its pixels in
// the file), then the pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orv {

class TUnicodeFont {
public:
    // EError "Damaged Unicode font: " + what is wrong.
    explicit TUnicodeFont(const std::string& data);

    const std::string& Name() const { return name_; }
    int GlyphCount() const { return static_cast<int>(glyphs_.size()); }
    // The record of a character: through the index entry (code and 0xFFF) when
    // it holds the code, else by a search from the first (the entry is then
    // updated); record 0 for a character the font lacks, -1 in an empty font.
    int FindGlyph(char16_t code);
    // Sum of the advances of the characters' glyphs.
    int TextWidth(const std::u16string& text);

    struct TGlyphRecord {
        char16_t code = 0;
        uint8_t advance = 0;
        int32_t offset = 0;  // of its pixels, from the start of the pixel data
    };
    const TGlyphRecord& Glyph(int record) const { return glyphs_[record]; }

private:
    std::string name_;
    std::vector<TGlyphRecord> glyphs_;
    std::vector<uint8_t> pixels_;
    int index_[4096] = {};
};

constexpr int MaxUnicodeFonts = 32;

}  // namespace orv
