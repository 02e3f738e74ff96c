// Software decoding of DXT1, DXT3 and DXT5 blocks into ARGB pixels, for the
// picture tool and for pictures that must be read on the processor.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/render/image.h"

namespace orv {

// The 16 ARGB pixels (row by row) of one 4 x 4 block (8 bytes for DXT1, 16 for DXT3 and DXT5).
void DecodeDXTBlock(uint8_t format, const uint8_t* block, uint32_t out[16]);
// A bitmap of blocks (width and height in blocks) as an A8R8G8B8 bitmap of
// width x height pixels (clipped to that size); EError for other formats.
std::unique_ptr<TBitmapImage> DecodeDXT(const TRawImage& blocks, int32_t width, int32_t height);

}  // namespace orv
