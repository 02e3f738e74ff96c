/*
 * Turns a scalable font, read through FreeType, into the text of a bitmap source font with 16 grey
 * levels for codes 32 to 255. The work runs in passes over one table of rendered characters:
 * render each code, measure a common cell, settle widths and shifts, then copy the pixels into
 * cells and hand them to the builder. The order matters because the cell size depends on all the
 * characters, so no glyph can be laid out before the last one is measured. Failures are thrown as
 * EError, and the FreeType handles are released during unwinding.
 */
#include "tools/mkfont/font_maker.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "engine/core/exceptions.h"
#include "engine/render/fonts/code_page.h"
#include "engine/render/fonts/source_font.h"

namespace orv {
namespace {

// FT_Error_String returns null when FreeType was built without its message table, so the likeliest
// file errors have their own wording here.
std::string FreeTypeText(FT_Error error) {
    if (const char* s = FT_Error_String(error)) return s;
    switch (error) {
        case FT_Err_Cannot_Open_Resource:
            return "cannot open the file";
        case FT_Err_Unknown_File_Format:
            return "not a font file";
        case FT_Err_Invalid_File_Format:
            return "a damaged font file";
        default:
            return "FreeType error " + std::to_string(error);
    }
}

// Owns both FreeType handles, so a throw at any point releases them. The face must go first:
// closing the library destroys its faces too, and releasing the face afterwards would free it
// twice.
struct TLibrary {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~TLibrary() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

// One rendered character: 16-level coverage with its origin.
struct TRendered {
    int left = 0, top = 0;  // of the bitmap from the pen position and baseline (top upward)
    int width = 0, rows = 0;
    int advance = 0;
    std::vector<uint8_t> levels;    // rows x width
    // For a blank character these stay at width and 0, a reversed range, so test empty before
    // using them.
    int inkLeft = 0, inkRight = 0;  // columns holding a non-zero level, [inkLeft, inkRight)
    bool empty = true;
};

}  // namespace

std::string MakeSourceFont(const TFontMakerOptions& o, TFontMakerReport* report) {
    if (o.size < 4 || o.size > 120)
        throw EError("the size must be 4..120 pixels, not " + std::to_string(o.size));
    if (o.border < 0 || o.border > 3)
        throw EError("the border must be 0..3, not " + std::to_string(o.border));
    // Written as a negated range so that NaN, which fails both comparisons, is rejected too.
    if (!(o.gamma >= 0.25 && o.gamma <= 4)) throw EError("the gamma must be 0.25..4");

    TLibrary ft;
    if (FT_Error e = FT_Init_FreeType(&ft.library)) throw EError("FreeType: " + FreeTypeText(e));
    if (FT_Error e = FT_New_Face(ft.library, o.input.c_str(), 0, &ft.face)) {
        throw EError("cannot read the font " + o.input + ": " + FreeTypeText(e));
    }
    FT_Face face = ft.face;
    // A width of 0 tells FreeType to use the same value as the height.
    if (FT_Error e = FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(o.size))) {
        throw EError("the font " + o.input + " has no size " + std::to_string(o.size) + ": " +
                     FreeTypeText(e));
    }
    FT_Int32 load = FT_LOAD_DEFAULT;
    FT_Render_Mode mode = FT_RENDER_MODE_NORMAL;
    if (o.hinting == THinting::Light) {
        // The load target and the render mode must agree, since the first picks the hinting and
        // the second the matching rasterizer.
        load |= FT_LOAD_TARGET_LIGHT;
        mode = FT_RENDER_MODE_LIGHT;
    } else if (o.hinting == THinting::None) {
        load |= FT_LOAD_NO_HINTING;
    }

