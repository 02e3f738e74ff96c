/*
 * Feeds picture bytes, taken from fixtures or built in place, to the TGA, DDS, PVR, text, JPEG and
 * PNG readers and compares the result with reference pictures or hand-worked values. PixelAt
 * brings pixels of different formats to one ARGB value, so that a palette picture and a
 * true-colour one can be compared directly. ReadAny joins the format check to the matching reader,
 * which is the path the damage test drives. The text picture writer is state shared outside the
 * tests, so the test that sets it also clears it.
 */
#include "engine/render/picture_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "engine/core/exceptions.h"
#include "engine/render/dxt_decode.h"
#include "engine/render/jpeg_reader.h"
#include "engine/render/pixel_convert.h"
#include "engine/render/png_reader.h"
#include "tests/render/test_pictures.h"

namespace orv {
namespace {

using test::ReadFixture;
using test::ReadPAM;

const uint8_t* Bytes(const std::string& s) {
    return reinterpret_cast<const uint8_t*>(s.data());
}

// Works for formats whose pixels fill whole bytes, since the offset is x times BitsPerPixel / 8.
// Block-compressed pictures have to go through DecodeDXT first. The palette arguments let an FmtP8
// index come back as its colour.
uint32_t PixelAt(const TRawImage& image, int x, int y) {
    return DecodePixel(image.Row(y) + x * (BitsPerPixel(image.pixelFormat) / 8), image.pixelFormat,
                       image.paletteFormat, image.palette, image.paletteSize);
}

// Reads a picture of any kind the way the loader does, into a new bitmap.
std::unique_ptr<TBitmapImage> ReadAny(const std::string& bytes) {
    // The kind comes from the bytes alone, so damaged input may land in another reader or in the
    // default case. That case throws too, and DamagedFilesGiveErrors counts it like a reader's own
    // error.
    const TPictureInfo info = CheckFileFormat(Bytes(bytes), bytes.size());
    switch (info.kind) {
        case PicTGA:
            return LoadTGA(Bytes(bytes), bytes.size(), nullptr, true);
        case PicDDS:
            return LoadDDS(Bytes(bytes), bytes.size(), nullptr, true);
        case PicPVR:
            return LoadPVR(Bytes(bytes), bytes.size(), nullptr, true);
        case PicJPEG:
            return DecodeJPEG(Bytes(bytes), bytes.size());
        case PicPNG:
            return DecodePNG(Bytes(bytes), bytes.size());
        case PicTXT:
            return LoadTXT(bytes.data(), bytes.size());
        default:
            throw EError("image format not supported");
    }
}

TEST(PictureFile, TgaOfEveryDepthAndRowOrderReadsAsTheSource) {
    struct Case {
        const char* file;
        uint8_t ownFormat;
        const char* reference;
        // Largest difference allowed per channel. A five-bit 31 widens to 0xF8 = 248, while a
        // full-scale white is 255, so 16-bit pixels need room for a difference of 7.
        int tolerance;
        // Whether alpha is compared with the reference; it is set for the 32-bit files, whose
        // alpha is a full channel.
        bool alpha;
    };
    const Case cases[] = {
        {"tga8.tga", FmtP8, "src.pam", 0, false},
        {"tga16.tga", FmtA1R5G5B5, "tga16_ref.pam", 8, false},
        {"tga24.tga", FmtR8G8B8, "src.pam", 0, false},
        {"tga24_top.tga", FmtR8G8B8, "src.pam", 0, false},
        {"tga24_rle.tga", FmtR8G8B8, "src.pam", 0, false},
        {"tga32.tga", FmtA8R8G8B8, "src.pam", 0, true},
        {"tga32_rle.tga", FmtA8R8G8B8, "src.pam", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string file = ReadFixture(c.file);
        const test::TArgbPicture ref = ReadPAM(c.reference);
        const TPictureInfo info = CheckFileFormat(Bytes(file), file.size());
        EXPECT_EQ(info.kind, PicTGA);
        EXPECT_EQ(info.pixelFormat, c.ownFormat);
        EXPECT_EQ(info.width, 8);
        EXPECT_EQ(info.height, 6);
        // With no target the reader makes a bitmap in the file's own format; below, the given
        // target makes it convert to ARGB instead.
        auto own = LoadTGA(Bytes(file), file.size(), nullptr, true);
        EXPECT_EQ(own->pixelFormat, c.ownFormat);
        TBitmapImage argb(8, 0, PalNone, FmtA8R8G8B8, 6);
        LoadTGA(Bytes(file), file.size(), &argb, false);
        for (int y = 0; y < 6; ++y) {
            for (int x = 0; x < 8; ++x) {
                ASSERT_LE(test::ChannelDifference(PixelAt(argb, x, y), ref.At(x, y), c.alpha),
                          c.tolerance)
                    << x << "," << y;
                // Both ways of loading must agree exactly, alpha included, even where the
                // reference comparison is looser.
                ASSERT_LE(test::ChannelDifference(PixelAt(*own, x, y), PixelAt(argb, x, y), true),
                          0);
            }
        }
    }
}

TEST(PictureFile, TgaSixteenBitPixelAndBottomUpRows) {
    // 1 x 2, 16 bits, descriptor 0: the first file row is the bottom row.
    uint8_t file[18 + 4] = {0, 0, 2};
    // Width, height and depth are little-endian words in the header, so setting the low byte is
    // enough for these small values.
    file[12] = 1;
    file[14] = 2;
    file[16] = 16;
    const uint8_t pixels[4] = {0x00, 0xFC, 0x1F, 0x00};  // 0xFC00 (bottom), 0x001F (top)
    std::memcpy(file + 18, pixels, 4);
    TBitmapImage argb(1, 0, PalNone, FmtA8R8G8B8, 2);
    LoadTGA(file, sizeof file, &argb, false);
    // 0xFC00 has the alpha bit set and red 31. Red becomes 31 << 3 = 0xF8 with the low bits left
    // zero, and the first file row lands at y = 1.
    EXPECT_EQ(PixelAt(argb, 0, 1), 0xFFF80000u);
    // 0x001F has the alpha bit clear, so alpha is 0 while blue 31 still becomes 0xF8.
    EXPECT_EQ(PixelAt(argb, 0, 0), 0x000000F8u);
}

TEST(PictureFile, TgaIntoASmallerTargetCopiesTheCommonArea) {
    const std::string file = ReadFixture("tga24_rle.tga");
    const test::TArgbPicture ref = ReadPAM("src.pam");
    // The target is 3 x 2 and the file 8 x 6. Pixels must be cropped from the top left, not
    // scaled, and the run-length data still has to be unpacked across the columns that are
    // dropped.
    TBitmapImage small(3, 0, PalNone, FmtX8R8G8B8, 2);
    LoadTGA(Bytes(file), file.size(), &small, false);
    for (int y = 0; y < 2; ++y) {
        // The X8 target carries no alpha, so the top byte is masked off on both sides.
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(PixelAt(small, x, y) & 0xFFFFFF, ref.At(x, y) & 0xFFFFFF);
    }
}

TEST(PictureFile, TgaUnsupportedKindsAreNamed) {
    struct Case {
        // Header offset to overwrite: 2 is the image type, 16 the bits per pixel and 13 the high
        // byte of the width. 0x7F there turns width 8 into 0x7F08 = 32520.
        int byte;
        uint8_t value;
        const char* message;
    };
    const Case cases[] = {
        {2, 3, "Unsupported TGA image type - 3"},
        {16, 15, "Unsupported TGA bpp - 15"},
        {13, 0x7F, "TGA image is too large"},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case keeps one case's damage out of the next.
        std::string file = ReadFixture("tga24.tga");
        file[c.byte] = static_cast<char>(c.value);
        try {
            LoadTGA(Bytes(file), file.size(), nullptr, true);
            ADD_FAILURE() << c.message;
        } catch (const EError& e) {
            EXPECT_EQ(e.Text(), c.message);
        }
    }
}

TEST(PictureFile, SaveTgaWritesTheHeaderAndRowsTopDown) {
    TBitmapImage image(2, 0, PalNone, FmtA8R8G8B8, 1);
    const uint32_t px[2] = {0x11223344, 0x55667788};
    std::memcpy(image.data, px, 8);
    uint8_t buffer[64] = {};
    // 18 header bytes plus 2 pixels of 4 bytes make 26.
    ASSERT_EQ(SaveTGA(buffer, sizeof buffer, image), 26u);
    EXPECT_EQ(buffer[2], 2);
    EXPECT_EQ(buffer[12], 2);
    EXPECT_EQ(buffer[13], 0);
    EXPECT_EQ(buffer[14], 1);
    EXPECT_EQ(buffer[15], 0);
    EXPECT_EQ(buffer[16], 32);
    // 40 is 0x20 + 8: the top-down row flag and eight alpha bits. Without the flag a reader would
    // take the first row as the bottom one.
    EXPECT_EQ(buffer[17], 40);
    EXPECT_EQ(std::memcmp(buffer + 18, px, 8), 0);
    auto back = LoadTGA(buffer, 26, nullptr, true);
    EXPECT_EQ(PixelAt(*back, 1, 0), 0x55667788u);
    // One byte less than the 26 needed must be refused, not cut short.
    EXPECT_THROW(SaveTGA(buffer, 25, image), EError);
    // The buffer is large enough here, so the pixel format is what causes the error.
    TBitmapImage wrong(2, 0, PalNone, FmtR5G6B5, 1);
    try {
        SaveTGA(buffer, sizeof buffer, wrong);
        ADD_FAILURE();
    } catch (const EError& e) {
        EXPECT_EQ(e.Text(), "SaveTGA: invalid pixel format!");
    }
}

TEST(PictureFile, SaveTgaOfAPalettePictureReadsBack) {
    const std::string file = ReadFixture("tga8.tga");
    auto own = LoadTGA(Bytes(file), file.size(), nullptr, true);
    // SaveTGASize has to count the palette as well as the pixels, because the buffer has no spare
    // room.
    std::vector<uint8_t> buffer(SaveTGASize(*own));
    SaveTGA(buffer.data(), buffer.size(), *own);
    auto back = LoadTGA(buffer.data(), buffer.size(), nullptr, true);
    // Colours are compared through each picture's palette, so the indices themselves need not
    // match.
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(PixelAt(*back, x, y), PixelAt(*own, x, y));
    }
}

TEST(PictureFile, DdsBlocksAndUncompressed) {
    for (const char* name : {"dds_dxt1.dds", "dds_dxt3.dds", "dds_dxt5.dds"}) {
        SCOPED_TRACE(name);
        const std::string file = ReadFixture(name);
        auto image = LoadDDS(Bytes(file), file.size(), nullptr, true);
        EXPECT_EQ(image->width, 4);  // 16 pixels in 4 x 4 blocks
        EXPECT_EQ(image->height, 4);
        // For these formats a unit is a 4 x 4 block: 8 bytes in DXT1, 16 in DXT3 and DXT5.
        const int block = BytesPerUnit(image->pixelFormat);
        for (int y = 0; y < 4; ++y) {
            // Pixel data starts after the 4-byte magic and the 124-byte header. A row holds four
            // blocks, so DXT1 row 1 starts at 128 + 32 = 160 and DXT5 row 1 at 128 + 64 = 192.
            EXPECT_EQ(std::memcmp(image->Row(y), file.data() + 128 + y * 4 * block, 4 * block), 0);
        }
    }
    const std::string file = ReadFixture("dds_argb.dds");
    const test::TArgbPicture ref = ReadPAM("src.pam");
    auto image = LoadDDS(Bytes(file), file.size(), nullptr, true);
    ASSERT_EQ(image->pixelFormat, FmtA8R8G8B8);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(PixelAt(*image, x, y), ref.At(x, y));
    }
}

TEST(PictureFile, DxtBlocksDecodeAsImageMagickReadsThem) {
    for (const char* name : {"dds_dxt1", "dds_dxt3", "dds_dxt5"}) {
        SCOPED_TRACE(name);
        const std::string file = ReadFixture(std::string(name) + ".dds");
        auto blocks = LoadDDS(Bytes(file), file.size(), nullptr, true);
        // The block picture is only 4 x 4 units in size, so the pixel size has to be passed in.
        auto pixels = DecodeDXT(*blocks, 16, 16);
        const test::TArgbPicture ref = ReadPAM(std::string(name) + "_ref.pam");
        for (int y = 0; y < 16; ++y) {
            // Blended block colours depend on how a decoder rounds, hence the allowance of 2 per
            // channel.
            for (int x = 0; x < 16; ++x)
                EXPECT_LE(test::ChannelDifference(PixelAt(*pixels, x, y), ref.At(x, y), true), 2);
        }
    }
}

TEST(PictureFile, PvrRowsAndFormat) {
    uint8_t file[52 + 8] = {};
    file[0] = 52;
    file[4] = 2;   // height
    file[8] = 2;   // width
    file[16] = 2;  // R5G6B5
    // This is the third byte of the little-endian word at 16, so together with the format byte the
    // word reads 0x10002.
    file[18] = 1;  // flag 0x10000: bottom-up
    std::memcpy(file + 44, "PVR!", 4);
    const uint16_t px[4] = {0xF800, 0x07E0, 0x001F, 0xFFFF};  // bottom row, then top row
    std::memcpy(file + 52, px, 8);
    auto image = LoadPVR(file, sizeof file, nullptr, true);
    EXPECT_EQ(image->pixelFormat, FmtR5G6B5);
    // The first file row starts with 0xF800, pure red, and is expected at y = 1 because the flag
    // marks the rows as bottom-up.
    EXPECT_EQ(PixelAt(*image, 0, 1), 0xFFF80000u);
    EXPECT_EQ(PixelAt(*image, 0, 0), 0xFF0000F8u);
}

TEST(PictureFile, TextPictureFrameAndTexts) {
    // The lines give the size, the fill colour and the frame colour. The frame is one pixel wide,
    // which leaves a 2 x 2 blue centre inside red.
    const std::string text = "4 4\n0 0 255\n255 0 0\n";
    auto image = LoadTXT(text.data(), text.size());
    ASSERT_EQ(image->width, 4);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            const bool edge = x == 0 || y == 0 || x == 3 || y == 3;
            EXPECT_EQ(PixelAt(*image, x, y), edge ? 0xFFFF0000u : 0xFF0000FFu) << x << "," << y;
        }
    }
    // "$10" is hexadecimal, giving width 16. After the colours come pairs of lines, a position and
    // a text; a leading "!" selects the alternate style and is not part of the text.
    const std::string withTexts = "$10 8\n1 2 3\n4 5 6\n7 8\n8 2\nHello\n3 4\n!Alt\n";
    try {
        LoadTXT(withTexts.data(), withTexts.size());
        ADD_FAILURE();
    } catch (const EWarning& e) {
        EXPECT_EQ(e.Text(), "TXT: undefined fonts");
    }
    std::vector<std::string> drawn;
    SetTextPictureWriter(
        [&](TBitmapImage& p, int x, int y, TColor c, const std::string& t, bool alt) {
            drawn.push_back(std::to_string(p.width) + " " + std::to_string(x) + "," +
                            std::to_string(y) + " " + std::to_string(c) + " " + t +
                            (alt ? " alt" : ""));
        });
    LoadTXT(withTexts.data(), withTexts.size());
    // The writer refers to the local vector, so it must be removed before that vector goes out of
    // scope.
    SetTextPictureWriter(nullptr);
    // The missing blue of line 4 keeps line 3's value.
    const TColor textColor = 0xFF070806;
    EXPECT_EQ(drawn,
              (std::vector<std::string>{"16 8,2 " + std::to_string(textColor) + " Hello",
                                        "16 3,4 " + std::to_string(textColor) + " Alt alt"}));
    // In order: zero width, missing height, a height that is not a number, and a width beyond the
    // limit.
    for (const char* bad : {"0 4\n", "4\n", "4 x\n", "99999 2\n"}) {
        EXPECT_THROW(LoadTXT(bad, std::strlen(bad)), EError) << bad;
    }
}

