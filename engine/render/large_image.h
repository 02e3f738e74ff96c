// TLargeImage: a picture larger than one texture, cut into square tiles (at
// most 16 x 16) that are drawn side by side; full tiles get textures of their
// own and edge tiles are packed. The campaign map is one.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/color.h"
#include "engine/render/texture_manager.h"

namespace orv {

class TPainter;

class TLargeImage {
public:
    // EError when the picture cannot be loaded or needs more than 16 x 16 tiles.
    TLargeImage(TDxTextureMan& manager, const std::string& fileName, uint8_t format,
                int32_t tileSize, int32_t reserveW, int32_t reserveH, double precacheFraction);
    ~TLargeImage();
    TLargeImage(const TLargeImage&) = delete;
    TLargeImage& operator=(const TLargeImage&) = delete;

    void Draw(TPainter& painter, int32_t x, int32_t y, TColor color);
    // Makes the first round(columns x rows x fraction) tiles resident, column by column.
    void Precache(double fraction);

    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    int32_t Columns() const { return columns_; }
    int32_t Rows() const { return rows_; }
    int32_t TileSize() const { return tileSize_; }
    TDxManagedTexture* Tile(int column, int row) const { return tiles_[column][row]; }

private:
    TDxTextureMan& manager_;
    TDxManagedTexture* tiles_[16][16] = {};
    int32_t width_ = 0, height_ = 0, tileSize_ = 0, columns_ = 0, rows_ = 0;
};

}  // namespace orv