    // Index 0 means the face lacks the character. If '?' is absent as well, replacement stays 0,
    // which draws the font's own missing-glyph shape.
    const FT_UInt replacement = FT_Get_Char_Index(face, 0xFFFD) ? FT_Get_Char_Index(face, 0xFFFD)
                                                                : FT_Get_Char_Index(face, '?');
    TFontMakerReport r;
    r.family = std::string(face->family_name ? face->family_name : "?") + " " +
               (face->style_name ? face->style_name : "");
    // Renders a glyph moved right by dx (in 1/64 pixel).
    const auto render = [&](int code, FT_UInt index, FT_Pos dx) {
        // Each load overwrites the face's single glyph slot, so a shift starts from the original
        // outline and never adds to an earlier one. For the same reason the levels are copied out
        // before returning.
        if (FT_Error e = FT_Load_Glyph(face, index, load)) {
            throw EError("character " + std::to_string(code) + ": " + FreeTypeText(e));
        }
        const FT_GlyphSlot slot = face->glyph;
        if (dx && slot->format == FT_GLYPH_FORMAT_OUTLINE)
            FT_Outline_Translate(&slot->outline, dx, 0);
        if (FT_Error e = FT_Render_Glyph(slot, mode)) {
            throw EError("character " + std::to_string(code) + ": " + FreeTypeText(e));
        }
        const FT_Bitmap& bm = slot->bitmap;
        // An empty bitmap, as for a space, is let through because it has no pixels to read.
        if (bm.pixel_mode != FT_PIXEL_MODE_GRAY && bm.rows > 0 && bm.width > 0) {
            throw EError("character " + std::to_string(code) + ": not rendered in grey levels");
        }
        TRendered ch;
        // The advance is in 1/64 pixel and is rounded to the nearest whole one: 480 (7.5 pixels)
        // gives 512 >> 6 = 8.
        ch.advance = static_cast<int>((slot->advance.x + 32) >> 6);
        ch.left = slot->bitmap_left;
        ch.top = slot->bitmap_top;
        ch.width = static_cast<int>(bm.width);
        ch.rows = static_cast<int>(bm.rows);
        ch.levels.assign(static_cast<size_t>(ch.width) * ch.rows, 0);
        ch.inkLeft = ch.width;
        for (int y = 0; y < ch.rows; ++y) {
            // Rows are pitch bytes apart, which can be more than width because of padding.
            const uint8_t* row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
            for (int x = 0; x < ch.width; ++x) {
                const double c = row[x] / 255.0;
                // A gamma above 1 strengthens faint coverage: 64 of 255 becomes level 4 at gamma 1
                // and level 8 at gamma 2. Coverage that rounds to 0 doesn't count as ink, so gamma
                // also affects the measured widths.
                const int v = static_cast<int>(std::lround(std::pow(c, 1.0 / o.gamma) * 15));
                ch.levels[static_cast<size_t>(y) * ch.width + x] = static_cast<uint8_t>(v);
                if (v) {
                    ch.empty = false;
                    ch.inkLeft = std::min(ch.inkLeft, x);
                    ch.inkRight = std::max(ch.inkRight, x + 1);
                }
            }
        }
        return ch;
    };
    // The columns a glyph needs from the pen: its ink moved onto the pen if it starts left of it.
    const auto needed = [](const TRendered& ch) {
        if (ch.empty) return 0;
        // With 7 ink columns, a start at -1 needs 7 columns and a start at 1 needs 8.
        return std::max(0, ch.left + ch.inkLeft) + ch.inkRight - ch.inkLeft;
    };

    std::vector<TRendered> chars(256);
    for (int code = 32; code <= 255; ++code) {
        if (code == 127) continue;  // a control character: nothing to draw, advance 1
        const char32_t u = CodePageToUnicode(static_cast<uint8_t>(code));
        // A code without a Unicode value is treated like one the face lacks: it counts as missing
        // and gets the replacement.
        FT_UInt index = u ? FT_Get_Char_Index(face, u) : 0;
        if (!index) {
            ++r.missing;
            index = replacement;
        }
        chars[code] = render(code, index, 0);
        // Ink that spills into the pixel after the advance would widen the glyph
        // (the text output adds that pixel after every glyph); a shift of the
        // outline by a fraction of a pixel often keeps it inside.
        for (const FT_Pos dx : {-16, -32, 16, -48, 32}) {
            if (needed(chars[code]) <= chars[code].advance - 1) break;
            TRendered moved = render(code, index, dx);
            if (needed(moved) < needed(chars[code])) chars[code] = std::move(moved);
        }
    }

    // The cell: from the font's ascender to its descender, grown to hold all ink.
    int ascent = static_cast<int>((face->size->metrics.ascender + 63) >> 6);
    // FreeType gives the descender as negative below the baseline, so it is negated and then
    // rounded up: -200 becomes 263 >> 6 = 4 rows.
    int descent = static_cast<int>((-face->size->metrics.descender + 63) >> 6);
    int widestAdvance = 0;
    for (int code = 32; code <= 255; ++code) {
        const TRendered& ch = chars[code];
        widestAdvance = std::max(widestAdvance, ch.advance);
        if (ch.empty) continue;
        for (int y = 0; y < ch.rows; ++y) {
            bool ink = false;
            for (int x = 0; x < ch.width && !ink; ++x)
                ink = ch.levels[static_cast<size_t>(y) * ch.width + x] != 0;
            if (!ink) continue;
            // Row y lies between top - y - 1 and top - y above the baseline. With top 2, row 0
            // needs an ascent of 2 and row 3 a descent of 2.
            ascent = std::max(ascent, ch.top - y);
            descent = std::max(descent, y - ch.top + 1);
        }
    }
    const int cellH = ascent + descent + 2 * o.border;
    if (cellH > 255)
        throw EError("the cell of " + std::to_string(cellH) + " rows is taller than 255");

