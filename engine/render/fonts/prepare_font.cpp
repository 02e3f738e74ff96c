// PrepareFont: trims every glyph of a source font to its drawn rows, packs the
// glyphs tallest first into shelves of a shared 256 x 1024 texture and works
// out the edge profiles that kerning uses.
#include <algorithm>
#include <cstring>

#include "engine/core/exceptions.h"
#include "engine/core/log.h"
#include "engine/render/fonts/source_font.h"
#include "engine/render/fonts/text_output.h"
#include "engine/render/texture_formats.h"

namespace orv {
namespace {

// Place of a glyph's top left texel; glyph is the index in the source font, not a character code.
struct TPacked {
    int glyph = 0;
    int x = 0, y = 0;
};

// Shelf packing from row s: the places of the glyphs (in order) and the rows used from s.
int LayoutGlyphs(const std::vector<int>& order, const int* width, const int* rows, int gap, int s,
                 std::vector<TPacked>& places) {
    places.clear();
    if (order.empty()) return 0;
    // The order is tallest first, so the first glyph of a shelf sets the height for the whole
    // shelf.
    int x = gap + 1, y = s + gap + 1, rowH = rows[order[0]];
    for (int g : order) {
        // With gap 0 and glyphs 100 wide, x runs 1, 102, 203; the third would end at 303, so it
        // opens a new shelf at x = 1.
        if (x + width[g] + gap >= GlyphTextureWidth) {
            x = gap + 1;
            y += rowH + 2 * gap + 1;
            rowH = rows[g];
        }
        places.push_back({g, x, y});
        x += width[g] + 2 * gap + 1;
    }
    // The start row cancels out, so the result is the same for every s. One shelf of 10 rows with
    // gap 0 gives 12: the glyph rows and one free row on either side.
    return y + rowH + 1 - s;
}

// A texel of the glyph texture: white with the coverage as alpha.
void PutTexel(const TRawImage& raw, int x, int y, int v) {
    uint8_t* p = raw.Row(y);
    if (raw.pixelFormat == FmtA4R4G4B4) {
        // Coverage goes to the top four bits and the colour bits are all set: 8 gives 0x8FFF.
        const uint16_t t = static_cast<uint16_t>(v * 4096 + 0xFFF);
        p[x * 2] = static_cast<uint8_t>(t);
        p[x * 2 + 1] = static_cast<uint8_t>(t >> 8);
    } else {
        // Times 17 spreads 0..15 over 0..255, so 15 becomes 255 and 8 becomes 136.
        const uint32_t t = static_cast<uint32_t>(v * 17) << 24 | 0xFFFFFFu;
        std::memcpy(p + x * 4, &t, 4);
    }
}

}  // namespace

// PrepareFont stores edge profiles only for these codes; the others keep profile 0.
bool IsKerningCode(uint8_t c) {
    return c == '(' || c == ')' || c == ',' || c == '.' || c == '/' || (c >= '0' && c <= '9') ||
           c == '<' || c == '>' || c == '?' || (c >= 'A' && c <= 'Z') || c == '[' || c == '\\' ||
           c == ']' || (c >= 'a' && c <= 'z') || c >= 192;
}

// Claims a free font slot, trims and measures the glyphs, lays them out once to learn the height,
// picks a texture with room, then lays them out again at the real row and copies the pixels.
// Returns 0 when no slot is free; any later failure releases the slot and raises EError. The lock
// is held throughout, since the shared texture and its row count change here.
int TFontOutput::PrepareFont(TPainter&, int sourceFont, int gap) {
    // Accepts a handle or a plain number: 103 and 3 both mean font 3.
    const int k =
        sourceFont > SourceFontHandleBase ? sourceFont - SourceFontHandleBase : sourceFont;
    TLockGuard guard(lock_);
    const int slot = FreeSlot();
    if (slot == 0) return 0;
    fonts_[slot] = std::make_unique<TFont>();
    TFont& font = *fonts_[slot];
    try {
        const std::shared_ptr<const TSourceFont> source = SourceFont(k);
        if (!source) throw EError("no source font " + std::to_string(sourceFont));
        if (gap < 0 || gap > 32) throw EError("gap " + std::to_string(gap) + " outside 0..32");
        const TSourceFont& src = *source;
        const int cellH = src.CellHeight();

        // Each glyph is trimmed once, with the advance of the lowest code that uses it.
        bool seen[256] = {};
        int width[256] = {}, top[256] = {}, rows[256];
        std::fill(std::begin(rows), std::end(rows), cellH);
        for (int c = 32; c <= 255; ++c) {
            const int g = src.GlyphIndex(c);
            if (seen[g]) continue;
            seen[g] = true;
            width[g] = src.Advance(c);
            // A byte holds two pixels, so an advance of 7 tests 4 bytes. Pixels past those bytes
            // do not keep a row alive, and at least one byte is tested even for advance 0.
            const int n = std::max(1, (width[g] + 1) / 2);
            // A blank glyph ends with rows 0, which also stops the loop below. In a cell of 16
            // with drawing in rows 3..10, this loop leaves top 3 and rows 13, and the next one
            // takes off the five empty rows below, leaving 8.
            while (rows[g] > 0 && src.RowEmpty(g, top[g], n)) {
                ++top[g];
                --rows[g];
            }
            for (int r = cellH - 1; rows[g] > 0 && src.RowEmpty(g, r, n); --r)
                --rows[g];
        }
        // Height of a profile band, rounded up so that a cell never needs more than 8: a cell of
        // 16 gives bands of 3 rows, numbered 0..5, and one of 255 gives bands of 32, numbered
        // 0..7.
        const int bh = cellH / 8 + 1;

        std::vector<int> order;
        // Blank glyphs and those without advance take no texture space; their codes keep texture
        // coordinates they were created with.
        for (int g = 0; g < 256; ++g) {
            if (seen[g] && rows[g] > 0 && width[g] > 0) order.push_back(g);
        }
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return rows[a] > rows[b]; });
        for (int g : order) {
            // LayoutGlyphs does not check a glyph that opens a shelf, so the width must be limited
            // here. With gap 0 the widest allowed is 254, which leaves one free column on each
            // side.
            if (width[g] + 2 * gap + 2 > GlyphTextureWidth) {
                throw EError("glyph " + std::to_string(g) + " is " + std::to_string(width[g]) +
                             " pixels wide, more than a glyph texture holds");
            }
        }
        std::vector<TPacked> places;
        // A trial run from row 0, needed for its row count; the places are computed again once the
        // start row is known.
        const int count = LayoutGlyphs(order, width, rows, gap, 0, places);
        if (count > GlyphTextureHeight) {
            throw EError("the glyphs need " + std::to_string(count) +
                         " rows, more than a glyph texture holds");
        }

