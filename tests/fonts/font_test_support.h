// Helpers of the font tests: small source fonts drawn as text art or built from
// rectangles, and a painter with fonts on the recording device.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/render/dx_painter.h"
#include "engine/render/fonts/source_font.h"
#include "engine/render/fonts/text_output.h"
#include "engine/render/image_manager.h"
#include "engine/render/memory_device.h"
#include "engine/render/texture_formats.h"
#include "engine/script/dictionary.h"

namespace orv::test {

// A glyph as text art: one string per cell row, '.' for 0 and a hex digit for 1..15.
struct TArtGlyph {
    std::string codes;  // the characters that map to it
    int advance = 0;
    std::vector<std::string> rows;
};

inline std::string ArtFont(int cellW, int cellH, const std::vector<TArtGlyph>& glyphs,
                           int border = 0) {
    TSourceFontBuilder b(cellW, cellH, border);
    for (const TArtGlyph& g : glyphs) {
        std::vector<uint8_t> pixels(static_cast<size_t>(cellW) * cellH, 0);
        for (size_t y = 0; y < g.rows.size(); ++y) {
            for (size_t x = 0; x < g.rows[y].size(); ++x) {
                const char c = g.rows[y][x];
                pixels[y * cellW + x] = static_cast<uint8_t>(
                    c == '.' ? 0 : std::strtol(std::string(1, c).c_str(), nullptr, 16));
            }
        }
        const int index = b.AddGlyph(pixels);
        for (char c : g.codes)
            b.Map(static_cast<uint8_t>(c), index, g.advance);
    }
    return b.Build();
}

// A glyph filled with v in columns [x0, x1) of rows [y0, y1).
inline std::vector<uint8_t> BlockGlyph(int cellW, int cellH, int x0, int x1, int y0, int y1,
                                       int v = 15) {
    std::vector<uint8_t> p(static_cast<size_t>(cellW) * cellH, 0);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            p[static_cast<size_t>(y) * cellW + x] = static_cast<uint8_t>(v);
    return p;
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

inline std::string SourceDir() {
    return std::getenv("ORV_SOURCE_DIR");
}
inline std::string TestTmp() {
    const char* t = std::getenv("ORV_TEST_TMP");
    return t ? t : "/tmp";
}

// A painter with fonts over the recording device; every test starts with no
// source fonts, no dictionary and no named images.
class FontPainterTest : public ::testing::Test {
protected:
    void SetUp() override {
        TFormatSupport s;
        s.texture[FmtA8R8G8B8] = s.texture[FmtA4R4G4B4] = s.renderTarget[FmtA8R8G8B8] = true;
        SetCurrentFormatSupport(s);
        ResetSourceFonts();
        ResetImageManager();
        SetDictionary(nullptr);
        painter = std::make_unique<TDXPainter8>(&manager);
        fonts = &InstallFonts(*painter);
        painter->BeginPaint(nullptr);
    }
    void TearDown() override {
        painter->EndPaint();
        painter.reset();
        ResetImageManager();
        ResetSourceFonts();
        SetDictionary(nullptr);
    }
    int Prepare(const std::string& data, int gap = 0) {
        return painter->PrepareFont(RegisterSourceFont(std::make_unique<std::string>(data)), gap);
    }
    // The quads of the last text drawn (6 vertices each), none when nothing was drawn since
    // ClearCalls.
    std::vector<TTexVertex> Quads() {
        int triangles = 0;
        for (const std::string& c : device->Calls()) {
            if (c.rfind("DrawPrimitive ", 0) == 0)
                triangles = std::atoi(c.substr(c.rfind(' ') + 1).c_str());
        }
        std::vector<TTexVertex> v(static_cast<size_t>(triangles) * 3);
        if (triangles == 0) return v;
        const auto* data = static_cast<const uint8_t*>(painter->LockBuffer(
            BufferVertices, 0, static_cast<uint32_t>(v.size() * sizeof(TTexVertex))));
        std::memcpy(v.data(), data, v.size() * sizeof(TTexVertex));
        painter->UnlockBuffer(BufferVertices);
        return v;
    }
    // Left edges (pixel columns) of the drawn glyphs, in order.
    std::vector<int> GlyphLefts() {
        std::vector<int> lefts;
        const std::vector<TTexVertex> v = Quads();
        for (size_t i = 0; i < v.size(); i += 6)
            lefts.push_back(static_cast<int>(v[i].x + 0.5f));
        return lefts;
    }

    std::shared_ptr<TMemoryDevice> device = std::make_shared<TMemoryDevice>();
    TDxTextureMan manager{device, 64 * 1024};
    std::unique_ptr<TDXPainter8> painter;
    TFontOutput* fonts = nullptr;
};

}  // namespace orv::test
