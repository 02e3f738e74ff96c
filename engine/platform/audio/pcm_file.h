// Reads a whole sound file into 16-bit PCM for the mixer's samples: WAV (8, 16,
// 24 or 32-bit integer or 32-bit float, mono or stereo) and OGG Vorbis.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orv {

struct TPcmSound {
    int channels = 0;              // 1 or 2
    int rate = 0;                  // frames per second
    std::vector<int16_t> samples;  // interleaved
};

// EError with the reason when the file is missing, of another format or damaged.
TPcmSound ReadPcmFile(const std::string& path);

// The same for a WAV file already in memory.
TPcmSound ParseWave(const std::string& bytes, const std::string& nameForErrors);

}  // namespace orv
