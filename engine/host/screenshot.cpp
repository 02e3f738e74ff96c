/*
 * Saves a frame as the next numbered PNG in a folder. SaveScreenshot makes the folder if needed,
 * NextScreenshotPath scans it for the highest number in use, and WritePng repacks the pixels and
 * hands them to libpng. Failures in WritePng come out as EError.
 */
#include "engine/host/screenshot.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "engine/core/exceptions.h"
#include "engine/core/files.h"
#include "engine/core/text_utils.h"

namespace orv {
namespace {

constexpr const char* Prefix = "screenshot";

}  // namespace

std::string NextScreenshotPath(const std::string& folder) {
    namespace fs = std::filesystem;
    int highest = 0;
    std::error_code ec;
    // With the error code, a folder that cannot be opened gives an empty range instead of an
    // exception, and numbering starts at 1.
    for (const auto& entry : fs::directory_iterator(folder.empty() ? "." : folder, ec)) {
        const std::string name = LowerCase(entry.path().filename().string());
        // 18 is 10 letters, 4 digits and 4 characters of extension. The name was lowered first, so
        // "Screenshot0012.PNG" counts as 12.
        if (name.size() != 18 || name.rfind(Prefix, 0) != 0 || name.substr(14) != ".png") continue;
        int n = 0;
        bool digits = true;
        for (char c : name.substr(10, 4)) {
            digits = digits && c >= '0' && c <= '9';
            n = n * 10 + (c - '0');
        }
        // Gaps are not filled: with 1 and 5 present the next number is 6.
        if (digits && n > highest) highest = n;
    }
    char file[32];
    std::snprintf(file, sizeof file, "%s%04d.png", Prefix, highest + 1);
    return JoinPath(folder, file);
}

void WritePng(const std::string& path, int32_t width, int32_t height, const uint8_t* pixels,
              int32_t pitch) {
    if (width <= 0 || height <= 0 || !pixels) throw EError("Screenshot: no picture");
    std::vector<uint8_t> bgr(static_cast<size_t>(width) * height * 3);
    for (int32_t y = 0; y < height; ++y) {
        // Source rows are pitch bytes apart, which may be more than width * 4, while the copy is
        // packed at width * 3. The casts widen the products before they are multiplied.
        const uint8_t* src = pixels + static_cast<ptrdiff_t>(y) * pitch;
        uint8_t* dst = bgr.data() + static_cast<size_t>(y) * width * 3;
        for (int32_t x = 0; x < width; ++x) {
            dst[x * 3] = src[x * 4];
            dst[x * 3 + 1] = src[x * 4 + 1];
            dst[x * 3 + 2] = src[x * 4 + 2];
        }
    }
    png_image image;
    // libpng expects a cleared structure with the version set before the write call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_BGR;
    // Speed matters more than size: the frame thread writes the file.
    image.flags = PNG_IMAGE_FLAG_FAST;
    if (!png_image_write_to_file(&image, path.c_str(), 0, bgr.data(), width * 3, nullptr)) {
        // The text is stored inside image, so it is copied before image is released.
        const std::string message = image.message;
        png_image_free(&image);
        throw EError("Screenshot: cannot write " + path + ": " + message);
    }
    png_image_free(&image);
}

std::string SaveScreenshot(const std::string& folder, int32_t width, int32_t height,
                           const uint8_t* pixels, int32_t pitch) {
    if (!folder.empty() && !DirectoryExists(folder)) MakeDirectories(folder);
    const std::string path = NextScreenshotPath(folder);
    WritePng(path, width, height, pixels, pitch);
    return path;
}

}  // namespace orv
