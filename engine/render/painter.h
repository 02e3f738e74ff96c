// The painter: the one object through which everything is drawn. TPainter is
// the interface (its operations in slot order), TBasicPainter implements the
// operations that do not touch the device (render-target and clip stacks,
// offsets and every primitive, built as screen-space vertices), and the back
// end (dx_painter.h) implements the device-bound ones. Text and fonts plug in
// through TTextOutput.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/color.h"
#include "engine/core/rect.h"
#include "engine/render/geometry.h"
#include "engine/render/texture_manager.h"

namespace orv {

// Blending modes.
enum TBlendMode : uint8_t { ModeNone = 0, ModeAlpha = 1, ModeAdd = 2, ModeSub = 3, ModeMove = 6 };
// Texture colour and alpha operations of SetTexMode (0 leaves a setting unchanged).
enum TTexOp : uint8_t {
    OpUnchanged = 0,
    OpDisable = 1,
    OpKeep = 2,
    OpReplace = 3,
    OpModulate = 4,
    OpModulate2X = 5,
    OpAdd = 6
};
enum TTexFilter : uint8_t {
    FilterUnchanged = 0,
    FilterPoint = 1,
    FilterBilinear = 2,
    FilterTrilinear = 3,
    FilterAnisotropic = 4
};
// Primitive kinds for PrepareDraw.
enum TPrimitiveKind : uint8_t {
    // In TBasicPainter the kind matches the vertex layout that follows: KindTextured goes with
    // TTexVertex, KindColored with TColorVertex and KindMultiTextured with TMultiTexVertex.
    KindTextured = 1,
    KindColored = 2,
    KindMultiTextured = 3,
    KindTextureAlpha = 4
};
// Primitive types of the painter.
enum TPrimitiveType : uint8_t {
    // Draw calls count primitives, not vertices: a strip of 4 lines takes 5 vertices, a fan of 2
    // triangles takes 4, and a list of n triangles takes 3n.
    PrimLineList = 1,
    PrimLineStrip = 2,
    PrimTriangleFan = 3,
    PrimTriangleStrip = 4,
    PrimTriangleList = 5
};
// Buffers of LockBuffer and DrawIndexedPrimitives.
enum TBufferKind : uint8_t { BufferVertices = 1, BufferQuadIndices = 2, BufferBandIndices = 3 };

// Pre-transformed vertices: z 0, rhw 1, the diffuse colour and a specular 0.
struct TColorVertex {
    // Position in target pixels, with the drawing offset already added.
    float x, y, z, rhw;
    uint32_t diffuse, specular;
};
struct TTexVertex {
    float x, y, z, rhw;
    uint32_t diffuse, specular;
    float u, v;
};
struct TMultiTexVertex {
    float x, y, z, rhw;
    uint32_t diffuse, specular;
    // One coordinate pair for each of the three layers of DrawMultiTex. An absent layer leaves its
    // pair at 0.
    float uv[3][2];
};
// These sizes are passed as strides, and DrawParticles and DrawBand write the 32 of TTexVertex out
// as a number when they lock the vertex buffer. A changed layout has to be followed there.
static_assert(sizeof(TColorVertex) == 24 && sizeof(TTexVertex) == 32 &&
              sizeof(TMultiTexVertex) == 48);

// One particle of DrawParticles. cell: bits 0-7 column, 8-15 row, 16-19 width
// in cells (0 = 1), 20-23 height in cells (0 = 1), bit 24 mirrored.
struct TParticle {
    // Here x and y are distances from the point given to DrawParticles, scaled by depth. A larger
    // z brings them closer to that point and makes the particle smaller.
    float x, y, z;
    uint32_t color;
    // The angle is in radians, and size is a factor on the cell size.
    float size, angle;
    uint32_t cell;
};
static_assert(sizeof(TParticle) == 28);

// One point of DrawBand. flags: bits 0-7 a texture row offset, bit 25 ends the
// strip, bit 26 closes it back to its first point.
struct TBandPoint {
    float x, y;
    // DrawBand reads neither this nor unused2, but both count towards the 28 bytes checked below.
    float unused1;
    uint32_t color;
    // Distance from the point to each edge, so the band is twice this wide.
    float halfWidth;
    uint32_t unused2;
    uint32_t flags;
};
static_assert(sizeof(TBandPoint) == 28);
// No quad leads on from a point with this bit, and the next point starts a new strip. DrawBand
// treats a final point with neither bit as if it had this one.
constexpr uint32_t BandEndStrip = 1u << 25;
// Adds a quad from this point back to the first of its strip, so points 0, 1, 2 with the bit on 2
// form a closed ring of three quads.
constexpr uint32_t BandCloseStrip = 1u << 26;

// The texels of a band: first column, row, end column.
struct TBandCell {
    // Counted in texels from the image's corner. The end column is exclusive, and a point's row
    // offset is added to the row.
    int32_t column = 0;
    int32_t row = 0;
    int32_t endColumn = 0;
};

// One layer of DrawMultiTex: an image and the 2 x 3 transform of its texture
// coordinates (u' = m4 + m0 u + m2 v, v' = m5 + m1 u + m3 v).
struct TTexLayer {
    // Without an image in the first layer nothing is drawn, while the second and third may be null
    // or have no image.
    TTexture* image = nullptr;
    // The default leaves coordinates as they are. Scaling by 2 gives 0 to 2, which repeats nothing
    // by itself: for an image sharing its texture it reaches past the image's own place.
    float m[6] = {1, 0, 0, 1, 0, 0};
};

// Plain settings kept on the painter in textEffects, off by default. TBasicPainter stores them
// without reading them.
struct TTextEffect {
    bool enabled = false;
    float blur = 0;
    int32_t spreadX = 0, spreadY = 0;
    TColor color = 0;
    float shiftX = 0, shiftY = 0;
    float boost = 0;
};

// Particles beyond this are dropped before sorting, so the first ones in the caller's order
// survive, whatever their depth. At the limit 5000 * 4 * 32 = 640000 bytes of vertices are locked.
constexpr int MaxParticles = 5000;
// Each point makes two vertices, numbered in 16 bits by DrawBand. The 10000 vertices at this limit
// fit, but above 32768 points the numbers would wrap.
constexpr int MaxBandPoints = 5000;

class TPainter;

// Text and fonts, supplied by the fonts unit. Until one is installed, text
// operations draw nothing and measure 0.
class TTextOutput {
public:
    // Needed because the painter deletes its text output through a pointer to this base.
    virtual ~TTextOutput() = default;
    virtual int PrepareFont(TPainter& painter, int sourceFont, int gap) = 0;
    virtual void SaveFont(TPainter& painter, int font, const std::string& fileName) = 0;
    virtual int LoadFont(TPainter& painter, const std::string& fileName) = 0;
    virtual void FreeFont(TPainter& painter, int font) = 0;
    virtual void SetFont(TPainter& painter, int font) = 0;
    virtual int TextWidth(TPainter& painter, const std::string& text, int font) = 0;
    virtual uint8_t FontHeight(TPainter& painter) = 0;
    virtual void TextOut(TPainter& painter, int x, int y, TColor color, const std::string& text,
                         uint8_t align, int spacing) = 0;
    virtual void TextOutEx(TPainter& painter, int x, int y, TColor color, const std::string& text,
                           uint8_t align, int spacing) = 0;
    virtual std::string LoadUnicodeFont(TPainter& painter, const std::string& fileName) = 0;
    virtual int UnicodeTextWidth(TPainter& painter, int font, const std::u16string& text) = 0;
    virtual void UnicodeTextOut(TPainter& painter, int font, int x, int y, TColor color,
                                const std::u16string& text, uint8_t align, int spacing) = 0;
    virtual void SetUnicodeFont(TPainter& painter, int font, int unicodeFont) = 0;
    // Draws text collected during a text block (FlushText).
    virtual void Flush(TPainter&) {}
};

// Users and text outputs depend on this abstract class alone. Coordinates passed to the shape and
// image calls are the caller's own, and the implementation adds the drawing offset.
class TPainter {
public:
    virtual ~TPainter() = default;

