// Texts of device results and formats, and CheckResult, which turns a failed
// device call into EError. Used by the texture manager and the back end.
#pragma once

#include <cstdint>
#include <string>

#include "engine/render/device.h"

namespace orv {

std::string ErrorText(TDeviceResult code);
// Raises EError text + " DX method returned error: " + ErrorText(code) for a negative code.
void CheckResult(TDeviceResult code, const std::string& text);
// The device format's name ("A8R8G8B8", "DXT1", ...); empty for unknown codes.
std::string FormatName(uint32_t format);

}  // namespace orv
