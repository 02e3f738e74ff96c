// JPEG pictures through libjpeg-turbo, decoded to R8G8B8 bitmaps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/render/image.h"

namespace orv {

// EError with the library's message for a damaged file, "JPEG image is too large"
// past 8192 pixels a side.
std::unique_ptr<TBitmapImage> DecodeJPEG(const uint8_t* data, size_t size);

}  // namespace orv
