// Fuzz target: PVR files.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/exceptions.h"
#include "engine/render/picture_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        orv::LoadPVR(data, size, nullptr, true);
        orv::TBitmapImage target(5, 0, orv::PalNone, orv::FmtA8R8G8B8, 3);
        orv::LoadPVR(data, size, &target, false);
    } catch (const orv::TBaseException&) {
        // Damaged input ends in an error of ours; anything else is a finding.
    }
    return 0;
}
