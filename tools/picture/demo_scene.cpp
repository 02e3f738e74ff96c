/*
 * Draws a test picture for the painter: a grid of 5 x 4 labelled cells, then one row for each
 * registered section. The pictures it needs are computed pixel by pixel into textures at the start
 * and freed at the end. Sections wait in one list shared by the whole program, and their heights
 * are taken off the grid, so they must be added before the scene is drawn. Cells run one after
 * another on the same painter, so a cell that changes the mode, mask or clipping has to put it
 * back for the next.
 */
#include "tools/picture/demo_scene.h"

#include <cctype>
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/render/pixel_convert.h"

namespace orv {
namespace {

// One row below the grid. The height is used twice, to shrink the cells and to step to the next
// row, so it must not change while the scene is drawn.
struct TSection {
    std::string label;
    TDemoSection draw;
    int height = 26;
};
// The list is built on the first call, so a section can be added even from another unit's static
// initialiser. Nothing removes entries: drawing the scene again draws them again.
std::vector<TSection>& Sections() {
    static std::vector<TSection> sections;
    return sections;
}

// 3 x 5 glyphs, one row of three bits (left bit first) per five rows.
uint16_t Glyph(char c) {
    // Each string must hold exactly 15 characters, because the loop below reads that many without
    // looking for the end.
    static const char* const letters[26] = {
        "010101111101101", "110101110101110", "011100100100011", "110101101101110",
        "111100110100111", "111100110100100", "011100101101011", "101101111101101",
        "111010010010111", "001001001101010", "101101110101101", "100100100100111",
        "101111111101101", "110101101101101", "010101101101010", "110101110100100",
        "010101101110011", "110101110101101", "011100010001110", "111010010010010",
        "101101101101111", "101101101101010", "101101111111101", "101101010101101",
        "101101010010010", "111001010100111"};
    static const char* const digits[10] = {"111101101101111", "010110010010111", "110001010100111",
                                           "110001010001110", "101101111001001", "111100110001110",
                                           "011100111101111", "111001010010010", "111101111101111",
                                           "111101111001110"};
    const char* bits = nullptr;
    // toupper needs a value in the range of unsigned char; a plain char above 127 may be negative.
    // Small letters share the capitals' shapes.
    const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (u >= 'A' && u <= 'Z')
        bits = letters[u - 'A'];
    else if (u >= '0' && u <= '9')
        bits = digits[u - '0'];
    else if (u == '-')
        bits = "000000111000000";
    else if (u == ':')
        bits = "000010000010000";
    else if (u == '.')
        bits = "000000000000010";
    else if (u == '(')
        bits = "010100100100010";
    else if (u == ')')
        bits = "010001001001010";
    // No pattern means an empty glyph, which is how a space works: nothing is drawn, but DrawLabel
    // still moves on.
    if (!bits) return 0;
    uint16_t g = 0;
    // The first character ends up in bit 14 and the last in bit 0. For '-' the ones at places 6 to
    // 8 become bits 8 to 6, which is 0x1C0.
    for (int i = 0; i < 15; ++i)
        g = static_cast<uint16_t>(g << 1 | (bits[i] == '1'));
    return g;
}

// A 64 x 64 picture: a colour wheel in a ring, transparent outside, a white
// arrow pointing up and to the right so turns and mirrors are easy to see.
TDxManagedTexture* MakePicture(TDxTextureMan& manager, uint8_t flags, int reserve) {
    TDxManagedTexture* image =
        manager.AllocImage(64, 64, reserve, reserve, FmtA8R8G8B8, flags, "demo");
    // The pixels are written between Lock and Unlock, through the raw image fetched after locking.
    image->Lock(0);
    const TRawImage raw = image->GetRawImage();
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            // The centre of 64 pixels numbered 0..63 lies at 31.5, which keeps the disc
            // symmetrical.
            const double dx = x - 31.5, dy = y - 31.5, r = std::sqrt(dx * dx + dy * dy);
            const double angle = std::atan2(dy, dx);
            uint32_t c = 0;
            if (r < 31) {
                // Three cosines a third of a turn apart give the hues. The result stays within
                // 0..255, so the shifts can't spill into a neighbouring channel: at angle 0 red is
                // 255 while green and blue are 63.
                const auto channel = [&](double phase) {
                    return static_cast<uint32_t>(127.5 + 127.5 * std::cos(angle + phase));
                };
                c = 0xFF000000u | channel(0) << 16 | channel(2.094) << 8 | channel(4.189);
                if (r > 26) c = 0xFF202020u;
            }
            // The shaft follows x + y = 63, three pixels wide in each row. The head is two bars
            // that meet at the top right, around x 46, y 17, where the shaft's line would arrive.
            const bool shaft = std::abs(x - (63 - y)) <= 1 && x > 20 && x < 44;
            const bool head = (y >= 16 && y <= 18 && x >= 32 && x <= 46) ||
                              (x >= 44 && x <= 46 && y >= 16 && y <= 30);
            if (shaft || head) c = 0xFFFFFFFFu;
            EncodePixel(c, raw.Row(y) + x * 4, FmtA8R8G8B8);
        }
    }
    image->Unlock();
    return image;
}

