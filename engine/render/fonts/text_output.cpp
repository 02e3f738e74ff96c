/*
 * Manages the slots of the font table and measures, aligns and draws lines of text. A text goes
 * through Prepare, which translates it and picks its encoding, then MeasureText and AlignLine, and
 * TextOut turns the result into quads in the painter's vertex buffer. MeasureText and TextOut must
 * advance by the same kerning and inline picture rules, or aligned lines end in the wrong place.
 * Fonts may share one picture, so pictures are given back through ReleasePicture, which looks for
 * other users first. The current font lives in the painter as curFont, where 0 means none.
 */
#include "engine/render/fonts/text_output.h"

#include <cmath>

#include "engine/core/exceptions.h"
#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/render/fonts/code_page.h"
#include "engine/render/fonts/inline_pictures.h"
#include "engine/render/fonts/text_layout.h"
#include "engine/render/image_manager.h"
#include "engine/script/dictionary.h"

namespace orv {

TFontOutput::TFontOutput(TBasicPainter& painter) : painter_(painter) {}

// Uses the painter's texture manager, which must therefore still exist. Exceptions are logged slot
// by slot, because one leaving a destructor would end the program and the remaining fonts would
// not be released.
TFontOutput::~TFontOutput() {
    for (int f = 1; f <= MaxFonts; ++f) {
        if (!fonts_[f]) continue;
        try {
            ReleasePicture(fonts_[f]->texture, f);
        } catch (const std::exception& e) {
            LogLineAlways("Fonts: " + ExceptionMessage(e));
        }
        fonts_[f].reset();
    }
    try {
        // Still set just when no font released it above, since ReleasePicture clears the pointer
        // along with the picture.
        if (fontTexture_) painter_.textureManager->FreeImage(fontTexture_);
    } catch (const std::exception& e) {
        LogLineAlways("Fonts: " + ExceptionMessage(e));
    }
}

TFontOutput& InstallFonts(TBasicPainter& painter) {
    auto output = std::make_unique<TFontOutput>(painter);
    // Taken before the move, which leaves output empty.
    TFontOutput& ref = *output;
    painter.SetTextOutput(std::move(output));
    return ref;
}

const TFont* TFontOutput::Font(int handle) const {
    return handle >= 1 && handle <= MaxFonts ? fonts_[handle].get() : nullptr;
}

// Returns the lowest empty slot, or 0 for a full table; slot 0 of the array is not a valid handle.
int TFontOutput::FreeSlot() const {
    for (int f = 1; f <= MaxFonts; ++f) {
        if (!fonts_[f]) return f;
    }
    return 0;
}

// Guards the unchecked indexing of fonts_ that follows in the callers.
void TFontOutput::CheckHandle(int font, const char* operation) const {
    if (font < 1 || font > MaxFonts) {
        throw EError(std::string("Assertion failure: ") + operation + " with font " +
                     std::to_string(font));
    }
}

// Frees a picture unless another font (other than exceptSlot) still uses it.
void TFontOutput::ReleasePicture(TDxManagedTexture* picture, int exceptSlot) {
    if (!picture) return;
    // exceptSlot is the slot being emptied, which still points at the picture and must not count
    // as a user. If fonts 1 and 2 share it, freeing 1 stops here at 2, and freeing 2 later goes on
    // to FreeImage.
    for (int f = 1; f <= MaxFonts; ++f) {
        if (f != exceptSlot && fonts_[f] && fonts_[f]->texture == picture) return;
    }
    // The shared glyph texture is going away, so the pointer and its fill level are reset
    // together; otherwise they would describe a freed picture.
    if (picture == fontTexture_) {
        fontTexture_ = nullptr;
        fontTextureRows_ = 0;
    }
    painter_.textureManager->FreeImage(picture);
}

void TFontOutput::FreeFont(TPainter&, int font) {
    if (font < 1 || font > MaxFonts) return;
    TLockGuard guard(lock_);
    if (!fonts_[font]) return;
    // Must come before the reset, which destroys the font that holds the picture's pointer.
    ReleasePicture(fonts_[font]->texture, font);
    fonts_[font].reset();
    // With no current font the drawing calls do nothing, but FontHeight, and TextWidth for font 0,
    // throw from CheckHandle until SetFont picks another.
    if (painter_.curFont == font) painter_.curFont = 0;
}

void TFontOutput::SetFont(TPainter&, int font) {
    CheckHandle(font, "SetFont");
    // An empty slot leaves the current font as it was, without an error.
    if (fonts_[font]) painter_.curFont = font;
}

uint8_t TFontOutput::FontHeight(TPainter&) {
    CheckHandle(painter_.curFont, "FontHeight");
    const TFont* f = fonts_[painter_.curFont].get();
    // The border counts at top and bottom: height 20 with border 2 gives 16.
    return f ? static_cast<uint8_t>(f->height - 2 * f->border) : 0;
}

// Callers must look at unicodeFont first: when it is set, wide holds the text and bytes is still
// UTF-8, so the glyph table must not be indexed with it. Otherwise bytes is what the glyphs are
// looked up by.
TFontOutput::TText TFontOutput::Prepare(const std::string& text, int font) {
    TText t;
    bool found = false, utf8 = false;
    t.bytes = TranslateText(text, &found, &utf8);
    if (utf8 && found) {
        const int link = unicodeLink_[font];
        // Links count from 1 and are stored by SetUnicodeFont without a check, so the range is
        // tested here. A link to a font not loaded falls back to the code page.
        if (link > 0 && link <= static_cast<int>(unicodeFonts_.size()) && unicodeFonts_[link - 1]) {
            t.unicodeFont = link;
            t.wide = Utf8ToUtf16(t.bytes);
        } else {
            t.bytes = Utf8ToCodePage(t.bytes);
        }
    } else {
        // Texts of the game's own (the card catalogue, scripts, the help book)
        // are UTF-8: every text drawn goes through the code page of the fonts.
        if (IsMultibyteUtf8(t.bytes)) t.bytes = Utf8ToCodePage(t.bytes);
    }
    return t;
}

// Null means draw nothing, and prepared is then left untouched. A current font outside the table
// throws instead.
const TFont* TFontOutput::DrawingFont(const char* operation, const std::string& text,
                                      TText& prepared) {
    const int fontNumber = painter_.curFont;
    if (fontNumber == 0) return nullptr;
    CheckHandle(fontNumber, operation);
    const TFont* font = fonts_[fontNumber].get();
    if (font) prepared = Prepare(text, fontNumber);
    return font;
}

// A character takes its width plus one pixel, less the kerning to its successor: widths 5 and 6
// with kerning 1 give 5 + 1 - 1 + 6 + 1 = 12. Empty or overlong text measures 0.
int MeasureText(const TFont& font, const std::string& s) {
    if (s.empty() || s.size() > MaxMeasuredText) return 0;
    int w = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<uint8_t>(s[i]);
        if (c == 1) {
            const TInlinePicture p = DecodeInlinePicture(s, i);
            w += p.advance;
            // p.end is the last byte of the code; the loop's own increment then moves past it.
            i = p.end;
            continue;
        }
        const TGlyph& g = font.glyphs[c];
        w += g.width + 1;
        // Codes below 32 are left out of kerning, among them the 1 that opens an inline picture.
        if (g.HasPicture() && i + 1 < s.size() && static_cast<uint8_t>(s[i + 1]) >= 32) {
            w -= Kerning(g, font.glyphs[static_cast<uint8_t>(s[i + 1])]);
        }
    }
    return w;
}

