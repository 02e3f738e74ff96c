// Sizes the graphics devices share: the levels of a mip chain, the rows, row
// bytes and byte offsets of a surface's pixels (or 4 x 4 blocks in the DXT
// formats), the bounds of a copy, and the vertices a primitive takes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/rect.h"
#include "engine/render/device.h"

namespace orv {

// Levels of a chain for a size: 1 + floor(log2(max side)).
int FullMipLevels(int32_t width, int32_t height);
// The levels a texture gets when levels are asked for: 0 a full chain, else at most a full one.
int MipLevelCount(int32_t width, int32_t height, int levels);
// Pixel rows and bytes per row of one level of a surface in the format.
void SurfaceLayout(uint32_t format, int32_t width, int32_t height, int32_t& pitch, int32_t& rows);

// Rows (of blocks in the DXT formats) that height pixel rows take, and the
// bytes of one such row width pixels wide.
int32_t RowCount(uint32_t format, int32_t height);
size_t RowBytes(uint32_t format, int32_t width);
// The byte offset of pixel (x, y), or of its block, in rows pitch bytes apart.
size_t PixelOffset(uint32_t format, int32_t pitch, int32_t x, int32_t y);

// The rectangle lies within a surface of the size.
bool RectInside(const TRect& r, int32_t width, int32_t height);
// A copy of the source rectangle to the point fits both surfaces.
bool CopyFits(const TRect& r, const TPoint& to, const TSurfaceDesc& source,
              const TSurfaceDesc& destination);

// Vertices of count primitives of the type; 0 for a type the devices do not know.
uint32_t PrimitiveVertexCount(uint32_t type, uint32_t count);

}  // namespace orv
