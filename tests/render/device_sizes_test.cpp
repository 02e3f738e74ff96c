// The sizes both devices compute: mip chains, rows and offsets of pixels and
// DXT blocks, the bounds of a copy and the vertices of each primitive.
#include "engine/render/device_sizes.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

// A chain halves the larger side until it is 1. 256 x 64 takes eight halvings, so nine levels; 3 x
// 5 goes 5, 2, 1 with the remainder dropped, so three.
TEST(DeviceSizes, MipChains) {
    EXPECT_EQ(FullMipLevels(1, 1), 1);
    EXPECT_EQ(FullMipLevels(256, 64), 9);
    EXPECT_EQ(FullMipLevels(3, 5), 3);
    // A requested count of 0 asks for the full chain. Any other count is kept up to the length of
    // that chain, so 9 levels for a 4 x 4 picture become 3.
    EXPECT_EQ(MipLevelCount(64, 64, 0), 7);
    EXPECT_EQ(MipLevelCount(64, 64, 3), 3);
    EXPECT_EQ(MipLevelCount(4, 4, 9), 3);
}

TEST(DeviceSizes, RowsAndOffsetsOfPixelsAndBlocks) {
    struct Case {
        uint32_t format;
        int32_t width, height;
        int32_t rows;
        size_t rowBytes;
        int32_t x, y, pitch;
        size_t offset;
    };
    // For plain pixels the offset is y * pitch + x * bytes per pixel: 2 * 64 + 3 * 4 = 140 in the
    // first case. For DXT1, 10 x 5 pixels round up to 3 x 2 blocks of 8 bytes, and pixel (5, 6)
    // lies in block (1, 1), at 32 + 8 = 40.
    const Case cases[] = {
        {DevFmtA8R8G8B8, 10, 7, 7, 40, 3, 2, 64, 140},
        {DevFmtR5G6B5, 5, 1, 1, 10, 4, 0, 16, 8},
        {DevFmtR8G8B8, 2, 2, 2, 6, 1, 1, 8, 11},
        {DevFmtA8, 9, 3, 3, 9, 8, 2, 12, 32},
        // DXT: rows of 4 x 4 blocks, a pixel's offset is its block's.
        {DevFmtDXT1, 10, 5, 2, 24, 5, 6, 32, 40},
        {DevFmtDXT5, 4, 4, 1, 16, 7, 3, 48, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(RowCount(c.format, c.height), c.rows);
        EXPECT_EQ(RowBytes(c.format, c.width), c.rowBytes);
        EXPECT_EQ(PixelOffset(c.format, c.pitch, c.x, c.y), c.offset);
        int32_t pitch = 0, rows = 0;
        SurfaceLayout(c.format, c.width, c.height, pitch, rows);
        EXPECT_EQ(static_cast<size_t>(pitch), c.rowBytes);
        EXPECT_EQ(rows, c.rows);
    }
}

TEST(DeviceSizes, CopyBounds) {
    const TSurfaceDesc source{DevFmtA8R8G8B8, 0, PoolSystemMem, 16, 8};
    const TSurfaceDesc destination{DevFmtA8R8G8B8, 0, PoolDefault, 32, 32};
    // The copy ends exactly on the destination's edges, 16 + 16 = 32 and 24 + 8 = 32, which still
    // fits. One column further, at 17, it no longer does.
    EXPECT_TRUE(CopyFits({0, 0, 16, 8}, {16, 24}, source, destination));
    EXPECT_FALSE(CopyFits({0, 0, 17, 8}, {0, 0}, source, destination));
    EXPECT_FALSE(CopyFits({-1, 0, 4, 4}, {0, 0}, source, destination));
    EXPECT_FALSE(CopyFits({0, 0, 16, 8}, {17, 0}, source, destination));
    EXPECT_FALSE(CopyFits({0, 0, 16, 8}, {0, -1}, source, destination));
    EXPECT_FALSE(CopyFits({8, 0, 4, 8}, {0, 0}, source, destination));  // right of left
    EXPECT_FALSE(CopyFits({0, 4, 8, 4}, {0, 0}, source, destination));  // empty
    EXPECT_TRUE(RectInside({0, 0, 16, 8}, 16, 8));
    EXPECT_FALSE(RectInside({0, 0, 16, 9}, 16, 8));
}

TEST(DeviceSizes, VerticesOfEachPrimitive) {
    EXPECT_EQ(PrimitiveVertexCount(DevPointList, 5), 5u);
    EXPECT_EQ(PrimitiveVertexCount(DevLineList, 5), 10u);
    EXPECT_EQ(PrimitiveVertexCount(DevLineStrip, 5), 6u);
    EXPECT_EQ(PrimitiveVertexCount(DevTriangleList, 5), 15u);
    EXPECT_EQ(PrimitiveVertexCount(DevTriangleStrip, 5), 7u);
    EXPECT_EQ(PrimitiveVertexCount(DevTriangleFan, 5), 7u);
    // An unknown primitive type yields 0 vertices instead of an error.
    EXPECT_EQ(PrimitiveVertexCount(99, 5), 0u);
}

}  // namespace
}  // namespace orv