    // Drawn widths: one less than the advance, or wider when the ink needs it;
    // ink that starts left of the pen moves right onto it.
    std::vector<int> width(256, 0), shift(256, 0);
    for (int code = 32; code <= 255; ++code) {
        const TRendered& ch = chars[code];
        const int advance = o.monospaced ? widestAdvance : ch.advance;
        width[code] = std::max(0, advance - 1);
        if (ch.empty) continue;
        const int inkStart = ch.left + ch.inkLeft;
        shift[code] = inkStart < 0 ? -inkStart : 0;
        // With advance 8 and 8 ink columns starting at -1, the shift is 1 and the width grows from
        // 7 to 8.
        width[code] = std::max(width[code], inkStart + shift[code] + (ch.inkRight - ch.inkLeft));
    }
    // A monospaced font takes the width most glyphs need (at least the advance
    // less one); the few wider ones lose their faintest edge columns.
    std::vector<int> firstInk(256, 0), lastInk(256, 0);  // the ink columns kept, [first, last)
    for (int code = 32; code <= 255; ++code) {
        firstInk[code] = chars[code].inkLeft;
        lastInk[code] = chars[code].inkRight;
    }
    if (o.monospaced) {
        std::vector<int> needed;
        for (int code = 32; code <= 255; ++code) {
            if (!chars[code].empty) needed.push_back(width[code]);
        }
        std::sort(needed.begin(), needed.end());
        // The value nine tenths of the way up the sorted widths: with 200 inked glyphs it is
        // element 180, so at most 19 can be wider. Being at least 0, it also keeps w from going
        // negative when every advance is 0.
        const int common = needed.empty() ? 0 : needed[needed.size() * 9 / 10];
        const int w = std::max(widestAdvance - 1, common);
        for (int code = 32; code <= 255; ++code) {
            width[code] = w;
            TRendered& ch = chars[code];
            if (ch.empty) continue;
            const auto columnSum = [&](int x) {
                int sum = 0;
                for (int y = 0; y < ch.rows; ++y)
                    sum += ch.levels[static_cast<size_t>(y) * ch.width + x];
                return sum;
            };
            while (lastInk[code] - firstInk[code] > w) {
                // The edge column with the smaller sum of levels goes first, the left one on a
                // tie. Sums are taken afresh each round because the edges move.
                if (columnSum(firstInk[code]) <= columnSum(lastInk[code] - 1))
                    ++firstInk[code];
                else
                    --lastInk[code];
            }
            // Place the kept ink where it was, moved left as far as the cell needs.
            const int start = ch.left + firstInk[code];
            // The trimming above guarantees that the upper bound is not below 0, which std::clamp
            // requires. With w 7, 6 columns kept and start 3, the ink is placed at 1 and the shift
            // is -2.
            const int placed = std::clamp(start, 0, w - (lastInk[code] - firstInk[code]));
            shift[code] = placed - start;
        }
    }
    // At least one column, even if every width came out as 0.
    const int cellW = std::max(1, *std::max_element(width.begin() + 32, width.end()));
    if (cellW > 255)
        throw EError("glyphs of " + std::to_string(cellW) + " columns are wider than 255");

    TSourceFontBuilder builder(cellW, cellH, o.border, o.monospaced);
    // Codes with the same pixels and the same width share one glyph, as those drawn with the
    // replacement do. Width is part of the key, so equal pictures with different widths stay
    // separate.
    std::map<std::pair<int, std::vector<uint8_t>>, int> known;
    for (int code = 32; code <= 255; ++code) {
        const TRendered& ch = chars[code];
        std::vector<uint8_t> cell(static_cast<size_t>(cellW) * cellH, 0);
        if (!ch.empty) {
            for (int y = 0; y < ch.rows; ++y) {
                // The first row below the baseline is border + ascent. With border 1, ascent 12
                // and top 9, bitmap row 0 lands in cell row 4.
                const int cy = o.border + ascent - ch.top + y;
                for (int x = firstInk[code]; x < lastInk[code]; ++x) {
                    const int cx = ch.left + x + shift[code];
                    const uint8_t v = ch.levels[static_cast<size_t>(y) * ch.width + x];
                    if (v && cy >= 0 && cy < cellH && cx >= 0 && cx < cellW) {
                        cell[static_cast<size_t>(cy) * cellW + cx] = v;
                    }
                }
            }
        }
        auto key = std::make_pair(width[code], std::move(cell));
        auto it = known.find(key);
        int glyph;
        if (it != known.end()) {
            glyph = it->second;
        } else {
            // This has to come before the emplace, which moves the pixels out of key.
            glyph = builder.AddGlyph(key.second);
            known.emplace(std::move(key), glyph);
        }
        // Code 127 is mapped too, to a blank cell.
        builder.Map(code, glyph, width[code]);
    }
    r.cellWidth = cellW;
    r.cellHeight = cellH;
    r.ascent = ascent;
    r.glyphs = builder.GlyphCount();
    // The report is optional, and it is left untouched if any step before this one throws.
    if (report) *report = r;
    return builder.Build();
}

}  // namespace orv
