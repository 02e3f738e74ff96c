/*
 * Turns pictures into runs of characters and back, and draws them through the image manager.
 * InlinePictureText and DecodeInlinePicture are inverse to each other, while the registered drawer
 * takes the two numbers out of an image name and looks them up in a locked table filled by
 * SetInlinePicture. The drawer draws nothing until SetInlinePicturePainter has supplied a painter.
 */
#include "engine/render/fonts/inline_pictures.h"

#include <map>
#include <utility>

#include "engine/core/exceptions.h"
#include "engine/core/lock.h"
#include "engine/core/text_utils.h"
#include "engine/render/image_manager.h"
#include "engine/render/painter.h"

namespace orv {
namespace {

struct TInlineTable {
    TMyCriticalSection lock{"InlinePictures"};
    std::map<std::pair<int, int>, TTexture*> pictures;  // guarded by lock
};
TInlineTable& Table() {
    static TInlineTable table;
    return table;
}
// Only the drawing thread draws text, so the painter needs no lock.
TPainter* drawingPainter = nullptr;

// The lock covers only the lookup; the caller uses the pointer after it is released, so the
// picture must outlive the drawing.
TTexture* Find(int a, int b) {
    TInlineTable& t = Table();
    TLockGuard guard(t.lock);
    auto it = t.pictures.find({a, b});
    return it == t.pictures.end() ? nullptr : it->second;
}

}  // namespace

TInlinePicture DecodeInlinePicture(const std::string& text, size_t at) {
    TInlinePicture p;
    const std::vector<uint8_t> bytes = Decode6Bit(text.substr(at + 1, 8));
    // Bytes that were not decoded read as 0, so a run cut off by the end of the text does not read
    // past the vector.
    const auto byte = [&](size_t k) { return k < bytes.size() ? bytes[k] : 0; };
    p.advance = byte(0);
    p.lift = byte(1);
    p.a = byte(3);
    p.b = byte(4) | byte(5) << 8;
    // The search may start inside the eight characters because encoded ones are 64..127 and never
    // equal code 2.
    const size_t close = text.find('\x02', at + 1);
    p.end = close == std::string::npos ? text.size() : close;
    return p;
}

std::string InlinePictureText(int advance, int lift, int a, int b) {
    if (advance < 0 || advance > 255 || lift < 0 || lift > 255 || a < 0 || a > 255 || b < 0 ||
        b > 65535) {
        throw EError("Inline picture: advance, lift or number out of range");
    }
    const uint8_t bytes[6] = {
        static_cast<uint8_t>(advance),  static_cast<uint8_t>(lift),  0, static_cast<uint8_t>(a),
        static_cast<uint8_t>(b & 0xFF), static_cast<uint8_t>(b >> 8)};
    std::string out = "\x01";
    // Bits leave each byte lowest first, and the first of six becomes the highest bit of the
    // character's value. An advance of 1 sets only bit 0, so the first character is 64 + 32 = 96.
    // Eight characters of 6 bits hold the 48 bits exactly.
    for (int ch = 0; ch < 8; ++ch) {
        int v = 0;
        for (int k = 0; k < 6; ++k) {
            const int bit = ch * 6 + k;
            v = v << 1 | (bytes[bit / 8] >> (bit % 8) & 1);
        }
        out += static_cast<char>(64 + v);
    }
    return out + "\x02";
}

void RegisterInlinePictureDrawer() {
    RegisterDrawer(
        "INLINE\\", [](bool, TImgDescriptor&) {},
        [](TImgDescriptor& d, int32_t x, int32_t y, TColor color, float, float, int32_t, int32_t) {
            const size_t sep = d.subName.find('\\');
            if (sep == std::string::npos || !drawingPainter) return;
            int a = 0, b = 0;
            // A name whose parts are not numbers, or are too large for an int, draws nothing
            // instead of breaking off the text output.
            try {
                a = std::stoi(d.subName.substr(0, sep));
                b = std::stoi(d.subName.substr(sep + 1));
            } catch (const std::exception&) {
                return;
            }
            if (TTexture* picture = Find(a, b)) drawingPainter->DrawImage(x, y, picture, color);
        });
}

void SetInlinePicture(int a, int b, TTexture* picture) {
    TInlineTable& t = Table();
    TLockGuard guard(t.lock);
    if (picture)
        t.pictures[{a, b}] = picture;
    else
        t.pictures.erase({a, b});
}

bool HasInlinePicture(int a, int b) {
    return Find(a, b) != nullptr;
}

void SetInlinePicturePainter(TPainter* painter) {
    drawingPainter = painter;
}

}  // namespace orv
