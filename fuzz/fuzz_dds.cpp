// Fuzz target: DDS files, read whole and into an image of another format.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/exceptions.h"
#include "engine/render/picture_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        orv::LoadDDS(data, size, nullptr, true);
        orv::TBitmapImage target(5, 0, orv::PalNone, orv::FmtR5G6B5, 3);
        orv::LoadDDS(data, size, &target, false);
    } catch (const orv::TBaseException&) {
        // Damaged input ends in an error of ours; anything else is a finding.
    }
    return 0;
}