TDxManagedTexture* MakeSheet(TDxTextureMan& manager) {
    // Two 32 x 32 cells: a soft round spark and a four-pointed star, white with alpha.
    TDxManagedTexture* sheet =
        manager.AllocImage(64, 32, -1, -1, FmtA8R8G8B8, ReqOwnTexture, "sheet");
    sheet->Lock(0);
    const TRawImage raw = sheet->GetRawImage();
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 64; ++x) {
            // x % 32 gives each cell its own centre, so both shapes come from the same distances.
            const double dx = (x % 32) - 15.5, dy = y - 15.5;
            double a;
            // The spark fades evenly to nothing at 16 pixels. The star also loses |dx| * |dy| /
            // 24, which is small near the axes and large on the diagonals: at (8.5, 0.5) about
            // 0.44 is left, at (6.5, 6.5) nothing.
            if (x < 32)
                a = std::max(0.0, 1 - std::sqrt(dx * dx + dy * dy) / 16);
            else
                a = std::max(0.0, 1 - (std::abs(dx) * std::abs(dy)) / 24 -
                                      std::sqrt(dx * dx + dy * dy) / 22);
            // Only alpha varies. The colour stays white even where alpha is 0, so mixing
            // neighbouring pixels can't darken the edges.
            EncodePixel(static_cast<uint32_t>(std::min(1.0, a) * 255) << 24 | 0xFFFFFF,
                        raw.Row(y) + x * 4, FmtA8R8G8B8);
        }
    }
    sheet->Unlock();
    return sheet;
}

}  // namespace

// Call this before DrawDemoScene; rows appear from top to bottom in the order they were added.
void AddDemoSection(const std::string& label, TDemoSection draw, int height) {
    Sections().push_back({label, std::move(draw), height});
}

void DrawLabel(TPainter& painter, int x, int y, const std::string& text, TColor color, int scale) {
    for (char c : text) {
        const uint16_t g = Glyph(c);
        for (int i = 0; i < 15; ++i) {
            // Bit 14 - i undoes the packing in Glyph: i counts the font pixels from the top left,
            // row by row.
            if (g >> (14 - i) & 1) {
                // i = 7, the middle pixel, gives column 1 and row 2. The corners passed to
                // FillRect are the block's first and last pixel, so scale 2 covers px and px + 1.
                const int px = x + (i % 3) * scale, py = y + (i / 3) * scale;
                painter.FillRect(px, py, px + scale - 1, py + scale - 1, color);
            }
        }
        // Three columns and one empty one: at scale 2 a character takes 8 pixels.
        x += 4 * scale;
    }
}

