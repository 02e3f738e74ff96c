// Helpers shared by the fuzz targets: inputs cut into parts (for readers that
// take several files or a script of steps), a scratch folder of the process's
// own for readers that only read files, and the check that stops a run when a
// property of ours does not hold.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace orv::fuzz {

// A property that must hold: a failure prints what broke and aborts, which
// libFuzzer reports as a crash with the input that caused it.
inline void Require(bool holds, const std::string& what) {
    if (holds) return;
    std::fprintf(stderr, "fuzz property broken: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

// Reads an input front to back: numbers of a fixed width (0 once it is used
// up) and pieces of bytes. The seed writers build inputs with TInputWriter.
class TInputReader {
public:
    TInputReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool Empty() const { return pos_ >= size_; }
    size_t Left() const { return size_ - pos_; }
    uint8_t U8() { return pos_ < size_ ? data_[pos_++] : 0; }
    uint16_t U16() {
        const uint16_t low = U8();
        return static_cast<uint16_t>(low | U8() << 8);
    }
    uint32_t U32() {
        const uint32_t low = U16();
        return low | static_cast<uint32_t>(U16()) << 16;
    }
    // A piece whose length comes first (16 bits), cut to what is left.
    std::string Piece() {
        const size_t n = U16();
        return Take(n);
    }
    std::string Rest() { return Take(Left()); }
    std::string Take(size_t n) {
        if (n > Left()) n = Left();
        std::string out(reinterpret_cast<const char*>(data_ + pos_), n);
        pos_ += n;
        return out;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

class TInputWriter {
public:
    TInputWriter& U8(uint8_t v) {
        bytes_ += static_cast<char>(v);
        return *this;
    }
    TInputWriter& U16(uint16_t v) {
        return U8(static_cast<uint8_t>(v)).U8(static_cast<uint8_t>(v >> 8));
    }
    TInputWriter& U32(uint32_t v) {
        return U16(static_cast<uint16_t>(v)).U16(static_cast<uint16_t>(v >> 16));
    }
    TInputWriter& Piece(const std::string& s) {
        U16(static_cast<uint16_t>(s.size()));
        bytes_ += s;
        return *this;
    }
    TInputWriter& Raw(const std::string& s) {
        bytes_ += s;
        return *this;
    }
    const std::string& Bytes() const { return bytes_; }

private:
    std::string bytes_;
};

// A folder of this process's own, made on first use and removed at exit.
inline const std::string& ScratchFolder() {
    static const std::string folder = [] {
        namespace fs = std::filesystem;
        const fs::path dir = fs::temp_directory_path() / ("orv-fuzz-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        static const std::string keep = dir.string();
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(keep, ec);
        });
        return dir.string();
    }();
    return folder;
}

// Writes a file of the scratch folder (sub-folders made as needed) and returns its path.
inline std::string WriteScratchFile(const std::string& name, const std::string& bytes) {
    const std::filesystem::path path = std::filesystem::path(ScratchFolder()) / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    return path.string();
}

}  // namespace orv::fuzz
