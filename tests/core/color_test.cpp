/*
 * Pins down the arithmetic on packed 32-bit colours and the edge rules of TRect. The colour cases
 * sit in one table, which a single loop compares and reports by name, while the rectangle test
 * works on one fixed TRect.
 */
#include "engine/core/color.h"

#include <gtest/gtest.h>

#include "engine/core/rect.h"

namespace orv {
namespace {

TEST(Color, PerChannelHelpers) {
    struct Case {
        const char* what;
        TColor got, want;
    };
    // ColorMult treats 0x80 as one and drops the fraction: 0x10 by 0xFF is 16 * 255 / 128 =
    // 31.875, giving 0x1F. Blend weighs its first colour in 256ths, so half of 0xFF gives 0x7F.
    const Case cases[] = {
        {"add saturates", ColorAdd(0xFF80F010, 0x01901020), 0xFFFFFF30},
        {"sub saturates", ColorSub(0x10203040, 0x20102050), 0x00101000},
        {"mult by 0x80 keeps", ColorMult(0x12345678, 0x80808080), 0x12345678},
        {"mult by 0xFF doubles", ColorMult(0x10203040, 0xFFFFFFFF), 0x1F3F5F7F},
        {"mult saturates", ColorMult(0xC0C0C0C0, 0xFFFFFFFF), 0xFFFFFFFF},
        {"mult by 0 clears", ColorMult(0xFFFFFFFF, 0), 0},
        {"blend 256 is a", Blend(0x11223344, 0xAABBCCDD, 256), 0x11223344},
        {"blend 0 is b", Blend(0x11223344, 0xAABBCCDD, 0), 0xAABBCCDD},
        {"blend half", Blend(0xFF000000, 0x00FF0000, 128), 0x7F7F0000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want) << c.what << std::hex << " " << c.got;
}

TEST(Rect, RightAndBottomAreExclusive) {
    TRect r{10, 20, 30, 40};
    EXPECT_EQ(r.Width(), 20);
    EXPECT_TRUE(r.Contains(10, 20));
    EXPECT_FALSE(r.Contains(30, 39));
    EXPECT_FALSE(r.Contains(29, 40));
    EXPECT_EQ(r.Intersect({25, 35, 50, 50}), (TRect{25, 35, 30, 40}));
    EXPECT_TRUE(r.Intersect({40, 50, 60, 60}).Empty());
    EXPECT_EQ(r.Offset(1, -1), (TRect{11, 19, 31, 39}));
}

}  // namespace
}  // namespace orv
