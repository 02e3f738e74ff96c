// Keyboard scan codes the controls react to (as the host's keyboard reader
// delivers them; the extended keys have 128 added).
#pragma once

#include <cstdint>

namespace orv {

enum : uint8_t {
    ScanBackspace = 14,
    ScanTab = 15,
    ScanEnter = 28,
    ScanC = 46,
    ScanV = 47,
    ScanSpace = 57,
    ScanPadInsert = 82,
    ScanPadDelete = 83,
    ScanHome = 199,
    ScanLeft = 203,
    ScanRight = 205,
    ScanEnd = 207,
    ScanInsert = 210,
    ScanDelete = 211,
};

}  // namespace orv