TEST(PictureFile, RecognisesEveryKind) {
    struct Case {
        const char* file;
        int kind;
    };
    const Case cases[] = {{"tga32.tga", PicTGA}, {"dds_dxt5.dds", PicDDS}, {"quad.jpg", PicJPEG},
                          {"png32.png", PicPNG}, {"mask.bmp", PicUnknown}, {"src.pam", PicUnknown}};
    for (const Case& c : cases) {
        const std::string file = ReadFixture(c.file);
        EXPECT_EQ(CheckFileFormat(Bytes(file), file.size()).kind, c.kind) << c.file;
    }
    const std::string text = "12 4\n";
    EXPECT_EQ(CheckFileFormat(Bytes(text), text.size()).kind, PicTXT);
    // The first 64 bytes are enough, as PNG keeps its size in bytes 16 to 23. The temporary string
    // lives until the call has returned.
    const TPictureInfo png = CheckFileFormat(Bytes(ReadFixture("png8.png")), 64);
    EXPECT_EQ(png.width, 8);
    EXPECT_EQ(png.height, 6);
}

TEST(PictureFile, JpegAndPngDecode) {
    auto jpeg = DecodeJPEG(Bytes(ReadFixture("quad.jpg")), ReadFixture("quad.jpg").size());
    const test::TArgbPicture jpegRef = ReadPAM("quad_jpg_ref.pam");
    ASSERT_EQ(jpeg->pixelFormat, FmtR8G8B8);
    ASSERT_EQ(jpeg->width, 16);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x)
            EXPECT_LE(test::ChannelDifference(PixelAt(*jpeg, x, y), jpegRef.At(x, y)), 3);
    }
    const test::TArgbPicture ref = ReadPAM("src.pam");
    const std::string png32 = ReadFixture("png32.png");
    auto withAlpha = DecodePNG(Bytes(png32), png32.size());
    const std::string png8 = ReadFixture("png8.png");
    auto palette = DecodePNG(Bytes(png8), png8.size());
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 8; ++x) {
            EXPECT_EQ(PixelAt(*withAlpha, x, y), ref.At(x, y));
            // The palette picture is compared by colour only; the 32-bit one above must match in
            // alpha too.
            EXPECT_EQ(PixelAt(*palette, x, y) & 0xFFFFFF, ref.At(x, y) & 0xFFFFFF);
        }
    }
}

