/*
 * Turns drawing calls given in the caller's coordinates into screen-space vertices and hands them
 * to the device-bound operations of the derived painter. A typical primitive asks PrepareDraw with
 * its bounds, stops if that returns false, binds its image with UseTexture, builds vertices with
 * offsetX and offsetY added, and ends in DrawPrimitives or DrawIndexedPrimitives. BeginPaint and
 * EndPaint bracket the work on one target: they save and restore the target and clip rectangle
 * through a fixed stack and recompute the offset that the primitives add. Text calls pass straight
 * to an installed text output and yield empty results without one.
 */
#include "engine/render/painter.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

#include "engine/core/exceptions.h"

namespace orv {
namespace {

// Holds a plain pointer that nothing here deletes, so whoever publishes a painter keeps it alive
// while it is set. The atomic covers reading and replacing the pointer, not the calls made on the
// painter behind it.
std::atomic<TPainter*> globalPainter{nullptr};

// Takes final target coordinates: callers add offsetX and offsetY first, because a pre-transformed
// vertex is not moved again later.
TColorVertex CV(float x, float y, TColor c) {
    return {x, y, 0, 1, c, 0};
}
TTexVertex TV(float x, float y, TColor c, float u, float v) {
    return {x, y, 0, 1, c, 0, u, v};
}

// Fractions of an image mapped into its place in the texture, unless it owns it.
float MapU(const TTexture& t, float u) {
    // With u1 = 0.25 and u2 = 0.75, u = 1 gives 0.75. The image must have been through UseTexture
    // before, since that is what settles u1 and u2.
    return t.flags & TexOwnTexture ? u : t.u1 + (t.u2 - t.u1) * u;
}
float MapV(const TTexture& t, float v) {
    return t.flags & TexOwnTexture ? v : t.v1 + (t.v2 - t.v1) * v;
}

// Swaps the top byte and keeps the three colour bytes. Just the low eight bits of a count, so 256
// would give alpha 0.
TColor WithAlpha(TColor c, uint32_t a) {
    return (c & 0x00FFFFFFu) | (a & 0xFF) << 24;
}

}  // namespace

TPainter* Painter() {
    return globalPainter.load();
}
void SetPainter(TPainter* painter) {
    globalPainter.store(painter);
}

TBasicPainter::TBasicPainter(TDxTextureMan* manager) : textureManager(manager) {
    // TextureManagerRef dereferences the manager without a test, so a painter without one is
    // refused here.
    if (!manager) throw EError("Assertion failure: painter without a texture manager");
}

// ---- paint nesting and render targets ----

void TBasicPainter::BeginPaint(TTexture* target) {
    // Only a nested paint is refused for the target already in use. With no paint open the same
    // target is allowed and just has its viewport read again below.
    if (paintDepth > 0 && target == curTarget) throw EWarning("BP: target already set");
    // Stays outside the try: a full stack throws before an entry is added, and the rollback below
    // would then remove an entry that belongs to an outer paint.
    PushRenderTarget();
    try {
        if (target == curTarget)
            ReadViewport();
        else if (target)
            SetRenderTarget(target);
        else
            SetDefaultRenderTarget();
    } catch (...) {
        --targetCount;  // the paint did not open: its stack entry goes again
        throw;
    }
    // Counted only once the target is in place, so a BeginPaint that threw must not be matched by
    // an EndPaint.
    ++paintDepth;
    // Computed after the target switch, so that a target offset changed by the switch is included.
    // With originX 100 and targetOffsetX 5, primitives are shifted by 105.
    offsetX = originX + targetOffsetX;
    offsetY = originY + targetOffsetY;
}

// Without an open paint this returns at once and leaves the target stack alone. Otherwise it goes
// back to the outer target and its clip, then rebuilds the offset from the values in force at that
// point.
void TBasicPainter::EndPaint() {
    if (paintDepth <= 0) return;
    PopRenderTarget();
    offsetX = originX + targetOffsetX;
    offsetY = originY + targetOffsetY;
    --paintDepth;
}

void TBasicPainter::PushRenderTarget() {
    if (targetCount >= MaxTargetDepth)
        throw EError("Assertion failure: render target stack is full");
    targetStack[targetCount++] = {curTarget, clipRect};
}

void TBasicPainter::PopRenderTarget() {
    if (targetCount <= 0) throw EError("Assertion failure: render target stack is empty");
    const TTargetEntry e = targetStack[--targetCount];
    if (e.target)
        SetRenderTarget(e.target);
    else
        SetDefaultRenderTarget();
    // Comes after the switch, so the saved clip wins over whatever the switch did to clipRect. The
    // clip stack is not part of an entry, so clips set inside a paint have to be restored inside
    // it.
    clipRect = e.clip;
}

// Stores the offset for both the screen and the current target but leaves offsetX and offsetY
// alone. Primitives use those two, and BeginPaint and EndPaint work them out.
void TBasicPainter::SetOffset(int32_t x, int32_t y) {
    screenOffsetX = targetOffsetX = x;
    screenOffsetY = targetOffsetY = y;
}

// ---- clipping ----

void TBasicPainter::SetClipping(const TRect& r) {
    if (clipCount >= MaxClipDepth) return;
    clipStack[clipCount++] = clipRect;
    // The rectangle is relative to the origin: with originX 100 and originY 50, {0, 0, 20, 10}
    // becomes {100, 50, 120, 60} before it is cut to the current clip. Nested calls can therefore
    // only narrow the area.
    clipRect = clipRect.Intersect(r.Offset(originX, originY));
}

void TBasicPainter::RestoreClipping() {
    if (clipCount > 0) clipRect = clipStack[--clipCount];
}

void TBasicPainter::OverrideClipping() {
    if (clipCount >= MaxClipDepth) return;
    // The old clip is saved just as in SetClipping, so RestoreClipping undoes an override too.
    clipStack[clipCount++] = clipRect;
    // The whole of the target drawn into: a picture being drawn (a window's
    // show effect) is smaller than the screen, and a viewport over the
    // screen's size does not fit it.
    clipRect = curTarget ? TRect{0, 0, curTarget->width, curTarget->height} : screenRect;
}

void TBasicPainter::ResetClipping() {
    clipRect = screenRect;
    // Saved clips are dropped, so RestoreClipping calls still due from earlier SetClipping calls
    // find an empty stack and change nothing.
    clipCount = 0;
}

// ---- primitives ----

void TBasicPainter::DrawLine(float x1, float y1, float x2, float y2, TColor color) {
    // The bounds go in without the drawing offset, which is added to the vertices alone. A false
    // result means the primitive is skipped.
    if (!PrepareDraw(KindColored, {static_cast<int>(x1), static_cast<int>(y1),
                                   static_cast<int>(x2 + 1), static_cast<int>(y2 + 1)})) {
        return;
    }
    const float ox = static_cast<float>(offsetX), oy = static_cast<float>(offsetY);
    const TColorVertex v[2] = {CV(x1 + ox, y1 + oy, color), CV(x2 + ox, y2 + oy, color)};
    DrawPrimitives(PrimLineList, 1, v, sizeof(TColorVertex));
}

void TBasicPainter::Rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, TColor color) {
    if (!PrepareDraw(KindColored, {x1, y1, x2 + 1, y2 + 1})) return;
    const float l = static_cast<float>(x1 + offsetX), t = static_cast<float>(y1 + offsetY);
    const float r = static_cast<float>(x2 + offsetX), b = static_cast<float>(y2 + offsetY);
    // Four sides need five points, as the strip has to come back to its first corner. The corners
    // lie on whole coordinates, unlike those of the fills, which reach half a pixel further out.
    const TColorVertex v[5] = {CV(l, t, color), CV(r, t, color), CV(r, b, color), CV(l, b, color),
                               CV(l, t, color)};
    DrawPrimitives(PrimLineStrip, 4, v, sizeof(TColorVertex));
}

