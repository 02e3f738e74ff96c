// Fuzz target: JPEG through libjpeg-turbo.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/exceptions.h"
#include "engine/render/jpeg_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        orv::DecodeJPEG(data, size);
    } catch (const orv::TBaseException&) {
        // Damaged input ends in an error of ours; anything else is a finding.
    }
    return 0;
}
