// Recognition of picture files by their content and the readers of TGA, DDS
// and PVR files, the TGA writer and text-described pictures. JPEG and PNG
// decoding live in jpeg_reader.h and png_reader.h. Every reader checks sizes,
// counts and offsets against the file and raises EError for damaged files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/color.h"
#include "engine/render/image.h"

namespace orv {

enum TPictureKind : int {
    PicUnknown = 0,
    PicTGA = 1,
    PicJPEG = 2,
    PicPNG = 3,
    PicTXT = 6,
    PicDDS = 7,
    PicPVR = 8,
};

struct TPictureInfo {
    int kind = PicUnknown;
    int32_t width = 0;
    int32_t height = 0;
    uint8_t pixelFormat = FmtNone;
    uint8_t paletteFormat = PalNone;
    int mipLevels = 1;
};

// What kind of picture the bytes hold, with its size and formats as far as the
// header tells (JPEG: kind only; PNG: size and A8R8G8B8).
TPictureInfo CheckFileFormat(const uint8_t* data, size_t size);

// With create, a new bitmap in the file's own format; otherwise the pixels are
// converted into target (which must be given) and nothing is returned.
std::unique_ptr<TBitmapImage> LoadTGA(const uint8_t* data, size_t size, TRawImage* target,
                                      bool create);
// DDS: block-compressed pictures go into a target of another format decoded.
std::unique_ptr<TBitmapImage> LoadDDS(const uint8_t* data, size_t size, TRawImage* target,
                                      bool create);
std::unique_ptr<TBitmapImage> LoadPVR(const uint8_t* data, size_t size, TRawImage* target,
                                      bool create);

// A picture described in text, as an A8R8G8B8 bitmap.
std::unique_ptr<TBitmapImage> LoadTXT(const char* text, size_t length);

// Draws one text of a text-described picture: alternate is the font for texts
// that began with "!". The fonts unit installs it; without one, a picture with
// texts raises EWarning "TXT: undefined fonts".
using TTextPictureWriter = std::function<void(TBitmapImage& picture, int x, int y, TColor color,
                                              const std::string& text, bool alternate)>;
void SetTextPictureWriter(TTextPictureWriter writer);

// Writes an uncompressed TGA (P8, R8G8B8, X8R8G8B8, A8R8G8B8) rows top-down;
// returns the bytes written.
size_t SaveTGA(uint8_t* buffer, size_t bufferSize, const TRawImage& image);
// The size SaveTGA needs, or 0 for a format it cannot write.
size_t SaveTGASize(const TRawImage& image);

}  // namespace orv
