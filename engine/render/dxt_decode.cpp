#include "engine/render/dxt_decode.h"

#include <algorithm>
#include <cstring>

#include "engine/core/exceptions.h"

namespace orv {
namespace {

uint32_t Expand565(uint16_t c) {
    const uint32_t r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    return 0xFF000000u | ((r << 3) | (r >> 2)) << 16 | ((g << 2) | (g >> 4)) << 8 |
           ((b << 3) | (b >> 2));
}

uint32_t Mix(uint32_t a, uint32_t b, int wa, int wb, int div) {
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        out |= (((a >> shift & 0xFF) * wa + (b >> shift & 0xFF) * wb) / div) << shift;
    }
    return out;
}

void ColorBlock(const uint8_t* b, bool allowTransparent, uint32_t out[16]) {
    const uint16_t c0 = static_cast<uint16_t>(b[0] | b[1] << 8),
                   c1 = static_cast<uint16_t>(b[2] | b[3] << 8);
    uint32_t colors[4] = {Expand565(c0), Expand565(c1), 0, 0};
    if (c0 > c1 || !allowTransparent) {
        colors[2] = Mix(colors[0], colors[1], 2, 1, 3);
        colors[3] = Mix(colors[0], colors[1], 1, 2, 3);
    } else {
        colors[2] = Mix(colors[0], colors[1], 1, 1, 2);
        colors[3] = 0;
    }
    const uint32_t bits =
        uint32_t{b[4]} | uint32_t{b[5]} << 8 | uint32_t{b[6]} << 16 | uint32_t{b[7]} << 24;
    for (int i = 0; i < 16; ++i)
        out[i] = colors[(bits >> (2 * i)) & 3];
}

}  // namespace

void DecodeDXTBlock(uint8_t format, const uint8_t* block, uint32_t out[16]) {
    if (format == FmtDXT1) {
        ColorBlock(block, true, out);
        return;
    }
    ColorBlock(block + 8, false, out);
    if (format == FmtDXT2 || format == FmtDXT3) {
        for (int i = 0; i < 16; ++i) {
            const uint32_t a = (block[i / 2] >> (4 * (i % 2))) & 0xF;
            out[i] = (out[i] & 0xFFFFFF) | (a * 17) << 24;
        }
        return;
    }
    const uint32_t a0 = block[0], a1 = block[1];
    uint32_t alphas[8] = {a0, a1};
    if (a0 > a1) {
        for (int i = 1; i < 7; ++i)
            alphas[i + 1] = ((7 - i) * a0 + i * a1) / 7;
    } else {
        for (int i = 1; i < 5; ++i)
            alphas[i + 1] = ((5 - i) * a0 + i * a1) / 5;
        alphas[6] = 0;
        alphas[7] = 255;
    }
    uint64_t bits = 0;
    for (int i = 0; i < 6; ++i)
        bits |= uint64_t{block[2 + i]} << (8 * i);
    for (int i = 0; i < 16; ++i)
        out[i] = (out[i] & 0xFFFFFF) | alphas[(bits >> (3 * i)) & 7] << 24;
}

std::unique_ptr<TBitmapImage> DecodeDXT(const TRawImage& blocks, int32_t width, int32_t height) {
    if (!IsBlockCompressed(blocks.pixelFormat))
        throw EError("DecodeDXT: not a block-compressed picture");
    width = std::min(width, blocks.width * 4);
    height = std::min(height, blocks.height * 4);
    auto out = std::make_unique<TBitmapImage>(width, 0, PalNone, FmtA8R8G8B8, height);
    const int unit = BytesPerUnit(blocks.pixelFormat);
    uint32_t px[16];
    for (int32_t by = 0; by * 4 < height; ++by) {
        for (int32_t bx = 0; bx * 4 < width; ++bx) {
            DecodeDXTBlock(blocks.pixelFormat, blocks.Row(by) + bx * unit, px);
            for (int i = 0; i < 16; ++i) {
                const int32_t x = bx * 4 + i % 4, y = by * 4 + i / 4;
                if (x < width && y < height) std::memcpy(out->Row(y) + x * 4, &px[i], 4);
            }
        }
    }
    return out;
}

}  // namespace orv