// Every fixture cut short at every length, and with its size fields made huge or
// zero: each read ends in an error of ours or a picture, never a crash, an
// overrun or a huge allocation (the sanitizers watch).
TEST(PictureFile, DamagedFilesGiveErrors) {
    const char* files[] = {"tga8.tga",      "tga16.tga",    "tga24.tga",    "tga24_rle.tga",
                           "tga32_rle.tga", "dds_dxt1.dds", "dds_dxt5.dds", "dds_argb.dds",
                           "quad.jpg",      "png32.png",    "png8.png"};
    int errors = 0;
    for (const char* name : files) {
        SCOPED_TRACE(name);
        const std::string whole = ReadFixture(name);
        // Starts at zero bytes and stops one short of the full file, so empty input is covered as
        // well.
        for (size_t n = 0; n < whole.size(); ++n) {
            try {
                ReadAny(whole.substr(0, n));
            } catch (const TBaseException&) {
                ++errors;
            }
        }
        // Size fields: TGA 12-15, DDS 12-19, PNG 16-23 (its checksum then fails).
        for (size_t at : {12u, 13u, 14u, 15u, 16u, 17u, 18u, 19u, 20u, 21u, 22u, 23u}) {
            for (uint8_t value : {0x00, 0x7F, 0xFF}) {
                // One byte is changed at a time, on a new copy of the whole file.
                std::string damaged = whole;
                damaged[at] = static_cast<char>(value);
                try {
                    ReadAny(damaged);
                } catch (const TBaseException&) {
                    ++errors;
                }
            }
        }
    }
    // The loops accept a picture or an error, so this makes sure that the error path was reached
    // at all.
    EXPECT_GT(errors, 0);
    // A TGA that claims 8192 x 8192 pixels in 200 bytes is refused before any allocation.
    std::string big = ReadFixture("tga32_rle.tga");
    // Little-endian 0x2000 is 8192. At 4 bytes a pixel the picture would take 256 MiB, and even
    // runs of 128 pixels in 5 bytes would need about 2.6 million bytes of file.
    big[12] = 0;
    big[13] = 0x20;
    big[14] = 0;
    big[15] = 0x20;
    try {
        ReadAny(big);
        ADD_FAILURE();
    } catch (const EError& e) {
        EXPECT_EQ(e.Text(), "TGA file is truncated");
    }
}

}  // namespace
}  // namespace orv
