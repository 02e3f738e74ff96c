// 32-bit ARGB colours (alpha in the top byte) and the per-channel helpers used
// by the painter, the styles and the screens.
#pragma once

#include <cstdint>

namespace orv {

using TColor = uint32_t;

constexpr TColor MakeColor(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return (a & 0xFF) << 24 | (r & 0xFF) << 16 | (g & 0xFF) << 8 | (b & 0xFF);
}
constexpr uint32_t ChannelOf(TColor c, int shift) {
    return (c >> shift) & 0xFF;
}

namespace detail {
template <typename F>
constexpr TColor PerChannel(TColor a, TColor b, F f) {
    TColor out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        out |= (f(ChannelOf(a, shift), ChannelOf(b, shift)) & 0xFF) << shift;
    }
    return out;
}
}  // namespace detail

// Per channel a + b, saturating at 255.
constexpr TColor ColorAdd(TColor a, TColor b) {
    return detail::PerChannel(a, b,
                              [](uint32_t x, uint32_t y) { return x + y > 255 ? 255 : x + y; });
}
// Per channel a - b, saturating at 0.
constexpr TColor ColorSub(TColor a, TColor b) {
    return detail::PerChannel(a, b, [](uint32_t x, uint32_t y) { return x > y ? x - y : 0u; });
}
// Per channel a * b div 128, at most 255 (0x80 keeps a channel, 0xFF doubles it).
constexpr TColor ColorMult(TColor a, TColor b) {
    return detail::PerChannel(a, b, [](uint32_t x, uint32_t y) {
        uint32_t v = x * y / 128;
        return v > 255 ? 255u : v;
    });
}
// Per channel (a w + b (256 - w)) div 256, w in 0..256.
constexpr TColor Blend(TColor a, TColor b, int w) {
    uint32_t uw = static_cast<uint32_t>(w < 0 ? 0 : w > 256 ? 256 : w);
    return detail::PerChannel(
        a, b, [uw](uint32_t x, uint32_t y) { return (x * uw + y * (256 - uw)) / 256; });
}

}  // namespace orv