void TBasicPainter::FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, TColor color) {
    // With the same colour at both ends the gradient is flat, so the direction passed makes no
    // difference.
    FillGradrect(x1, y1, x2, y2, color, color, true);
}

void TBasicPainter::FillGradrect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, TColor color1,
                                 TColor color2, bool vertical) {
    if (!PrepareDraw(KindColored, {x1, y1, x2 + 1, y2 + 1})) return;
    // Both x2 and y2 are inclusive, so the quad reaches half a pixel past the outer pixel centres:
    // x1 = 10 and x2 = 12 give 9.5 to 12.5, three pixels wide.
    const float l = x1 + offsetX - 0.5f, t = y1 + offsetY - 0.5f;
    const float r = x2 + offsetX + 0.5f, b = y2 + offsetY + 0.5f;
    // A vertical gradient runs from color1 at the top to color2 at the bottom, the other kind from
    // left to right. The top left corner is color1 and the bottom right color2 in both.
    const TColorVertex v[4] = {CV(l, t, color1), CV(r, t, vertical ? color1 : color2),
                               CV(r, b, color2), CV(l, b, vertical ? color2 : color1)};
    DrawPrimitives(PrimTriangleFan, 2, v, sizeof(TColorVertex));
}

void TBasicPainter::ShadedRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t depth,
                               TColor light, TColor dark) {
    // The upper limit also guards the vertex array below: eight vertices a frame make 24 at depth
    // 3.
    if (depth < 1 || depth > 3) throw EError("Assertion failure: ShadedRect depth outside 1..3");
    if (!PrepareDraw(KindColored, {x1, y1, x2 + 1, y2 + 1})) return;
    TColorVertex v[24];
    int n = 0;
    for (int frame = 0; frame < depth; ++frame) {
        // Frames go from the inside out: at depth 3, d is 2, 1, 0, so the innermost frame gets the
        // colours as passed.
        const int d = depth - 1 - frame;
        const float l = static_cast<float>(x1 + d + offsetX),
                    t = static_cast<float>(y1 + d + offsetY);
        const float r = static_cast<float>(x2 - d + offsetX),
                    b = static_cast<float>(y2 - d + offsetY);
        // Each side stops short of its last pixel, which the next side starts with.
        v[n++] = CV(l, t, light);
        v[n++] = CV(r, t, light);
        v[n++] = CV(l, b, light);
        v[n++] = CV(l, t, light);
        v[n++] = CV(r, t, dark);
        v[n++] = CV(r, b, dark);
        v[n++] = CV(r, b, dark);
        v[n++] = CV(l, b, dark);
        // Outward, the light sides' alpha is drawn towards 64 and the dark sides' towards 255:
        // light 255 becomes 159, then 111, while dark 128 becomes 159, then 183.
        light = WithAlpha(light, (light >> 24) / 2 + 32);
        dark = WithAlpha(dark, (3 * (dark >> 24) + 255) / 4);
    }
    DrawPrimitives(PrimLineList, 4 * depth, v, sizeof(TColorVertex));
}

