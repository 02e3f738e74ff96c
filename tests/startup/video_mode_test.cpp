/*
 * Checks the choice among the three screen modes: first from the setting, the full-screen option
 * and the desktop, then again when the desktop is small. Both choices compare width over height,
 * but with limits of their own. A ratio of exactly 1.45 still gives mode 1 in the first, while 1.5
 * already gives mode 2 in the second.
 */
#include "game/startup/video_mode.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(VideoMode, ChoiceFromTheSettingTheFullScreenOptionAndTheDesktop) {
    struct Case {
        int configured;
        bool fullScreen;
        int width, height;
        int mode;
    };
    // Settings outside 1 to 3 (0, 7, -1, 4) all count as automatic. Then 1680 / 1050 = 1.6 lies
    // above 1.45 and not above 1.68, which gives mode 2.
    const Case cases[] = {
        {2, true, 1920, 1080, 2},  // a set mode stays, even in full screen
        {3, false, 1024, 768, 3},   {0, false, 1920, 1080, 1},  // automatic in a window: mode 1
        {0, true, 1920, 1080, 3},                               // ratio 1.78
        {0, true, 1280, 1024, 1},                               // 1.25
        {0, true, 1680, 1050, 2},                               // 1.6
        {0, true, 1450, 1000, 1},                               // exactly 1.45
        {0, true, 1451, 1000, 2},   {0, true, 1680, 1000, 2},   // exactly 1.68
        {0, true, 1681, 1000, 3},   {0, true, 1024, 0, 1},      // no desktop height: the safe mode
        {7, true, 1920, 1080, 3},  // no such mode: chosen automatically
        {-1, false, 1920, 1080, 1}, {4, true, 1280, 1024, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChooseVideoMode(c.configured, c.fullScreen, c.width, c.height), c.mode)
            << c.configured << " " << c.fullScreen << " " << c.width << "x" << c.height;
    }
}

TEST(VideoMode, ASmallDesktopPicksAgainByItsRatio) {
    struct Case {
        int mode, width, height, revised;
    };
    // Only the ratio counts in the second choice: 1000 / 580 = 1.72 is above 1.7 and turns mode 1
    // into the wider mode 3. A 1024 x 768 desktop is not small, so even mode 3 stays.
    const Case cases[] = {
        {2, 1920, 1080, 2},                    // large enough: kept
        {3, 1024, 768, 3},  {2, 800, 600, 1},  // 1.33
        {1, 1000, 640, 2},                     // 1.5625
        {1, 1000, 580, 3},                     // 1.72
        {3, 960, 640, 2},                      // exactly 1.5
        {1, 1020, 600, 2},                     // exactly 1.7
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReviseVideoModeForDesktop(c.mode, c.width, c.height), c.revised)
            << c.mode << " " << c.width << "x" << c.height;
    }
}

TEST(VideoMode, Sizes) {
    EXPECT_EQ(VideoModeSize(1).width, 1024);
    EXPECT_EQ(VideoModeSize(2).height, 800);
    EXPECT_EQ(VideoModeSize(3).width, 1360);
    // A number that is no mode gives a width of 0.
    EXPECT_EQ(VideoModeSize(0).width, 0);
}

}  // namespace
}  // namespace orv
