/*
 * Loads a picture as one texture, copies it piece by piece into a grid of smaller textures and
 * releases the whole one, so that only the tiles stay held. The constructor fills tiles_ by column
 * and row, Draw and Precache walk that grid column by column, and the destructor hands the tiles
 * back to the texture manager. The manager is held by reference, so it must outlive the picture.
 */
#include "engine/render/large_image.h"

#include <cstdio>

#include "engine/core/exceptions.h"
#include "engine/core/math_utils.h"
#include "engine/render/image_loader.h"
#include "engine/render/painter.h"

namespace orv {

TLargeImage::TLargeImage(TDxTextureMan& manager, const std::string& fileName, uint8_t format,
                         int32_t tileSize, int32_t reserveW, int32_t reserveH,
                         double precacheFraction)
    : manager_(manager), tileSize_(tileSize) {
    if (tileSize < 1) throw EError("TLargeImage: bad tile size");
    TDxManagedTexture* whole = LoadImageFromFile(manager, fileName, 0, 0, true, format);
    try {
        width_ = whole->width;
        height_ = whole->height;
        // Rounds up: with tiles of 256, a width of 1024 gives 1023 / 256 + 1 = 4 columns and 1025
        // gives 5.
        columns_ = (width_ - 1) / tileSize + 1;
        rows_ = (height_ - 1) / tileSize + 1;
        if (columns_ > 16 || rows_ > 16) throw EError(fileName + " needs more than 16 x 16 tiles");
        const std::string shortName =
            fileName.size() > 12 ? fileName.substr(fileName.size() - 12) : fileName;
        for (int row = 0; row < rows_; ++row) {
            for (int column = 0; column < columns_; ++column) {
                // The last column and row may be smaller: for a width of 600 and tiles of 256,
                // column 2 is 600 - 512 = 88 wide.
                const int32_t w = std::min(tileSize, width_ - tileSize * column);
                const int32_t h = std::min(tileSize, height_ - tileSize * row);
                const bool full = w == tileSize && h == tileSize;
                TDxManagedTexture* tile =
                    CopyImagePart(manager, *whole, tileSize * column, tileSize * row,
                                  full ? 0 : reserveW, full ? 0 : reserveH, h, w);
                char prefix[24];
                // Both indices stay below 16, so each takes one hex digit. The three characters,
                // such as A3_ for column 10 and row 3, and the 12 kept from the file name fill the
                // 15 exactly.
                std::snprintf(prefix, sizeof prefix, "%X%X_", column, row);
                tile->name = (prefix + shortName).substr(0, 15);
                tiles_[column][row] = tile;
            }
        }
    } catch (...) {
        // The destructor does not run when the constructor throws, so the tiles made so far are
        // freed here.
        manager.FreeImage(whole);
        for (auto& column : tiles_) {
            for (TDxManagedTexture*& tile : column) {
                if (tile) manager.FreeImage(tile);
                tile = nullptr;
            }
        }
        throw;
    }
    manager.FreeImage(whole);
    Precache(precacheFraction);
}

TLargeImage::~TLargeImage() {
    for (auto& column : tiles_) {
        for (TDxManagedTexture* tile : column) {
            if (!tile) continue;
            // An exception leaving a destructor would end the program; catching inside the loop
            // also lets the remaining tiles be freed.
            try {
                manager_.FreeImage(tile);
            } catch (const TBaseException&) {
                // Freeing a tile fails only on a broken manager; nothing more can be done.
            }
        }
    }
}

void TLargeImage::Draw(TPainter& painter, int32_t x, int32_t y, TColor color) {
    for (int column = 0; column < columns_; ++column) {
        for (int row = 0; row < rows_; ++row) {
            if (tiles_[column][row]) {
                painter.DrawImage(x + column * tileSize_, y + row * tileSize_, tiles_[column][row],
                                  color);
            }
        }
    }
}

void TLargeImage::Precache(double fraction) {
    // For 4 columns, 3 rows and a fraction of 0.5 this is 6, which covers the first two columns.
    int64_t n = Round(columns_ * rows_ * fraction);
    for (int column = 0; column < columns_ && n > 0; ++column) {
        for (int row = 0; row < rows_ && n > 0; ++row, --n) {
            if (tiles_[column][row]) manager_.MakeOnline(tiles_[column][row]);
        }
    }
}

}  // namespace orv
