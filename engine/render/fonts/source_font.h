// Source fonts: files of 4-bit glyph bitmaps that start-up loads from "fonts\"
// and PrepareFont packs into textures. TSourceFont checks a file's layout once
// so that every later read stays inside it; the table holds at most 20 fonts
// (handles 101..120) for the life of the program. TSourceFontBuilder writes the
// format (the font maker and the tests use it).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orv {

// Layout: bytes 0..255 map each code to a glyph index; inside the unused codes
// 0..31 lie the cell height (byte 20), cell width (21), flags (22: bits 0-1 the
// border, bit 2 no kerning, for monospaced fonts) and the bytes per glyph
// (24..27, int32). Bytes 256..479 hold the
// advance of codes 32..255, glyph g starts at 480 + g x bytes per glyph: cell
// height rows of (cell width + 1) div 2 bytes, the even pixel in the low nibble.
constexpr int SourceFontHeaderBytes = 480;
constexpr int SourceFontNoKerning = 0x4;

class TSourceFont {
public:
    // EError "Damaged font data: " + what is wrong.
    explicit TSourceFont(std::string data);

    uint8_t GlyphIndex(int code) const { return static_cast<uint8_t>(data_[code & 255]); }
    int CellHeight() const { return static_cast<uint8_t>(data_[20]); }
    int CellWidth() const { return static_cast<uint8_t>(data_[21]); }
    int Flags() const { return static_cast<uint8_t>(data_[22]); }
    int Border() const { return Flags() & 3; }
    int BytesPerGlyph() const { return bytesPerGlyph_; }
    int RowBytes() const { return (CellWidth() + 1) / 2; }
    // Advance of codes 32..255 (0 for others).
    int Advance(int code) const {
        return code >= 32 && code <= 255 ? static_cast<uint8_t>(data_[224 + code]) : 0;
    }
    // 4-bit value of pixel x of a cell row of glyph g (a glyph some code maps to);
    // 0 outside the cell.
    int Pixel(int glyph, int row, int x) const;
    // Whether the first n bytes of a cell row are all zero (n is clipped to the row).
    bool RowEmpty(int glyph, int row, int n) const;
    const std::string& Data() const { return data_; }

private:
    std::string data_;
    int bytesPerGlyph_ = 0;
};

constexpr int MaxSourceFonts = 20;
constexpr int SourceFontHandleBase = 100;

// Reads the file ("/" and "\" both separate folders; any case) and registers
// it. A file that cannot be opened gives 0; a file whose content is damaged
// raises EError "Damaged font file " + path + ": " + what is wrong; any other
// failure while reading shows the error box "E1: " + message + " file " + path
// and gives 0.
int LoadSourceFont(const std::string& path);
// Registers font data: EError "Invalid font pointer" without data, EError
// "Damaged font data: ..." for a bad layout; 0 when 20 fonts are registered,
// otherwise the handle (number + 100).
int RegisterSourceFont(std::unique_ptr<std::string> data);
// The font of a handle (101..120, or its number 1..20), or none.
std::shared_ptr<const TSourceFont> SourceFont(int handle);
// Number of the font registered last (0: none).
int LastSourceFont();
// Forgets every source font (module end, tests).
void ResetSourceFonts();

// Builds source font data. Glyph bitmaps are given as rows of 4-bit values.
class TSourceFontBuilder {
public:
    TSourceFontBuilder(int cellWidth, int cellHeight, int border = 0, bool noKerning = false);
    // Adds a glyph of cellHeight x cellWidth values 0..15 (row by row); returns its index.
    int AddGlyph(const std::vector<uint8_t>& pixels);
    // Maps a code (32..255) to a glyph with its advance.
    void Map(int code, int glyph, int advance);
    int GlyphCount() const { return static_cast<int>(glyphs_.size()); }
    std::string Build() const;

private:
    int cellWidth_, cellHeight_, border_;
    bool noKerning_;
    std::vector<std::vector<uint8_t>> glyphs_;
    uint8_t map_[256] = {};
    uint8_t advance_[256] = {};
};

}  // namespace orv