void TBasicPainter::FillPolygon(const TPoint2* points, int count, TColor color) {
    if (!points || count < 3) return;
    double minX = 1000, minY = 1000, maxX = 0, maxY = 0;
    for (int i = 0; i < count; ++i) {
        minX = std::min(minX, points[i].x);
        minY = std::min(minY, points[i].y);
        maxX = std::max(maxX, points[i].x);
        maxY = std::max(maxY, points[i].y);
    }
    if (!PrepareDraw(KindColored, {static_cast<int>(minX), static_cast<int>(minY),
                                   static_cast<int>(maxX) + 1, static_cast<int>(maxY) + 1})) {
        return;
    }
    // The result holds indices into points, three to a triangle. An empty one means there is
    // nothing to draw.
    const std::vector<int> triangles = Triangulate(points, count);
    if (triangles.empty()) return;
    std::vector<TColorVertex> v;
    v.reserve(triangles.size());
    for (int i : triangles) {
        v.push_back(CV(static_cast<float>(points[i].x + offsetX),
                       static_cast<float>(points[i].y + offsetY), color));
    }
    DrawPrimitives(PrimTriangleList, static_cast<int>(triangles.size() / 3), v.data(),
                   sizeof(TColorVertex));
}

// Expects PrepareDraw and UseTexture to be done and the offset to be in xy. The corners must run
// around the quad, as the fan makes triangles 0-1-2 and 0-2-3 from them.
void TBasicPainter::TexturedQuad(const float xy[4][2], const float uv[4][2], TColor color) {
    TTexVertex v[4];
    for (int i = 0; i < 4; ++i)
        v[i] = TV(xy[i][0], xy[i][1], color, uv[i][0], uv[i][1]);
    DrawPrimitives(PrimTriangleFan, 2, v, sizeof(TTexVertex));
}