// The text must not be empty, as s.back() is read. For right and centre alignment x is the right
// edge or the middle: with w 100, five characters, spacing 2 and x 300, the line starts at 192 or
// 246. For a justified line spacing means the target width instead.
TLineLayout AlignLine(const TFont& font, const std::string& s, int x, uint8_t align, int spacing) {
    TLineLayout line;
    const int n = static_cast<int>(s.size());
    const int w = MeasureText(font, s);
    line.x = x;
    line.spacing = spacing;
    line.width = w + (n - 1) * spacing;
    if (align == AlignRight)
        line.x = x - w - (n - 1) * spacing;
    else if (align == AlignCenter)
        line.x = x - (w + (n - 1) * spacing) / 2;
    else if (align == AlignJustify) {
        line.spacing = 0;
        line.width = w;
        const char last = s.back();
        // A line that ends in a line break closes its paragraph and keeps its natural width.
        if (last == '\n' || last == '\r') return line;
        const int target = spacing;
        int spaces = 0;
        for (size_t i = 0; i < s.size(); ++i) {
            // The bytes of a picture code are skipped, since one of them could have the value of a
            // space.
            if (s[i] == '\x01')
                i = DecodeInlinePicture(s, i).end;
            else if (s[i] == ' ')
                ++spaces;
        }
        // Lines much shorter than the target are not stretched. For target 400 the limit is 370:
        // width 360 stays, while 380 gets 20 more pixels, 5 at each of four spaces. A line wider
        // than the target gets a negative extra and is drawn together.
        const int extra = w < static_cast<int>(std::nearbyint(target * 0.95 - 10)) ? 0 : target - w;
        if (spaces >= 1)
            line.spaceExtra = static_cast<float>(extra) / static_cast<float>(spaces);
        else if (n > 1)
            line.charExtra = static_cast<float>(extra) / static_cast<float>(n - 1);
        if (spaces >= 1 || n > 1) line.width = w + extra;
    }
    return line;
}

