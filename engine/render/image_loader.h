// Loading pictures into images of the texture manager: the file is found by
// its name (trying ".dds", ".tga", ".jpg", ".txt", then ".png" when the name
// has no extension), recognised by its content and decoded into the image's
// chosen format. Also CopyImagePart, used for tiles and sheets.
#pragma once

#include <cstdint>
#include <string>

#include "engine/render/texture_manager.h"

namespace orv {

// EError name + " - Loading failed: " + reason for every failure; name + " not
// found" when no file exists. reserveW = reserveH = -1 gives a texture of its
// own, -2 one with power-of-two sides, -3 the same with mipmaps.
TDxManagedTexture* LoadImageFromFile(const std::string& name, int32_t reserveW, int32_t reserveH,
                                     bool asSurface, uint8_t format);
TDxManagedTexture* LoadImageFromFile(TDxTextureMan& manager, const std::string& name,
                                     int32_t reserveW, int32_t reserveH, bool asSurface,
                                     uint8_t format);

// A new image holding a copy of width x height pixels from (x, y) of the source,
// in its format, named "p_" + its name. Both reserves 0: a texture of its own.
TDxManagedTexture* CopyImagePart(TDxTextureMan& manager, TDxManagedTexture& image, int32_t x,
                                 int32_t y, int32_t reserveW, int32_t reserveH, int32_t height,
                                 int32_t width);

// The file a picture name stands for, with the extension search, or "" when none exists.
std::string FindPictureFile(const std::string& name);

}  // namespace orv