        int s = 0;
        // Fonts share the current texture while rows remain. When they run out a new one takes its
        // place here, and earlier fonts still point to theirs through font.texture.
        if (fontTexture_ && fontTextureRows_ + count < GlyphTextureHeight) {
            s = fontTextureRows_;
            fontTexture_->Lock(0);
        } else {
            TDxManagedTexture* texture = nullptr;
            try {
                const uint8_t format =
                    CurrentFormatSupport().texture[FmtA4R4G4B4] ? FmtA4R4G4B4 : FmtA8R8G8B8;
                texture = painter_.textureManager->AllocImage(GlyphTextureWidth, GlyphTextureHeight,
                                                              0, 0, format, ReqOwnTexture,
                                                              "Font" + std::to_string(k));
                texture->Lock(0);
            } catch (const std::exception& e) {
                LogLine("PrepareFont: " + ExceptionMessage(e));
                // fontTexture_ is not replaced until the new texture is locked, so a failure here
                // leaves the previous one in use.
                if (texture) painter_.textureManager->FreeImage(texture);
                throw EError("Painter: can't allocate texture for font");
            }
            const TRawImage raw = texture->GetRawImage();
            // The whole texture is cleared, not just this font's rows, because the space between
            // glyphs is never written and later fonts rely on it being transparent.
            for (int y = 0; y < GlyphTextureHeight; ++y) {
                std::memset(raw.Row(y), 0,
                            static_cast<size_t>(GlyphTextureWidth) * BytesPerUnit(raw.pixelFormat));
            }
            fontTexture_ = texture;
            fontTextureRows_ = 0;
        }
        TDxManagedTexture& texture = *fontTexture_;
        const TRawImage raw = texture.GetRawImage();
        LayoutGlyphs(order, width, rows, gap, s, places);

