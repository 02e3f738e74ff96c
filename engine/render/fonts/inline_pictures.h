// Pictures inside a line of text: code 1, eight characters carrying six bytes
// (6 bits each, code - 64), then code 2. Byte 0 is the advance, byte 1 the
// lift above the middle of the cell, byte 3 a number a and bytes 4-5 a number
// b: TextOut draws the named image "INLINE\" + a + "\" + b. The drawer
// registered here serves those names from pictures the program sets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace orv {

class TPainter;
class TTexture;

struct TInlinePicture {
    int advance = 0;
    int lift = 0;
    int a = 0;
    int b = 0;
    size_t end = 0;  // index of the closing code 2 (the text's length when it is missing)
};

// The picture whose code 1 stands at text[at].
TInlinePicture DecodeInlinePicture(const std::string& text, size_t at);
// The characters that put a picture into a text (advance and lift 0..255, a 0..255, b 0..65535).
std::string InlinePictureText(int advance, int lift, int a, int b);

// Registers the "INLINE\" drawer with the image manager (once per image manager).
void RegisterInlinePictureDrawer();
// The picture drawn for "INLINE\" + a + "\" + b (none: forget it). The picture
// must live while it is set.
void SetInlinePicture(int a, int b, TTexture* picture);
// True when a picture is set for a and b. Text output looks up only those
// names, so a text from elsewhere cannot use up the image manager's handles.
bool HasInlinePicture(int a, int b);
// The painter the drawer draws with, set by the text output around each picture.
void SetInlinePicturePainter(TPainter* painter);

}  // namespace orv
