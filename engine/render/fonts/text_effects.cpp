// TextOutEx: the text and up to four blurred, shifted and coloured copies of it
// composed on the processor in the effect texture and drawn as pictures.
#include "engine/render/fonts/text_effects.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/exceptions.h"
#include "engine/render/fonts/text_layout.h"
#include "engine/render/fonts/text_output.h"

namespace orv {
namespace {

// Draws glowing text by building byte planes of coverage and turning them into coloured texture
// layers. TextOutEx lays the glyphs into coverage_, runs ShiftPlane, BlurPlane, SpreadPlane and
// BoostTable in that order for an enabled effect, and draws the text itself last so that it lies
// on top. The planes use the effect texture's width as their row stride, so GrowEffectTexture must
// run before they are sized. An effect starts again from coverage_, which stays unchanged once the
// glyphs are in, while work_ and scratch_ are overwritten.
int Round(double v) {
    return static_cast<int>(std::nearbyint(v));
}

// The largest layer TextOutEx composes, so that a wild spacing or spread
// cannot ask for an unbounded picture.
constexpr int MaxLayerSide = 4096;

}  // namespace

// Works backwards: a target pixel looks up the point it came from and mixes the four texels around
// it by distance. With shiftX 1.5, column 4 reads position 2.5, half of column 2 and half of
// column 3.
void ShiftPlane(const TEffectPlanes& p, const uint8_t* coverage, uint8_t* work, float shiftX,
                float shiftY) {
    for (int j = 0; j < p.lh; ++j) {
        for (int i = 0; i < p.lw; ++i) {
            const double sx = i - static_cast<double>(shiftX), sy = j - static_cast<double>(shiftY);
            uint8_t v = 0;
            // The sample also reads the texel to the right and the one below, so its base must
            // stay short of the last column and row. Testing before the casts matters, because a
            // cast would turn -0.5 into 0.
            if (sx >= 0 && sy >= 0 && sx < p.w - 1.0001 && sy < p.h - 1.0001) {
                const int x0 = static_cast<int>(sx), y0 = static_cast<int>(sy);
                const double ax = sx - x0, ay = sy - y0;
                const uint8_t* r0 = coverage + static_cast<size_t>(y0) * p.w + x0;
                const uint8_t* r1 = r0 + p.w;
                const double b = r0[0] * (1 - ax) * (1 - ay) + r0[1] * ax * (1 - ay) +
                                 r1[0] * (1 - ax) * ay + r1[1] * ax * ay;
                v = static_cast<uint8_t>(std::clamp(Round(b), 0, 255));
            }
            work[static_cast<size_t>(j) * p.w + i] = v;
        }
    }
}

// The weights fall with the squared distance from the centre, and a larger blur flattens that
// fall. Blur 1 gives 253, 127 and 85 for centre, side and corner, 1101 in total, which are then
// scaled to 59, 30 and 20.
void BlurPlane(const TEffectPlanes& p, const uint8_t* work, uint8_t* out, float blur) {
    int weight[3][3];
    int total = 0;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            weight[dy + 1][dx + 1] =
                Round(256.0 / (static_cast<double>(blur) + 0.01 + dx * dx + dy * dy));
            total += weight[dy + 1][dx + 1];
        }
    }
    for (auto& row : weight) {
        for (int& w : row)
            w = Round(w * 256.0 / total);
    }
    for (int j = 0; j < p.lh; ++j) {
        for (int i = 0; i < p.lw; ++i) {
            const size_t at = static_cast<size_t>(j) * p.w + i;
            // The kernel would leave the plane here. The test is against the texture and not the
            // layer, so at a layer border inside the texture the kernel reads the zeros that lie
            // beyond it.
            if (i == 0 || j == 0 || i >= p.w - 1 || j >= p.h - 1) {
                out[at] = work[at];
                continue;
            }
            int sum = 0;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    sum +=
                        weight[dy + 1][dx + 1] * work[static_cast<size_t>(j + dy) * p.w + i + dx];
                }
            }
            // Rounded weights can add up to more than 256. Those for blur 1 make 259, so a field
            // of 255 gives 257, which would wrap round to 1 without the limit.
            out[at] = static_cast<uint8_t>(std::min(255, sum >> 8));
        }
    }
}