int TFontOutput::TextWidth(TPainter&, const std::string& text, int font) {
    if (font == 0) font = painter_.curFont;
    CheckHandle(font, "TextWidth");
    const TFont* f = fonts_[font].get();
    // The slot must hold a font even when the text would be measured by its linked Unicode font.
    if (!f) return 0;
    TText t = Prepare(text, font);
    if (t.unicodeFont) return unicodeFonts_[t.unicodeFont - 1]->TextWidth(t.wide);
    return MeasureText(*f, t.bytes);
}

namespace {

// Unlocks the vertex buffer however the drawing loop ends.
struct TBufferLock {
    TPainter& painter;
    bool locked = false;
    ~TBufferLock() {
        if (locked) painter.UnlockBuffer(BufferVertices);
    }
};

// Publishes the painter to the inline picture drawer while a text draws.
struct TInlinePainter {
    explicit TInlinePainter(TPainter& p) { SetInlinePicturePainter(&p); }
    ~TInlinePainter() { SetInlinePicturePainter(nullptr); }
};

}  // namespace

void TFontOutput::TextOut(TPainter&, int x, int y, TColor color, const std::string& text,
                          uint8_t align, int spacing) {
    TText t;
    const TFont* fontPtr = DrawingFont("TextOut", text, t);
    if (!fontPtr) return;
    const TFont& font = *fontPtr;
    if (t.unicodeFont) {
        UnicodeTextOut(painter_, t.unicodeFont, x, y, color, t.wide, align, spacing);
        return;
    }
    const std::string& s = t.bytes;
    // The vertices go straight into the buffer, so the drawing offset has to be added here.
    x += painter_.offsetX;
    y += painter_.offsetY;
    if (s.empty() || s.size() > MaxDrawnText) return;
    y -= font.border;
    const TLineLayout line = AlignLine(font, s, x, align, spacing);
    // Halves red, green and blue in one shift and keeps alpha. The mask drops the lowest bit of
    // each channel so that it cannot slide into the next: 0xFF8141FF becomes 0xFF40207F.
    if (!painter_.brightText) color = (color & 0xFF000000u) + ((color & 0x00FEFEFEu) >> 1);

    TTexture* picture = font.texture;
    painter_.UseTexture(picture, 0);
    TBufferLock buffer{painter_};
    // Room for six vertices per byte is enough, because a byte yields at most one quad.
    auto* vertices = static_cast<TTexVertex*>(painter_.LockBuffer(
        BufferVertices, 0, static_cast<uint32_t>(s.size() * 6 * sizeof(TTexVertex))));
    // Set before the null test, so that the throw below unlocks too; if LockBuffer itself throws,
    // nothing is unlocked.
    buffer.locked = true;
    if (!vertices) throw EError("TextOut: no vertex buffer");
    // Texture units per texel of the picture, which may cover just the part from u1 to u2 of its
    // texture.
    const float du = picture ? (picture->u2 - picture->u1) / static_cast<float>(picture->width) : 0;
    const float dv =
        picture ? (picture->v2 - picture->v1) / static_cast<float>(picture->height) : 0;

    int quads = 0;
    int right = line.x;
    bool drewPicture = false;
    float pen = static_cast<float>(line.x);
    for (size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<uint8_t>(s[i]);
        if (c == 1) {
            const TInlinePicture p = DecodeInlinePicture(s, i);
            // Any text may hold the code (chat, names): a picture the program
            // has not set, or one no drawer serves, is drawn as nothing.
            const int handle =
                HasInlinePicture(p.a, p.b)
                    ? FindServedImage("INLINE\\" + std::to_string(p.a) + "\\" + std::to_string(p.b))
                    : 0;
            if (handle) {
                TInlinePainter publish(painter_);
                // The image adds the drawing offset itself.
                DrawNamedImage(handle, static_cast<int>(std::floor(pen + 0.5f)) - painter_.offsetX,
                               y + font.height / 2 - p.lift - painter_.offsetY, 0xFF808080, 0, 0);
                drewPicture = true;
            }
            pen += static_cast<float>(p.advance);
            i = p.end;
            continue;
        }
        const TGlyph& g = font.glyphs[c];
        if (!g.HasPicture()) {
            pen +=
                static_cast<float>(g.width + 1) + line.charExtra + (c == ' ' ? line.spaceExtra : 0);
            continue;
        }
        // Rounded down, not towards zero, so that glyphs left of 0 keep their spacing.
        const int gx = static_cast<int>(std::floor(pen + 0.5f));
        // The half pixel makes the quad enclose the whole coordinates gx to gx + width - 1, one
        // for each column of the glyph.
        const float x1 = static_cast<float>(gx) - 0.5f, x2 = x1 + g.width;
        const float y1 = static_cast<float>(y + g.yOffset) - 0.5f, y2 = y1 + g.height;
        const float u1 = picture->u1 + g.texX1 * du, u2 = picture->u1 + g.texX2 * du;
        const float v1 = picture->v1 + g.texY1 * dv, v2 = picture->v1 + g.texY2 * dv;
        // Indexed by quads and not by i, so characters without a picture leave no gap in the
        // buffer. Two triangles share the corners q[0] and q[2], which are written twice.
        TTexVertex* q = vertices + quads * 6;
        q[0] = {x1, y1, 0, 1, color, 0, u1, v1};
        q[1] = {x2, y1, 0, 1, color, 0, u2, v1};
        q[2] = {x2, y2, 0, 1, color, 0, u2, v2};
        q[3] = q[0];
        q[4] = q[2];
        q[5] = {x1, y2, 0, 1, color, 0, u1, v2};
        ++quads;
        // A maximum, because kerning or negative spacing can let a later glyph end further left
        // than an earlier one.
        if (gx + g.width + 1 > right) right = gx + g.width + 1;
        pen += static_cast<float>(g.width + line.spacing + 1) + line.charExtra;
        // The same condition as in MeasureText, so that the pen ends where the line was measured
        // to end.
        if (i + 1 < s.size() && static_cast<uint8_t>(s[i + 1]) >= 32) {
            pen -= static_cast<float>(Kerning(g, font.glyphs[static_cast<uint8_t>(s[i + 1])]));
        }
    }
    // The buffer must be unlocked before it is drawn from; clearing the flag keeps the guard from
    // unlocking it again.
    painter_.UnlockBuffer(BufferVertices);
    buffer.locked = false;
    if (quads == 0) return;
    // The bounds are passed without the drawing offset that was added at the start.
    const TRect bounds{line.x - painter_.offsetX, y - painter_.offsetY, right - painter_.offsetX,
                       y + font.height - painter_.offsetY};
    if (!painter_.PrepareDraw(KindTextured, bounds)) return;
    // Drawing an inline picture may have selected another texture since the first UseTexture.
    if (drewPicture) painter_.UseTexture(picture, 0);
    painter_.DrawBufferedPrimitives(PrimTriangleList, quads * 2, 0, true, sizeof(TTexVertex));
}