void DrawDemoScene(TDXPainter8& p, TDxTextureMan& manager, int width, int height) {
    TDxManagedTexture* picture = MakePicture(manager, 0, 256);
    TDxManagedTexture* sheet = MakeSheet(manager);
    TDxManagedTexture* target =
        manager.AllocImage(64, 64, 0, 0, FmtA8R8G8B8, ReqRenderTarget, "target");

    // Alpha blending is the mode the cells count on; those that switch it set it back before they
    // return.
    p.SetMode(ModeAlpha);
    p.Clear(0xFF182030, -1, -1);
    int extra = 0;
    for (const TSection& s : Sections()) extra += s.height;
    const int cols = 5, rows = 4;
    // Both divisions round down, so the grid and the rows never exceed the height. At 640 x 480
    // with 100 pixels of sections, a cell is 128 x 95.
    const int cw = width / cols, ch = (height - extra) / rows;
    const char* labels[rows * cols] = {
        "1 IMAGE", "2 TINTS",   "3 PARTS 90", "4 SCALED",  "5 ROTATED",    "6 RECTS", "7 GRADS",
        "8 LINES", "9 POLYGON", "10 TEXRECT", "11 NONE",   "12 ALPHA",     "13 ADD",  "14 SUB",
        "15 MOVE", "16 CLIP",   "17 MASK",    "18 TARGET", "19 PARTICLES", "20 BAND"};
    // Cells count from 0, row by row, while the labels count from 1. Cell 7 is in column 2 of row
    // 1; right and bottom belong to the next cell.
    auto cell = [&](int n) {
        return TRect{(n % cols) * cw, (n / cols) * ch, (n % cols + 1) * cw, (n / cols + 1) * ch};
    };
    for (int n = 0; n < rows * cols; ++n) {
        const TRect c = cell(n);
        p.FillRect(c.left + 1, c.top + 1, c.right - 2, c.bottom - 2, 0xFF242E44);
        p.Rect(c.left + 1, c.top + 1, c.right - 2, c.bottom - 2, 0xFF50607A);
    }
    // Each cell draws under its own clipping rectangle, below its label.
    auto in = [&](int n, const std::function<void(int x, int y, int w, int h)>& draw) {
        const TRect c = cell(n);
        p.SetClipping({c.left + 2, c.top + 16, c.right - 2, c.bottom - 2});
        // The drawing gets its origin and size inside the cell: a cell of 128 x 120 leaves 120 x
        // 100. The 16 rows skipped at the top hold the label.
        draw(c.left + 4, c.top + 16, c.Width() - 8, c.Height() - 20);
        p.RestoreClipping();
    };
    in(0, [&](int x, int y, int, int) { p.DrawImage(x, y, picture, 0xFF808080); });
    in(1, [&](int x, int y, int, int) {
        const TColor tints[4] = {0xFF808080, 0xFF404040, 0xFFFF8040, 0x60808080};
        for (int i = 0; i < 4; ++i)
            p.DrawScaled(x + (i % 2) * 34, y + (i / 2) * 34, x + (i % 2) * 34 + 32,
                         y + (i / 2) * 34 + 32, picture, tints[i]);
    });
    in(2, [&](int x, int y, int, int) {
        // The part is 24 x 20, so a step of 30 keeps the four apart whether they stand upright or
        // lie on their side.
        for (int t = 0; t < 4; ++t)
            p.DrawImagePart90(x + t * 30, y, picture, 0xFF808080, {28, 12, 52, 32},
                              static_cast<uint8_t>(t));
        p.DrawImagePart(x, y + 36, picture, 0xFF808080, {32, 0, 64, 32});
    });
    in(3, [&](int x, int y, int, int h) {
        p.DrawScaled(x, y, x + 56, y + h, picture, 0xFF808080);
        p.DrawScaled(x + 114, y, x + 58, y + h, picture, 0xFF808080);  // mirrored
    });
    in(4, [&](int x, int y, int w, int h) {
        // The centres fall at one sixth, one half and five sixths of the width, so for w = 120 at
        // 20, 60 and 100, with a further eighth of a turn each.
        for (int i = 0; i < 3; ++i) {
            p.DrawRotScaled(static_cast<float>(x + w / 6 + i * w / 3),
                            static_cast<float>(y + h / 2), 0.55f, 0.55f,
                            static_cast<float>(i * std::numbers::pi / 4), picture, 0xFF808080);
        }
    });
    in(5, [&](int x, int y, int, int) {
        p.FillRect(x, y, x + 30, y + 20, 0xFFE04040);
        p.Rect(x + 36, y, x + 66, y + 20, 0xFF40E040);
        for (int d = 1; d <= 3; ++d)
            p.ShadedRect(x + (d - 1) * 36 + 4, y + 30, x + (d - 1) * 36 + 32, y + 60, d, 0xFFFFFFFF,
                         0xFF000000);
    });
    in(6, [&](int x, int y, int w, int h) {
        p.FillGradrect(x, y, x + w / 2 - 2, y + h, 0xFFFF2020, 0xFF2020FF, true);
        p.FillGradrect(x + w / 2 + 2, y, x + w, y + h, 0xFF20FF20, 0xFFFFFF20, false);
    });
    in(7, [&](int x, int y, int w, int h) {
        for (int i = 0; i <= 12; ++i) {
            // Thirteen lines fan out from the lower left corner, from level to upright in steps of
            // 7.5 degrees. The sine is subtracted because y grows downwards.
            const double a = i * std::numbers::pi / 24;
            p.DrawLine(static_cast<float>(x), static_cast<float>(y + h),
                       static_cast<float>(x + w * std::cos(a)),
                       static_cast<float>(y + h - h * std::sin(a)),
                       0xFF000000u | (i * 20) << 16 | 0x80FF);
        }
    });
    in(8, [&](int x, int y, int, int) {
        std::vector<TPoint2> star;
        for (int i = 0; i < 10; ++i) {
            // Ten corners 36 degrees apart switch between radius 34 and 14. Starting at minus a
            // quarter turn puts the first tip at the top.
            const double r = i % 2 ? 14 : 34, a = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
            star.push_back({x + 50 + r * std::cos(a), y + 40 + r * std::sin(a)});
        }
        p.FillPolygon(star.data(), static_cast<int>(star.size()), 0xFFFFC040);
    });
    in(9, [&](int x, int y, int, int) {
        p.TexturedRect(x, y, x + 90, y + 70, picture, 0.2f, 0, 1, 0.2f, 0.8f, 1, 0xFF808080);
    });
    // The order must match labels 11 to 15, since mode m is drawn in cell 10 + m.
    const uint8_t modes[5] = {ModeNone, ModeAlpha, ModeAdd, ModeSub, ModeMove};
    for (int m = 0; m < 5; ++m) {
        in(10 + m, [&](int x, int y, int w, int h) {
            // Six stripes in two colours lie underneath, so that each mode shows its effect on
            // different backgrounds.
            for (int s = 0; s < 6; ++s)
                p.FillRect(x + s * w / 6, y, x + (s + 1) * w / 6 - 1, y + h,
                           s % 2 ? 0xFF606060 : 0xFF2060A0);
            p.SetMode(modes[m]);
            p.FillRect(x + 8, y + 8, x + w - 30, y + h - 20, 0x80FF8000);
            p.DrawImage(x + w - 66, y + h - 60, picture, 0xC0808080);
            p.SetMode(ModeAlpha);
        });
    }
    in(15, [&](int x, int y, int w, int h) {
        // A second clipping rectangle inside the cell's own. The outlines grow by 8 pixels a step,
        // and the last would start at x - 16, so the larger ones are cut.
        p.SetClipping({x + 10, y + 10, x + w - 10, y + h - 10});
        for (int r = 0; r < 8; ++r)
            p.Rect(x + 40 - r * 8, y + 30 - r * 8, x + 60 + r * 8, y + 40 + r * 8, 0xFFFFFF00);
        p.RestoreClipping();
        // This frame runs one pixel outside the inner rectangle, so it has to wait until that is
        // lifted.
        p.Rect(x + 9, y + 9, x + w - 10, y + h - 10, 0xFF808080);
    });
    in(16, [&](int x, int y, int w, int h) {
        // Left: colour written, alpha kept; right: only alpha written, so the white leaves no
        // trace.
        p.SetMode(ModeNone);
        p.FillRect(x, y, x + w, y + h, 0xFF000000);
        p.SetMask(true, false);
        p.FillRect(x + 4, y + 4, x + w / 2 - 4, y + h - 4, 0xFFFF4040);
        p.ResetMask();
        p.SetMask(false, true);
        p.FillRect(x + w / 2 + 4, y + 4, x + w - 4, y + h - 4, 0xFFFFFFFF);
        // Without this reset the labels below would change only alpha and stay invisible.
        p.ResetMask();
        p.SetMode(ModeAlpha);
        DrawLabel(p, x + 8, y + h - 16, "RGB", 0xFFFFFFFF);
        DrawLabel(p, x + w / 2 + 8, y + h - 16, "A", 0xFFFFFFFF);
    });
    // Painting moves to the 64 x 64 target, with coordinates of its own. EndPaint has to come
    // before cell 17 uses the target as a picture.
    p.BeginPaint(target);
    p.Clear(0xFF103010, -1, -1);
    p.DrawScaled(0, 0, 64, 64, picture, 0xFF808080);
    p.FillRect(0, 28, 63, 35, 0x80FFFFFF);
    p.EndPaint();
    in(17, [&](int x, int y, int, int) {
        p.DrawImage(x, y, target, 0xFF808080);
        p.DrawScaled(x + 68, y, x + 68 + 40, y + 40, target, 0xFF80FF80);
    });
    in(18, [&](int x, int y, int w, int h) {
        std::vector<TParticle> sparks;
        for (int i = 0; i < 40; ++i) {
            // The sparks wind outwards from radius 6 to 48.9, flattened to 0.7 of the height. Over
            // the 40 steps red falls from 255 to 99 and green rises from 120 to 237, so both stay
            // within a byte.
            const double a = i * 0.45, r = 6 + i * 1.1;
            sparks.push_back(
                {static_cast<float>(r * std::cos(a)), static_cast<float>(r * std::sin(a) * 0.7),
                 static_cast<float>(i % 5) * 0.2f,
                 0xFF000000u | (255 - i * 4) << 16 | (120 + i * 3) << 8 | 60, 0.3f + (i % 4) * 0.1f,
                 static_cast<float>(i), static_cast<uint32_t>(i % 2)});
        }
        p.SetMode(ModeAdd);
        p.DrawParticles(x + w / 2, y + h / 2, 1, 32, sheet, static_cast<int>(sparks.size()),
                        sparks.data());
        p.SetMode(ModeAlpha);
    });
    in(19, [&](int x, int y, int w, int h) {
        std::vector<TBandPoint> band;
        for (int i = 0; i <= 24; ++i) {
            // Multiplying before dividing puts the last of the 25 points exactly at w. The sine
            // keeps the wave between a quarter and three quarters of the height.
            band.push_back({static_cast<float>(i * w / 24),
                            static_cast<float>(h / 2 + std::sin(i * 0.5) * h / 4), 0,
                            0xFF000000u | (i * 10) << 16 | 0x80C0, 6, 0, 0});
        }
        p.DrawBand(x, y, {8, 8, 24}, sheet, static_cast<int>(band.size()), band.data());
    });
    // The labels lie outside the cells' clipping rectangles, so they are drawn here. They fill
    // rows 4 to 13 of a cell, above the content that starts at 16.
    for (int n = 0; n < rows * cols; ++n)
        DrawLabel(p, cell(n).left + 5, cell(n).top + 4, labels[n], 0xFFE0E0E0);
    int y = rows * ch;
    for (const TSection& s : Sections()) {
        // Drawn before the clipping is set, because the section's area starts at x 100 and would
        // cut the label off.
        DrawLabel(p, 5, y + 8, s.label, 0xFFE0E0E0);
        const TRect area{100, y, width, y + s.height};
        p.SetClipping(area);
        s.draw(p, manager, area);
        p.RestoreClipping();
        y += s.height;
    }
    // The textures can go only now, after the last cell that draws with them.
    manager.FreeImage(picture);
    manager.FreeImage(sheet);
    manager.FreeImage(target);
}

}  // namespace orv
