/*
 * Blends text glyph by glyph into a picture's 32-bit pixels and installs the routine that does so
 * as the text-picture writer. Both fonts must resolve before a writer is set; if one is missing,
 * the current writer is removed.
 */
#include "engine/render/fonts/text_pictures.h"

#include <cstring>

#include "engine/render/fonts/source_font.h"
#include "engine/render/picture_file.h"

namespace orv {
namespace {

// Blends colour with coverage a (0..255) over an ARGB pixel.
uint32_t Over(uint32_t dst, TColor color, uint32_t a) {
    // Coverage is scaled by the colour's own alpha: full coverage 255 under alpha 128 becomes 128.
    a = a * (color >> 24) / 255;
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t c = color >> shift & 0xFF, d = dst >> shift & 0xFF;
        out |= ((c * a + d * (255 - a)) / 255) << shift;
    }
    const uint32_t da = dst >> 24;
    // The result is never less opaque than the pixel was: 128 over an opaque pixel gives 128 + 255
    // * 127 / 255 = 255.
    return out | (a + da * (255 - a) / 255) << 24;
}

void Write(const TSourceFont& font, TBitmapImage& picture, int x, int y, TColor color,
           const std::string& text) {
    int width = 0;
    for (char c : text)
        width += font.Advance(static_cast<uint8_t>(c)) + 1;
    // The width counts one pixel of gap after each glyph, the last included: three advances of 5
    // make 18, so the pen starts at x - 9.
    int pen = x - width / 2;
    y -= font.Border();
    for (char ch : text) {
        const int code = static_cast<uint8_t>(ch);
        const int glyph = font.GlyphIndex(code), advance = font.Advance(code);
        for (int r = 0; r < font.CellHeight(); ++r) {
            const int py = y + r;
            if (py < 0 || py >= picture.height) continue;
            uint8_t* row = picture.Row(py);
            for (int l = 0; l < advance; ++l) {
                const int px = pen + l, v = font.Pixel(glyph, r, l);
                if (v == 0 || px < 0 || px >= picture.width) continue;
                uint32_t p;
                std::memcpy(&p, row + px * 4, 4);
                // The factor 17 stretches a coverage of 15 to 255.
                p = Over(p, color, static_cast<uint32_t>(v) * 17);
                std::memcpy(row + px * 4, &p, 4);
            }
        }
        pen += advance + 1;
    }
}

}  // namespace

void SetTextPictureFonts(int normal, int alternate) {
    auto plain = SourceFont(normal), other = SourceFont(alternate);
    if (!plain || !other) {
        SetTextPictureWriter(nullptr);
        return;
    }
    SetTextPictureWriter([plain, other](TBitmapImage& picture, int x, int y, TColor color,
                                        const std::string& text, bool alternate) {
        // Pictures in another pixel format are left unchanged, without an error.
        if (picture.pixelFormat == FmtA8R8G8B8)
            Write(alternate ? *other : *plain, picture, x, y, color, text);
    });
}

}  // namespace orv