// An empty result means a full list or an unreadable file, while a file that is read but rejected
// throws with its name added. Fonts are appended, so the first one loaded has number 1.
std::string TFontOutput::LoadUnicodeFont(TPainter&, const std::string& fileName) {
    if (unicodeFonts_.size() >= MaxUnicodeFonts) return "";
    std::string data;
    try {
        data = ReadWholeFile(ResolvePath(fileName));
    } catch (const std::exception&) {
        return "";
    }
    try {
        unicodeFonts_.push_back(std::make_unique<TUnicodeFont>(data));
    } catch (const EError& e) {
        throw EError(e.Text() + " (file " + fileName + ")");
    }
    return unicodeFonts_.back()->Name();
}

int TFontOutput::UnicodeTextWidth(TPainter&, int font, const std::u16string& text) {
    // Unlike painter font handles, an unknown number here measures 0 and does not throw.
    if (font < 1 || font > static_cast<int>(unicodeFonts_.size())) return 0;
    return unicodeFonts_[font - 1]->TextWidth(text);
}

// The link belongs to the slot, not to the font in it: the slot may be empty, and FreeFont leaves
// the link in place. Zero or a negative number removes it.
void TFontOutput::SetUnicodeFont(TPainter&, int font, int unicodeFont) {
    CheckHandle(font, "SetUnicodeFont");
    unicodeLink_[font] = unicodeFont < 0 ? 0 : unicodeFont;
}

}  // namespace orv
