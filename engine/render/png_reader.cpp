/*
 * Decodes a PNG held in memory into a new A8R8G8B8 bitmap with libpng's simplified interface: the
 * header is read, the size is checked, and the pixels are then written straight into the bitmap.
 * Once reading has begun, each way out must pass png_image_free.
 */
#include "engine/render/png_reader.h"

#include <cstring>
#include <string>

#include <png.h>

#include "engine/core/exceptions.h"

namespace orv {

std::unique_ptr<TBitmapImage> DecodePNG(const uint8_t* data, size_t size) {
    if (!data || size < 8) throw EError("PNG file is truncated");
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) {
        const std::string message = image.message;
        png_image_free(&image);
        throw EError("PNG: " + message);
    }
    // Checked before the bitmap is allocated, so a header cannot ask for more than 8192 x 8192
    // pixels of 4 bytes, 256 MB.
    if (image.width < 1 || image.height < 1 || image.width > 8192 || image.height > 8192) {
        png_image_free(&image);
        throw EError("PNG image is too large");
    }
    // Blue, green, red, alpha in memory: the A8R8G8B8 layout.
    image.format = PNG_FORMAT_BGRA;
    std::unique_ptr<TBitmapImage> picture;
    try {
        // The allocation may throw, and png_image has no destructor, so it is freed by hand before
        // the exception goes on.
        picture = std::make_unique<TBitmapImage>(static_cast<int32_t>(image.width), 0, PalNone,
                                                 FmtA8R8G8B8, static_cast<int32_t>(image.height));
    } catch (...) {
        png_image_free(&image);
        throw;
    }
    if (!png_image_finish_read(&image, nullptr, picture->data, picture->pitch, nullptr)) {
        const std::string message = image.message;
        png_image_free(&image);
        throw EError("PNG: " + message);
    }
    png_image_free(&image);
    return picture;
}

}  // namespace orv
