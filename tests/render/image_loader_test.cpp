/*
 * Follows pictures from files on disk to textures and to the screen: the choice of file and
 * format, the cutting of large pictures into tiles, and the lookup of images by name. Test
 * pictures are written to a temporary folder, loaded through a texture manager on a memory device,
 * and read back pixel by pixel. The table of supported formats, the current texture manager, the
 * painter and the image manager are global, so tests that replace them set them first and clear
 * them before their local objects end.
 */
#include "engine/render/image_loader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/exceptions.h"
#include "engine/core/files.h"
#include "engine/core/text_utils.h"
#include "engine/render/dx_painter.h"
#include "engine/render/image_manager.h"
#include "engine/render/large_image.h"
#include "engine/render/memory_device.h"
#include "engine/render/picture_drawer.h"
#include "engine/render/picture_file.h"
#include "engine/render/pixel_convert.h"
#include "engine/render/texture_formats.h"
#include "tests/render/test_pictures.h"

namespace orv {
namespace {

// Takes the base folder from the environment, with a fixed default. The folder is not emptied, so
// files of an earlier run stay and each test needs a name of its own.
std::string TempFolder(const std::string& name) {
    const char* base = std::getenv("ORV_TEST_TMP");
    const std::string dir = std::string(base ? base : "/tmp/orv-render-test") + "/" + name;
    MakeDirectories(dir);
    return dir;
}

void Write(const std::string& path, const std::string& bytes) {
    // Binary mode keeps line-end bytes as they are. The stream closes on return, so the loader
    // sees the complete file.
    std::ofstream f(path, std::ios::binary);
    f << bytes;
}

// Gives each test a texture manager on a memory device and a folder named after the test.
class ImageLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        TFormatSupport s;
        // Set anew before each test, so one that narrows the table does not affect the next.
        for (uint8_t f : {FmtR5G6B5, FmtX1R5G5B5, FmtA4R4G4B4, FmtR8G8B8, FmtX8R8G8B8, FmtA8R8G8B8,
                          FmtDXT1, FmtDXT5}) {
            s.texture[f] = true;
        }
        SetCurrentFormatSupport(s);
        dir = TempFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    // Returns one pixel of a loaded picture as 8-bit ARGB, whatever its format. The offset counts
    // whole bytes per pixel, so it does not work for DXT pictures. The raw view is read only
    // between Lock and Unlock.
    uint32_t Pixel(TDxManagedTexture* image, int x, int y) {
        image->Lock(0);
        const TRawImage raw = image->GetRawImage();
        const uint32_t v = DecodePixel(raw.Row(y) + x * BitsPerPixel(raw.pixelFormat) / 8,
                                       raw.pixelFormat, PalNone, nullptr);
        image->Unlock();
        return v;
    }
    std::shared_ptr<TMemoryDevice> device = std::make_shared<TMemoryDevice>();
    TDxTextureMan manager{device, 64 * 1024};
    std::string dir;
};

TEST_F(ImageLoaderTest, ExtensionsAreTriedInOrderWithPngLast) {
    Write(dir + "/x.jpg", test::ReadFixture("quad.jpg"));
    Write(dir + "/x.tga", test::ReadFixture("tga24.tga"));
    Write(dir + "/only.png", test::ReadFixture("png32.png"));
    Write(dir + "/both.png", test::ReadFixture("png32.png"));
    Write(dir + "/both.txt", "3 3\n\n");
    // Without an extension the loader tries its own list. Both x.jpg and x.tga exist, and the
    // width tells which was taken.
    TDxManagedTexture* x = LoadImageFromFile(manager, dir + "/x", 512, 512, false, 0);
    EXPECT_EQ(x->pixelFormat, FmtR8G8B8);
    EXPECT_EQ(x->width, 8);  // the TGA, not the 16 x 16 JPEG
    TDxManagedTexture* png = LoadImageFromFile(manager, dir + "/only", 512, 512, false, 0);
    EXPECT_EQ(png->pixelFormat, FmtA8R8G8B8);
    EXPECT_EQ(Pixel(png, 0, 0), test::ReadPAM("src.pam").At(0, 0));
    TDxManagedTexture* both = LoadImageFromFile(manager, dir + "/both", 512, 512, false, 0);
    EXPECT_EQ(both->width, 3);  // ".txt" comes before ".png"
    // An extension in the name is used as it stands, and the last argument overrides the format of
    // the file.
    TDxManagedTexture* named =
        LoadImageFromFile(manager, dir + "/only.png", 512, 512, false, FmtA4R4G4B4);
    EXPECT_EQ(named->pixelFormat, FmtA4R4G4B4);
    for (auto* i : {x, png, both, named})
        manager.FreeImage(i);
}

TEST_F(ImageLoaderTest, JpegWithRawAlphaBecomesArgb) {
    Write(dir + "/j.jpg", test::ReadFixture("quad.jpg"));
    // One byte for each pixel of the 16 x 16 JPEG, row by row, so index 17 is pixel (1, 1). The
    // values run from 0 to 31.
    std::string alpha(256, '\0');
    alpha[0] = 31;
    alpha[17] = 16;
    Write(dir + "/j.raw", alpha);
    TDxManagedTexture* j = LoadImageFromFile(manager, dir + "/j", 512, 512, false, 0);
    EXPECT_EQ(j->pixelFormat, FmtA8R8G8B8);
    EXPECT_EQ(Pixel(j, 0, 0) >> 24, 255u);
    // Five bits are widened by repeating the top ones: 16 becomes 128 + 4 = 132, and 31 becomes
    // 248 + 7 = 255, fully opaque.
    EXPECT_EQ(Pixel(j, 1, 1) >> 24, 16u * 8 + 4);
    EXPECT_EQ(Pixel(j, 2, 0) >> 24, 0u);
    manager.FreeImage(j);
}

TEST_F(ImageLoaderTest, ReserveFlagsAndFallbackFormat) {
    Write(dir + "/p.tga", test::ReadFixture("tga32.tga"));
    SetCurrentFormatSupport([] {
        TFormatSupport s;
        s.texture[FmtA4R4G4B4] = s.texture[FmtR5G6B5] = true;
        return s;
    }());
    // The file has 32-bit pixels, but the device offers only two 16-bit formats, so the one with
    // alpha is taken. Here -2 for both reserve sizes gives the picture a texture of its own.
    TDxManagedTexture* own = LoadImageFromFile(manager, dir + "/p", -2, -2, false, 0);
    EXPECT_EQ(own->pixelFormat, FmtA4R4G4B4);
    EXPECT_TRUE(own->flags & TexOwnTexture);
    EXPECT_EQ(own->width, 8);
    EXPECT_EQ(own->height, 8);  // rounded up to a power of two
    manager.FreeImage(own);
}

TEST_F(ImageLoaderTest, BlockPicturesOnADeviceWithoutThemAreDecoded) {
    TFormatSupport s;
    s.texture[FmtR5G6B5] = s.texture[FmtA8R8G8B8] = true;
    SetCurrentFormatSupport(s);
    const test::TArgbPicture ref = test::ReadPAM("dds_dxt1_ref.pam");
    TDxManagedTexture* image =
        LoadImageFromFile(manager, test::FixturePath("dds_dxt1.dds"), 0, 0, false, 0);
    EXPECT_EQ(image->pixelFormat, FmtR5G6B5);  // DXT1's fallback
    // Steps of 5 reach 0, 5, 10 and 15, one pixel in each of the sixteen 4 x 4 blocks.
    for (int y = 0; y < 16; y += 5) {
        for (int x = 0; x < 16; x += 5)
            EXPECT_LE(test::ChannelDifference(Pixel(image, x, y), ref.At(x, y)), 8);
    }
    manager.FreeImage(image);
}

TEST_F(ImageLoaderTest, FailuresNameThePicture) {
    struct Case {
        std::string file, bytes, expected;
    };
    std::string cut = test::ReadFixture("tga24.tga").substr(0, 40);
    // Empty bytes mean that no file is written. The PNG and JPEG texts stop early because the
    // comparison only looks for a part of the message.
    const Case cases[] = {
        {"missing", "", "missing not found"},
        {"bad.tga", cut, "bad.tga - Loading failed: TGA file is truncated"},
        {"odd.tga", "BM this is no picture",
         "odd.tga - Loading failed: image format not supported"},
        {"cut.png", test::ReadFixture("png32.png").substr(0, 60),
         "cut.png - Loading failed: PNG: "},
        {"cut.jpg", test::ReadFixture("quad.jpg").substr(0, 100), "cut.jpg - Loading failed: JPEG"},
    };
    for (const Case& c : cases) {
        if (!c.bytes.empty()) Write(dir + "/" + c.file, c.bytes);
        try {
            LoadImageFromFile(manager, dir + "/" + c.file, 512, 512, false, 0);
            ADD_FAILURE() << c.file;
        } catch (const EError& e) {
            EXPECT_NE(e.Text().find(c.expected), std::string::npos) << e.Text();
        }
    }
    // Loads that fail halfway must not keep a texture.
    EXPECT_EQ(manager.SingleTexturesInUse(), 0);
    SetTextureManager(nullptr);
    try {
        // This overload uses the global manager, which has just been cleared, and must report that
        // before it looks for the file.
        LoadImageFromFile("anything", 0, 0, false, 0);
        ADD_FAILURE();
    } catch (const EError& e) {
        EXPECT_EQ(e.Text(), "anything - Loading failed: texture manager doesn't exist!");
    }
}

TEST_F(ImageLoaderTest, LargeImageIsCutIntoTiles) {
    // 600 x 300 in tiles of 256: 3 columns, 2 rows; full tiles own textures, edges packed.
    TBitmapImage picture(600, 0, PalNone, FmtR8G8B8, 300);
    // Green holds the low byte of x and blue that of y, so a pixel read back tells where it came
    // from.
    for (int y = 0; y < 300; ++y) {
        for (int x = 0; x < 600; ++x)
            EncodePixel(0xFF000000u | (x & 0xFF) << 8 | (y & 0xFF), picture.Row(y) + x * 3,
                        FmtR8G8B8);
    }
    // The size is asked first, because SaveTGA writes into a buffer that the caller provides.
    std::vector<uint8_t> tga(SaveTGASize(picture));
    SaveTGA(tga.data(), tga.size(), picture);
    Write(dir + "/campaign_map.tga", std::string(tga.begin(), tga.end()));
    TLargeImage map(manager, dir + "/campaign_map", 0, 256, 1024, 1024, 0.5);
    EXPECT_EQ(map.Columns(), 3);
    EXPECT_EQ(map.Rows(), 2);
    EXPECT_TRUE(map.Tile(0, 0)->flags & TexOwnTexture);
    EXPECT_FALSE(map.Tile(2, 0)->flags & TexOwnTexture);
    // The last column and row get what is left over: 600 - 512 = 88 by 300 - 256 = 44.
    EXPECT_EQ(map.Tile(2, 1)->width, 600 - 512);
    EXPECT_EQ(map.Tile(2, 1)->height, 300 - 256);
    EXPECT_EQ(map.Tile(1, 1)->name, "11_campaign_map");
    // Pixel (3, 4) of this tile is (515, 260) in the picture. Both sides come to 0xFF000304: the
    // 0x100 in 260 falls on a bit that green 3 already sets.
    EXPECT_EQ(Pixel(map.Tile(2, 1), 3, 4), 0xFF000000u | ((512 + 3) & 0xFF) << 8 | (256 + 4));
    // Precaching half: the first three tiles, column by column.
    EXPECT_TRUE(map.Tile(0, 0)->online);
    EXPECT_TRUE(map.Tile(0, 1)->online);
    EXPECT_TRUE(map.Tile(1, 0)->online);
    EXPECT_FALSE(map.Tile(1, 1)->online);
}

TEST_F(ImageLoaderTest, PictureDrawerLoadsOnFirstUseAndDraws) {
    // Handles and drawers of earlier tests would otherwise still be registered.
    ResetImageManager();
    dir = TempFolder("pd");
    Write(dir + "/pic.tga", test::ReadFixture("tga32.tga"));
    // Named images are at most 63 characters long, which a path in the build
    // folder can pass: the name is relative to the folder the test runs in.
    const std::filesystem::path home = std::filesystem::current_path();
    std::filesystem::current_path(std::filesystem::path(dir).parent_path());
    const std::string folder = "pd\\";
    // The drawer must be registered and the texture manager and painter set before FindImage,
    // which loads the picture at once.
    RegisterPictureDrawer(folder);
    SetTextureManager(&manager);
    TDXPainter8 painter(&manager);
    SetPainter(&painter);
    // The name uses a backslash and no extension; the loader has to turn it into the path of
    // pic.tga below the current folder.
    const int handle = FindImage(folder + "pic");
    EXPECT_EQ(manager.MetatexturesInUse(), 0);  // loaded, not yet drawn
    painter.BeginPaint(nullptr);
    device->ClearCalls();
    DrawNamedImage(handle, 5, 6, 0xFF808080, 16, 12);
    painter.EndPaint();
    EXPECT_EQ(device->DrawCalls(), 1);
    // Room in a shared texture is taken only at the first draw.
    EXPECT_EQ(manager.MetatexturesInUse(), 1);
    EXPECT_THROW(FindImage(folder + "missing"), EError);
    // Must come while the texture manager is still set, as the picture goes back to it.
    ResetImageManager();  // frees the picture
    EXPECT_EQ(manager.Meta(0).images.size(), 0u);
    // The painter is a local object, so the global pointer is cleared before it is destroyed.
    SetPainter(nullptr);
    SetTextureManager(nullptr);
    std::filesystem::current_path(home);
}

// A drawer is a name prefix with one function to create an image and one to draw it.
TEST(ImageManager, DrawersServeNamesByTheirPrefix) {
    ResetImageManager();
    std::vector<std::string> created, drawn;
    RegisterDrawer(
        "cursors\\", [&](bool, TImgDescriptor& d) { created.push_back(d.subName); },
        [&](TImgDescriptor& d, int32_t x, int32_t, TColor, float, float, int32_t, int32_t) {
            drawn.push_back(d.subName + "@" + std::to_string(x));
        });
    // This prefix also matches the first drawer's, so the order of registration must not decide.
    // It has no draw function, and its image is never drawn here.
    RegisterDrawer(
        "cursors\\big\\", [&](bool, TImgDescriptor& d) { created.push_back("big:" + d.subName); },
        nullptr);
    const int hand = FindImage("CURSORS\\HAND");
    // Handles count from 1, which leaves 0 free as an invalid one. Asking for the same name again
    // returns the old handle and does not call the create function a second time.
    EXPECT_EQ(hand, 1);
    EXPECT_EQ(FindImage("CURSORS\\HAND"), hand);
    EXPECT_EQ(FindImage("Cursors\\Big\\Arrow"), 2);  // the longer prefix wins
    // The functions receive the rest of the name after the prefix, in capitals. The error text
    // below keeps the name as it was given.
    EXPECT_EQ(created, (std::vector<std::string>{"HAND", "big:ARROW"}));
    DrawNamedImage(hand, 7, 0, 0, 0, 0);
    EXPECT_EQ(drawn, (std::vector<std::string>{"HAND@7"}));
    try {
        FindImage("images\\nothing");
        ADD_FAILURE();
    } catch (const EError& e) {
        EXPECT_EQ(e.Text(), "ImageMan: no drawer for image images\\nothing");
    }
    EXPECT_THROW(DrawNamedImage(0, 0, 0, 0, 0, 0), EError);
    EXPECT_THROW(DrawNamedImage(4097, 0, 0, 0, 0, 0), EError);
    // The drawers refer to the local lists created and drawn, so they must not be called after
    // this test returns.
    ResetImageManager();
}

}  // namespace
}  // namespace orv
