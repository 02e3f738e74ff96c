// Where the picture goes in the window, and the mouse mapping through it.
#include "engine/host/output_rect.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(OutputRect, MouseMapping) {
    struct Case {
        TRect output;
        int32_t width, height;
        TPoint client, game;
    };
    // The offset is taken off first, then the rest is scaled by game size over picture size. For
    // the picture from 96 to 1824, 1728 pixels show 1280, so client x 0 gives -96 / 1.35 = -71.1,
    // rounded to -71. Points outside the picture aren't clamped.
    const Case cases[] = {
        {{0, 0, 1920, 1080}, 1280, 800, {960, 540}, {640, 400}},
        {{0, 0, 1024, 768}, 1024, 768, {17, 700}, {17, 700}},
        {{96, 0, 1824, 1080}, 1280, 800, {96, 0}, {0, 0}},
        {{96, 0, 1824, 1080}, 1280, 800, {1824, 1080}, {1280, 800}},
        {{96, 0, 1824, 1080}, 1280, 800, {0, 0}, {-71, 0}},  // the black band left of the picture
        {{0, 0, 2048, 1536}, 1024, 768, {3, 5}, {2, 2}},     // 1.5 and 2.5: halves to even
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ClientToGame(c.output, c.width, c.height, c.client), c.game)
            << c.client.x << "," << c.client.y;
    }
    // The way back: 640 * 1.35 + 96 = 960 and 400 * 1.35 = 540.
    EXPECT_EQ(GameToClient({96, 0, 1824, 1080}, 1280, 800, {640, 400}), (TPoint{960, 540}));
    EXPECT_EQ(GameToClient({0, 0, 1920, 1080}, 1280, 800, {1280, 800}), (TPoint{1920, 1080}));
}

TEST(OutputRect, AnEmptyRectangleOrAreaNeverDividesByZero) {
    // A minimised window: positions pass unscaled.
    EXPECT_EQ(ClientToGame({0, 0, 0, 0}, 1024, 768, {10, 20}), (TPoint{10, 20}));
    // No width, so nothing is scaled, but the corner is still subtracted: 10 - 5 and 20 - 5.
    EXPECT_EQ(ClientToGame({5, 5, 5, 900}, 1024, 768, {10, 20}), (TPoint{5, 15}));
    EXPECT_EQ(ClientToGame({0, 0, 1024, 768}, 0, 0, {10, 20}), (TPoint{10, 20}));
    EXPECT_EQ(GameToClient({0, 0, 0, 0}, 1024, 768, {10, 20}), (TPoint{10, 20}));
    // One zero side is enough to leave both axes unscaled.
    EXPECT_EQ(GameToClient({0, 0, 100, 100}, 0, 768, {10, 20}), (TPoint{10, 20}));
}

TEST(OutputRect, FullScreenStretchesWithinTheToleranceAndLetterboxesBeyondIt) {
    struct Case {
        int32_t desktopW, desktopH, width, height;
        TRect output;
        size_t logLines;
    };
    // Beyond a ratio difference of 0.12 the picture keeps its shape. For 1024x768 on 1920x1080 the
    // height limits it: 1080 * 4 / 3 = 1440 wide, leaving 480, so it runs from 240 to 1680. Two
    // log lines come only with such bands.
    const Case cases[] = {
        {1280, 800, 1280, 800, {0, 0, 1280, 800}, 0},
        {1720, 1000, 1280, 800, {0, 0, 1720, 1000}, 0},  // 1.72 - 1.60: exactly 0.12, still
                                                         // stretched
        {1920, 1080, 1360, 768, {0, 0, 1920, 1080}, 0},  // 1.78 - 1.77
        {1920, 1080, 1024, 768, {240, 0, 1680, 1080}, 2},
        {1280, 1024, 1360, 768, {0, 150, 1280, 873}, 2},  // 1.25 - 1.77: bands above and below
        {0, 0, 1024, 768, {0, 0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        std::vector<std::string> log;
        EXPECT_EQ(FitOutputRect(c.desktopW, c.desktopH, c.width, c.height, &log), c.output)
            << c.desktopW << "x" << c.desktopH;
        EXPECT_EQ(log.size(), c.logLines);
    }
    std::vector<std::string> log;
    FitOutputRect(1920, 1080, 1024, 768, &log);
    EXPECT_EQ(log[0], "Changing aspect ratio: 1.78 1.33");
    // 1.40625 is 1080 / 768, the smaller of the two scales. Searching at position 0 checks the
    // start of the line only, so its ending may vary.
    EXPECT_EQ(log[1].rfind("Stretching image. Ratio = 1.40625", 0), 0u) << log[1];
}

TEST(OutputRect, AWindowLargerThanTheDesktopIsScaledDown) {
    EXPECT_EQ(FitWindowSize(1920, 1040, 1280, 800), (TPoint{1280, 800}));
    // The tighter side sets the scale for both: 720 / 768 = 0.9375, and 1360 * 0.9375 = 1275.
    EXPECT_EQ(FitWindowSize(1280, 720, 1360, 768), (TPoint{1275, 720}));
    EXPECT_EQ(FitWindowSize(1024, 600, 1024, 768), (TPoint{800, 600}));
    // With an empty desktop size there is nothing to fit into, so the request comes back
    // unchanged.
    EXPECT_EQ(FitWindowSize(0, 0, 1024, 768), (TPoint{1024, 768}));
}

}  // namespace
}  // namespace orv
