// Fuzz target: the font files the painter reads. The first byte chooses: a
// painter font pair (".fnd" as a piece, then ".tga"), drawn with every
// alignment and as glowing text; or a Unicode font (a piece), measured alone
// and linked to a painter font, with the rest of the input as 16-bit text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/exceptions.h"
#include "engine/render/fonts/unicode_font.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/painter_support.h"

using namespace orv;
using namespace orv::fuzz;

namespace {

void PainterFont(TInputReader& in) {
    const std::string fnd = in.Piece();
    const std::string tga = in.Rest();
    const std::string name = ScratchFolder() + "/loaded";
    WriteScratchFile("loaded.fnd", fnd);
    WriteScratchFile("loaded.tga", tga);
    TFuzzPainter p;
    int font = 0;
    try {
        font = p.painter->LoadFont(name);
    } catch (const TBaseException&) {
        return;  // damaged input ends in an error of ours
    }
    if (font <= 0) return;
    p.painter->SetFont(font);
    p.painter->FontHeight();
    for (const std::string& text : SampleTexts()) {
        Require(p.painter->TextWidth(text, font) >= 0, "a text of negative width");
        for (uint8_t align = 0; align <= 3; ++align) {
            p.painter->TextOut(5, 5, 0xFFFFFFFF, text, align, align == 3 ? 150 : 2);
            p.painter->TextOutEx(5, 30, 0xFFFFFFFF, text, align, align == 3 ? 150 : 0);
        }
    }
}

void UnicodeFont(TInputReader& in) {
    const std::string data = in.Piece();
    const std::string rest = in.Rest();
    std::u16string text;
    for (size_t i = 0; i + 1 < rest.size(); i += 2)
        text += static_cast<char16_t>(static_cast<uint8_t>(rest[i]) |
                                      static_cast<uint8_t>(rest[i + 1]) << 8);
    try {
        TUnicodeFont font(data);
        font.TextWidth(text);
        for (char16_t c : text) {
            const int record = font.FindGlyph(c);
            Require(record >= -1 && record < font.GlyphCount(), "a glyph record out of range");
        }
    } catch (const TBaseException&) {
        return;
    }
    // The same file through the painter, linked to a painter font.
    TFuzzPainter p;
    const int source = RegisterSourceFont(std::make_unique<std::string>(SampleSourceFont()));
    const int font = p.painter->PrepareFont(source, 0);
    const std::string name = p.painter->LoadUnicodeFont(WriteScratchFile("unicode.fnt", data));
    if (name.empty()) return;
    p.painter->SetUnicodeFont(font, 1);
    p.painter->UnicodeTextWidth(1, text);
    std::string utf8;
    for (char16_t c : text) {
        if (c < 0x80) {
            utf8 += static_cast<char>(c);
        } else if (c < 0x800) {
            utf8 += static_cast<char>(0xC0 | c >> 6);
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            utf8 += static_cast<char>(0xE0 | c >> 12);
            utf8 += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    p.painter->TextWidth(utf8, font);
    p.painter->SetFont(font);
    p.painter->TextOut(0, 0, 0xFFFFFFFF, utf8, 0, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TInputReader in(data, size);
    if (in.U8() & 1)
        UnicodeFont(in);
    else
        PainterFont(in);
    ResetSourceFonts();
    return 0;
}
