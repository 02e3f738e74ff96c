// Decoders that feed the mixer's music channels piece by piece: tracker modules
// through libopenmpt and OGG Vorbis streams through libvorbisfile.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace orv {

class TMusicDecoder {
public:
    virtual ~TMusicDecoder() = default;
    virtual int Channels() const = 0;
    virtual int Rate() const = 0;
    // Writes up to frames interleaved frames; 0 at the end of the music.
    virtual int Read(int16_t* out, int frames) = 0;
    // Moves to a position in milliseconds (past the end: to the end).
    virtual void Seek(int64_t positionMs) = 0;
};

// A module rendered in stereo at the given rate; with loop it never ends.
// EError when the file is missing or not a module libopenmpt can read.
std::unique_ptr<TMusicDecoder> OpenModuleDecoder(const std::string& path, int rate, bool loop);

// An OGG Vorbis stream read from its file as it plays. EError on failure.
std::unique_ptr<TMusicDecoder> OpenVorbisDecoder(const std::string& path);

}  // namespace orv
