/*
 * Turns a picture name into a filled image of the texture manager. The name is resolved to a file,
 * whose content decides the reader. TXT, JPEG and PNG are first decoded into a bitmap of their own
 * and then converted line by line; TGA, DDS and PVR are read straight into the locked image. A
 * guard owns the new image until the work has succeeded, so an error on the way frees it. Copying
 * a part of an existing image uses the same guard.
 */
#include "engine/render/image_loader.h"

#include <cstring>

#include "engine/core/exceptions.h"
#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/core/text_utils.h"
#include "engine/render/jpeg_reader.h"
#include "engine/render/picture_file.h"
#include "engine/render/pixel_convert.h"
#include "engine/render/png_reader.h"
#include "engine/render/texture_formats.h"

namespace orv {
namespace {

// Copies or converts a decoded bitmap into the locked image (the smaller area).
void FillFromBitmap(const TBitmapImage& source, TRawImage& target) {
    // Sizes may differ; pixels of the target outside the common area keep what they held.
    const int32_t rows = std::min(source.height, target.height);
    const int32_t cols = std::min(source.width, target.width);
    for (int32_t y = 0; y < rows; ++y) {
        ConvertLine(source.Row(y), target.Row(y), source.pixelFormat, cols, source.paletteFormat,
                    source.palette, target.pixelFormat, source.paletteSize);
    }
}

// The image stays allocated only when the whole load succeeds.
struct TImageGuard {
    TDxTextureMan& manager;
    TDxManagedTexture* image = nullptr;
    ~TImageGuard() {
        if (image) {
            try {
                // An error between Lock and Unlock leaves the image locked, so it is unlocked
                // before it is freed.
                if (image->locked) image->Unlock();
                manager.FreeImage(image);
            } catch (...) {
                // The load already failed; its error is the one reported.
            }
        }
    }
};

}  // namespace

std::string FindPictureFile(const std::string& name) {
    std::string n = SlashesToBackslashes(name);
    // The extension is looked for in the last part only, so dotted folders ("..") do not count.
    const size_t slash = n.find_last_of("\\/");
    const size_t dot = n.find('.', slash == std::string::npos ? 0 : slash + 1);
    // An extension is at most three characters after the first dot. "map.dds" has its dot at 3 and
    // size 7, so it passes; "map.large" has size 9 and goes through the search with its whole
    // name.
    const bool hasExtension = dot != std::string::npos && dot + 4 >= n.size();
    if (hasExtension) return FileExists(n) ? ResolvePath(n) : "";
    // The order decides which file wins when several share the name.
    for (const char* ext : {".dds", ".tga", ".jpg", ".txt", ".png"}) {
        if (FileExists(n + ext)) return ResolvePath(n + ext);
    }
    return "";
}

TDxManagedTexture* LoadImageFromFile(const std::string& name, int32_t reserveW, int32_t reserveH,
                                     bool asSurface, uint8_t format) {
    TDxTextureMan* manager = TextureManager();
    if (!manager) throw EError(name + " - Loading failed: texture manager doesn't exist!");
    return LoadImageFromFile(*manager, name, reserveW, reserveH, asSurface, format);
}

TDxManagedTexture* LoadImageFromFile(TDxTextureMan& manager, const std::string& name,
                                     int32_t reserveW, int32_t reserveH, bool asSurface,
                                     uint8_t format) {
    const std::string file = FindPictureFile(name);
    // Thrown outside the try below, so this message does not get the "Loading failed" wording.
    if (file.empty()) throw EError(SlashesToBackslashes(name) + " not found");
    LogLine("Loading image " + file, LogTextures);
    // Declared outside the try so that the handlers build their error first; the image is then
    // freed as that error leaves the function.
    TImageGuard guard{manager};
    try {
        const std::string bytes = ReadWholeFile(file);
        // This points into bytes, which must therefore live until the readers at the end have run.
        const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
        TPictureInfo info = CheckFileFormat(data, bytes.size());
        std::unique_ptr<TBitmapImage> decoded;
        switch (info.kind) {
            case PicTXT:
                decoded = LoadTXT(bytes.data(), bytes.size());
                break;
            case PicJPEG: {
                decoded = DecodeJPEG(data, bytes.size());
                const size_t dot = file.rfind('.');
                // A JPEG brings no alpha here, so a file of the same name ending in ".raw" may
                // supply it: "tree.jpg" looks for "tree.raw".
                const std::string raw = file.substr(0, dot) + ".raw";
                if (FileExists(raw)) {
                    const std::string alpha = ReadWholeFile(raw);
                    auto withAlpha = std::make_unique<TBitmapImage>(decoded->width, 0, PalNone,
                                                                    FmtA8R8G8B8, decoded->height);
                    const size_t pixels = static_cast<size_t>(decoded->width) * decoded->height;
                    for (int32_t y = 0; y < decoded->height; ++y) {
                        ConvertLine(decoded->Row(y), withAlpha->Row(y), FmtR8G8B8, decoded->width,
                                    PalNone, nullptr, FmtA8R8G8B8);
                        uint8_t* row = withAlpha->Row(y);
                        for (int32_t x = 0; x < decoded->width; ++x) {
                            // The alpha file is one byte per pixel in row order, without padding
                            // between rows. Where it is too short, the pixels become fully
                            // transparent.
                            const size_t at = static_cast<size_t>(y) * decoded->width + x;
                            const uint8_t v =
                                at < alpha.size() && at < pixels
                                    ? static_cast<uint8_t>(static_cast<uint8_t>(alpha[at]) & 31)
                                    : 0;
                            // Widens the low five bits to eight so that both ends are reached: 31
                            // gives 248 + 7 = 255, 16 gives 128 + 4 = 132 and 0 stays 0.
                            row[x * 4 + 3] = static_cast<uint8_t>(v * 8 + v / 4);
                        }
                    }
                    decoded = std::move(withAlpha);
                }
                break;
            }
            case PicPNG:
                decoded = DecodePNG(data, bytes.size());
                break;
            case PicTGA:
            case PicDDS:
            case PicPVR:
                break;
            default:
                throw EError("image format not supported");
        }
        int32_t width = info.width, height = info.height;
        uint8_t own = info.pixelFormat;
        // The decoded bitmap is what gets copied, so its size and format replace those read by
        // CheckFileFormat. With a ".raw" file beside a JPEG, the format is now the one with alpha.
        if (decoded) {
            width = decoded->width;
            height = decoded->height;
            own = decoded->pixelFormat;
        }
        if (info.kind == PicDDS && (width <= 0 || height <= 0 || own == FmtNone)) {
            LoadDDS(data, bytes.size(), nullptr, true);  // raises the reader's own error
        }
        if (width <= 0 || height <= 0 || width > 8192 || height > 8192) {
            throw EError("picture has a bad size");
        }
        // FmtNone from the caller means the picture's own format; ChooseFormat then settles what
        // is really allocated, so the readers must convert to the target's format.
        uint8_t chosen = ChooseFormat(format == FmtNone ? own : format);
        uint8_t request = asSurface ? ReqSurface : 0;
        if (reserveW == -1 && reserveH == -1) request |= ReqOwnTexture;
        if (reserveW == -2 && reserveH == -2) request |= ReqOwnTexture | ReqPowerOfTwo;
        if (reserveW == -3 && reserveH == -3) request |= ReqOwnTexture | ReqPowerOfTwo | ReqMipmaps;
        // A file with several mip levels asks for mipmaps whatever the reserves say.
        if (info.mipLevels > 1) request |= ReqMipmaps;
        const std::string given = SlashesToBackslashes(name);
        const size_t slash = given.find('\\');
        const std::string imageName = given.substr(slash == std::string::npos ? 0 : slash + 1, 16);
        // From here on the guard owns the image. Masking keeps the low 16 bits, so a reserve of -1
        // becomes 0xFFFF and is -1 again as int16_t.
        guard.image =
            manager.AllocImage(width, height, static_cast<int16_t>(reserveW & 0xFFFF),
                               static_cast<int16_t>(reserveH & 0xFFFF), chosen, request, imageName);
        guard.image->Lock(0);
        TRawImage target = guard.image->GetRawImage();
        switch (info.kind) {
            case PicTGA:
                LoadTGA(data, bytes.size(), &target, false);
                break;
            case PicDDS:
                LoadDDS(data, bytes.size(), &target, false);
                break;
            case PicPVR:
                LoadPVR(data, bytes.size(), &target, false);
                break;
            // Kinds without a reader were refused in the first switch, so what arrives here was
            // decoded into a bitmap.
            default:
                FillFromBitmap(*decoded, target);
                break;
        }
        // Still inside the try, so a failing Unlock is reported like other load errors.
        guard.image->Unlock();
    } catch (const TBaseException& e) {
        throw EError(SlashesToBackslashes(name) + " - Loading failed: " + e.Text());
    } catch (const std::exception& e) {
        throw EError(SlashesToBackslashes(name) + " - Loading failed: " + e.what());
    }
    TDxManagedTexture* image = guard.image;
    // Emptying the guard hands the image over to the caller.
    guard.image = nullptr;
    return image;
}

// Height comes before width in the parameters; swapped arguments would compile without complaint.
TDxManagedTexture* CopyImagePart(TDxTextureMan& manager, TDxManagedTexture& source, int32_t x,
                                 int32_t y, int32_t reserveW, int32_t reserveH, int32_t height,
                                 int32_t width) {
    const uint8_t request = reserveW == 0 && reserveH == 0 ? ReqOwnTexture : 0;
    // Block-compressed formats are refused because the copy below addresses single pixels by their
    // byte size.
    if (x < 0 || y < 0 || width < 1 || height < 1 || x + width > source.width ||
        y + height > source.height || IsBlockCompressed(source.pixelFormat)) {
        throw EError("CopyImagePart: part outside " + source.name);
    }
    TDxManagedTexture* part = manager.AllocImage(width, height, reserveW, reserveH,
                                                 source.pixelFormat, request, "p_" + source.name);
    // Set up before the source is locked, so the new image is freed even if that Lock throws.
    TImageGuard guard{manager, part};
    source.Lock(0);
    try {
        part->Lock(0);
        const int bytes = BitsPerPixel(source.pixelFormat) / 8;
        for (int32_t row = 0; row < height; ++row) {
            // Rows are copied one at a time because each image has its own pitch. With 4 bytes per
            // pixel, source pitch 64, x = 2 and y = 1, the copy starts at byte 72.
            std::memcpy(part->data + static_cast<size_t>(row) * part->pitch,
                        source.data + static_cast<size_t>(y + row) * source.pitch +
                            static_cast<size_t>(x) * bytes,
                        static_cast<size_t>(width) * bytes);
        }
        part->Unlock();
    } catch (...) {
        // Only the source needs unlocking here; the guard unlocks and frees the part.
        source.Unlock();
        throw;
    }
    source.Unlock();
    guard.image = nullptr;
    return part;
}

}  // namespace orv
