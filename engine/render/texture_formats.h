// Image formats as the device knows them: the device format of each image
// format, bytes per pixel, which formats the device supports (filled by the
// back end after each device creation or reset) and ChooseFormat's fallbacks.
#pragma once

#include <cstdint>

#include "engine/render/pixel_format.h"

namespace orv {

struct TFormatSupport {
    bool texture[PixelFormatCount] = {};
    bool renderTarget[PixelFormatCount] = {};
};

// The support of the current device (all false before one exists).
TFormatSupport CurrentFormatSupport();
void SetCurrentFormatSupport(const TFormatSupport& support);

// EError "GetD3Dfmt: unsupported format " + n for formats without a device format.
uint32_t GetD3Dfmt(uint8_t format);
// The image format of a device format, FmtNone for others.
uint8_t ImageFormatOf(uint32_t deviceFormat);
// Bytes per pixel (per 4 x 4 block for DXT) of a device format;
// EWarning "Unknown format - cannot determine BPP" for others.
int DeviceBytesPerPixel(uint32_t deviceFormat);

// A format the device supports, by the fallback chains;
// EError "Failed to choose valid pixel format!" when four steps find none.
uint8_t ChooseFormat(uint8_t format, const TFormatSupport& support);
uint8_t ChooseFormat(uint8_t format);

}  // namespace orv
