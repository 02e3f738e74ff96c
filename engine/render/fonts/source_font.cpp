/*
 * Reads font files into memory, checks them and keeps them in one table behind a lock. A file
 * passes from LoadSourceFont to RegisterSourceFont, whose TSourceFont constructor rejects bad
 * layouts before anything enters the table. SourceFont hands out shared pointers, so a font in use
 * survives ResetSourceFonts. TSourceFontBuilder produces data in the layout that the constructor
 * accepts.
 */
#include "engine/render/fonts/source_font.h"

#include <fstream>
#include <sstream>

#include "engine/core/exceptions.h"
#include "engine/core/files.h"
#include "engine/core/lock.h"
#include "engine/core/message_box.h"
#include "engine/core/text_utils.h"

namespace orv {
namespace {

// Reads the lowest byte first. The cast to uint8_t matters where char is signed: a byte of 0xFF
// would otherwise set all higher bits. The caller must make sure four bytes exist at the position.
int32_t ReadInt32(const std::string& d, size_t at) {
    uint32_t v = 0;
    for (int k = 3; k >= 0; --k)
        v = v << 8 | static_cast<uint8_t>(d[at + k]);
    return static_cast<int32_t>(v);
}

// Entry 0 of fonts stays empty, so a font's number is its index.
struct TSourceTable {
    TMyCriticalSection lock{"SourceFonts"};
    std::shared_ptr<const TSourceFont> fonts[MaxSourceFonts + 1];  // guarded by lock; 1..20
    int count = 0;                                                 // guarded by lock
    int last = 0;                                                  // guarded by lock
};
TSourceTable& Table() {
    static TSourceTable table;
    return table;
}

}  // namespace

TSourceFont::TSourceFont(std::string data) : data_(std::move(data)) {
    const auto fail = [](const std::string& why) { throw EError("Damaged font data: " + why); };
    // Must come first, because the checks below already read header bytes.
    if (data_.size() < SourceFontHeaderBytes) {
        fail("only " + std::to_string(data_.size()) + " bytes, shorter than the header");
    }
    if (CellHeight() == 0 || CellWidth() == 0) fail("empty glyph cell");
    bytesPerGlyph_ = ReadInt32(data_, 24);
    const int64_t glyphBytes = int64_t{CellHeight()} * RowBytes();
    // A larger value is allowed and leaves padding between glyphs; a smaller one would make them
    // overlap. Zero and negative values fail here as well, since a cell has at least one byte.
    if (bytesPerGlyph_ < glyphBytes) {
        fail(std::to_string(bytesPerGlyph_) + " bytes per glyph for a cell of " +
             std::to_string(glyphBytes));
    }
    for (int code = 32; code <= 255; ++code) {
        // Worked out in 64 bits, because a large size from the file times the glyph index could
        // overflow an int. For a cell of 10 x 16 without padding, glyph 3 ends at 480 + 3 x 80 +
        // 80 = 800. Padding after the last glyph may be absent.
        const int64_t end =
            SourceFontHeaderBytes + int64_t{GlyphIndex(code)} * bytesPerGlyph_ + glyphBytes;
        if (end > static_cast<int64_t>(data_.size())) {
            fail("glyph " + std::to_string(GlyphIndex(code)) + " of code " + std::to_string(code) +
                 " lies past the end");
        }
    }
}

int TSourceFont::Pixel(int glyph, int row, int x) const {
    // PrepareFont reads as many columns as the advance, which may be wider than the cell; those
    // extra columns come out as 0.
    if (row < 0 || row >= CellHeight() || x < 0 || x >= CellWidth()) return 0;
    const size_t at = SourceFontHeaderBytes + static_cast<size_t>(glyph) * bytesPerGlyph_ +
                      static_cast<size_t>(row) * RowBytes() + x / 2;
    const uint8_t b = static_cast<uint8_t>(data_[at]);
    // A byte of 0xA3 holds 3 for the even pixel and 10 for the odd one.
    return x % 2 ? b >> 4 : b & 15;
}

// Tests whole bytes, thus pixels in pairs. Unlike in Pixel the row is not checked, so the caller
// must keep it inside the cell.
bool TSourceFont::RowEmpty(int glyph, int row, int n) const {
    if (n > RowBytes()) n = RowBytes();
    const size_t at = SourceFontHeaderBytes + static_cast<size_t>(glyph) * bytesPerGlyph_ +
                      static_cast<size_t>(row) * RowBytes();
    for (int k = 0; k < n; ++k) {
        if (data_[at + k] != 0) return false;
    }
    return true;
}

// The result 0 stands for a file that did not open, a failed read and a full table alike;
// LoadGameFonts turns it into an exception.
int LoadSourceFont(const std::string& path) {
    const std::string name = SlashesToBackslashes(path);
    std::ifstream file(ResolvePath(name), std::ios::binary);
    if (!file) return 0;
    std::unique_ptr<std::string> data;
    try {
        std::ostringstream bytes;
        bytes << file.rdbuf();
        if (file.bad()) throw EError("read error");
        data = std::make_unique<std::string>(bytes.str());
    } catch (const std::exception& e) {
        ShowErrorBox("E1: " + ExceptionMessage(e) + " file " + path);
        return 0;
    }
    try {
        return RegisterSourceFont(std::move(data));
    } catch (const EError& e) {
        const std::string& text = e.Text();
        const std::string prefix = "Damaged font data: ";
        // The prefix is cut off so that the message does not say twice that the font is damaged.
        throw EError(
            "Damaged font file " + path + ": " +
            (text.compare(0, prefix.size(), prefix) == 0 ? text.substr(prefix.size()) : text));
    }
}

int RegisterSourceFont(std::unique_ptr<std::string> data) {
    if (!data) throw EError("Invalid font pointer");
    // Built before the lock is taken: bad data throws without using up an entry, and other threads
    // do not wait during the check.
    auto font = std::make_shared<const TSourceFont>(std::move(*data));
    TSourceTable& t = Table();
    TLockGuard guard(t.lock);
    if (t.count >= MaxSourceFonts) return 0;
    // Counting up first puts the first font in entry 1, with handle 101.
    t.fonts[++t.count] = std::move(font);
    t.last = t.count;
    return t.count + SourceFontHandleBase;
}

std::shared_ptr<const TSourceFont> SourceFont(int handle) {
    // 100 itself is not reduced and then fails the range check, so it gives no font. A number not
    // yet registered gives an empty pointer.
    if (handle > SourceFontHandleBase) handle -= SourceFontHandleBase;
    if (handle < 1 || handle > MaxSourceFonts) return nullptr;
    TSourceTable& t = Table();
    TLockGuard guard(t.lock);
    return t.fonts[handle];
}

int LastSourceFont() {
    TSourceTable& t = Table();
    TLockGuard guard(t.lock);
    return t.last;
}

// Numbering starts again at 1, so a handle kept from before would name whatever font is registered
// next.
void ResetSourceFonts() {
    TSourceTable& t = Table();
    TLockGuard guard(t.lock);
    for (auto& f : t.fonts)
        f.reset();
    t.count = t.last = 0;
}

TSourceFontBuilder::TSourceFontBuilder(int cellWidth, int cellHeight, int border, bool noKerning)
    : cellWidth_(cellWidth), cellHeight_(cellHeight), border_(border), noKerning_(noKerning) {
    // Each size is stored in one header byte and the border in two bits, hence the limits.
    if (cellWidth < 1 || cellWidth > 255 || cellHeight < 1 || cellHeight > 255 || border < 0 ||
        border > 3) {
        throw EError("Font builder: cell of " + std::to_string(cellWidth) + " x " +
                     std::to_string(cellHeight) + " or border " + std::to_string(border) +
                     " out of range");
    }
}

int TSourceFontBuilder::AddGlyph(const std::vector<uint8_t>& pixels) {
    // The map stores a glyph index in one byte, so 255 is the last usable index.
    if (glyphs_.size() >= 256) throw EError("Font builder: more than 256 glyphs");
    if (pixels.size() != static_cast<size_t>(cellWidth_) * cellHeight_) {
        throw EError("Font builder: a glyph needs " + std::to_string(cellWidth_ * cellHeight_) +
                     " pixels");
    }
    glyphs_.push_back(pixels);
    return static_cast<int>(glyphs_.size()) - 1;
}

// The glyph may be added later. If it is still absent at Build, the TSourceFont constructor
// rejects the data because that glyph lies past the end. Codes never mapped point to glyph 0 with
// advance 0.
void TSourceFontBuilder::Map(int code, int glyph, int advance) {
    if (code < 32 || code > 255 || glyph < 0 || glyph > 255 || advance < 0 || advance > 255) {
        throw EError("Font builder: code, glyph or advance out of range");
    }
    map_[code] = static_cast<uint8_t>(glyph);
    advance_[code] = static_cast<uint8_t>(advance);
}

std::string TSourceFontBuilder::Build() const {
    const int rowBytes = (cellWidth_ + 1) / 2;
    const int bytesPerGlyph = rowBytes * cellHeight_;
    std::string out(SourceFontHeaderBytes + glyphs_.size() * bytesPerGlyph, '\0');
    for (int c = 32; c <= 255; ++c) {
        out[c] = static_cast<char>(map_[c]);
        // Code 32 lands on byte 256 and code 255 on byte 479, right before the first glyph.
        out[224 + c] = static_cast<char>(advance_[c]);
    }
    out[20] = static_cast<char>(cellHeight_);
    out[21] = static_cast<char>(cellWidth_);
    out[22] = static_cast<char>((border_ & 3) | (noKerning_ ? SourceFontNoKerning : 0));
    for (int k = 0; k < 4; ++k)
        out[24 + k] = static_cast<char>(bytesPerGlyph >> (8 * k) & 0xFF);
    for (size_t g = 0; g < glyphs_.size(); ++g) {
        for (int y = 0; y < cellHeight_; ++y) {
            for (int x = 0; x < cellWidth_; ++x) {
                // Masked so that a value above 15 cannot spill into the neighbouring pixel's half
                // of the byte.
                const uint8_t v = glyphs_[g][static_cast<size_t>(y) * cellWidth_ + x] & 15;
                char& b = out[SourceFontHeaderBytes + g * bytesPerGlyph +
                              static_cast<size_t>(y) * rowBytes + x / 2];
                // Two pixels are merged into one byte with OR, which relies on the string having
                // been filled with zeros.
                b = static_cast<char>(static_cast<uint8_t>(b) | (x % 2 ? v << 4 : v));
            }
        }
    }
    return out;
}

}  // namespace orv