void TBasicPainter::DrawImage(int32_t x, int32_t y, TTexture* image, TColor color) {
    if (!image) return;
    if (!PrepareDraw(KindTextured, {x, y, x + image->width - 1, y + image->height - 1})) return;
    UseTexture(image, 0);
    // Starting half a pixel early puts texel centres on pixel centres, so the full range u1 to u2
    // is used without the inset of DrawScaled. At x = 10 a width of 4 spans 9.5 to 13.5.
    const float l = x + offsetX - 0.5f, t = y + offsetY - 0.5f;
    const float r = l + image->width, b = t + image->height;
    const float xy[4][2] = {{l, t}, {r, t}, {r, b}, {l, b}};
    const float uv[4][2] = {{image->u1, image->v1},
                            {image->u2, image->v1},
                            {image->u2, image->v2},
                            {image->u1, image->v2}};
    TexturedQuad(xy, uv, color);
}

void TBasicPainter::DrawImagePart(int32_t x, int32_t y, TTexture* image, TColor color,
                                  const TRect& part) {
    DrawImagePart90(x, y, image, color, part, 0);
}

void TBasicPainter::DrawImagePart90(int32_t x, int32_t y, TTexture* image, TColor color,
                                    const TRect& part, uint8_t turns) {
    if (!image) return;
    turns &= 3;
    const int32_t pw = part.Width(), ph = part.Height();
    // An odd number of quarter turns lays the part on its side: a part of 30 by 10 covers 10 by 30
    // pixels.
    const int32_t w = turns & 1 ? ph : pw, h = turns & 1 ? pw : ph;
    if (!PrepareDraw(KindTextured, {x, y, x + w - 1, y + h - 1})) return;
    UseTexture(image, 0);
    // One texel is two steps, so part.left = 8 lies 16 steps to the right of u1.
    const float ul = image->u1 + 2 * image->stepU * part.left,
                ur = image->u1 + 2 * image->stepU * part.right;
    const float vt = image->v1 + 2 * image->stepV * part.top,
                vb = image->v1 + 2 * image->stepV * part.bottom;
    const float tex[4][2] = {{ul, vt}, {ur, vt}, {ur, vb}, {ul, vb}};
    const float l = x + offsetX - 0.5f, t = y + offsetY - 0.5f;
    const float xy[4][2] = {{l, t}, {l + w, t}, {l + w, t + h}, {l, t + h}};
    float uv[4][2];
    // Screen corner j shows texture corner (j - turns) mod 4: a clockwise turn.
    for (int j = 0; j < 4; ++j) {
        // With turns = 1 the top left screen corner takes texture corner 3, the bottom left.
        // Adding 4 keeps the index from going negative, as j - turns can be as low as -3.
        uv[j][0] = tex[(j - turns + 4) % 4][0];
        uv[j][1] = tex[(j - turns + 4) % 4][1];
    }
    TexturedQuad(xy, uv, color);
}

void TBasicPainter::DrawScaled(float x1, float y1, float x2, float y2, TTexture* image,
                               TColor color) {
    if (!image) return;
    // The ends are put in order for the bounds and the corners, and the mirroring is carried by
    // the texture coordinates instead.
    const bool mirrorX = x1 > x2, mirrorY = y1 > y2;
    if (mirrorX) std::swap(x1, x2);
    if (mirrorY) std::swap(y1, y2);
    if (!PrepareDraw(KindTextured, {static_cast<int>(x1), static_cast<int>(y1),
                                    static_cast<int>(x2 + 0.99f), static_cast<int>(y2 + 0.99f)})) {
        return;
    }
    UseTexture(image, 0);  // places the image: its texture coordinates are known from here
    // Pulled in by half a texel on each side, so that filtering a stretched image does not mix in
    // texels from beyond its edge.
    float ul = image->u1 + image->stepU, ur = image->u2 - image->stepU;
    float vt = image->v1 + image->stepV, vb = image->v2 - image->stepV;
    if (mirrorX) std::swap(ul, ur);
    if (mirrorY) std::swap(vt, vb);
    const float l = x1 + offsetX - 0.01f, t = y1 + offsetY - 0.01f;
    const float r = x2 + offsetX - 0.01f, b = y2 + offsetY - 0.01f;
    const float xy[4][2] = {{l, t}, {r, t}, {r, b}, {l, b}};
    const float uv[4][2] = {{ul, vt}, {ur, vt}, {ur, vb}, {ul, vb}};
    TexturedQuad(xy, uv, color);
}