// Keeps a running sum of the window, adding the value that enters and dropping the one that
// leaves, so the cost per pixel does not grow with the radius. With rx 1 the row 0 0 90 0 0
// becomes 0 30 30 30 0. A radius of 0 skips its pass.
void SpreadPlane(const TEffectPlanes& p, uint8_t* work, uint8_t* scratch, int rx, int ry) {
    if (rx > 0) {
        const int n = 2 * rx + 1;
        for (int j = 0; j < p.lh; ++j) {
            const uint8_t* row = work + static_cast<size_t>(j) * p.w;
            const auto at = [&](int i) { return row[std::clamp(i, 0, p.w - 1)]; };
            int sum = 0;
            for (int k = -rx; k <= rx; ++k)
                sum += at(k);
            // The results need a plane of their own: the window still has to subtract the
            // unblurred values behind it.
            uint8_t* out = scratch + static_cast<size_t>(j) * p.w;
            for (int i = 0; i < p.lw; ++i) {
                out[i] = static_cast<uint8_t>(sum / n);
                sum += at(i + rx + 1) - at(i - rx);
            }
        }
        // Copied back before the column pass, which reads work and must see the rows already
        // blurred.
        for (int j = 0; j < p.lh; ++j) {
            std::memcpy(work + static_cast<size_t>(j) * p.w, scratch + static_cast<size_t>(j) * p.w,
                        p.lw);
        }
    }
    if (ry > 0) {
        const int n = 2 * ry + 1;
        for (int i = 0; i < p.lw; ++i) {
            const auto at = [&](int j) {
                return work[static_cast<size_t>(std::clamp(j, 0, p.h - 1)) * p.w + i];
            };
            int sum = 0;
            for (int k = -ry; k <= ry; ++k)
                sum += at(k);
            for (int j = 0; j < p.lh; ++j) {
                scratch[static_cast<size_t>(j) * p.w + i] = static_cast<uint8_t>(sum / n);
                sum += at(j + ry + 1) - at(j - ry);
            }
        }
        for (int j = 0; j < p.lh; ++j) {
            std::memcpy(work + static_cast<size_t>(j) * p.w, scratch + static_cast<size_t>(j) * p.w,
                        p.lw);
        }
    }
}

// Blends the multiplied value with the original one, leaning to the original as i rises, so that 0
// and 255 stay fixed. With boost 1, 64 is doubled to 128 and the blend gives 112.
void BoostTable(float boost, uint8_t table[256]) {
    for (int i = 0; i < 256; ++i) {
        const double f = std::min(255.0, (static_cast<double>(boost) + 1) * i);
        const double v = (1 - i / 255.0) * f + (i / 255.0) * i;
        table[i] = static_cast<uint8_t>(std::clamp(Round(v), 0, 255));
    }
}

// A side that is large enough keeps its size, so short texts after long ones cause no new
// allocation. A side that must grow goes to the next multiple above the request: width 300 gives
// 320, and 320 gives 384.
void TFontOutput::GrowEffectTexture(int width, int height) {
    TDxManagedTexture*& texture = painter_.effectTexture;
    int tw = texture ? texture->width : 256, th = texture ? texture->height : 32;
    bool changed = !texture;
    if (tw < width) {
        tw = (width / 64 + 1) * 64;
        changed = true;
    }
    if (th < height) {
        th = (height / 16 + 1) * 16;
        changed = true;
    }
    if (!changed) return;
    if (texture) {
        // texture refers to the painter's own pointer. It is cleared before AllocImage so that an
        // exception there does not leave the painter with a freed picture.
        painter_.textureManager->FreeImage(texture);
        texture = nullptr;
    }
    texture =
        painter_.textureManager->AllocImage(tw, th, 0, 0, FmtA8R8G8B8, ReqOwnTexture, "efftex");
}

