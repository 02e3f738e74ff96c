/*
 * Turns picture files held in memory into raw pixel images and writes such images back out as TGA.
 * CheckFileFormat recognises the kind of file from its first bytes, and the DDS and PVR readers
 * build on what it returns, while the TGA reader parses its own header and LoadTXT paints a
 * picture from a short text description. The TGA, DDS and PVR readers either create a bitmap and
 * return it, or fill the caller's image and return null. In both cases rows are cropped to the
 * target and converted when the formats differ. The text writer is shared by the whole program and
 * guarded by a mutex.
 */
#include "engine/render/picture_file.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "engine/core/exceptions.h"
#include "engine/render/dxt_decode.h"
#include "engine/render/pixel_convert.h"

namespace orv {
namespace {

// Joining single bytes gives a little-endian value on any host and needs no alignment: bytes 0x34
// 0x12 give 0x1234.
uint16_t U16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
// LoadTGA reads its sides through this, so a stored 40000 becomes -25536 and is refused by the
// test for sides of zero or less.
int16_t I16(const uint8_t* p) {
    return static_cast<int16_t>(U16(p));
}
// Each byte is widened to unsigned before the shift; as a plain int, a top byte of 0x80 or more
// would be shifted into the sign bit.
uint32_t U32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
// Keeps only the low 16 bits, so SaveTGA checks its sizes against 0xFFFF before calling this.
void Put16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

// Largest side any reader accepts.
constexpr int32_t MaxSide = 8192;

// Copies or converts one row into target row y (the smaller of the two widths).
void PutRow(const uint8_t* src, uint8_t srcFormat, int32_t srcWidth, const uint8_t* palette,
            TRawImage& target, int32_t y) {
    const int32_t n = srcWidth < target.width ? srcWidth : target.width;
    uint8_t* dst = target.Row(y);
    if (srcFormat == target.pixelFormat) {
        // The byte count is rounded up, so 5 pixels of 4 bits copy (20 + 7) / 8 = 3 bytes.
        std::memcpy(dst, src, (static_cast<size_t>(n) * BitsPerPixel(srcFormat) + 7) / 8);
    } else {
        // The palette is declared as PalBGRA whatever the file held, which is why LoadTGA first
        // expands its colour map to four-byte entries. The DDS and PVR readers pass null because
        // none of their formats is palettised.
        ConvertLine(src, dst, srcFormat, n, PalBGRA, palette, target.pixelFormat, 256);
    }
}

// DDS pixel formats that are not four-character codes: the bit count and masks
// of the uncompressed layouts this program knows.
uint8_t UncompressedDDSFormat(const uint8_t* d) {
    // Offsets count from the start of the file, including the four-byte signature. The caller must
    // have checked that 128 bytes are present.
    const uint32_t flags = U32(d + 80), bits = U32(d + 88);
    const uint32_t r = U32(d + 92), g = U32(d + 96), b = U32(d + 100);
    // The alpha mask counts only when flag 0x1 is set. A 32-bit picture without that flag
    // therefore matches FmtX8R8G8B8 even if something is left in the mask field.
    const uint32_t a = flags & 0x1 ? U32(d + 104) : 0;
    if ((flags & 0x2) && !(flags & 0x40) && bits == 8 && U32(d + 104) == 0xFF) return FmtA8;
    if (!(flags & 0x40)) return FmtNone;
    struct Layout {
        uint32_t bits, r, g, b, a;
        uint8_t format;
    };
    static constexpr Layout layouts[] = {
        {32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, FmtA8R8G8B8},
        {32, 0xFF0000, 0xFF00, 0xFF, 0, FmtX8R8G8B8},
        {24, 0xFF0000, 0xFF00, 0xFF, 0, FmtR8G8B8},
        {16, 0xF800, 0x7E0, 0x1F, 0, FmtR5G6B5},
        {16, 0x7C00, 0x3E0, 0x1F, 0x8000, FmtA1R5G5B5},
        {16, 0x7C00, 0x3E0, 0x1F, 0, FmtX1R5G5B5},
        {16, 0xF00, 0xF0, 0xF, 0xF000, FmtA4R4G4B4},
    };
    // The bit count and all four masks have to match exactly. A layout with the right depth but
    // swapped red and blue masks ends as FmtNone, which LoadDDS reports as unsupported.
    for (const Layout& l : layouts) {
        if (l.bits == bits && l.r == r && l.g == g && l.b == b && l.a == a) return l.format;
    }
    return FmtNone;
}

// The writer is built on first use, so it can be set during static initialisation of other code.
// Hold TextWriterLock around every access to the returned reference.
TTextPictureWriter& TextWriter() {
    static TTextPictureWriter writer;
    return writer;
}
std::mutex& TextWriterLock() {
    static std::mutex lock;
    return lock;
}

}  // namespace

// Tests run from the strongest signature to the weakest: PVR, DDS, JPEG and PNG have marker bytes,
// TGA has only plausible header values, and text is the last resort. Each test checks the size
// before reading its fields. The sides are returned as stored, so a caller has to check their
// range itself.
TPictureInfo CheckFileFormat(const uint8_t* d, size_t size) {
    TPictureInfo info;
    if (!d || size == 0) return info;
    if (size >= 52 && U32(d) == 52 && std::memcmp(d + 44, "PVR!", 4) == 0) {
        info.kind = PicPVR;
        info.width = static_cast<int32_t>(U32(d + 8));
        info.height = static_cast<int32_t>(U32(d + 4));
        info.mipLevels = static_cast<int>(U32(d + 12));
        // Only the low byte selects the format, because higher bits of this field carry flags such
        // as the 0x10000 that LoadPVR tests. Two codes lead to each known format; an unknown one
        // gives FmtNone and makes LoadPVR throw.
        switch (U32(d + 16) & 0xFF) {
            case 0:
            case 16:
                info.pixelFormat = FmtA4R4G4B4r;
                break;
            case 1:
            case 17:
                info.pixelFormat = FmtA1R5G5B5;
                break;
            case 2:
            case 19:
                info.pixelFormat = FmtR5G6B5;
                break;
            case 3:
            case 20:
                info.pixelFormat = FmtX1R5G5B5;
                break;
            case 13:
            case 25:
                info.pixelFormat = FmtPVRTC;
                break;
            default:
                info.pixelFormat = FmtNone;
                break;
        }
        // A stored count of zero still means that the main picture is there.
        if (info.mipLevels < 1) info.mipLevels = 1;
        return info;
    }
    if (size >= 4 && std::memcmp(d, "DDS ", 4) == 0) {
        info.kind = PicDDS;
        if (size < 128) return info;  // the reader reports the damage
        info.height = static_cast<int32_t>(U32(d + 12));
        info.width = static_cast<int32_t>(U32(d + 16));
        info.mipLevels = static_cast<int>(U32(d + 28));
        if (info.mipLevels < 1) info.mipLevels = 1;
        // The four-character code is compared first. Masks are examined only when flag 0x4 says
        // that no such code is in use, so an unknown code is not mistaken for an uncompressed
        // layout.
        if (std::memcmp(d + 84, "DXT1", 4) == 0)
            info.pixelFormat = FmtDXT1;
        else if (std::memcmp(d + 84, "DXT2", 4) == 0)
            info.pixelFormat = FmtDXT2;
        else if (std::memcmp(d + 84, "DXT3", 4) == 0)
            info.pixelFormat = FmtDXT3;
        else if (std::memcmp(d + 84, "DXT5", 4) == 0)
            info.pixelFormat = FmtDXT5;
        else if (!(U32(d + 80) & 0x4))
            info.pixelFormat = UncompressedDDSFormat(d);
        return info;
    }
    // One byte decides here, and neither size nor pixel format is filled in for this kind.
    if (d[0] == 0xFF) {
        info.kind = PicJPEG;
        return info;
    }
    if (size >= 8 && std::memcmp(d, "\x89PNG\r\n\x1a\n", 8) == 0) {
        info.kind = PicPNG;
        info.pixelFormat = FmtA8R8G8B8;
        if (size >= 24) {
            // PNG stores its numbers with the high byte first, so U32 cannot be used: bytes 0 0 1
            // 0 mean 256.
            info.width = static_cast<int32_t>(uint32_t{d[16]} << 24 | uint32_t{d[17]} << 16 |
                                              uint32_t{d[18]} << 8 | d[19]);
            info.height = static_cast<int32_t>(uint32_t{d[20]} << 24 | uint32_t{d[21]} << 16 |
                                               uint32_t{d[22]} << 8 | d[23]);
        }
        return info;
    }
    if (size >= 18) {
        const uint8_t type = d[2], bpp = d[16], cmType = d[1];
        // This accepts more types than LoadTGA decodes. Types 3, 9 and 11 are recognised as TGA
        // here and then refused there with a message naming the type. The test that d[1] is at
        // most 1 also keeps text out, since no character allowed by the text test below is that
        // small.
        if (((type >= 1 && type <= 3) || (type >= 9 && type <= 11)) &&
            (bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32) && cmType <= 1 && U16(d + 5) <= 256) {
            info.kind = PicTGA;
            info.width = I16(d + 12);
            info.height = I16(d + 14);
            info.pixelFormat = bpp == 8    ? FmtP8
                               : bpp == 16 ? FmtA1R5G5B5
                               : bpp == 24 ? FmtR8G8B8
                                           : FmtA8R8G8B8;
            if (cmType == 1 && d[7] == 24) info.paletteFormat = PalBGR;
            if (cmType == 1 && d[7] == 32) info.paletteFormat = PalBGRA2;
            return info;
        }
    }
    if (size >= 5) {
        bool text = true;
        // Five leading bytes made up of digits, spaces, line ends or byte 8 are taken as the size
        // line of a text picture. A tab or a letter among them rules it out.
        for (int i = 0; i < 5; ++i) {
            const uint8_t c = d[i];
            if (!(c == 8 || c == '\n' || c == '\r' || c == ' ' || (c >= '0' && c <= '9')))
                text = false;
        }
        if (text) info.kind = PicTXT;
    }
    return info;
}

// Works in three stages: check the header and the least possible data size, set up the target and
// its palette, then decode row by row. With create set, the target argument is ignored and the new
// bitmap is returned; otherwise target must have pixel memory and the result is null. Truncated
// run-length data can throw midway, leaving a caller's image partly filled.
std::unique_ptr<TBitmapImage> LoadTGA(const uint8_t* d, size_t size, TRawImage* target,
                                      bool create) {
    if (!d || size < 18) throw EError("TGA file is truncated");
    const uint8_t idLength = d[0], cmType = d[1], type = d[2], cmBits = d[7], bpp = d[16];
    const uint16_t cmStart = U16(d + 3), cmLength = U16(d + 5);
    const int32_t w = I16(d + 12), h = I16(d + 14);
    const bool topDown = d[17] & 0x20;
    if (type != 1 && type != 2 && type != 10) {
        throw EError("Unsupported TGA image type - " + std::to_string(type));
    }
    if (cmType > 1) throw EError("Unsupported TGA palette type - " + std::to_string(cmType));
    // Only colour-mapped pictures (type 1) use their map; others skip it.
    const bool mapped = type == 1;
    if (mapped && cmBits != 24 && cmBits != 32) {
        throw EError("Unsupported TGA palette type - " + std::to_string(cmType));
    }
    if (bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) {
        throw EError("Unsupported TGA bpp - " + std::to_string(bpp));
    }
    if (mapped && (bpp != 8 || cmType != 1))
        throw EError("Unsupported TGA bpp - " + std::to_string(bpp));
    if (w > MaxSide || h > MaxSide) throw EError("TGA image is too large");
    if (w <= 0 || h <= 0) throw EError("TGA image has no pixels");
    // Start and length together must fit the 256-entry table filled below; a start of 200 with a
    // length of 100 would write past its end.
    if (mapped && cmStart + cmLength > 256) throw EError("TGA colour map is damaged");

    const uint8_t format = bpp == 8    ? FmtP8
                           : bpp == 16 ? FmtA1R5G5B5
                           : bpp == 24 ? FmtR8G8B8
                                       : FmtA8R8G8B8;
    const uint8_t palFormat = !mapped ? PalNone : cmBits == 24 ? PalBGR : PalBGRA2;
    // Rounded up to whole bytes, so 15-bit entries take (15 + 7) / 8 = 2. The map's bytes count
    // towards pixelsAt even when the picture does not use the map.
    const size_t entryBytes = (cmBits + 7) / 8;
    const size_t mapBytes = cmType == 1 ? cmLength * entryBytes : 0;
    const size_t pixelsAt = 18 + size_t{idLength} + mapBytes;
    const size_t pixelBytes = bpp / 8;
    const size_t pixels = static_cast<size_t>(w) * static_cast<size_t>(h);
    if (pixelsAt > size) throw EError("TGA file is truncated");
    const size_t available = size - pixelsAt;
    // The least the pixel data can take: every pixel, or one run packet per 128.
    const size_t least = type == 10 ? (pixels + 127) / 128 * (1 + pixelBytes) : pixels * pixelBytes;
    // Comparing before anything is allocated keeps a tiny file from demanding a huge bitmap. For
    // 200 run-length pixels of 3 bytes the minimum is (200 + 127) / 128 = 2 packets of 4 bytes, or
    // 8 bytes.
    if (available < least) throw EError("TGA file is truncated");

    // The file's colour map as 256 four-byte entries for decoding 8-bit rows.
    std::vector<uint8_t> decodePalette(256 * 4, 0);
    if (mapped) {
        for (size_t i = 0; i < cmLength; ++i) {
            const uint8_t* e = d + 18 + idLength + i * entryBytes;
            uint8_t* o = &decodePalette[(cmStart + i) * 4];
            o[0] = e[0];
            o[1] = e[1];
            o[2] = e[2];
            // A 24-bit map has no alpha, so its colours are made opaque.
            o[3] = cmBits == 32 ? e[3] : 0xFF;
        }
    }

    std::unique_ptr<TBitmapImage> made;
    if (create) {
        // The palette reaches up to the last mapped slot rather than holding just the entries in
        // the file: start 16 and length 16 make 32 entries, and pixel indices can be kept
        // unchanged.
        made = std::make_unique<TBitmapImage>(w, cmStart + cmLength, palFormat, format, h);
        target = made.get();
    } else if (!target || !target->data) {
        throw EError("TGA: no image to fill");
    }
    const bool targetHasPalette = target->palette && target->paletteFormat != PalNone;
    if (!create) {
        // These two cases raise EWarning instead of EError, so a caller can tell them apart from a
        // damaged file. A palette size of zero passes the first test, and the copy loop below then
        // stops at once.
        if (mapped && targetHasPalette && target->paletteSize > 0 &&
            target->paletteSize < cmStart + cmLength) {
            throw EWarning("Too small palette!");
        }
        if (targetHasPalette && !mapped) throw EWarning("No conversion to 8bit palette in loader!");
    }
    if (targetHasPalette && mapped) {
        const int targetEntry = PaletteEntrySize(target->paletteFormat);
        for (size_t i = 0; i < cmLength; ++i) {
            const size_t slot = cmStart + i;
            if (static_cast<int32_t>(slot) >= target->paletteSize) break;
            const uint8_t* e = d + 18 + idLength + i * entryBytes;
            uint8_t* o = target->palette + slot * targetEntry;
            // The smaller entry size limits the copy, so it neither reads into the next file entry
            // nor writes into the next target entry.
            std::memcpy(o, e,
                        targetEntry < static_cast<int>(entryBytes) ? targetEntry : entryBytes);
        }
    }

    const uint8_t* src = d + pixelsAt;
    const uint8_t* end = d + size;
    std::vector<uint8_t> row(static_cast<size_t>(w) * pixelBytes);
    // Run-length state carried from one row to the next.
    int runLeft = 0;
    bool runRepeat = false;
    const uint8_t* runPixel = nullptr;
    for (int32_t r = 0; r < h; ++r) {
        const uint8_t* rowData;
        if (type != 10) {
            // Uncompressed rows are used in place; the row buffer serves only run-length data.
            rowData = src + static_cast<size_t>(r) * w * pixelBytes;
        } else {
            for (int32_t x = 0; x < w; ++x) {
                if (runLeft == 0) {
                    if (src >= end) throw EError("TGA file is truncated");
                    const uint8_t header = *src++;
                    runLeft = (header & 0x7F) + 1;
                    runRepeat = header & 0x80;
                    if (runRepeat) {
                        if (static_cast<size_t>(end - src) < pixelBytes)
                            throw EError("TGA file is truncated");
                        runPixel = src;
                        src += pixelBytes;
                    }
                }
                if (runRepeat) {
                    std::memcpy(&row[x * pixelBytes], runPixel, pixelBytes);
                } else {
                    // The minimum size checked earlier assumes the best packing, so literal pixels
                    // still need their own bounds check.
                    if (static_cast<size_t>(end - src) < pixelBytes)
                        throw EError("TGA file is truncated");
                    std::memcpy(&row[x * pixelBytes], src, pixelBytes);
                    src += pixelBytes;
                }
                --runLeft;
            }
            rowData = row.data();
        }
        // Files without the top-down bit store the bottom row first, so for h = 4 file row 0 lands
        // in row 3. Rows beyond the target are dropped only after decoding, because the run-length
        // stream has to advance through them.
        const int32_t y = topDown ? r : h - 1 - r;
        if (y < target->height) PutRow(rowData, format, w, decodePalette.data(), *target, y);
    }
    return made;
}

// Reads only the main picture, which directly follows the 128 header bytes; anything after it is
// ignored. Matching formats are copied unit by unit, while a compressed file going into a target
// of another format is decoded block by block.
std::unique_ptr<TBitmapImage> LoadDDS(const uint8_t* d, size_t size, TRawImage* target,
                                      bool create) {
    if (!d || size < 128) throw EError("DDS file is truncated");
    const TPictureInfo info = CheckFileFormat(d, size);
    if (info.kind != PicDDS) throw EError("Not a DDS file");
    if (info.pixelFormat == FmtNone) throw EError("Unsupported DDS pixel format");
    if (info.width <= 0 || info.height <= 0 || info.width > MaxSide || info.height > MaxSide) {
        throw EError("DDS image has a bad size");
    }
    const uint8_t format = info.pixelFormat;
    const bool compressed = IsBlockCompressed(format);
    // For compressed formats w and h count 4 x 4 blocks, rounded up: a side of 5 pixels needs (5 +
    // 3) / 4 = 2 blocks. A bitmap created below has its sides in blocks as well.
    const int32_t w = compressed ? (info.width + 3) / 4 : info.width;
    const int32_t h = compressed ? (info.height + 3) / 4 : info.height;
    const size_t rowBytes = static_cast<size_t>(w) * BytesPerUnit(format);
    // Dividing the available bytes, rather than multiplying rows by row size, avoids any overflow
    // in the check.
    if ((size - 128) / rowBytes < static_cast<size_t>(h)) throw EError("DDS file is truncated");
    std::unique_ptr<TBitmapImage> made;
    if (create) {
        made = std::make_unique<TBitmapImage>(w, 0, PalNone, format, h);
        target = made.get();
    } else if (!target || !target->data) {
        throw EError("DDS: no image to fill");
    }
    if (compressed && target->pixelFormat != format) {
        // A device without the block format gets the pixels decoded (the format
        // fallbacks choose an uncompressed one); DXT2's colours are premultiplied.
        std::vector<uint8_t> argb(static_cast<size_t>(w) * 64);  // four rows of w blocks
        uint32_t px[16];
        // Here the target's height is in pixels while by counts block rows, hence the factor of 4.
        // Block rows wholly below the target are not decoded.
        for (int32_t by = 0; by < h && by * 4 < target->height; ++by) {
            for (int32_t bx = 0; bx < w; ++bx) {
                DecodeDXTBlock(
                    format,
                    d + 128 + rowBytes * by + static_cast<size_t>(bx) * BytesPerUnit(format), px);
                for (int i = 0; i < 16; ++i) {
                    uint32_t c = px[i];
                    const uint32_t a = c >> 24;
                    // Undoes the premultiplication: a channel of 64 with alpha 128 becomes 64 *
                    // 255 / 128 = 127. The limit of 255 catches channels larger than their alpha,
                    // and alpha 0 is skipped because it would divide by zero.
                    if (format == FmtDXT2 && a > 0) {
                        uint32_t out = c & 0xFF000000u;
                        for (int shift = 0; shift < 24; shift += 8) {
                            out |= std::min<uint32_t>(255, ((c >> shift) & 0xFF) * 255 / a)
                                   << shift;
                        }
                        c = out;
                    }
                    // Pixel i sits at row i / 4 and column i % 4 of its block. With w = 2, bx = 1
                    // and i = 6 the index is 1 * 8 + 4 + 2 = 14, so byte 56.
                    std::memcpy(&argb[(static_cast<size_t>(i / 4) * w * 4 + bx * 4 + i % 4) * 4],
                                &c, 4);
                }
            }
            // The last block row may reach below the picture, so both rows and columns are cut to
            // the target here.
            for (int r = 0; r < 4 && by * 4 + r < target->height; ++r) {
                ConvertLine(&argb[static_cast<size_t>(r) * w * 16], target->Row(by * 4 + r),
                            FmtA8R8G8B8, std::min(w * 4, target->width), PalNone, nullptr,
                            target->pixelFormat);
            }
        }
        return made;
    }
    const int32_t rows = h < target->height ? h : target->height;
    for (int32_t y = 0; y < rows; ++y) {
        PutRow(d + 128 + rowBytes * y, format, w, nullptr, *target, y);
    }
    return made;
}

// Follows the same create-or-fill contract as the other readers. CheckFileFormat accepts only a
// header size of 52, so the pixels start there, and data after the h rows read is ignored.
std::unique_ptr<TBitmapImage> LoadPVR(const uint8_t* d, size_t size, TRawImage* target,
                                      bool create) {
    if (!d || size < 52) throw EError("PVR file is truncated");
    const TPictureInfo info = CheckFileFormat(d, size);
    if (info.kind != PicPVR) throw EError("Not a PVR file");
    if (info.pixelFormat == FmtNone) throw EError("Unsupported PVR pixel format");
    const int32_t w = info.width, h = info.height;
    if (w <= 0 || h <= 0 || w > MaxSide || h > MaxSide) throw EError("PVR image has a bad size");
    const bool bottomUp = U32(d + 16) & 0x10000;
    const size_t headerSize = U32(d);
    const size_t rowBytes = (static_cast<size_t>(w) * BitsPerPixel(info.pixelFormat) + 7) / 8;
    // The header size is compared first, since size - headerSize is unsigned and would wrap round
    // to a huge value.
    if (headerSize > size || (size - headerSize) / rowBytes < static_cast<size_t>(h)) {
        throw EError("PVR file is truncated");
    }
    std::unique_ptr<TBitmapImage> made;
    if (create) {
        made = std::make_unique<TBitmapImage>(w, 0, PalNone, info.pixelFormat, h);
        target = made.get();
    } else if (!target || !target->data) {
        throw EError("PVR: no image to fill");
    }
    for (int32_t r = 0; r < h; ++r) {
        // Flag 0x10000 marks rows stored from the bottom up, so they are mirrored while copying.
        const int32_t y = bottomUp ? h - 1 - r : r;
        if (y < target->height)
            PutRow(d + headerSize + rowBytes * r, info.pixelFormat, w, nullptr, *target, y);
    }
    return made;
}

// Replaces the writer for later LoadTXT calls. A load that has already taken its copy goes on with
// the old one.
void SetTextPictureWriter(TTextPictureWriter writer) {
    std::lock_guard<std::mutex> guard(TextWriterLock());
    TextWriter() = std::move(writer);
}

std::unique_ptr<TBitmapImage> LoadTXT(const char* text, size_t length) {
    // Lines split at line feeds; words at spaces and bytes 8; a carriage return
    // ends a word.
    std::vector<std::string> lines(1);
    for (size_t i = 0; i < length; ++i) {
        if (text[i] == '\n')
            lines.emplace_back();
        else
            lines.back() += text[i];
    }
    auto words = [](const std::string& line) {
        std::vector<std::string> out;
        std::string cur;
        for (char c : line) {
            if (c == ' ' || c == 8 || c == '\r') {
                if (!cur.empty()) out.push_back(cur);
                cur.clear();
            } else {
                cur += c;
            }
        }
        if (!cur.empty()) out.push_back(cur);
        return out;
    };
    // Decimal by default, hexadecimal after a "$": "$1F" gives 31. At most nine digits are taken,
    // so the 64-bit sum cannot overflow, and a minus sign is refused as a bad digit. The word must
    // not be empty, which the splitter above ensures.
    auto number = [](const std::string& word) -> int64_t {
        const bool hex = word[0] == '$';
        const std::string digits = hex ? word.substr(1) : word;
        if (digits.empty() || digits.size() > 9) throw EError("TXT: bad number - " + word);
        int64_t v = 0;
        for (char c : digits) {
            int digit;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (hex && c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            else
                throw EError("TXT: bad number - " + word);
            v = v * (hex ? 16 : 10) + digit;
        }
        return v;
    };
    const std::vector<std::string> size = words(lines[0]);
    if (size.size() < 2) throw EError("TXT: picture size missing");
    const int64_t w = number(size[0]), h = number(size[1]);
    // Generated pictures are small: a few bytes of text never ask for more than 2048 x 2048.
    if (w < 1 || h < 1 || w > 2048 || h > 2048) throw EError("TXT: invalid picture size");
    TColor colors[3];
    // Kept outside the loop on purpose: a component that is not given keeps its value from the
    // line before, starting from white. After "255 0 0", a line "0 255" yields 0, 255, 0, and an
    // empty or absent line repeats the whole colour.
    uint32_t rgb[3] = {255, 255, 255};
    for (int line = 1; line <= 3; ++line) {
        if (line < static_cast<int>(lines.size())) {
            const std::vector<std::string> ws = words(lines[line]);
            for (size_t i = 0; i < 3 && i < ws.size(); ++i)
                rgb[i] = static_cast<uint32_t>(number(ws[i]) & 0xFF);
        }
        colors[line - 1] = 0xFF000000u | rgb[0] << 16 | rgb[1] << 8 | rgb[2];
    }
    auto picture = std::make_unique<TBitmapImage>(static_cast<int32_t>(w), 0, PalNone, FmtA8R8G8B8,
                                                  static_cast<int32_t>(h));
    for (int32_t y = 0; y < picture->height; ++y) {
        uint8_t* row = picture->Row(y);
        for (int32_t x = 0; x < picture->width; ++x) {
            const bool edge =
                x == 0 || y == 0 || x == picture->width - 1 || y == picture->height - 1;
            const TColor c = edge ? colors[1] : colors[0];
            // Writes the lowest byte first, giving blue, green, red, alpha in memory on any host.
            for (int i = 0; i < 4; ++i)
                row[x * 4 + i] = static_cast<uint8_t>(c >> (8 * i));
        }
    }
    struct TText {
        int x, y;
        std::string text;
    };
    std::vector<TText> texts;
    // A final position line without a text line after it is ignored, and no more than 100 texts
    // are kept. An empty position line skips its text line too, so the pairs stay in step.
    for (size_t line = 4; line + 1 < lines.size() && texts.size() < 100; line += 2) {
        const std::vector<std::string> ws = words(lines[line]);
        if (ws.empty()) continue;
        std::string t = lines[line + 1];
        // Lines were split at line feeds only, so a text from a file with CR LF endings still
        // carries the carriage return.
        if (!t.empty() && t.back() == '\r') t.pop_back();
        texts.push_back({static_cast<int>(number(ws[0])),
                         ws.size() > 1 ? static_cast<int>(number(ws[1])) : 0, t});
    }
    if (!texts.empty()) {
        TTextPictureWriter writer;
        {
            // The writer is copied under the lock and called after it is released, so slow drawing
            // does not block SetTextPictureWriter, and a writer may itself call that function
            // without deadlock.
            std::lock_guard<std::mutex> guard(TextWriterLock());
            writer = TextWriter();
        }
        if (!writer) throw EWarning("TXT: undefined fonts");
        for (const TText& t : texts) {
            // A leading "!" is removed from the text and passed on as the alternate flag.
            const bool alternate = !t.text.empty() && t.text[0] == '!';
            writer(*picture, t.x, t.y, colors[2], alternate ? t.text.substr(1) : t.text, alternate);
        }
    }
    return picture;
}

// Gives the exact number of bytes SaveTGA will write, or 0 for a format or size it cannot save. A
// 10 x 10 FmtR8G8B8 image needs 18 + 300 = 318; a palette adds its entries.
size_t SaveTGASize(const TRawImage& image) {
    const int bytes = image.pixelFormat == FmtP8         ? 1
                      : image.pixelFormat == FmtR8G8B8   ? 3
                      : image.pixelFormat == FmtX8R8G8B8 ? 4
                      : image.pixelFormat == FmtA8R8G8B8 ? 4
                                                         : 0;
    if (bytes == 0 || image.width <= 0 || image.height <= 0) return 0;
    size_t need = 18 + static_cast<size_t>(image.width) * image.height * bytes;
    if (image.pixelFormat == FmtP8 && image.palette && image.paletteFormat != PalNone) {
        need += static_cast<size_t>(image.paletteSize) * PaletteEntrySize(image.paletteFormat);
    }
    return need;
}

// Call SaveTGASize first to size the buffer. All checks come before the first write, so a failed
// call leaves the buffer untouched.
size_t SaveTGA(uint8_t* buffer, size_t bufferSize, const TRawImage& image) {
    const size_t need = SaveTGASize(image);
    if (need == 0) throw EError("SaveTGA: invalid pixel format!");
    if (image.width > 0xFFFF || image.height > 0xFFFF || image.paletteSize > 0xFFFF) {
        throw EError("SaveTGA: invalid pixel format!");
    }
    if (!buffer || bufferSize < need) throw EError("SaveTGA: buffer is too small!");
    const int bytes = image.pixelFormat == FmtP8 ? 1 : image.pixelFormat == FmtR8G8B8 ? 3 : 4;
    const bool withPalette =
        image.pixelFormat == FmtP8 && image.palette && image.paletteFormat != PalNone;
    std::memset(buffer, 0, 18);
    const int entry = PaletteEntrySize(image.paletteFormat);
    if (withPalette) {
        buffer[1] = 1;
        buffer[2] = 1;
        Put16(buffer + 5, static_cast<uint32_t>(image.paletteSize));
        buffer[7] = static_cast<uint8_t>(entry * 8);
    } else {
        buffer[2] = 2;
    }
    Put16(buffer + 12, static_cast<uint32_t>(image.width));
    Put16(buffer + 14, static_cast<uint32_t>(image.height));
    buffer[16] = static_cast<uint8_t>(8 * bytes);
    // Contains the 0x20 bit that LoadTGA reads as top-down, which matches the loop below writing
    // row 0 first.
    buffer[17] = 40;
    uint8_t* out = buffer + 18;
    if (withPalette) {
        const size_t n = static_cast<size_t>(image.paletteSize) * entry;
        std::memcpy(out, image.palette, n);
        out += n;
    }
    const size_t rowBytes = static_cast<size_t>(image.width) * bytes;
    for (int32_t y = 0; y < image.height; ++y) {
        // Each row is fetched through Row and only its pixel bytes are copied, so any padding
        // between rows in memory stays out of the file.
        std::memcpy(out, image.Row(y), rowBytes);
        out += rowBytes;
    }
    return need;
}

}  // namespace orv
