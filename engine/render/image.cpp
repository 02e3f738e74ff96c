/*
 * Allocates zero-filled, aligned blocks for a bitmap's pixels and palette and frees them again.
 */
#include "engine/render/image.h"

#include <cstring>

#include "engine/core/aligned_memory.h"
#include "engine/core/exceptions.h"

namespace orv {

TBitmapImage::TBitmapImage(int32_t w, int32_t palSize, uint8_t palFormat, uint8_t format,
                           int32_t h) {
    const int32_t rowBytes = w >= 1 ? BitmapPitch(format, w) : 0;
    // Everything is checked before the first allocation, since a constructor that throws does not
    // run its destructor. The product is taken in 64 bits so that it cannot wrap under the limit.
    if (w < 1 || h < 1 || palSize < 0 || palSize > 65536 || rowBytes <= 0 ||
        int64_t{rowBytes} * h > MaxBitmapBytes) {
        throw EError("Images: Invalid parameters in TBMI.Create");
    }
    width = w;
    height = h;
    pixelFormat = format;
    paletteFormat = palFormat;
    pitch = rowBytes;
    const size_t bytes = static_cast<size_t>(pitch) * static_cast<size_t>(height);
    data = static_cast<uint8_t*>(AlignedAlloc(bytes));
    std::memset(data, 0, bytes);
    if (palFormat != PalNone) {
        paletteSize = palSize;
        const size_t palBytes = static_cast<size_t>(palSize) * PaletteEntrySize(palFormat);
        // An empty palette still gets one byte, so AlignedAlloc is never asked for zero.
        palette = static_cast<uint8_t*>(AlignedAlloc(palBytes > 0 ? palBytes : 1));
        std::memset(palette, 0, palBytes);
    }
}

TBitmapImage::~TBitmapImage() {
    // An exception leaving a destructor would end the program.
    try {
        AlignedFree(data);
        AlignedFree(palette);
    } catch (...) {
        // Both blocks came from AlignedAlloc; a failure here cannot be acted on.
    }
}

}  // namespace orv