void TBasicPainter::DrawRotScaled(float x0, float y0, float scaleX, float scaleY, float angle,
                                  TTexture* image, TColor color) {
    if (!image) return;
    // Half extents between the outer pixel centres. Their sum is at least the distance from centre
    // to corner, so the bounds hold at any angle: 33 by 17 at scale 1 gives 16 and 8, so half is
    // 24.
    const float hx = (image->width - 1) / 2.0f * scaleX, hy = (image->height - 1) / 2.0f * scaleY;
    const float half = std::fabs(hx) + std::fabs(hy);
    if (!PrepareDraw(KindTextured,
                     {static_cast<int>(x0 - half), static_cast<int>(y0 - half),
                      static_cast<int>(x0 + half) + 1, static_cast<int>(y0 + half) + 1})) {
        return;
    }
    UseTexture(image, 0);
    const float c = std::cos(angle), s = std::sin(angle);
    const float cx = x0 - 0.5f + offsetX, cy = y0 - 0.5f + offsetY;
    const float corner[4][2] = {{-hx, -hy}, {hx, -hy}, {hx, hy}, {-hx, hy}};
    float xy[4][2];
    for (int i = 0; i < 4; ++i) {
        // Rotates about the centre by an angle in radians. As y grows downwards, a positive angle
        // turns the image clockwise.
        xy[i][0] = cx + corner[i][0] * c - corner[i][1] * s;
        xy[i][1] = cy + corner[i][0] * s + corner[i][1] * c;
    }
    const float ul = image->u1 + image->stepU, ur = image->u2 - image->stepU;
    const float vt = image->v1 + image->stepV, vb = image->v2 - image->stepV;
    const float uv[4][2] = {{ul, vt}, {ur, vt}, {ur, vb}, {ul, vb}};
    TexturedQuad(xy, uv, color);
}

void TBasicPainter::TexturedRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, TTexture* image,
                                 float tlU, float tlV, float trU, float trV, float brU, float brV,
                                 TColor color) {
    if (!image) return;
    if (!PrepareDraw(KindTextured, {x1, y1, x2 + 1, y2 + 1})) return;
    UseTexture(image, 0);
    // The image is laid on as a parallelogram, so the fourth corner follows from three: (0, 0),
    // (1, 0) and (1, 1) give (0, 1) at the bottom left.
    const float blU = tlU + brU - trU, blV = tlV + brV - trV;
    const float l = x1 + offsetX - 0.5f, t = y1 + offsetY - 0.5f;
    const float r = x2 + offsetX + 0.5f, b = y2 + offsetY + 0.5f;
    const float xy[4][2] = {{l, t}, {r, t}, {r, b}, {l, b}};
    const float uv[4][2] = {{MapU(*image, tlU), MapV(*image, tlV)},
                            {MapU(*image, trU), MapV(*image, trV)},
                            {MapU(*image, brU), MapV(*image, brV)},
                            {MapU(*image, blU), MapV(*image, blV)}};
    TexturedQuad(xy, uv, color);
}

