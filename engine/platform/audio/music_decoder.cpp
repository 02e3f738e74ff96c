/*
 * Turns tracker modules and OGG Vorbis files into interleaved 16-bit frames behind one small
 * interface. The open functions resolve the path and check that the file exists, then build a
 * decoder whose constructor throws when the data is unusable. From then on the caller pulls frames
 * with Read, where 0 means the end, and moves with Seek. A module is built from bytes read in one
 * go, while a Vorbis stream keeps its file open until it is destroyed.
 */
#include "engine/platform/audio/music_decoder.h"

#include <vorbis/vorbisfile.h>
#include <libopenmpt/libopenmpt.hpp>

#include <sstream>

#include "engine/core/exceptions.h"
#include "engine/core/files.h"

namespace orv {
namespace {

class TModuleDecoder final : public TMusicDecoder {
public:
    TModuleDecoder(const std::string& bytes, int rate, bool loop)
        : module_(bytes.data(), bytes.size(), quiet_), rate_(rate) {
        // A count of -1 repeats for ever and 0 plays once, so looping happens inside the library
        // and callers need not seek back.
        module_.set_repeat_count(loop ? -1 : 0);
    }
    int Channels() const override { return 2; }
    int Rate() const override { return rate_; }
    int Read(int16_t* out, int frames) override {
        return static_cast<int>(
            module_.read_interleaved_stereo(rate_, static_cast<std::size_t>(frames), out));
    }
    void Seek(int64_t positionMs) override {
        module_.set_position_seconds(static_cast<double>(positionMs) / 1000.0);
    }

private:
    // Must stay declared before module_: members are built in this order, and module_ receives the
    // stream in its constructor.
    std::ostringstream quiet_;  // the library's chatter stays out of standard error
    openmpt::module module_;
    int rate_;
};

class TVorbisDecoder final : public TMusicDecoder {
public:
    explicit TVorbisDecoder(const std::string& path) {
        if (ov_fopen(path.c_str(), &file_) != 0)
            throw EError(path + ": not a readable OGG Vorbis file");
        vorbis_info* info = ov_info(&file_, -1);
        if (!info || info->channels < 1 || info->channels > 2 || info->rate <= 0) {
            // The destructor does not run when a constructor throws, so the file has to be closed
            // here.
            ov_clear(&file_);
            throw EError(path + ": only mono and stereo OGG files are supported");
        }
        channels_ = info->channels;
        rate_ = static_cast<int>(info->rate);
    }
    ~TVorbisDecoder() override { ov_clear(&file_); }
    int Channels() const override { return channels_; }
    int Rate() const override { return rate_; }
    int Read(int16_t* out, int frames) override {
        char* at = reinterpret_cast<char*>(out);
        int want = frames * channels_ * 2;
        int got = 0;
        int holes = 0;
        while (got < want) {
            int section = 0;
            long n = ov_read(&file_, at + got, want - got, 0, 2, 1, &section);
            // A hole is a gap in the data and is skipped, up to 15 times in one call; the 16th
            // ends the read.
            if (n == OV_HOLE && ++holes < 16) continue;
            if (n <= 0) break;  // the end, or damage from here on: the stream ends
            vorbis_info* info = ov_info(&file_, section);
            // A chained section with another channel count would break the frame layout the caller
            // relies on, so the read stops there.
            if (!info || info->channels != channels_) break;
            got += static_cast<int>(n);
        }
        return got / (channels_ * 2);
    }
    void Seek(int64_t positionMs) override {
        ogg_int64_t total = ov_pcm_total(&file_, -1);
        ogg_int64_t frame = positionMs * rate_ / 1000;
        if (frame < 0) frame = 0;
        // The total is negative when the length is unknown, and then only the lower bound applies.
        if (total >= 0 && frame > total) frame = total;
        ov_pcm_seek(&file_, frame);
    }

private:
    OggVorbis_File file_{};
    int channels_ = 0;
    int rate_ = 0;
};

}  // namespace

std::unique_ptr<TMusicDecoder> OpenModuleDecoder(const std::string& path, int rate, bool loop) {
    std::string resolved = ResolvePath(path);
    if (!FileExists(resolved)) throw EError(path + ": file not found");
    std::string bytes = ReadWholeFile(resolved);
    try {
        return std::make_unique<TModuleDecoder>(bytes, rate, loop);
    } catch (const openmpt::exception& e) {
        throw EError(path + ": not a tracker module (" + e.what() + ")");
    }
}

std::unique_ptr<TMusicDecoder> OpenVorbisDecoder(const std::string& path) {
    std::string resolved = ResolvePath(path);
    if (!FileExists(resolved)) throw EError(path + ": file not found");
    return std::make_unique<TVorbisDecoder>(resolved);
}

}  // namespace orv
