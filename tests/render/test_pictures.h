// Helpers of the render tests: the picture fixtures and the PAM sources they
// were made from, read into ARGB words.
#pragma once

#include <cstdint>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace orv::test {

// ORV_IMAGE_FIXTURES must be defined by the build as a string holding the folder, without a
// trailing slash.
inline std::string FixturePath(const std::string& name) {
    return std::string(ORV_IMAGE_FIXTURES) + "/" + name;
}

// Reads in binary mode so that pixel bytes equal to line ends survive on every platform. A missing
// file throws with its name.
inline std::string ReadFixture(const std::string& name) {
    std::ifstream f(FixturePath(name), std::ios::binary);
    if (!f) throw std::runtime_error("missing fixture " + name);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// Pixels are stored row by row from the top left, one word each. At does not check its arguments,
// so x must stay below width and y below height.
struct TArgbPicture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// A PAM of depth 3 or 4, as ImageMagick writes them.
inline TArgbPicture ReadPAM(const std::string& name) {
    const std::string bytes = ReadFixture(name);
    const size_t end = bytes.find("ENDHDR\n");
    std::istringstream header(bytes.substr(0, end));
    TArgbPicture p;
    int depth = 4;
    std::string key;
    // Words that are not one of the three keys, such as the leading magic or a tuple type, are
    // skipped one at a time.
    while (header >> key) {
        if (key == "WIDTH")
            header >> p.width;
        else if (key == "HEIGHT")
            header >> p.height;
        else if (key == "DEPTH")
            header >> depth;
    }
    // The 7 steps over "ENDHDR" and its newline to the first sample. Samples are read as single
    // bytes.
    const auto* d = reinterpret_cast<const uint8_t*>(bytes.data()) + end + 7;
    for (int i = 0; i < p.width * p.height; ++i) {
        const uint8_t* px = d + i * depth;
        const uint32_t a = depth == 4 ? px[3] : 255;
        p.pixels.push_back(a << 24 | uint32_t{px[0]} << 16 | uint32_t{px[1]} << 8 | px[2]);
    }
    return p;
}

// Returns the largest gap in a single channel, not a sum: 0x102030 against 0x122830 gives 8. Alpha
// counts only on request.
inline int ChannelDifference(uint32_t a, uint32_t b, bool withAlpha = false) {
    int worst = 0;
    for (int shift = 0; shift < (withAlpha ? 32 : 24); shift += 8) {
        const int d =
            std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
        worst = d > worst ? d : worst;
    }
    return worst;
}

}  // namespace orv::test