void TBasicPainter::DrawMultiTex(int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                 const TTexLayer* layer1, const TTexLayer* layer2,
                                 const TTexLayer* layer3, TColor color) {
    if (!layer1 || !layer1->image) return;
    if (!PrepareDraw(KindMultiTextured, {x1, y1, x2 + 1, y2 + 1})) return;
    const TTexLayer* layers[3] = {layer1, layer2, layer3};
    // Absent layers are set as well, with null, so no texture of an earlier draw stays on their
    // stage.
    for (int i = 0; i < 3; ++i)
        UseTexture(layers[i] ? layers[i]->image : nullptr, i);
    const float l = x1 + offsetX - 0.5f, t = y1 + offsetY - 0.5f;
    const float r = x2 + offsetX + 0.5f, b = y2 + offsetY + 0.5f;
    const float xy[4][2] = {{l, t}, {r, t}, {r, b}, {l, b}};
    const float base[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    TMultiTexVertex v[4];
    for (int k = 0; k < 4; ++k) {
        v[k] = {xy[k][0], xy[k][1], 0, 1, color, 0, {}};
        for (int i = 0; i < 3; ++i) {
            if (!layers[i] || !layers[i]->image) continue;
            const float* m = layers[i]->m;
            // The transform works on fractions of the image, before MapU and MapV place them in
            // the texture. With m[0] = 2 and m[4] = 0, u runs from 0 to 2 across the rectangle.
            const float u = m[4] + m[0] * base[k][0] + m[2] * base[k][1];
            const float w = m[5] + m[1] * base[k][0] + m[3] * base[k][1];
            v[k].uv[i][0] = MapU(*layers[i]->image, u);
            v[k].uv[i][1] = MapV(*layers[i]->image, w);
        }
    }
    DrawPrimitives(PrimTriangleFan, 2, v, sizeof(TMultiTexVertex));
    // Stages 1 and 2 are cleared again because the other primitives set stage 0 alone.
    UseTexture(nullptr, 1);
    UseTexture(nullptr, 2);
}

void TBasicPainter::DrawTrgListTex(const TTexVertex* vertices, int count, TTexture* texture) {
    if (!vertices || count <= 0) return;
    // The triangles are not measured, and a fixed area stands in for their bounds.
    if (!PrepareDraw(KindTextured, {0, 0, 2048, 1600})) return;
    UseTexture(texture, 0);
    // The caller's vertices stay as they are: the offset goes into a copy.
    std::vector<TTexVertex> v(vertices, vertices + static_cast<size_t>(count) * 3);
    for (TTexVertex& p : v) {
        p.x += offsetX;
        p.y += offsetY;
    }
    DrawPrimitives(PrimTriangleList, count, v.data(), sizeof(TTexVertex));
}

void TBasicPainter::DrawParticles(int32_t x, int32_t y, float zScale, int32_t cellSize,
                                  TTexture* texture, int count, const TParticle* particles) {
    if (!texture || !particles || count <= 0) return;
    count = std::min(count, MaxParticles);
    // The extent of the particles is not worked out, so the current clip rectangle is passed as
    // the bounds.
    if (!PrepareDraw(KindTextured, clipRect)) return;
    UseTexture(texture, 0);
    // Sorting works on a copy: the caller's particles keep their order.
    std::vector<TParticle> sorted(particles, particles + count);
    // Sorting is skipped when all depths are 0, and the stable sort keeps the caller's order among
    // equal depths.
    if (std::any_of(sorted.begin(), sorted.end(), [](const TParticle& p) { return p.z != 0; })) {
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const TParticle& a, const TParticle& b) { return a.z < b.z; });
    }
    // Room for four vertices of 32 bytes a particle. A null result ends the call with nothing to
    // unlock.
    auto* out = static_cast<TTexVertex*>(
        LockBuffer(BufferVertices, 0, static_cast<uint32_t>(count) * 4 * 32));
    if (!out) return;
    try {
        for (int i = 0; i < count; ++i) {
            const TParticle& p = sorted[i];
            // Keeps zScale + z at about 0.01 or more, because both k and half divide by it. With
            // zScale 100, z = 0 gives k = 1, and z = 100 gives 0.5, which halves distance and
            // size.
            const float z = std::max(p.z, 0.01f - zScale);
            const float k = zScale / (zScale + z);
            const float sx = k * p.x + x + offsetX, sy = k * p.y + y + offsetY;
            // A cell value of 0x00120305 means column 5, row 3, two cells wide and one high. With
            // cellSize 32 that is texels 160 to 224 across and 96 to 128 down.
            const int column = p.cell & 0xFF, row = (p.cell >> 8) & 0xFF;
            const int wc = ((p.cell >> 16) & 0xF) ? (p.cell >> 16) & 0xF : 1;
            const int hc = ((p.cell >> 20) & 0xF) ? (p.cell >> 20) & 0xF : 1;
            const float half = zScale * cellSize * 0.353555f * p.size / (zScale + z);
            const float hw = half * wc, hh = half * hc;
            float ul = texture->u1 + 2 * texture->stepU * (column * cellSize);
            float ur = texture->u1 + 2 * texture->stepU * ((column + wc) * cellSize);
            const float vt = texture->v1 + 2 * texture->stepV * (row * cellSize);
            const float vb = texture->v1 + 2 * texture->stepV * ((row + hc) * cellSize);
            if (p.cell & (1u << 24)) std::swap(ul, ur);
            const float c = std::cos(p.angle), s = std::sin(p.angle);
            const float corner[4][2] = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
            const float uv[4][2] = {{ul, vt}, {ur, vt}, {ur, vb}, {ul, vb}};
            for (int j = 0; j < 4; ++j) {
                out[i * 4 + j] =
                    TV(sx + corner[j][0] * c - corner[j][1] * s,
                       sy + corner[j][0] * s + corner[j][1] * c, p.color, uv[j][0], uv[j][1]);
            }
        }
    } catch (...) {
        UnlockBuffer(BufferVertices);
        throw;
    }
    UnlockBuffer(BufferVertices);
    // The indices are not written here, so the four corners of a particle must stay together and
    // in the order used above. Each particle gives two triangles.
    DrawIndexedPrimitives(PrimTriangleList, true, BufferQuadIndices, sizeof(TTexVertex), 0,
                          count * 4, 0, count * 2);
}