    // Null selects the default target. Each call that returns must be paired with EndPaint; asking
    // for the target already being painted throws an EWarning and leaves the open paint as it was.
    virtual void BeginPaint(TTexture* target) = 0;                                             // 0
    virtual void EndPaint() = 0;                                                               // 1
    virtual void SetDefaultRenderTarget() = 0;                                                 // 2
    virtual void SetRenderTarget(TTexture* target) = 0;                                        // 3
    // Saves the current target and clip without changing either. A switch made afterwards is
    // undone by PopRenderTarget, which throws on an empty stack.
    virtual void PushRenderTarget() = 0;                                                       // 4
    virtual void PopRenderTarget() = 0;                                                        // 5
    // Takes effect for drawing at the next BeginPaint or EndPaint, where the offset in use is
    // recomputed.
    virtual void SetOffset(int32_t x, int32_t y) = 0;                                          // 6
    virtual void Clear(TColor color, int32_t stencil, float z) = 0;                            // 7
    virtual void ResetClipping() = 0;                                                          // 8
    virtual TRect GetClipping() = 0;                                                           // 9
    // Relative to the origin and cut to the clip in force. Pair it with RestoreClipping, as with
    // OverrideClipping.
    virtual void SetClipping(const TRect& r) = 0;                                              // 10
    virtual void RestoreClipping() = 0;                                                        // 11
    virtual void OverrideClipping() = 0;                                                       // 12
    virtual void SetMode(uint8_t mode) = 0;                                                    // 13
    virtual void SetTexMode(uint8_t stage, uint8_t color, uint8_t alpha, uint8_t filter) = 0;  // 14
    virtual void SetMask(bool rgb, bool alpha) = 0;                                            // 15
    virtual void ResetMask() = 0;                                                              // 16
    virtual void RestoreStates() = 0;                                                          // 17
    virtual void ReadViewport() = 0;                                                           // 18
    virtual void DrawLine(float x1, float y1, float x2, float y2, TColor color) = 0;           // 19
    virtual void FillPolygon(const TPoint2* points, int count, TColor color) = 0;              // 21
    virtual void Rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, TColor color) = 0;       // 22
    // The far corner is included, so equal corners fill one pixel.
    virtual void FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, TColor color) = 0;   // 23
    // A depth outside 1 to 3 throws an EError. The light colour goes on the top and left sides,
    // the dark one on the right and bottom.
    virtual void ShadedRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t depth,
                            TColor light,
                            TColor dark) = 0;  // 24
    // Texture coordinates are fractions of the image for the top left, top right and bottom right
    // corners. The bottom left one is derived from them.
    virtual void TexturedRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, TTexture* image,
                              float tlU, float tlV, float trU, float trV, float brU, float brV,
                              TColor color) = 0;  // 25
    virtual void FillGradrect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, TColor color1,
                              TColor color2,
                              bool vertical) = 0;                                     // 26
    virtual void DrawImage(int32_t x, int32_t y, TTexture* image, TColor color) = 0;  // 27
    // The part is measured in texels of the image, with the right and bottom edges exclusive.
    virtual void DrawImagePart(int32_t x, int32_t y, TTexture* image, TColor color,
                               const TRect& part) = 0;  // 28
    // Quarter turns clockwise, of which the low two bits count, so 5 acts as 1. The point x, y is
    // the top left corner of the turned result.
    virtual void DrawImagePart90(int32_t x, int32_t y, TTexture* image, TColor color,
                                 const TRect& part,
                                 uint8_t turns) = 0;  // 29
    // Passing x1 greater than x2 mirrors the image sideways, and y1 greater than y2 turns it
    // upside down.
    virtual void DrawScaled(float x1, float y1, float x2, float y2, TTexture* image,
                            TColor color) = 0;  // 30
    // The image is centred on x0, y0, and a negative scale mirrors it.
    virtual void DrawRotScaled(float x0, float y0, float scaleX, float scaleY, float angle,
                               TTexture* image,
                               TColor color) = 0;  // 31
    virtual void DrawMultiTex(int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                              const TTexLayer* layer1, const TTexLayer* layer2,
                              const TTexLayer* layer3, TColor color) = 0;  // 32
    // The count is in triangles, so the array must hold three times as many vertices.
    virtual void DrawTrgListTex(const TTexVertex* vertices, int count,
                                TTexture* texture) = 0;  // 33

    // 34-51: text and fonts.
    virtual int PrepareFont(int sourceFont, int gap) = 0;
    virtual void SaveFont(int font, const std::string& fileName) = 0;
    virtual int LoadFont(const std::string& fileName) = 0;
    virtual void FreeFont(int font) = 0;
    virtual void SetFont(int font) = 0;
    virtual int TextWidth(const std::string& text, int font) = 0;
    virtual uint8_t FontHeight() = 0;
    virtual void TextOut(int32_t x, int32_t y, TColor color, const std::string& text, uint8_t align,
                         int32_t spacing) = 0;
    virtual void TextOutEx(int32_t x, int32_t y, TColor color, const std::string& text,
                           uint8_t align, int32_t spacing) = 0;
    virtual std::string LoadUnicodeFont(const std::string& fileName) = 0;
    virtual bool IsTextReady() = 0;
    virtual int UnicodeTextWidth(int font, const std::u16string& text) = 0;
    virtual void UnicodeTextOut(int font, int32_t x, int32_t y, TColor color,
                                const std::u16string& text, uint8_t align, int32_t spacing) = 0;
    virtual void BeginTextBlock() = 0;
    virtual void EndTextBlock() = 0;
    virtual void SetUnicodeFont(int font, int unicodeFont) = 0;

    virtual void DrawParticles(int32_t x, int32_t y, float zScale, int32_t cellSize,
                               TTexture* texture, int count,
                               const TParticle* particles) = 0;  // 52
    virtual void DrawBand(int32_t x, int32_t y, const TBandCell& cell, TTexture* texture, int count,
                          const TBandPoint* points) = 0;  // 53
    // Vertices must be final, with the offset included. The stride is the size of one vertex in
    // bytes.
    virtual void DrawPrimitives(uint8_t type, int count, const void* vertices,
                                int stride) = 0;  // 54
    virtual void DrawBufferedPrimitives(uint8_t type, int count, int firstVertex, bool bind,
                                        int stride) = 0;  // 55
    virtual void DrawIndexedPrimitives(uint8_t type, bool bind, uint8_t indexKind, int stride,
                                       int lowestIndex, int vertexCount, int firstIndex,
                                       int count) = 0;                           // 56
    // Called before the vertices are built, with bounds that leave out the drawing offset. On
    // false the primitives return without binding or drawing anything.
    virtual bool PrepareDraw(uint8_t kind, const TRect& bounds) = 0;             // 57
    // Must come before an image's texture coordinates are read, since it may place the image. Null
    // clears the stage.
    virtual void UseTexture(TTexture* texture, int stage) = 0;                   // 58
    virtual void FlushText() = 0;                                                // 59
    // May return null, and the primitives then give up the draw. A successful lock is matched by
    // one UnlockBuffer before drawing, also when an exception passes through. The size is in
    // bytes.
    virtual void* LockBuffer(uint8_t kind, uint32_t offset, uint32_t size) = 0;  // 60
    virtual void UnlockBuffer(uint8_t kind) = 0;                                 // 61

    bool brightText = false;
    TTextEffect textEffects[4];
};

