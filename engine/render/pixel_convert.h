// Pixel conversion between the image formats: single pixels to and from ARGB
// words, and ConvertLine for whole rows (used by every reader and the loader).
#pragma once

#include <cstdint>

namespace orv {

// ARGB of one pixel of a decodable format (3..10); 0 for formats without a decoder.
// For P8 the palette (paletteCount entries) gives the colour; other indices give 0.
uint32_t DecodePixel(const uint8_t* src, uint8_t format, uint8_t paletteFormat,
                     const uint8_t* palette, int paletteCount = 256);
// Writes the pixel of an encodable format (4..10) from ARGB; nothing for the others.
void EncodePixel(uint32_t argb, uint8_t* dst, uint8_t format);

// Converts count pixels of one row from srcFormat to dstFormat. Equal formats and
// pairs of 32-bit formats are copied; formats without a decoder or an encoder
// (1 and 4 bit, compressed, A8, byte-swapped) write nothing. Palette indices at or
// beyond paletteCount decode to 0.
void ConvertLine(const uint8_t* src, uint8_t* dst, uint8_t srcFormat, int count,
                 uint8_t paletteFormat, const uint8_t* palette, uint8_t dstFormat,
                 int paletteCount = 256);

}  // namespace orv
