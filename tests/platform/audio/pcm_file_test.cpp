/*
 * Checks that sound files are decoded to 16-bit samples and that damaged or unsupported ones end
 * in an EError. Most WAV input is built in memory, byte by byte, so each test controls the header
 * fields and sample bytes it is about and hands them straight to ParseWave. The last tests go
 * through ReadPcmFile instead, with fixture files on disk, WAV and Ogg alike.
 */
#include "engine/platform/audio/pcm_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "engine/core/exceptions.h"

namespace orv {
namespace {

// ORV_SOURCE_DIR has to be set to the root of the source tree before the tests run.
std::string Fixture(const std::string& name) {
    return std::string(std::getenv("ORV_SOURCE_DIR")) + "/tests/fixtures/sound/" + name;
}

// Low byte first, as WAV files store numbers: 0x1234 becomes 34 12.
void Put16(std::string& s, uint32_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}
// The low half goes first to keep the same byte order: 8000, or 0x1F40, becomes 40 1F 00 00.
void Put32(std::string& s, uint32_t v) {
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}

// A WAV file with one fmt chunk and one data chunk.
std::string MakeWave(int format, int channels, int bits, const std::string& data,
                     int blockAlign = -1) {
    std::string fmt;
    Put16(fmt, static_cast<uint32_t>(format));
    Put16(fmt, static_cast<uint32_t>(channels));
    Put32(fmt, 8000);
    // Bytes per second: 16-bit stereo gives 8000 * 2 * 16 / 8 = 32000.
    Put32(fmt, static_cast<uint32_t>(8000 * channels * bits / 8));
    // A negative blockAlign means the matching value, channels * bits / 8; a test passes its own
    // to make the header contradict itself.
    Put16(fmt, static_cast<uint32_t>(blockAlign >= 0 ? blockAlign : channels * bits / 8));
    Put16(fmt, static_cast<uint32_t>(bits));
    std::string body = "WAVEfmt ";
    Put32(body, static_cast<uint32_t>(fmt.size()));
    body += fmt;
    body += "data";
    Put32(body, static_cast<uint32_t>(data.size()));
    body += data;
    std::string file = "RIFF";
    // The RIFF size counts what follows it, "WAVE" included: 36 bytes plus the sample data.
    Put32(file, static_cast<uint32_t>(body.size()));
    return file + body;
}

// Takes numbers rather than a string literal, so zero bytes stay in the data instead of ending it.
std::string Bytes(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes)
        s += static_cast<char>(b);
    return s;
}

// Unsigned 8-bit is centred on 0x80, so 0xFF gives (255 - 128) * 256 = 32512. Wider integers lose
// their low bytes: AA 34 12 is 0x1234AA and becomes 0x1234. Floats scale by 32767, so -1.0 gives
// -32767 and 0.5 rounds up from 16383.5 to 16384.
TEST(PcmFile, ConvertsEveryWaveEncodingTo16Bits) {
    float half = 0.5f, minusOne = -1.0f;
    std::string floats(8, '\0');
    std::memcpy(floats.data(), &half, 4);
    std::memcpy(floats.data() + 4, &minusOne, 4);
    struct Case {
        const char* what;
        int format, channels, bits;
        std::string data;
        std::vector<int16_t> expected;
    } cases[] = {
        {"unsigned 8-bit", 1, 1, 8, Bytes({0x80, 0xFF, 0x00}), {0, 32512, -32768}},
        {"16-bit stereo", 1, 2, 16, Bytes({0x34, 0x12, 0x00, 0x80}), {0x1234, -32768}},
        {"24-bit keeps the top bytes", 1, 1, 24, Bytes({0xAA, 0x34, 0x12}), {0x1234}},
        {"32-bit keeps the top bytes", 1, 1, 32, Bytes({0xAA, 0xBB, 0xFF, 0x7F}), {32767}},
        {"32-bit float", 3, 1, 32, floats, {16384, -32767}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TPcmSound pcm = ParseWave(MakeWave(c.format, c.channels, c.bits, c.data), "t.wav");
        EXPECT_EQ(pcm.channels, c.channels);
        EXPECT_EQ(pcm.rate, 8000);
        EXPECT_EQ(pcm.samples, c.expected);
    }
}

TEST(PcmFile, RejectsDamagedAndUnsupportedWaves) {
    // The fmt data fills bytes 20 to 35, so a cut at 30 leaves only 10 of its 16 bytes.
    std::string cutHeader = MakeWave(1, 1, 16, Bytes({1, 2})).substr(0, 30);
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"not a RIFF file", "hello, this is no sound"},
        {"header cut off", cutHeader},
        {"three channels", MakeWave(1, 3, 16, std::string(6, '\0'))},
        {"ADPCM", MakeWave(2, 1, 4, std::string(4, '\0'))},
        {"12-bit", MakeWave(1, 1, 12, std::string(4, '\0'))},
        {"block size disagrees", MakeWave(1, 1, 16, std::string(4, '\0'), 4)},
        {"no frames", MakeWave(1, 1, 16, "")},
    };
    // Each row must throw. In "block size disagrees" the header claims 4 bytes a frame where
    // 16-bit mono has 2, and a well-formed file without samples is an error too, not an empty
    // sound.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(ParseWave(c.bytes, "t.wav"), EError);
    }
}

TEST(PcmFile, DataChunkLongerThanTheFileKeepsWhatIsThere) {
    std::string wave = MakeWave(1, 1, 16, Bytes({1, 0, 2, 0, 3, 0}));
    // The data chunk still announces 6 bytes but only 4 are left, which makes two whole frames.
    wave.resize(wave.size() - 2);  // the last frame is cut off
    EXPECT_EQ(ParseWave(wave, "t.wav").samples, (std::vector<int16_t>{1, 2}));
}

TEST(PcmFile, ReadsTheFixtureFiles) {
    struct Case {
        const char* name;
        int channels, rate;
        size_t frames;
    } cases[] = {
        {"beep.wav", 1, 22050, 5512},
        {"beep8.wav", 2, 11025, 1102},
        {"tone_a.ogg", 1, 44100, 44100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPcmSound pcm = ReadPcmFile(Fixture(c.name));
        EXPECT_EQ(pcm.channels, c.channels);
        EXPECT_EQ(pcm.rate, c.rate);
        // samples holds the values of all channels in one list, so it is divided by the channel
        // count to get frames. Two frames of difference are allowed.
        EXPECT_NEAR(static_cast<double>(pcm.samples.size() / c.channels), c.frames, 2);
    }
    // A missing file and a damaged one fail in the same way, so a caller has one exception type to
    // catch.
    for (const char* bad : {"damaged.wav", "damaged.ogg", "missing.wav"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(ReadPcmFile(Fixture(bad)), EError);
    }
}

TEST(PcmFile, FindsFilesWrittenInAnotherCase) {
    // The fixture is named beep.wav, so on a case-sensitive file system this works only if the
    // reader looks beyond the exact name.
    EXPECT_EQ(ReadPcmFile(Fixture("BEEP.WAV")).rate, 22050);
}

}  // namespace
}  // namespace orv
