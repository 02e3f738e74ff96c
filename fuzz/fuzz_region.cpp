// Fuzz target: one-bit BMP masks of regions.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/exceptions.h"
#include "engine/render/region.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        orv::TBitmapRegion region("fuzz", std::string(reinterpret_cast<const char*>(data), size),
                                  2);
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 40; ++x)
                region.TestPoint(x, y);
        }
    } catch (const orv::TBaseException&) {
        // Damaged input ends in an error of ours; anything else is a finding.
    }
    return 0;
}
