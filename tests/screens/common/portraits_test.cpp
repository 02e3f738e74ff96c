// The portrait search: numbered from 1 without gaps, by exact name.
#include "game/screens/common/portraits.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/test_folder.h"

namespace orv {
namespace {

// The count is the last number of the unbroken run from 1, so face1, face2 and face4 give 2.
// Letter case and extension don't matter, and two files with the same number count once.
TEST(Portraits, TheyRunFromOneUntilTheFirstGapByExactName) {
    struct Case {
        std::vector<std::string> files;
        int count;
    } cases[] = {
        {{"face1.png", "face2.png", "face4.png"}, 2},
        {{"face2.png", "face3.png"}, 0},
        {{"face10.png", "face11.png"}, 0},  // face1 is not face10
        {{"FACE1.TGA", "face2.jpg", "face3.txt"}, 3},
        {{"face1.png", "face1.raw", "face2.dds"}, 2},
    };
    for (const Case& c : cases) {
        // The expected counts need an empty folder for each case: a face1 left from the first
        // would spoil the second's 0.
        const std::string folder = test::TestFolder();
        // The temporary stream closes at the end of the statement, so the file exists before the
        // count.
        for (const std::string& f : c.files) std::ofstream(folder + "/" + f) << "x";
        EXPECT_EQ(CountPortraitFiles(folder), c.count) << c.files.front();
    }
}

TEST(Portraits, OutsideTheLoadedRangeThereIsNone) {
    // Empties the shared state first, so even number 1 is out of range.
    ForgetPortraits();
    EXPECT_EQ(PortraitCount(), 0);
    EXPECT_EQ(Portrait(0), nullptr);
    EXPECT_EQ(Portrait(1), nullptr);
    EXPECT_EQ(Portrait(MaxPortraits + 1), nullptr);
}

}  // namespace
}  // namespace orv