void TBasicPainter::DrawBand(int32_t x, int32_t y, const TBandCell& cell, TTexture* texture,
                             int count, const TBandPoint* points) {
    if (!texture || !points || count <= 0) return;
    count = std::min(count, MaxBandPoints);
    if (!PrepareDraw(KindTextured, clipRect)) return;
    UseTexture(texture, 0);
    // The flags are read from a copy, so the caller's last point is never changed.
    std::vector<uint32_t> flags(count);
    for (int i = 0; i < count; ++i)
        flags[i] = points[i].flags;
    // The last point has to end its strip, or the loop below would read a point past the array.
    if (!(flags[count - 1] & (BandEndStrip | BandCloseStrip))) flags[count - 1] |= BandEndStrip;
    auto ends = [&](int i) { return (flags[i] & (BandEndStrip | BandCloseStrip)) != 0; };

    auto* v = static_cast<TTexVertex*>(
        LockBuffer(BufferVertices, 0, static_cast<uint32_t>(count) * 2 * 32));
    if (!v) return;
    std::vector<uint16_t> indices;
    indices.reserve(static_cast<size_t>(count) * 6);
    // Half a texel inside the band: columns 0 to 8 run from the centre of texel 0 to the centre of
    // texel 7, as endColumn is exclusive.
    const float uA = texture->u1 + texture->stepU * (2 * cell.column + 1);
    const float uB = texture->u1 + texture->stepU * (2 * cell.endColumn - 1);
    const float vBase = texture->v1 + texture->stepV * (2 * cell.row + 1);
    try {
        int first = 0;
        for (int i = 0; i < count; ++i) {
            const bool isFirst = i == first;
            int last = i;  // the strip's end, found from its first point
            if (isFirst) {
                // Runs for a strip's first point alone, so each strip is scanned once to learn
                // whether it closes.
                while (last < count - 1 && !ends(last))
                    ++last;
            }
            float dx, dy;
            const TBandPoint& p = points[i];
            if (isFirst) {
                const int next = i + 1 < count && !ends(i) ? i + 1 : i;
                // A closed strip joins its first point to its closing point smoothly.
                const int before = flags[last] & BandCloseStrip && last != i ? last : i;
                dx = points[next].x - points[before].x;
                dy = points[next].y - points[before].y;
            } else if (flags[i] & BandEndStrip) {
                dx = p.x - points[i - 1].x;
                dy = p.y - points[i - 1].y;
            } else if (flags[i] & BandCloseStrip) {
                dx = points[first].x - points[i - 1].x;
                dy = points[first].y - points[i - 1].y;
            } else {
                // An inner point takes its direction from its two neighbours, so the band bends
                // evenly on both sides of it.
                dx = points[i + 1].x - points[i - 1].x;
                dy = points[i + 1].y - points[i - 1].y;
            }
            const float len = std::sqrt(dx * dx + dy * dy);
            float ox = 0, oy = 0;
            // Points that coincide have no direction: the offset stays 0 and the band shrinks to
            // nothing there, which also avoids a division by zero.
            if (len > 0.001f) {
                // The offset is at right angles to the direction: heading (10, 0) with halfWidth 3
                // gives (0, -3), so the two vertices lie 3 above and 3 below the point.
                ox = dy * p.halfWidth / len;
                oy = -dx * p.halfWidth / len;
            }
            const float px = x + p.x + offsetX, py = y + p.y + offsetY;
            const float vv = vBase + 2 * texture->stepV * (flags[i] & 255);
            v[2 * i] = TV(px - ox, py - oy, p.color, uA, vv);
            v[2 * i + 1] = TV(px + ox, py + oy, p.color, uB, vv);
            if (!(flags[i] & BandEndStrip)) {
                const int j = flags[i] & BandCloseStrip ? first : i + 1;
                // A strip of one point would join to itself and gets no quad.
                if (j != i && j < count) {
                    const uint16_t a = static_cast<uint16_t>(2 * i),
                                   b = static_cast<uint16_t>(2 * j);
                    // Two triangles between point i and point j: for 0 and 1 the indices are 0, 1,
                    // 2 and 2, 1, 3.
                    indices.insert(indices.end(),
                                   {a, static_cast<uint16_t>(a + 1), b, b,
                                    static_cast<uint16_t>(a + 1), static_cast<uint16_t>(b + 1)});
                }
            }
            if (ends(i)) first = i + 1;
        }
    } catch (...) {
        UnlockBuffer(BufferVertices);
        throw;
    }
    // The vertex buffer is released before the index buffer is locked. The indices were gathered
    // in a vector, because their number is known only after the loop.
    UnlockBuffer(BufferVertices);
    if (indices.empty()) return;
    auto* out = static_cast<uint16_t*>(
        LockBuffer(BufferBandIndices, 0, static_cast<uint32_t>(indices.size() * sizeof(uint16_t))));
    if (!out) return;
    std::copy(indices.begin(), indices.end(), out);
    UnlockBuffer(BufferBandIndices);
    DrawIndexedPrimitives(PrimTriangleList, true, BufferBandIndices, sizeof(TTexVertex), 0,
                          count * 2, 0, static_cast<int>(indices.size() / 3));
}