void TFontOutput::TextOutEx(TPainter& painter, int x, int y, TColor color, const std::string& text,
                            uint8_t align, int spacing) {
    if (!painter_.effectTexturesAllowed) {
        TextOut(painter, x, y, color, text, align, spacing);
        return;
    }
    TText t;
    const TFont* fontPtr = DrawingFont("TextOutEx", text, t);
    if (!fontPtr) return;
    const TFont& font = *fontPtr;
    if (t.unicodeFont) {
        UnicodeTextOut(painter_, t.unicodeFont, x, y, color, t.wide, align, spacing);
        return;
    }
    const std::string& s = t.bytes;
    if (s.empty() || s.size() > MaxDrawnText) return;
    y -= font.border;
    const TLineLayout line = AlignLine(font, s, x, align, spacing);

    // The margins start at 0 so that the unshifted text keeps its room. An effect with spread 2,
    // blur 1 and shift 3 needs 1 pixel on the left and 7 on the right.
    int left = 0, top = 0, right = 0, bottom = 0;
    for (const TTextEffect& e : painter_.textEffects) {
        if (!e.enabled) continue;
        left = std::max(left, Round(e.spreadX + e.blur - e.shiftX + 1));
        top = std::max(top, Round(e.spreadY + e.blur - e.shiftY + 1));
        right = std::max(right, Round(e.spreadX + e.blur + e.shiftX + 1));
        bottom = std::max(bottom, Round(e.spreadY + e.blur + e.shiftY + 1));
    }
    // Summed in 64 bits so that large margins cannot overflow before the limit is tested. Negative
    // letter spacing can bring the width down to 0 or less, and then there is nothing to draw.
    const int64_t wl = int64_t{line.width} + left + right;
    const int64_t hl = int64_t{font.height - 2 * font.border} + top + bottom;
    if (wl <= 0 || hl <= 0) return;
    if (wl > MaxLayerSide || hl > MaxLayerSide) {
        throw EError("TextOutEx: a text layer of " + std::to_string(wl) + " x " +
                     std::to_string(hl) + " pixels is too large");
    }
    GrowEffectTexture(static_cast<int>(wl), static_cast<int>(hl));
    TDxManagedTexture& effect = *painter_.effectTexture;
    const TEffectPlanes planes{effect.width, effect.height, static_cast<int>(wl),
                               static_cast<int>(hl)};
    const size_t texels = static_cast<size_t>(planes.w) * planes.h;
    // The planes must start at zero over the whole texture: glyphs fill just their own rectangles,
    // and blur and spread read past the layer, where the effect steps write nothing.
    coverage_.assign(texels, 0);
    work_.assign(texels, 0);
    scratch_.assign(texels, 0);

    // The text's coverage, laid out from the layer's left margin.
    TDxManagedTexture* picture = font.texture;
    if (picture) {
        const bool wasOnline = picture->online;
        picture->Lock(0);
        const TRawImage raw = picture->GetRawImage();
        const bool wide = raw.pixelFormat == FmtA8R8G8B8;
        const uint32_t textAlpha = color >> 24;
        float pen = 0;
        for (size_t i = 0; i < s.size(); ++i) {
            const TGlyph& g = font.glyphs[static_cast<uint8_t>(s[i])];
            if (!g.HasPicture()) {
                pen += static_cast<float>(g.width + 1) + line.charExtra +
                       (s[i] == ' ' ? line.spaceExtra : 0);
                continue;
            }
            // The pen keeps its fraction and just the drawn position is rounded, so errors do not
            // add up: 3.33, 6.67 and 10 land on 3, 7 and 10.
            const int gx = static_cast<int>(std::floor(pen + 0.5f));
            for (int r = 0; r < g.height; ++r) {
                const int ly = g.yOffset + r + top;
                if (ly < 0 || ly >= planes.h) continue;
                const uint8_t* src = raw.Row(g.texY1 + r);
                for (int l = 0; l < g.width; ++l) {
                    const int lx = left + gx + l;
                    if (lx < 0 || lx >= planes.w) continue;
                    const int sx = g.texX1 + l;
                    // The two-byte format has its alpha in the upper four bits of the second byte;
                    // times 17 stretches 0..15 to 0..255.
                    const uint32_t a = wide ? src[sx * 4 + 3] : (src[sx * 2 + 1] >> 4) * 17u;
                    // 258 / 65536 is close to 1 / 254, so 255 by 255 stays 255 and a text alpha of
                    // 128 over a full texel gives 128. The effects inherit the text's transparency
                    // through this product.
                    coverage_[static_cast<size_t>(ly) * planes.w + lx] =
                        static_cast<uint8_t>((textAlpha * a * 258) >> 16);
                }
            }
            pen += static_cast<float>(g.width + line.spacing + 1) + line.charExtra;
            if (i + 1 < s.size())
                pen -= static_cast<float>(Kerning(g, font.glyphs[static_cast<uint8_t>(s[i + 1])]));
        }
        picture->Unlock();
        // Only read: the picture in video memory is still current.
        picture->online = wasOnline;
    }

    // Refills the one effect texture and draws it. Scale 256 takes the plane as it is; a lower
    // scale multiplies it, with 66051 / 2^24 again close to 1 / 254, so 255 at scale 128 gives
    // 128.
    const auto drawLayer = [&](const uint8_t* alpha, TColor layerColor, uint32_t scale) {
        effect.Lock(0);
        const TRawImage raw = effect.GetRawImage();
        const uint32_t rgb = layerColor & 0xFFFFFFu;
        for (int j = 0; j < planes.lh; ++j) {
            uint8_t* row = raw.Row(j);
            const uint8_t* a = alpha + static_cast<size_t>(j) * planes.w;
            for (int i = 0; i < planes.lw; ++i) {
                const uint32_t texel =
                    (scale == 256 ? uint32_t{a[i]}
                                  : static_cast<uint32_t>((uint64_t{a[i]} * scale * 66051) >> 24))
                        << 24 |
                    rgb;
                std::memcpy(row + i * 4, &texel, 4);
            }
        }
        effect.Unlock();
        // Taking off the margins puts the text, and not the layer's corner, at the aligned
        // position.
        painter_.DrawImagePart(line.x - left, y - top, &effect, 0xFF808080,
                               {0, 0, planes.lw, planes.lh});
    };

    for (const TTextEffect& e : painter_.textEffects) {
        if (!e.enabled) continue;
        ShiftPlane(planes, coverage_.data(), work_.data(), e.shiftX, e.shiftY);
        if (e.blur > 0.01f) {
            BlurPlane(planes, work_.data(), scratch_.data(), e.blur);
            // The swap makes the blurred plane the current one without a copy; SpreadPlane may
            // then overwrite the old one.
            work_.swap(scratch_);
        }
        SpreadPlane(planes, work_.data(), scratch_.data(), e.spreadX, e.spreadY);
        if (e.boost != 0) {
            uint8_t table[256];
            BoostTable(e.boost, table);
            for (int j = 0; j < planes.lh; ++j) {
                uint8_t* row = work_.data() + static_cast<size_t>(j) * planes.w;
                for (int i = 0; i < planes.lw; ++i)
                    row[i] = table[row[i]];
            }
        }
        drawLayer(work_.data(), e.color, e.color >> 24);
    }
    // The alpha of color is already in coverage_, so applying it here as a scale would fade the
    // text twice.
    drawLayer(coverage_.data(), color, 256);
}

}  // namespace orv
