/*
 * Maps image formats to device formats and back, and picks a format that the device can use. The
 * support table is shared by the whole process and copied in and out under a lock, so a reader
 * sees one consistent state. ChooseFormat works on such a copy, or on a table given by the caller,
 * and follows replacement chains until a supported format turns up.
 */
#include "engine/render/texture_formats.h"

#include <mutex>
#include <string>

#include "engine/core/exceptions.h"
#include "engine/render/device.h"

namespace orv {
namespace {

// Local statics are built once at first use, even with several threads, so these helpers also work
// while other static objects are being set up.
std::mutex& SupportLock() {
    static std::mutex lock;
    return lock;
}
TFormatSupport& Support() {
    static TFormatSupport support;
    return support;
}

}  // namespace

TFormatSupport CurrentFormatSupport() {
    std::lock_guard<std::mutex> guard(SupportLock());
    return Support();
}

void SetCurrentFormatSupport(const TFormatSupport& support) {
    std::lock_guard<std::mutex> guard(SupportLock());
    Support() = support;
}

uint32_t GetD3Dfmt(uint8_t format) {
    switch (format) {
        case FmtP8:
            return DevFmtP8;
        case FmtX1R5G5B5:
            return DevFmtX1R5G5B5;
        case FmtA1R5G5B5:
            return DevFmtA1R5G5B5;
        case FmtR5G6B5:
            return DevFmtR5G6B5;
        case FmtA4R4G4B4:
            return DevFmtA4R4G4B4;
        case FmtR8G8B8:
            return DevFmtR8G8B8;
        case FmtX8R8G8B8:
            return DevFmtX8R8G8B8;
        case FmtA8R8G8B8:
            return DevFmtA8R8G8B8;
        case FmtDXT1:
            return DevFmtDXT1;
        case FmtDXT2:
            return DevFmtDXT2;
        case FmtDXT3:
            return DevFmtDXT3;
        case FmtDXT5:
            return DevFmtDXT5;
        case FmtA8:
            return DevFmtA8;
        default:
            throw EError("GetD3Dfmt: unsupported format " + std::to_string(format));
    }
}

uint8_t ImageFormatOf(uint32_t deviceFormat) {
    // The list may name only formats that GetD3Dfmt knows, since it throws for others.
    for (uint8_t f : {FmtP8, FmtX1R5G5B5, FmtA1R5G5B5, FmtR5G6B5, FmtA4R4G4B4, FmtR8G8B8,
                      FmtX8R8G8B8, FmtA8R8G8B8, FmtDXT1, FmtDXT2, FmtDXT3, FmtDXT5, FmtA8}) {
        if (GetD3Dfmt(f) == deviceFormat) return f;
    }
    return FmtNone;
}

int DeviceBytesPerPixel(uint32_t deviceFormat) {
    const int n = DeviceFormatUnitBytes(deviceFormat);
    if (n == 0) throw EWarning("Unknown format - cannot determine BPP");
    return n;
}

uint8_t ChooseFormat(uint8_t format, const TFormatSupport& s) {
    // The range test comes first and keeps unknown format values from indexing past the table.
    auto ok = [&](uint8_t f) { return f < PixelFormatCount && s.texture[f]; };
    uint8_t f = format;
    // The closest relative is tried before the chains. Without this swap an unsupported R8G8B8
    // would go straight to R5G6B5 in the loop and lose colour depth even where X8R8G8B8 is
    // supported.
    if (f == FmtX1R5G5B5 && !ok(f))
        f = FmtR5G6B5;
    else if (f == FmtR5G6B5 && !ok(f))
        f = FmtX1R5G5B5;
    else if (f == FmtR8G8B8 && !ok(f))
        f = FmtX8R8G8B8;
    else if (f == FmtX8R8G8B8 && !ok(f))
        f = FmtR8G8B8;
    // The chains contain circles, such as A8R8G8B8 to A4R4G4B4 and back, so the steps are limited.
    // DXT1 on a device with only X8R8G8B8 passes R5G6B5 and X1R5G5B5 and is found at the fourth
    // check.
    for (int step = 0; step < 4; ++step) {
        if (ok(f)) return f;
        switch (f) {
            case FmtP8:
                f = FmtA8R8G8B8;
                break;
            case FmtX1R5G5B5:
                f = FmtX8R8G8B8;
                break;
            case FmtA1R5G5B5:
                f = FmtA4R4G4B4;
                break;
            case FmtR5G6B5:
                f = FmtX1R5G5B5;
                break;
            case FmtA4R4G4B4:
                f = FmtA8R8G8B8;
                break;
            case FmtR8G8B8:
                f = FmtR5G6B5;
                break;
            case FmtX8R8G8B8:
                f = FmtR8G8B8;
                break;
            case FmtA8R8G8B8:
                f = FmtA4R4G4B4;
                break;
            case FmtDXT1:
                f = FmtR5G6B5;
                break;
            case FmtDXT2:
            case FmtDXT3:
            case FmtDXT5:
                f = FmtA8R8G8B8;
                break;
            // A format without a replacement, such as A8, stays as it is and ends in the error
            // below.
            default:
                break;
        }
    }
    // The fourth replacement is checked too: four steps may end on a supported format.
    if (ok(f)) return f;
    throw EError("Failed to choose valid pixel format!");
}

uint8_t ChooseFormat(uint8_t format) {
    return ChooseFormat(format, CurrentFormatSupport());
}

}  // namespace orv
