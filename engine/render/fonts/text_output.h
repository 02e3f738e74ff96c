// TFontOutput: the painter's text and font operations. It keeps the table of
// 32 painter fonts (guarded by the "Painter" lock), packs prepared fonts into
// shared 256 x 1024 glyph textures, measures text, draws it as one textured
// quad per character straight into the back end's vertex buffer, and composes
// glowing text with up to four effect layers on the processor. Every text
// passes through the dictionary first. InstallFonts puts one into a painter.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/lock.h"
#include "engine/render/fonts/font.h"
#include "engine/render/fonts/unicode_font.h"
#include "engine/render/painter.h"
#include "engine/render/text_align.h"

namespace orv {

constexpr int MaxDrawnText = 120;     // longer texts are not drawn
constexpr int MaxMeasuredText = 500;  // longer texts measure 0
constexpr int GlyphTextureWidth = 256;
constexpr int GlyphTextureHeight = 1024;

class TFontOutput : public TTextOutput {
public:
    explicit TFontOutput(TBasicPainter& painter);
    ~TFontOutput() override;
    TFontOutput(const TFontOutput&) = delete;
    TFontOutput& operator=(const TFontOutput&) = delete;

    // Source handle 101..120 (or 1..20), gap in pixels around each glyph (0..32)
    // -> painter font 1..32, or 0 when the table is full. EError "Can't prepare
    // font: " + reason.
    int PrepareFont(TPainter& painter, int sourceFont, int gap) override;
    // Writes name + ".fnd" and name + ".tga". EWarning "Painter8: invalid font handle" for an empty
    // slot.
    void SaveFont(TPainter& painter, int font, const std::string& fileName) override;
    // Reads them back -> painter font, or 0 when the table is full. EError
    // "Error loading font: " + name + " - " + reason.
    int LoadFont(TPainter& painter, const std::string& fileName) override;
    // Empties the slot; its picture is freed once no other font uses it.
    void FreeFont(TPainter& painter, int font) override;
    void SetFont(TPainter& painter, int font) override;
    // Font 0: the current one.
    int TextWidth(TPainter& painter, const std::string& text, int font) override;
    uint8_t FontHeight(TPainter& painter) override;
    void TextOut(TPainter& painter, int x, int y, TColor color, const std::string& text,
                 uint8_t align, int spacing) override;
    void TextOutEx(TPainter& painter, int x, int y, TColor color, const std::string& text,
                   uint8_t align, int spacing) override;
    std::string LoadUnicodeFont(TPainter& painter, const std::string& fileName) override;
    int UnicodeTextWidth(TPainter& painter, int font, const std::u16string& text) override;
    // Draws nothing: Unicode fonts are measured only.
    void UnicodeTextOut(TPainter&, int, int, int, TColor, const std::u16string&, uint8_t,
                        int) override {}
    void SetUnicodeFont(TPainter& painter, int font, int unicodeFont) override;

    // Reading the table (tests, reports). Handles 1..32; none for an empty slot.
    const TFont* Font(int handle) const;
    TDxManagedTexture* SharedGlyphTexture() const { return fontTexture_; }
    int SharedGlyphRows() const { return fontTextureRows_; }
    TMyCriticalSection& Lock() { return lock_; }

private:
    // A text ready to measure or draw: translated, in the code page, or for a
    // linked Unicode font in 16-bit characters.
    struct TText {
        std::string bytes;
        std::u16string wide;
        int unicodeFont = 0;  // 0: none linked
    };
    TText Prepare(const std::string& text, int font);
    // The current font for a drawing operation (none when no font is set or its
    // slot is empty), and the text prepared for it.
    const TFont* DrawingFont(const char* operation, const std::string& text, TText& prepared);
    int FreeSlot() const;
    void CheckHandle(int font, const char* operation) const;
    void ReleasePicture(TDxManagedTexture* picture, int exceptSlot);
    void GrowEffectTexture(int width, int height);

    TBasicPainter& painter_;
    TMyCriticalSection lock_{"Painter"};
    // Changed under lock_; the drawing thread reads them without it.
    std::unique_ptr<TFont> fonts_[MaxFonts + 1];
    TDxManagedTexture* fontTexture_ = nullptr;  // the glyph texture being filled
    int fontTextureRows_ = 0;
    std::vector<std::unique_ptr<TUnicodeFont>> unicodeFonts_;
    int unicodeLink_[MaxFonts + 1] = {};
    // Work buffers of TextOutEx, one byte per texel of the effect texture.
    std::vector<uint8_t> coverage_, work_, scratch_;
};

// Puts a new text output into the painter and returns it.
TFontOutput& InstallFonts(TBasicPainter& painter);

// The width of a text already translated into the code page (TextWidth without
// the dictionary), and the kerning-aware layout used by TextOut.
int MeasureText(const TFont& font, const std::string& text);

}  // namespace orv
