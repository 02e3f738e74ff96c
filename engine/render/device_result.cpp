/*
 * Turns the numbers of Direct3D 8 into something the engine can use: results into English
 * sentences and exceptions, surface formats into names and byte sizes. Everything here is a pure
 * lookup with no state, so the functions may be called in any order. Failed device calls go
 * through CheckResult, which takes its explanation from ErrorText. The size functions work as a
 * pair: IsDeviceBlockFormat tells a caller whether to count pixels or 4 x 4 blocks, and
 * DeviceFormatUnitBytes gives the bytes of one such unit.
 */
#include "engine/render/device_result.h"

#include "engine/core/exceptions.h"

namespace orv {

std::string ErrorText(TDeviceResult code) {
    // Failure codes have the top bit set and so are negative as signed numbers: 0x80070057 is
    // -2147024809. The cast to unsigned lets the cases be written in the usual hexadecimal form.
    switch (static_cast<uint32_t>(code)) {
        case 0:
            return "No error occurred.";
        case 0x80004005u:
            return "An undetermined error occurred inside the Direct3D subsystem.";
        case 0x8007000Eu:
            return "Direct3D could not allocate sufficient memory to complete the call.";
        case 0x80070057u:
            return "An invalid parameter was passed to the returning function";
        case 0x8876017Cu:
            return "Direct3D does not have enough display memory to perform the operation.";
        case 0x88760818u:
            return "The pixel format of the texture surface is not valid.";
        case 0x88760819u:
            return "The device does not support a specified texture-blending operation for color "
                   "values.";
        case 0x8876081Au:
            return "The device does not support a specified texture-blending argument for color "
                   "values.";
        case 0x8876081Bu:
            return "The device does not support a specified texture-blending operation for the "
                   "alpha channel.";
        case 0x8876081Cu:
            return "The device does not support a specified texture-blending argument for the "
                   "alpha channel.";
        case 0x8876081Du:
            return "The application is requesting more texture-filtering operations than the "
                   "device";
        case 0x8876081Eu:
            return "The current texture filters cannot be used together.";
        case 0x8876081Fu:
            return "The device does not support the specified texture factor value.";
        case 0x88760821u:
            return "The currently set render states cannot be used together.";
        case 0x88760822u:
            return "The device does not support the specified texture filter.";
        case 0x88760826u:
            return "The current textures cannot be used simultaneously. This generally occurs when "
                   "a "
                   "multitexture device requires that all palletized textures simultaneously "
                   "enabled "
                   "also share the same palette.";
        case 0x88760827u:
            return "Internal driver error.";
        case 0x88760866u:
            return "The requested item was not found.";
        case 0x88760867u:
            return "There is more data available than the specified buffer size can hold.";
        case 0x88760868u:
            return "The device is lost and cannot be restored at the current time, so rendering is "
                   "not possible.";
        case 0x88760869u:
            return "The device cannot be reset.";
        case 0x8876086Au:
            return "This device does not support the queried technique.";
        case 0x8876086Bu:
            return "The requested device type is not valid.";
        case 0x8876086Cu:
            return "The method call is invalid. For example, a method's parameter may have an "
                   "invalid value.";
        // Covers success codes other than 0 as well as unlisted failures, so this text alone does
        // not show that a call failed.
        default:
            return "Unrecognized Error";
    }
}

void CheckResult(TDeviceResult code, const std::string& text) {
    // Only the sign decides. Zero and positive results pass silently, and a caller that must tell
    // 0 from another success has to look at the code itself.
    if (code < 0) throw EError(text + " DX method returned error: " + ErrorText(code));
}

std::string FormatName(uint32_t format) {
    switch (format) {
        case 0:
            return "Unknown";
        case 20:
            return "R8G8B8";
        case 21:
            return "A8R8G8B8";
        case 22:
            return "X8R8G8B8";
        case 23:
            return "R5G6B5";
        case 24:
            return "X1R5G5B5";
        case 25:
            return "A1R5G5B5";
        case 26:
            return "A4R4G4B4";
        case 28:
            return "A8";
        case 40:
            return "A8P8";
        case 41:
            return "P8";
        case 50:
            return "L8";
        case 52:
            return "A4L4";
        case 60:
            return "V8U8";
        case 61:
            return "L6V5U5";
        case 62:
            return "X8L8V8U8";
        case 63:
            return "Q8W8V8U8";
        case 64:
            return "V16U16";
        case 65:
            return "W11V11U10";
        case DevFmtDXT1:
            return "DXT1";
        case DevFmtDXT2:
            return "DXT2";
        case DevFmtDXT3:
            return "DXT3";
        case DevFmtDXT4:
            return "DXT4";
        case DevFmtDXT5:
            return "DXT5";
        default:
            // An empty name is the only sign of an unlisted format, whereas format 0 has the name
            // "Unknown".
            return "";
    }
}

// Bytes of one storage unit: a pixel in the plain formats, a 4 x 4 block in the DXT ones. A 256
// pixel wide DXT1 row is 64 blocks of 8 bytes, 512 in all.
int DeviceFormatUnitBytes(uint32_t format) {
    switch (format) {
        case DevFmtR8G8B8:
            return 3;
        case DevFmtA8R8G8B8:
        case DevFmtX8R8G8B8:
            return 4;
        case DevFmtR5G6B5:
        case DevFmtX1R5G5B5:
        case DevFmtA1R5G5B5:
        case DevFmtA4R4G4B4:
            return 2;
        case DevFmtA8:
        case DevFmtP8:
            return 1;
        case DevFmtDXT1:
            return 8;
        case DevFmtDXT2:
        case DevFmtDXT3:
        case DevFmtDXT4:
        case DevFmtDXT5:
            return 16;
        default:
            // Having a name does not imply having a size: L8 and V8U8 are known to FormatName but
            // give 0 here. Callers that multiply by the result must allow for that, as
            // SurfaceLayout does with its own default.
            return 0;
    }
}

// Must list exactly the formats whose unit above is a block. If the two disagreed, the size
// functions would multiply a pixel count by block bytes or the reverse.
bool IsDeviceBlockFormat(uint32_t format) {
    return format == DevFmtDXT1 || format == DevFmtDXT2 || format == DevFmtDXT3 ||
           format == DevFmtDXT4 || format == DevFmtDXT5;
}

}  // namespace orv
