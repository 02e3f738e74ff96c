// Screenshots: the presented frame written as a PNG file numbered in a folder
// ("screenshot0001.png", "screenshot0002.png", ...), through libpng.
#pragma once

#include <cstdint>
#include <string>

namespace orv {

// The first free name: one past the highest number already in the folder.
std::string NextScreenshotPath(const std::string& folder);

// Writes rows of X8R8G8B8 pixels (bytes blue, green, red, unused) as an RGB
// PNG. EError "Screenshot: " + reason when the file cannot be written.
void WritePng(const std::string& path, int32_t width, int32_t height, const uint8_t* pixels,
              int32_t pitch);

// Makes the folder when missing, writes the next numbered file and returns its path.
std::string SaveScreenshot(const std::string& folder, int32_t width, int32_t height,
                           const uint8_t* pixels, int32_t pitch);

}  // namespace orv
