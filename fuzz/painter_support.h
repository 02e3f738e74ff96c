// A painter with fonts on the recording device, made afresh for each input of
// the font and text targets, and a small source font to draw with.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/render/dx_painter.h"
#include "engine/render/fonts/source_font.h"
#include "engine/render/fonts/text_output.h"
#include "engine/render/image_manager.h"
#include "engine/render/memory_device.h"
#include "engine/render/texture_formats.h"

namespace orv::fuzz {

struct TFuzzPainter {
    TFuzzPainter() {
        TFormatSupport s;
        s.texture[FmtA8R8G8B8] = s.texture[FmtA4R4G4B4] = s.renderTarget[FmtA8R8G8B8] = true;
        SetCurrentFormatSupport(s);
        painter = std::make_unique<TDXPainter8>(&manager);
        fonts = &InstallFonts(*painter);
        painter->BeginPaint(nullptr);
    }
    ~TFuzzPainter() {
        painter->EndPaint();
        painter.reset();
    }
    TFuzzPainter(const TFuzzPainter&) = delete;
    TFuzzPainter& operator=(const TFuzzPainter&) = delete;

    std::shared_ptr<TMemoryDevice> device = std::make_shared<TMemoryDevice>();
    TDxTextureMan manager{device, 16 * 1024};
    std::unique_ptr<TDXPainter8> painter;
    TFontOutput* fonts = nullptr;
};

// Every code 32..255 a glyph of its own width (2..9 pixels) in a 10 x 12 cell.
inline std::string SampleSourceFont() {
    TSourceFontBuilder b(10, 12, 1);
    for (int c = 32; c <= 255; ++c) {
        const int w = 2 + c % 8;
        std::vector<uint8_t> pixels(10 * 12, 0);
        if (c != 32) {
            for (int y = 2 + c % 3; y < 10; ++y)
                for (int x = 0; x < w; ++x)
                    pixels[y * 10 + x] = static_cast<uint8_t>(1 + (x + y + c) % 15);
        }
        b.Map(c, b.AddGlyph(pixels), w);
    }
    return b.Build();
}

// Texts that reach the measuring and drawing paths: plain, spaces to stretch,
// an inline picture, line ends, the dictionary's carets, high codes.
inline const std::vector<std::string>& SampleTexts() {
    static const std::vector<std::string> texts = {"Orvandel",
                                                   "a b  c",
                                                   "x\x01"
                                                   "ABCDEFGH\x02y",
                                                   "line\r\n",
                                                   "^Key^",
                                                   "\xE9\xFF\x80 ()<>?",
                                                   std::string(130, 'w')};
    return texts;
}

}  // namespace orv::fuzz
