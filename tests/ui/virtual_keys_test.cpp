// Scan codes to virtual keys for hot keys: the standard layout and an installed one.
#include "engine/ui/virtual_keys.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(VirtualKeys, TheStandardLayoutServesUntilTheWindowInstallsItsOwn) {
    struct Case {
        uint8_t scan, vk;
    } cases[] = {{0x10, 'Q'}, {0x1C, 0x0D}, {0x9C, 0x0D}, {0x29, 0xC0}, {0xC8, 0x26}, {0x54, 0}};
    for (const Case& c : cases) EXPECT_EQ(VirtualKeyOfScan(c.scan), c.vk) << int(c.scan);
    // A French layout: the key in Q's place types A.
    SetScanToVirtualKey([](uint8_t scan) -> uint8_t { return scan == 0x10 ? 'A' : 0; });
    EXPECT_EQ(VirtualKeyOfScan(0x10), 'A');
    SetScanToVirtualKey(nullptr);
    EXPECT_EQ(VirtualKeyOfScan(0x10), 'Q');
}

}  // namespace
}  // namespace orv
