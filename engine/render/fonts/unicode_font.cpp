/*
 * Parses a font file held in a string into glyph records and pixels, then answers glyph and width
 * queries. The constructor checks the glyph count and each pixel offset before storing them.
 * Lookups go through a 4096-entry index that they also rewrite, so even measuring text changes the
 * object.
 */
#include "engine/render/fonts/unicode_font.h"

#include "engine/core/exceptions.h"

namespace orv {

TUnicodeFont::TUnicodeFont(const std::string& data) {
    const auto byte = [&](size_t at) { return static_cast<uint8_t>(data[at]); };
    const auto int32 = [&](size_t at) {
        return static_cast<int32_t>(uint32_t{byte(at)} | uint32_t{byte(at + 1)} << 8 |
                                    uint32_t{byte(at + 2)} << 16 | uint32_t{byte(at + 3)} << 24);
    };
    if (data.size() < 32) throw EError("Damaged Unicode font: shorter than its header");
    // Bytes 5..27 are all the room there is before the glyph count at byte 28, hence the limit of
    // 23.
    const int nameLength = byte(4) > 23 ? 23 : byte(4);
    name_ = data.substr(5, nameLength);
    const int32_t count = int32(28);
    // Computed in 64 bits because a damaged count times 16 can overflow 32. With 100 glyphs the
    // pixels start at 1632.
    const int64_t pixelStart = 32 + int64_t{count} * 16;
    if (count < 0 || pixelStart > static_cast<int64_t>(data.size())) {
        throw EError("Damaged Unicode font: " + std::to_string(count) +
                     " glyphs do not fit in the file");
    }
    glyphs_.resize(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        const size_t at = 32 + static_cast<size_t>(i) * 16;
        TGlyphRecord& g = glyphs_[static_cast<size_t>(i)];
        g.code = static_cast<char16_t>(byte(at) | byte(at + 1) << 8);
        g.advance = byte(at + 6);
        const int64_t offset = int64_t{int32(at + 12)} - pixelStart;
        if (offset < 0 || offset > static_cast<int64_t>(data.size()) - pixelStart) {
            throw EError("Damaged Unicode font: the pixels of glyph " + std::to_string(i) +
                         " lie outside the file");
        }
        g.offset = static_cast<int32_t>(offset);
        // Codes with equal low 12 bits share an entry and the later record takes it: 0x0041 and
        // 0x1041 both use entry 0x041.
        index_[g.code & 0xFFF] = i;
    }
    pixels_.assign(data.begin() + pixelStart, data.end());
}

int TUnicodeFont::FindGlyph(char16_t code) {
    if (glyphs_.empty()) return -1;
    int& entry = index_[code & 0xFFF];
    // An entry that was never filled is 0 and so points at record 0; comparing the code exposes
    // both that case and a shared entry.
    if (glyphs_[static_cast<size_t>(entry)].code == code) return entry;
    for (size_t i = 0; i < glyphs_.size(); ++i) {
        if (glyphs_[i].code == code) {
            entry = static_cast<int>(i);
            return entry;
        }
    }
    // A miss is not remembered, so each lookup of an absent character scans all the records.
    return 0;
}

int TUnicodeFont::TextWidth(const std::u16string& text) {
    int w = 0;
    for (char16_t c : text) {
        const int g = FindGlyph(c);
        if (g >= 0) w += glyphs_[static_cast<size_t>(g)].advance;
    }
    return w;
}

}  // namespace orv