        uint16_t leftProfile[256] = {}, rightProfile[256] = {};
        TPacked where[256];
        for (const TPacked& p : places) {
            const int g = p.glyph, w = width[g];
            int sums[2][8][3] = {};  // left, right edge; band; column from the edge
            for (int r = 0; r < rows[g]; ++r) {
                const int cellRow = top[g] + r;
                // Bands count from the top of the cell, not of the trimmed glyph, so that profiles
                // of different glyphs line up. The last row of a band also counts for the next:
                // with bands of 3, row 2 adds to bands 0 and 1.
                const int b1 = cellRow / bh, b2 = (cellRow + 1) / bh;
                for (int l = 0; l < w; ++l) {
                    const int v = src.Pixel(g, cellRow, l);
                    PutTexel(raw, p.x + l, p.y + r, v);
                    // Values up to 2 are drawn but are too faint to count as part of the edge.
                    if (v <= 2) continue;
                    const int fromEdge[2] = {l, w - 1 - l};
                    for (int side = 0; side < 2; ++side) {
                        if (fromEdge[side] > 2) continue;
                        sums[side][b1][fromEdge[side]] += v;
                        if (b2 != b1 && b2 < 8) sums[side][b2][fromEdge[side]] += v;
                    }
                }
            }
            for (int b = 0; b < 8; ++b) {
                int counts[2] = {0, 0};
                for (int side = 0; side < 2; ++side) {
                    // Counts the nearly empty columns from the edge inwards, 3 at most, so the
                    // count fits in two bits. Left sums of 0, 5 and 20 in band 1 give 2, stored as
                    // 2 << 2 = 8; eight bands fill the 16 bits.
                    while (counts[side] < 3 && counts[side] < w && sums[side][b][counts[side]] < 8)
                        ++counts[side];
                }
                leftProfile[g] |= static_cast<uint16_t>(counts[0] << (2 * b));
                rightProfile[g] |= static_cast<uint16_t>(counts[1] << (2 * b));
            }
            where[g] = p;
        }
        texture.Unlock();

        bool packed[256] = {};
        for (const TPacked& p : places)
            packed[p.glyph] = true;
        for (int c = 32; c <= 255; ++c) {
            const int g = src.GlyphIndex(c);
            TGlyph& e = font.glyphs[c];
            // The rows trimmed from the top are kept as an offset, so the shorter image can still
            // be placed correctly in its cell.
            e.yOffset = static_cast<uint8_t>(top[g]);
            e.width = static_cast<uint8_t>(width[g]);
            e.height = static_cast<uint8_t>(rows[g]);
            if (packed[g]) {
                e.texX1 = static_cast<uint16_t>(where[g].x);
                e.texY1 = static_cast<uint16_t>(where[g].y);
                e.texX2 = static_cast<uint16_t>(where[g].x + width[g]);
                e.texY2 = static_cast<uint16_t>(where[g].y + rows[g]);
            }
            // Monospaced fonts keep profiles 0, which never kern.
            if (IsKerningCode(static_cast<uint8_t>(c)) && !(src.Flags() & SourceFontNoKerning)) {
                e.leftProfile = leftProfile[g];
                e.rightProfile = rightProfile[g];
            }
        }
        font.texture = fontTexture_;
        // Advanced only when the font is complete, so the rows of a failed one are handed out
        // again.
        fontTextureRows_ += count;
        font.height = cellH;
        font.border = src.Flags() & 3;
    } catch (const std::exception& e) {
        // An exception may come while the texture is locked; it must be unlocked because other
        // fonts use it too.
        if (fontTexture_ && fontTexture_->locked) fontTexture_->Unlock();
        fonts_[slot].reset();
        throw EError("Can't prepare font: " + ExceptionMessage(e));
    }
    return slot;
}

}  // namespace orv