// ---- text: forwarded to the installed text output ----

int TBasicPainter::PrepareFont(int sourceFont, int gap) {
    // The output receives the painter itself, so it can draw back through the same interface.
    return text_ ? text_->PrepareFont(*this, sourceFont, gap) : 0;
}
void TBasicPainter::SaveFont(int font, const std::string& fileName) {
    if (text_) text_->SaveFont(*this, font, fileName);
}
int TBasicPainter::LoadFont(const std::string& fileName) {
    return text_ ? text_->LoadFont(*this, fileName) : 0;
}
void TBasicPainter::FreeFont(int font) {
    if (text_) text_->FreeFont(*this, font);
}
void TBasicPainter::SetFont(int font) {
    if (text_) text_->SetFont(*this, font);
}
int TBasicPainter::TextWidth(const std::string& text, int font) {
    return text_ ? text_->TextWidth(*this, text, font) : 0;
}
uint8_t TBasicPainter::FontHeight() {
    return text_ ? text_->FontHeight(*this) : 0;
}
void TBasicPainter::TextOut(int32_t x, int32_t y, TColor color, const std::string& text,
                            uint8_t align, int32_t spacing) {
    if (text_) text_->TextOut(*this, x, y, color, text, align, spacing);
}
void TBasicPainter::TextOutEx(int32_t x, int32_t y, TColor color, const std::string& text,
                              uint8_t align, int32_t spacing) {
    if (text_) text_->TextOutEx(*this, x, y, color, text, align, spacing);
}
std::string TBasicPainter::LoadUnicodeFont(const std::string& fileName) {
    return text_ ? text_->LoadUnicodeFont(*this, fileName) : "";
}
int TBasicPainter::UnicodeTextWidth(int font, const std::u16string& text) {
    return text_ ? text_->UnicodeTextWidth(*this, font, text) : 0;
}
void TBasicPainter::UnicodeTextOut(int font, int32_t x, int32_t y, TColor color,
                                   const std::u16string& text, uint8_t align, int32_t spacing) {
    if (text_) text_->UnicodeTextOut(*this, font, x, y, color, text, align, spacing);
}
void TBasicPainter::EndTextBlock() {
    // Collected text is flushed while textBlock is still set, and the block counts as closed only
    // afterwards.
    FlushText();
    textBlock = false;
}
void TBasicPainter::SetUnicodeFont(int font, int unicodeFont) {
    if (text_) text_->SetUnicodeFont(*this, font, unicodeFont);
}
void TBasicPainter::FlushText() {
    if (text_) text_->Flush(*this);
}

}  // namespace orv
