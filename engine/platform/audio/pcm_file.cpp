/*
 * Reads a whole sound file into memory as interleaved 16-bit samples with their rate and channel
 * count. ReadPcmFile looks at the first four bytes and either hands the loaded data to ParseWave
 * or lets ReadVorbis decode from the file itself. ParseWave walks the chunks, checks the format
 * and converts each sample, while Vorbis arrives from its library already in 16 bits. Unusable
 * data raises EError, so a returned sound is mono or stereo and not empty.
 */
#include "engine/platform/audio/pcm_file.h"

#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "engine/core/exceptions.h"
#include "engine/core/files.h"

namespace orv {
namespace {

// Reads little-endian on any host. The caller must make sure that four bytes exist at this
// position. Going through uint8_t keeps bytes of 0x80 and above from being sign-extended.
uint32_t ReadU32(const std::string& b, size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}

uint16_t ReadU16(const std::string& b, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1])
                                                                   << 8);
}

int16_t ConvertSample(const std::string& b, size_t at, int bits, bool isFloat) {
    if (isFloat) {
        uint32_t u = ReadU32(b, at);
        float f;
        std::memcpy(&f, &u, 4);
        // NaN and infinity become silence, since they have no meaningful integer value. The rest
        // is clamped and scaled: 0.5 gives 16383.5, rounded to 16384.
        if (!std::isfinite(f)) f = 0.0f;
        f = std::fmax(-1.0f, std::fmin(1.0f, f));
        return static_cast<int16_t>(std::lround(f * 32767.0f));
    }
    switch (bits) {
        case 8:
            // Eight-bit WAV samples are unsigned around 128: 0 becomes -32768, 128 becomes 0 and
            // 255 becomes 32512.
            return static_cast<int16_t>((static_cast<uint8_t>(b[at]) - 128) << 8);
        case 16:
            return static_cast<int16_t>(ReadU16(b, at));
        case 24:
            // Keeps the two high bytes of three and drops the lowest; the 32-bit case likewise
            // skips two.
            return static_cast<int16_t>(ReadU16(b, at + 1));
        default:
            return static_cast<int16_t>(ReadU16(b, at + 2));  // 32
    }
}

// Closes the file on every way out of ReadVorbis, including its exceptions. The flag is set only
// after a successful open.
struct TVorbisFile {
    OggVorbis_File file{};
    bool open = false;
    ~TVorbisFile() {
        if (open) ov_clear(&file);
    }
};

TPcmSound ReadVorbis(const std::string& path) {
    TVorbisFile vf;
    if (ov_fopen(path.c_str(), &vf.file) != 0) throw EError("not a readable OGG Vorbis file");
    vf.open = true;
    vorbis_info* info = ov_info(&vf.file, -1);
    if (!info || info->channels < 1 || info->channels > 2 || info->rate <= 0) {
        throw EError("only mono and stereo OGG files are supported");
    }
    TPcmSound pcm;
    pcm.channels = info->channels;
    pcm.rate = static_cast<int>(info->rate);
    char buffer[16384];
    int section = 0;
    while (true) {
        long n = ov_read(&vf.file, buffer, sizeof buffer, 0, 2, 1, &section);
        if (n == 0) break;
        if (n == OV_HOLE) continue;
        if (n < 0) throw EError("damaged OGG data");
        vorbis_info* now = ov_info(&vf.file, section);
        if (!now || now->channels != pcm.channels) throw EError("OGG channel count changes");
        size_t count = static_cast<size_t>(n) / 2;
        size_t old = pcm.samples.size();
        pcm.samples.resize(old + count);
        std::memcpy(pcm.samples.data() + old, buffer, count * 2);
    }
    if (pcm.samples.empty()) throw EError("OGG file holds no sound");
    return pcm;
}

}  // namespace

TPcmSound ParseWave(const std::string& b, const std::string& name) {
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) {
        throw EError(name + ": not a WAV file");
    }
    int format = 0, channels = 0, bits = 0;
    uint32_t rate = 0, blockAlign = 0;
    bool haveFormat = false;
    size_t dataAt = 0, dataSize = 0;
    bool haveData = false;
    size_t at = 12;
    // Guarantees a full chunk header, so avail below cannot wrap around.
    while (at + 8 <= b.size()) {
        std::string id = b.substr(at, 4);
        size_t size = ReadU32(b, at + 4);
        size_t body = at + 8;
        size_t avail = b.size() - body;
        if (id == "fmt ") {
            if (size < 16 || size > avail) throw EError(name + ": damaged format chunk");
            format = ReadU16(b, body);
            channels = ReadU16(b, body + 2);
            rate = ReadU32(b, body + 4);
            blockAlign = ReadU16(b, body + 12);
            bits = ReadU16(b, body + 14);
            if (format == 0xFFFE) {
                // The extensible format keeps its real encoding at offset 24, so the chunk must
                // reach at least 26 bytes.
                if (size < 26) throw EError(name + ": damaged format chunk");
                format = ReadU16(b, body + 24);  // the sub-format's leading word
            }
            haveFormat = true;
        } else if (id == "data") {
            dataAt = body;
            dataSize = size > avail ? avail : size;  // a cut-off file keeps what it has
            haveData = true;
            // The search ends at the sound data, so a format chunk has to come before it.
            break;
        }
        if (size > avail) break;
        // Chunks are padded to even length: a body at 20 with size 5 puts the next header at 26.
        at = body + size + (size & 1);
    }
    if (!haveFormat || !haveData) throw EError(name + ": WAV file without format or data");
    bool isFloat = format == 3;
    if (format != 1 && !(isFloat && bits == 32)) throw EError(name + ": unsupported WAV encoding");
    if (!isFloat && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
        throw EError(name + ": unsupported WAV sample size");
    }
    if (channels < 1 || channels > 2)
        throw EError(name + ": only mono and stereo WAV files are supported");
    if (rate < 1000 || rate > 384000) throw EError(name + ": bad WAV sample rate");
    size_t bytesPerSample = static_cast<size_t>(bits / 8);
    // Also ensures that blockAlign is not zero for the division below. For 16-bit stereo it must
    // be 2 * 2 = 4.
    if (blockAlign != bytesPerSample * channels) throw EError(name + ": damaged format chunk");
    // An incomplete last frame is dropped: 10 bytes at 4 per frame give 2 frames. This keeps the
    // conversion loop inside the data.
    size_t frames = dataSize / blockAlign;
    if (frames == 0) throw EError(name + ": WAV file holds no sound");
    TPcmSound pcm;
    pcm.channels = channels;
    pcm.rate = static_cast<int>(rate);
    pcm.samples.resize(frames * channels);
    for (size_t i = 0; i < pcm.samples.size(); ++i) {
        pcm.samples[i] = ConvertSample(b, dataAt + i * bytesPerSample, bits, isFloat);
    }
    return pcm;
}

TPcmSound ReadPcmFile(const std::string& path) {
    std::string resolved = ResolvePath(path);
    if (!FileExists(resolved)) throw EError(path + ": file not found");
    {
        // The inner scope frees the loaded bytes before Vorbis decoding begins.
        std::string all = ReadWholeFile(resolved);
        if (all.compare(0, 4, "OggS") != 0) return ParseWave(all, path);
    }
    try {
        return ReadVorbis(resolved);
    } catch (const TBaseException& e) {
        // ReadVorbis reports errors without a file name, so the path given by the caller is added
        // here.
        throw EError(path + ": " + e.Text());
    }
}

}  // namespace orv
