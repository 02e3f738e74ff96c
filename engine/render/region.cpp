/*
 * Loads a BMP mask and answers whether a point falls on a set bit. Both constructors end in Read,
 * which checks the header and the file length before it stores sizes and rows; TestPoint then
 * undoes the scale and looks up one bit. A failed read throws out of the constructor, so no
 * half-filled region is left behind.
 */
#include "engine/render/region.h"

#include "engine/core/exceptions.h"
#include "engine/core/files.h"

namespace orv {
namespace {

uint32_t U32(const std::string& b, size_t at) {
    // char may be signed, so the bytes pass through uint8_t; the caller makes sure that four bytes
    // exist at this offset.
    return uint32_t{static_cast<uint8_t>(b[at])} | uint32_t{static_cast<uint8_t>(b[at + 1])} << 8 |
           uint32_t{static_cast<uint8_t>(b[at + 2])} << 16 |
           uint32_t{static_cast<uint8_t>(b[at + 3])} << 24;
}

}  // namespace

TBitmapRegion::TBitmapRegion(const std::string& fileName, uint8_t s) : scale(s) {
    std::string bytes;
    try {
        bytes = ReadWholeFile(ResolvePath(fileName));
    } catch (const TBaseException& e) {
        throw EError(fileName + " - cannot read mask: " + e.Text());
    }
    Read(fileName, bytes);
}

TBitmapRegion::TBitmapRegion(const std::string& name, const std::string& fileBytes, uint8_t s)
    : scale(s) {
    Read(name, fileBytes);
}

void TBitmapRegion::Read(const std::string& name, const std::string& b) {
    auto fail = [&](const std::string& why) { throw EError(name + " - cannot read mask: " + why); };
    // 32 bytes cover the header fields read below, the last of which ends at byte 29.
    if (b.size() < 32 || b[0] != 'B' || b[1] != 'M') fail("not a BMP file");
    const uint32_t offset = U32(b, 10);
    const int32_t w = static_cast<int32_t>(U32(b, 18));
    const int32_t h = static_cast<int32_t>(U32(b, 22));
    const int bits = static_cast<uint8_t>(b[28]) | static_cast<uint8_t>(b[29]) << 8;
    // Top-down masks (negative height) and other depths are not masks of this program.
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384 || bits < 1 || bits > 32) fail("bad size");
    // BMP rows are padded to 4 bytes: 33 one-bit pixels take 8.
    rowSize = static_cast<int32_t>((int64_t{bits} * w + 31) / 32 * 4);
    const uint64_t need = uint64_t{static_cast<uint32_t>(rowSize)} * static_cast<uint32_t>(h);
    // The offset is compared first so that the subtraction cannot wrap.
    if (offset > b.size() || b.size() - offset < need) fail("file is truncated");
    maskWidth = w;
    maskHeight = h;
    // Scale 0 counts as 1, matching TestPoint, which divides only above 1.
    const int sc = scale < 1 ? 1 : scale;
    width = w * sc;
    height = h * sc;
    rows_.assign(b.begin() + offset, b.begin() + offset + static_cast<ptrdiff_t>(need));
}

bool TBitmapRegion::TestPoint(int x, int y) const {
    x -= 1;
    y -= 1;
    if (x < 0 || y < 0 || x >= width || y >= height) return false;
    if (scale > 1) {
        x /= scale;
        y /= scale;
    }
    if (x >= maskWidth || y >= maskHeight) return false;
    // The top row is stored last, and the leftmost pixel is the highest bit: x 10 is bit 5 of byte
    // 1 in its row.
    const size_t at = static_cast<size_t>(maskHeight - 1 - y) * rowSize + x / 8;
    return (rows_[at] >> (7 - x % 8)) & 1;
}

}  // namespace orv
