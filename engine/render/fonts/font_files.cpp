// SaveFont and LoadFont: a painter font as a pair of files, name + ".fnd" (the
// height, the border and a 20-byte record per code 32..255) and name + ".tga"
// (the picture, 32 bits per pixel, first row at the bottom).
#include <cstring>

#include "engine/core/exceptions.h"
#include "engine/core/files.h"
#include "engine/render/fonts/text_output.h"
#include "engine/render/texture_formats.h"

namespace orv {
namespace {

constexpr int FndRecordBytes = 20;  // the 16 bytes of fields, then 4 reserved zero bytes
constexpr size_t FndBytes = 4 + 224 * FndRecordBytes;

void Put16(std::string& out, int v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8 & 0xFF);
}
int Get16(const std::string& d, size_t at) {
    return static_cast<uint8_t>(d[at]) | static_cast<uint8_t>(d[at + 1]) << 8;
}

// ARGB of a texel of a font picture.
uint32_t ReadTexel(const TRawImage& raw, int x, int y) {
    const uint8_t* p = raw.Row(y);
    if (raw.pixelFormat == FmtA4R4G4B4) {
        const int t = p[x * 2] | p[x * 2 + 1] << 8;
        uint32_t argb = 0;
        for (int k = 0; k < 4; ++k)
            argb |= static_cast<uint32_t>((t >> (4 * k) & 15) * 17) << (8 * k);
        return argb;
    }
    uint32_t argb;
    std::memcpy(&argb, p + x * 4, 4);
    return argb;
}

void WriteTexel(const TRawImage& raw, int x, int y, uint32_t argb) {
    uint8_t* p = raw.Row(y);
    if (raw.pixelFormat == FmtA4R4G4B4) {
        int t = 0;
        for (int k = 0; k < 4; ++k)
            t |= static_cast<int>(argb >> (8 * k + 4) & 15) << (4 * k);
        p[x * 2] = static_cast<uint8_t>(t);
        p[x * 2 + 1] = static_cast<uint8_t>(t >> 8);
    } else {
        uint32_t v = 0;
        for (int k = 0; k < 4; ++k)
            v |= ((argb >> (8 * k + 4) & 15) * 17) << (8 * k);
        std::memcpy(p + x * 4, &v, 4);
    }
}

std::string BaseName(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

void TFontOutput::SaveFont(TPainter&, int font, const std::string& fileName) {
    CheckHandle(font, "SaveFont");
    const TFont* f = fonts_[font].get();
    if (!f || !f->texture) throw EWarning("Painter8: invalid font handle");
    TDxManagedTexture& picture = *f->texture;
    const int w = picture.width, h = picture.height;

    std::string tga(18, '\0');
    tga[2] = 2;
    tga[12] = static_cast<char>(w & 0xFF);
    tga[13] = static_cast<char>(w >> 8);
    tga[14] = static_cast<char>(h & 0xFF);
    tga[15] = static_cast<char>(h >> 8);
    tga[16] = 32;
    tga[17] = 8;
    tga.reserve(18 + static_cast<size_t>(w) * h * 4);
    const bool wasOnline = picture.online;
    picture.Lock(0);
    try {
        const TRawImage raw = picture.GetRawImage();
        for (int y = h - 1; y >= 0; --y) {
            for (int x = 0; x < w; ++x) {
                const uint32_t argb = ReadTexel(raw, x, y);
                for (int k = 0; k < 4; ++k)
                    tga += static_cast<char>(argb >> (8 * k) & 0xFF);
            }
        }
    } catch (...) {
        picture.Unlock();
        picture.online = wasOnline;
        throw;
    }
    picture.Unlock();
    picture.online = wasOnline;

    std::string fnd;
    fnd.reserve(FndBytes);
    const uint32_t head =
        static_cast<uint32_t>(f->height) + static_cast<uint32_t>(f->border) * 65536u;
    for (int k = 0; k < 4; ++k)
        fnd += static_cast<char>(head >> (8 * k) & 0xFF);
    for (int c = 32; c <= 255; ++c) {
        const TGlyph& g = f->glyphs[c];
        fnd += static_cast<char>(g.yOffset);
        fnd += static_cast<char>(g.width);
        fnd += static_cast<char>(g.height);
        fnd += static_cast<char>(g.reserved);
        for (int v : {g.texX1, g.texY1, g.texX2, g.texY2, g.leftProfile, g.rightProfile})
            Put16(fnd, v);
        fnd.append(FndRecordBytes - 16, '\0');
    }
    WriteFileAtomic(fileName + ".tga", tga);
    WriteFileAtomic(fileName + ".fnd", fnd);
}

int TFontOutput::LoadFont(TPainter&, const std::string& fileName) {
    TLockGuard guard(lock_);
    const int slot = FreeSlot();
    if (slot == 0) return 0;
    fonts_[slot] = std::make_unique<TFont>();
    TFont& font = *fonts_[slot];
    TDxManagedTexture* picture = nullptr;
    try {
        const std::string fnd = ReadWholeFile(fileName + ".fnd");
        if (fnd.size() < FndBytes) {
            throw EError(".fnd holds " + std::to_string(fnd.size()) + " bytes of " +
                         std::to_string(FndBytes));
        }
        font.height = Get16(fnd, 0);
        font.border = Get16(fnd, 2);
        if (font.border > 3 || font.height < 2 * font.border || font.height > 255) {
            throw EError("height " + std::to_string(font.height) + " with border " +
                         std::to_string(font.border));
        }
        for (int c = 32; c <= 255; ++c) {
            const size_t at = 4 + static_cast<size_t>(c - 32) * FndRecordBytes;
            TGlyph& g = font.glyphs[c];
            g.yOffset = static_cast<uint8_t>(fnd[at]);
            g.width = static_cast<uint8_t>(fnd[at + 1]);
            g.height = static_cast<uint8_t>(fnd[at + 2]);
            g.reserved = static_cast<uint8_t>(fnd[at + 3]);
            g.texX1 = static_cast<uint16_t>(Get16(fnd, at + 4));
            g.texY1 = static_cast<uint16_t>(Get16(fnd, at + 6));
            g.texX2 = static_cast<uint16_t>(Get16(fnd, at + 8));
            g.texY2 = static_cast<uint16_t>(Get16(fnd, at + 10));
            g.leftProfile = static_cast<uint16_t>(Get16(fnd, at + 12));
            g.rightProfile = static_cast<uint16_t>(Get16(fnd, at + 14));
        }

        const std::string tga = ReadWholeFile(fileName + ".tga");
        if (tga.size() < 18) throw EError(".tga is shorter than its header");
        const auto byte = [&](size_t k) { return static_cast<uint8_t>(tga[k]); };
        const int w = Get16(tga, 12), h = Get16(tga, 14);
        if (byte(2) != 2 || byte(16) != 32 || byte(1) != 0)
            throw EError(".tga is not a 32-bit true-colour picture");
        const size_t start = 18 + byte(0);
        if (w < 1 || h < 1 || tga.size() < start + static_cast<size_t>(w) * h * 4) {
            throw EError(".tga of " + std::to_string(w) + " x " + std::to_string(h) +
                         " is cut short");
        }
        for (int c = 32; c <= 255; ++c) {
            const TGlyph& g = font.glyphs[c];
            if (g.HasPicture() &&
                (g.texX1 + g.width > w || g.texY1 + g.height > h || g.texX2 > w || g.texY2 > h)) {
                throw EError("the glyph of code " + std::to_string(c) +
                             " lies outside the picture");
            }
        }
        try {
            const uint8_t format =
                CurrentFormatSupport().texture[FmtA4R4G4B4] ? FmtA4R4G4B4 : FmtA8R8G8B8;
            picture = painter_.textureManager->AllocImage(w, h, 512, 512, format, 0,
                                                          "FFont_" + BaseName(fileName));
        } catch (const std::exception&) {
            throw EError("Painter: can't allocate texture for font");
        }
        picture->Lock(0);
        const TRawImage raw = picture->GetRawImage();
        const bool topDown = byte(17) & 0x20;
        for (int row = 0; row < h; ++row) {
            const int y = topDown ? row : h - 1 - row;
            const size_t at = start + static_cast<size_t>(row) * w * 4;
            for (int x = 0; x < w; ++x) {
                const size_t p = at + static_cast<size_t>(x) * 4;
                const uint32_t argb = uint32_t{byte(p + 3)} << 24 | uint32_t{byte(p + 2)} << 16 |
                                      uint32_t{byte(p + 1)} << 8 | byte(p);
                WriteTexel(raw, x, y, argb);
            }
        }
        picture->Unlock();
        font.texture = picture;
        font.ownsTexture = true;
    } catch (const std::exception& e) {
        if (picture) {
            picture->Unlock();
            painter_.textureManager->FreeImage(picture);
        }
        fonts_[slot].reset();
        throw EError("Error loading font: " + fileName + " - " + ExceptionMessage(e));
    }
    return slot;
}

}  // namespace orv