// With this many clips saved, a further SetClipping or OverrideClipping leaves the clip as it is.
constexpr int MaxClipDepth = 15;
// Paints and direct PushRenderTarget calls share these entries, and the eleventh throws an EError.
constexpr int MaxTargetDepth = 10;

// Still abstract: target switching, states, buffers and the draw calls themselves are left to a
// derived class. The members below are public, so that class and others can read and change them
// directly.
class TBasicPainter : public TPainter {
public:
    // EError "Assertion failure: painter without a texture manager" when there is none.
    explicit TBasicPainter(TDxTextureMan* textureManager);

    void BeginPaint(TTexture* target) override;
    void EndPaint() override;
    void PushRenderTarget() override;
    void PopRenderTarget() override;
    void SetOffset(int32_t x, int32_t y) override;
    void ResetClipping() override;
    TRect GetClipping() override { return clipRect; }
    void SetClipping(const TRect& r) override;
    void RestoreClipping() override;
    void OverrideClipping() override;

    void DrawLine(float x1, float y1, float x2, float y2, TColor color) override;
    void FillPolygon(const TPoint2* points, int count, TColor color) override;
    void Rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, TColor color) override;
    void FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, TColor color) override;
    void ShadedRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t depth, TColor light,
                    TColor dark) override;
    void TexturedRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, TTexture* image, float tlU,
                      float tlV, float trU, float trV, float brU, float brV, TColor color) override;
    void FillGradrect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, TColor color1, TColor color2,
                      bool vertical) override;
    void DrawImage(int32_t x, int32_t y, TTexture* image, TColor color) override;
    void DrawImagePart(int32_t x, int32_t y, TTexture* image, TColor color,
                       const TRect& part) override;
    void DrawImagePart90(int32_t x, int32_t y, TTexture* image, TColor color, const TRect& part,
                         uint8_t turns) override;
    void DrawScaled(float x1, float y1, float x2, float y2, TTexture* image, TColor color) override;
    void DrawRotScaled(float x0, float y0, float scaleX, float scaleY, float angle, TTexture* image,
                       TColor color) override;
    void DrawMultiTex(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const TTexLayer* layer1,
                      const TTexLayer* layer2, const TTexLayer* layer3, TColor color) override;
    void DrawTrgListTex(const TTexVertex* vertices, int count, TTexture* texture) override;

    int PrepareFont(int sourceFont, int gap) override;
    void SaveFont(int font, const std::string& fileName) override;
    int LoadFont(const std::string& fileName) override;
    void FreeFont(int font) override;
    void SetFont(int font) override;
    int TextWidth(const std::string& text, int font) override;
    uint8_t FontHeight() override;
    void TextOut(int32_t x, int32_t y, TColor color, const std::string& text, uint8_t align,
                 int32_t spacing) override;
    void TextOutEx(int32_t x, int32_t y, TColor color, const std::string& text, uint8_t align,
                   int32_t spacing) override;
    std::string LoadUnicodeFont(const std::string& fileName) override;
    // Text calls may be made at any time, because without an installed output they draw nothing
    // and return 0 or an empty string.
    bool IsTextReady() override { return true; }
    int UnicodeTextWidth(int font, const std::u16string& text) override;
    void UnicodeTextOut(int font, int32_t x, int32_t y, TColor color, const std::u16string& text,
                        uint8_t align, int32_t spacing) override;
    void BeginTextBlock() override { textBlock = true; }
    void EndTextBlock() override;
    void SetUnicodeFont(int font, int unicodeFont) override;

    void DrawParticles(int32_t x, int32_t y, float zScale, int32_t cellSize, TTexture* texture,
                       int count, const TParticle* particles) override;
    void DrawBand(int32_t x, int32_t y, const TBandCell& cell, TTexture* texture, int count,
                  const TBandPoint* points) override;
    void FlushText() override;

    // Installs the text and font operations (the painter owns them).
    void SetTextOutput(std::unique_ptr<TTextOutput> text) { text_ = std::move(text); }
    // The painter keeps ownership, so the pointer goes stale once SetTextOutput installs another
    // output. Null means none is installed.
    TTextOutput* TextOutput() const { return text_.get(); }
    // The constructor refuses a null manager, which is what allows a reference here. The manager
    // is not owned and has to outlive the painter.
    TDxTextureMan& TextureManagerRef() { return *textureManager; }

    // State, in target coordinates.
    TRect screenRect;
    // Added to clip rectangles by SetClipping, and to the target offset when the drawing offset is
    // formed.
    int32_t originX = 0, originY = 0;
    int32_t screenOffsetX = 0, screenOffsetY = 0;
    // The clip in force, already in target coordinates, so comparing it with a caller's rectangle
    // needs the origin added first.
    TRect clipRect;
    TDxTextureMan* textureManager = nullptr;
    // Number of open paints. Above 0, BeginPaint refuses the current target; at 0, EndPaint does
    // nothing.
    int32_t paintDepth = 0;
    // The sum of origin and target offset, kept ready for the primitives. Changing either part
    // alone does not update it.
    int32_t offsetX = 0, offsetY = 0;
    int32_t targetOffsetX = 0, targetOffsetY = 0;
    int32_t curFont = 0;
    // Holds the clips to go back to, not the current one. Only the first clipCount entries are
    // meaningful.
    TRect clipStack[MaxClipDepth];
    uint8_t clipCount = 0;
    // Null stands for the default target, here and in the entries of targetStack.
    TTexture* curTarget = nullptr;
    struct TTargetEntry {
        TTexture* target = nullptr;
        TRect clip;
    };
    TTargetEntry targetStack[MaxTargetDepth];
    int targetCount = 0;
    // Set by BeginTextBlock and cleared by EndTextBlock. It is a flag and not a counter, so blocks
    // do not nest.
    bool textBlock = false;
    bool effectTexturesAllowed = false;
    TDxManagedTexture* effectTexture = nullptr;

protected:
    // A textured quad from four corners (TL, TR, BR, BL) with their texture coordinates.
    void TexturedQuad(const float xy[4][2], const float uv[4][2], TColor color);
    // Null until SetTextOutput is called, so the text calls test it first.
    std::unique_ptr<TTextOutput> text_;
};

// The program-wide painter (published by the game host), or none.
TPainter* Painter();
// Stores the pointer without taking ownership. Pass null before the painter is destroyed, or
// Painter would go on returning it.
void SetPainter(TPainter* painter);

}  // namespace orv
