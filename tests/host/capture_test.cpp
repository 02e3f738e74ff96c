// Screenshots written as numbered PNG files, and the frame capture's reduction and files.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>
#include <vector>

#include "engine/core/exceptions.h"
#include "engine/host/frame_capture.h"
#include "engine/host/screenshot.h"
#include "engine/render/png_reader.h"
#include "tests/support/test_folder.h"

namespace fs = std::filesystem;

namespace orv {
namespace {

// X8R8G8B8 rows (blue, green, red, unused) with a pixel function.
std::vector<uint8_t> Frame(int w, int h, uint32_t (*rgb)(int, int)) {
    // The cast makes the whole product size_t. Rows follow each other without padding, so callers
    // pass w * 4 as the row size.
    std::vector<uint8_t> bytes(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint32_t c = rgb(x, y);
            uint8_t* p = &bytes[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = c & 0xFF;
            p[1] = (c >> 8) & 0xFF;
            p[2] = (c >> 16) & 0xFF;
            p[3] = 0x5A;  // whatever the device leaves there
        }
    }
    return bytes;
}

TEST(Screenshot, FilesAreNumberedAfterTheHighestAndReadBack) {
    const std::string folder = test::TestFolder() + "/Screenshots";
    const auto pixels = Frame(
        6, 4, [](int x, int y) -> uint32_t { return uint32_t(x * 40) << 16 | uint32_t(y * 60); });
    // 24 is the row size in bytes, 6 pixels of 4.
    EXPECT_EQ(fs::path(SaveScreenshot(folder, 6, 4, pixels.data(), 24)).filename(),
              "screenshot0001.png");
    // The capitals do not keep this name from counting, and neither does the empty content: the
    // next number is 8. Counting the two-digit name as well would lead to 13.
    test::WriteFile(folder + "/Screenshot0007.PNG", "");
    test::WriteFile(folder + "/screenshot12.png", "");  // not four digits: not ours
    const std::string path = SaveScreenshot(folder, 6, 4, pixels.data(), 24);
    EXPECT_EQ(fs::path(path).filename(), "screenshot0008.png");
    const std::string bytes = test::ReadFile(path);
    auto picture = DecodePNG(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    ASSERT_EQ(picture->width, 6);
    ASSERT_EQ(picture->height, 4);
    // The last pixel, (5, 3), was made with red 5 x 40 = 200 and blue 3 x 60 = 180, so a swap of
    // channels or rows would show. Its alpha reads 255 although the source held 0x5A there.
    const uint8_t* p = picture->Row(3) + 5 * 4;  // blue, green, red, alpha
    EXPECT_EQ(p[2], 200);
    EXPECT_EQ(p[1], 0);
    EXPECT_EQ(p[0], 180);
    EXPECT_EQ(p[3], 255);
    // WritePng does not create missing folders; it throws.
    EXPECT_THROW(WritePng(test::TestFolder() + "/no/such/folder/x.png", 6, 4, pixels.data(), 24),
                 EError);
}

TEST(FrameCapture, CurvesAndTheHalvedFrame) {
    const TCaptureCurves& c = CaptureCurves();
    EXPECT_EQ(c.redBlue[0], 0);  // (-1500 / 4150) rounds to 0
    // The sum for 255 is 65025 + 65280 - 1500 = 128805, and divided by 4150 it gives 31.04. That
    // is the top of a five-bit channel, as 63 is of green's six bits.
    EXPECT_EQ(c.redBlue[255], 31);
    EXPECT_EQ(c.green[0], 0);
    EXPECT_EQ(c.green[255], 63);
    EXPECT_EQ(c.redBlue[128], 11);  // (16384 + 32768 - 1500) / 4150 = 11.48
    // The green curve may never fall, or a brighter pixel could come out darker than its
    // neighbour.
    for (int i = 1; i < 256; ++i)
        EXPECT_GE(c.green[i], c.green[i - 1]);
    // A 2 x 2 block of white, red, green and blue averages per channel.
    const auto frame = Frame(4, 2, [](int x, int y) -> uint32_t {
        static const uint32_t block[2][2] = {{0xFFFFFF, 0xFF0000}, {0x00FF00, 0x0000FF}};
        return x < 2 ? block[y][x] : 0xFFFFFF;
    });
    // Four by two pixels become two by one. Each channel of the mixed block is lit in two of its
    // four pixels, and the curve is applied after averaging, to 127.
    const std::vector<uint16_t> half = ReduceFrame(frame.data(), 16, 4, 2);
    ASSERT_EQ(half.size(), 2u);
    const int mid = 127;  // (255 + 255) / 4
    EXPECT_EQ(half[0], c.redBlue[mid] << 11 | c.green[mid] << 5 | c.redBlue[mid]);
    EXPECT_EQ(half[1], 0xFFFF);
}

TEST(FrameCapture, FramesAreWrittenFirstInPartThenWholeWhenCaptureEnds) {
    const std::string folder = test::TestFolder() + "/capture";
    const auto frame =
        Frame(1024, 768, [](int x, int) -> uint32_t { return x < 512 ? 0xFFFFFF : 0; });
    {
        TFrameCapture capture(folder, 1024, 768);
        for (int i = 0; i < 3; ++i) {
            // A frame is offered only once the previous one is finished, since the test needs each
            // of the three to be accepted.
            while (!capture.Idle())
                std::this_thread::yield();
            ASSERT_TRUE(capture.Offer(frame.data(), 1024 * 4));
        }
        while (!capture.Idle())
            std::this_thread::yield();
        EXPECT_EQ(capture.Written(), 3);
        // While the capture lives, a file holds only its first part. The rest is written by the
        // time the capture's destructor returns, which is why the full sizes are checked after
        // this block.
        EXPECT_EQ(fs::file_size(folder + "/frame0003.raw"), CaptureFirstBytes);
    }
    for (const char* name : {"frame0001.raw", "frame0002.raw", "frame0003.raw"}) {
        EXPECT_EQ(fs::file_size(folder + "/" + name), 512u * 384 * 2) << name;
    }
    const std::string bytes = test::ReadFile(folder + "/frame0001.raw");
    // A row is 512 pixels of 2 bytes, so byte 1023 ends the first one. White and black have equal
    // bytes, which leaves the byte order out of this check.
    EXPECT_EQ(static_cast<uint8_t>(bytes[0]), 0xFF);     // white on the left
    EXPECT_EQ(static_cast<uint8_t>(bytes[1023]), 0x00);  // black on the right of the first row
}

}  // namespace
}  // namespace orv
