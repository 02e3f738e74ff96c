/*
 * Converts pixels between image formats by way of one 32-bit ARGB word per pixel, with alpha in
 * the top byte and blue in the lowest. ConvertLine handles a row: matching layouts are copied, and
 * the rest goes through DecodePixel and EncodePixel in pieces. Multi-byte pixels are put together
 * from single bytes, low byte first, so results depend neither on the host's byte order nor on
 * alignment. No state is kept between calls and no buffer lengths are checked, so the caller must
 * provide room for the whole row.
 */
#include "engine/render/pixel_convert.h"

#include <cstring>

#include "engine/render/image.h"
#include "engine/render/pixel_format.h"

namespace orv {
namespace {

uint16_t Load16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
uint32_t Load32(const uint8_t* p) {
    // The bytes are widened before the shifts; as int, a top byte of 0x80 or more shifted by 24
    // would not fit.
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
void Store16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void Store32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Both range tests rest on the numeric order of the format constants, so a format inserted between
// them would pass without having a decoder or encoder.
bool Decodable(uint8_t f) {
    return f >= FmtP8 && f <= FmtA8R8G8B8;
}
// FmtP8 is left out because EncodePixel gets no palette in which to look up an index.
bool Encodable(uint8_t f) {
    return f >= FmtX1R5G5B5 && f <= FmtA8R8G8B8;
}

}  // namespace

uint32_t DecodePixel(const uint8_t* src, uint8_t format, uint8_t paletteFormat,
                     const uint8_t* palette, int paletteCount) {
    switch (format) {
        case FmtP8: {
            const int p = src[0];
            // The checks come before the entry is read, so an index past the end yields
            // transparent black instead of reading beyond the palette.
            if (!palette || p >= paletteCount || paletteFormat == PalNone) return 0;
            if (paletteFormat == PalBGR) {
                // Three-byte entries hold no alpha, so the colour is made opaque. Index 2 reads
                // bytes 6 to 8.
                const uint8_t* e = palette + p * 3;
                return 0xFF000000u | uint32_t{e[2]} << 16 | uint32_t{e[1]} << 8 | e[0];
            }
            return Load32(palette + p * 4);
        }
        case FmtX1R5G5B5:
        case FmtA1R5G5B5: {
            const uint32_t v = Load16(src);
            // X1R5G5B5 is opaque whatever its top bit says; A1R5G5B5 turns that bit into alpha 0
            // or 255.
            uint32_t a = format == FmtX1R5G5B5 || (v & 0x8000) ? 0xFF000000u : 0;
            // Multiplying by 8 moves five bits to the top of a byte, so 31 becomes 248, not 255.
            // EncodePixel drops the low three bits again, and a round trip keeps the value.
            return a | ((v >> 10) & 0x1F) * 8 << 16 | ((v >> 5) & 0x1F) * 8 << 8 | (v & 0x1F) * 8;
        }
        case FmtR5G6B5: {
            const uint32_t v = Load16(src);
            // Green has six bits and is multiplied by 4: 63 becomes 252.
            return 0xFF000000u | ((v >> 11) & 0x1F) * 8 << 16 | ((v >> 5) & 0x3F) * 4 << 8 |
                   (v & 0x1F) * 8;
        }
        case FmtA4R4G4B4: {
            const uint32_t v = Load16(src);
            // Times 17 repeats the four bits in both halves of the byte: 8 becomes 136 and 15
            // becomes 255.
            return ((v >> 12) & 0xF) * 17 << 24 | ((v >> 8) & 0xF) * 17 << 16 |
                   ((v >> 4) & 0xF) * 17 << 8 | (v & 0xF) * 17;
        }
        case FmtR8G8B8:
            return 0xFF000000u | uint32_t{src[2]} << 16 | uint32_t{src[1]} << 8 | src[0];
        case FmtX8R8G8B8:
        case FmtA8R8G8B8:
            return Load32(src);
        default:
            return 0;
    }
}

void EncodePixel(uint32_t c, uint8_t* dst, uint8_t format) {
    switch (format) {
        case FmtX1R5G5B5:
            // Channels are cut, not rounded, to their top five bits: red 200 and red 207 are both
            // stored as 25. Bit 15 stays 0.
            Store16(dst, ((c >> 3) & 0x1F) | ((c >> 6) & 0x3E0) | ((c >> 9) & 0x7C00));
            break;
        case FmtA1R5G5B5:
            // Alpha shrinks to its top bit, so 127 becomes transparent and 128 opaque.
            Store16(dst, ((c >> 3) & 0x1F) | ((c >> 6) & 0x3E0) | ((c >> 9) & 0x7C00) |
                             ((c >> 16) & 0x8000));
            break;
        case FmtR5G6B5:
            Store16(dst, ((c >> 3) & 0x1F) | ((c >> 5) & 0x7E0) | ((c >> 8) & 0xF800));
            break;
        case FmtA4R4G4B4:
            Store16(dst, ((c >> 4) & 0xF) | ((c >> 8) & 0xF0) | ((c >> 12) & 0xF00) |
                             ((c >> 16) & 0xF000));
            break;
        case FmtR8G8B8:
            dst[0] = static_cast<uint8_t>(c);
            dst[1] = static_cast<uint8_t>(c >> 8);
            dst[2] = static_cast<uint8_t>(c >> 16);
            break;
        case FmtX8R8G8B8:
        case FmtA8R8G8B8:
            Store32(dst, c);
            break;
        default:
            break;
    }
}

void ConvertLine(const uint8_t* src, uint8_t* dst, uint8_t srcFormat, int count,
                 uint8_t paletteFormat, const uint8_t* palette, uint8_t dstFormat,
                 int paletteCount) {
    if (count <= 0) return;
    const int srcBits = BitsPerPixel(srcFormat);
    const int dstBits = BitsPerPixel(dstFormat);
    if (srcFormat == dstFormat || (srcBits == 32 && dstBits == 32)) {
        if (IsBlockCompressed(srcFormat)) {
            // For block formats count means blocks: 10 blocks of DXT1 are 80 bytes.
            std::memcpy(dst, src, static_cast<size_t>(count) * BytesPerUnit(srcFormat));
        } else {
            // Formats below a byte round up to whole bytes: 10 pixels of one bit take 2 bytes.
            std::memcpy(dst, src, (static_cast<size_t>(count) * srcBits + 7) / 8);
        }
        return;
    }
    if (!Decodable(srcFormat) || !Encodable(dstFormat)) return;
    // Past the check above both formats have whole bytes per pixel, so these divisions lose
    // nothing.
    const int srcBytes = srcBits / 8;
    const int dstBytes = dstBits / 8;
    // Every path is a decode into ARGB and an encode; the pieces keep the work
    // in a small buffer as the row is processed 1024 pixels at a time.
    uint32_t buffer[1024];
    // A row of 2500 pixels runs as pieces of 1024, 1024 and 452.
    for (int done = 0; done < count; done += 1024) {
        const int n = count - done < 1024 ? count - done : 1024;
        const uint8_t* s = src + static_cast<size_t>(done) * srcBytes;
        uint8_t* d = dst + static_cast<size_t>(done) * dstBytes;
        for (int i = 0; i < n; ++i) {
            buffer[i] =
                DecodePixel(s + i * srcBytes, srcFormat, paletteFormat, palette, paletteCount);
        }
        for (int i = 0; i < n; ++i)
            EncodePixel(buffer[i], d + i * dstBytes, dstFormat);
    }
}

}  // namespace orv
