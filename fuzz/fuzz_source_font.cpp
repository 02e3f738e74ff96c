// Fuzz target: source fonts (the game's .fnt files): checked, prepared into a
// painter font, measured and drawn in every alignment and as glowing text.
// The first byte's low bits give the gap around each glyph.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/exceptions.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/painter_support.h"

using namespace orv;
using namespace orv::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // One painter for every input; the fonts of an input are freed at its end.
    static TFuzzPainter p;
    struct TCleanUp {
        TFuzzPainter& p;
        int font = 0;
        ~TCleanUp() {
            if (font > 0) p.painter->FreeFont(font);
            ResetSourceFonts();
            p.device->ClearCalls();
        }
    } cleanUp{p};
    const int gap = data[0] % 4;
    int source = 0;
    try {
        source = RegisterSourceFont(
            std::make_unique<std::string>(reinterpret_cast<const char*>(data + 1), size - 1));
    } catch (const TBaseException&) {
        return 0;  // damaged input ends in an error of ours
    }
    Require(source > SourceFontHandleBase, "a font that checks gets no handle");
    int font = 0;
    try {
        font = p.painter->PrepareFont(source, gap);
    } catch (const TBaseException&) {
        return 0;
    }
    if (font <= 0) return 0;
    cleanUp.font = font;
    p.painter->SetFont(font);
    p.painter->FontHeight();
    for (const std::string& text : SampleTexts()) {
        const int width = p.painter->TextWidth(text, font);
        Require(width >= 0, "a text of negative width");
        for (uint8_t align = 0; align <= 3; ++align) {
            p.painter->TextOut(10, 10, 0xFFFFFFFF, text, align, align == 3 ? 200 : 1);
            p.painter->TextOutEx(10, 40, 0xFFFFFFFF, text, align, align == 3 ? 200 : 0);
        }
    }
    return 0;
}
