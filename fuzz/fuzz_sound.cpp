// Fuzz target: sound files through the mixer's decoders. The first byte
// chooses: a WAV in memory, a whole sound file (WAV or OGG Vorbis), an OGG
// stream or a tracker module played piece by piece with a seek.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/exceptions.h"
#include "engine/platform/audio/music_decoder.h"
#include "engine/platform/audio/pcm_file.h"
#include "fuzz/fuzz_support.h"

using namespace orv;
using namespace orv::fuzz;

namespace {

constexpr int MostFrames = 48000;  // of a stream, about a second
constexpr int Piece = 2048;

void CheckPcm(const TPcmSound& s) {
    Require(s.channels == 1 || s.channels == 2,
            "a sound of " + std::to_string(s.channels) + " channels");
    Require(s.rate > 0, "a sound of no rate");
    Require(s.samples.size() % s.channels == 0, "a sound cut inside a frame");
}

void Play(TMusicDecoder& d) {
    Require(d.Channels() >= 1 && d.Channels() <= 2, "a stream of odd channels");
    std::vector<int16_t> out(static_cast<size_t>(Piece) * d.Channels());
    int played = 0;
    for (int round = 0; round < 2; ++round) {
        while (played < MostFrames * (round + 1)) {
            const int n = d.Read(out.data(), Piece);
            Require(n >= 0 && n <= Piece, "a stream reads more frames than asked");
            if (n == 0) break;
            played += n;
        }
        d.Seek(round == 0 ? 100 : 1 << 30);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    try {
        switch (data[0] % 4) {
            case 0:
                CheckPcm(ParseWave(bytes, "fuzz.wav"));
                break;
            case 1:
                CheckPcm(ReadPcmFile(WriteScratchFile("sound.snd", bytes)));
                break;
            case 2: {
                auto d = OpenVorbisDecoder(WriteScratchFile("music.ogg", bytes));
                Play(*d);
                break;
            }
            default: {
                auto d =
                    OpenModuleDecoder(WriteScratchFile("music.mod", bytes), 44100, data[0] & 4);
                Play(*d);
                break;
            }
        }
    } catch (const TBaseException&) {
        // Damaged input ends in an error of ours.
    }
    return 0;
}
