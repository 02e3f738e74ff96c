/*
 * Drives the painter against a memory device that records calls, states and the vertices of the
 * last draw, and checks what reaches it. Each test starts inside an open BeginPaint on the 640 x
 * 480 screen with the call log emptied, so the counts cover only the test's own work. Many
 * expectations concern calls that must not happen, because the painter remembers the texture,
 * viewport, blend mode and mask it last sent. The others cover vertex positions, the limits of the
 * painter's stacks and buffers, and the return to the earlier state after nested targets.
 */
#include "engine/render/dx_painter.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/exceptions.h"
#include "engine/render/memory_device.h"
#include "engine/render/texture_formats.h"

namespace orv {
namespace {

// Holds a painter, its texture manager and the recording device, with one 10 x 10 picture to draw.
class PainterTest : public ::testing::Test {
protected:
    void SetUp() override {
        TFormatSupport s;
        s.texture[FmtA8R8G8B8] = s.renderTarget[FmtA8R8G8B8] = true;
        // The support table is global, so it is set before the painter is built and the A8R8G8B8
        // picture is allocated.
        SetCurrentFormatSupport(s);
        painter = std::make_unique<TDXPainter8>(&manager);
        image = manager.AllocImage(10, 10, 64, 64, FmtA8R8G8B8, 0, "img");
        painter->BeginPaint(nullptr);
        // Drops the calls made while setting up; several tests compare the whole log and need it
        // to start empty.
        device->ClearCalls();
    }
    void TearDown() override {
        // Closes the BeginPaint of SetUp, so a test that ends the painting itself must begin it
        // again before it returns. The picture goes back while the manager still exists.
        painter->EndPaint();
        manager.FreeImage(image);
        painter.reset();
    }
    // Reads the bytes of the last draw as textured vertices. Nothing records which vertex type was
    // drawn, so call it only after a textured draw; ColorVertices has the same condition for
    // coloured ones.
    std::vector<TTexVertex> TexVertices() {
        std::vector<TTexVertex> v(device->lastVertices.size() / sizeof(TTexVertex));
        std::memcpy(v.data(), device->lastVertices.data(), device->lastVertices.size());
        return v;
    }
    std::vector<TColorVertex> ColorVertices() {
        std::vector<TColorVertex> v(device->lastVertices.size() / sizeof(TColorVertex));
        std::memcpy(v.data(), device->lastVertices.data(), device->lastVertices.size());
        return v;
    }
    // The order of these members matters: the manager's initializer takes the device, and
    // destruction runs backwards, so the painter goes before the manager it points to.
    std::shared_ptr<TMemoryDevice> device = std::make_shared<TMemoryDevice>();
    TDxTextureMan manager{device, 16 * 1024};
    std::unique_ptr<TDXPainter8> painter;
    TDxManagedTexture* image = nullptr;
};

TEST_F(PainterTest, PicturesAndRectanglesSitHalfAPixelOutside) {
    painter->DrawImage(0, 0, image, 0xFF808080);
    std::vector<TTexVertex> v = TexVertices();
    ASSERT_EQ(v.size(), 4u);
    // Vertex 0 is the top-left corner and vertex 2 the bottom-right. The 10 pixel picture at 0
    // spans -0.5 to 9.5, so its width stays 10.
    EXPECT_FLOAT_EQ(v[0].x, -0.5f);
    EXPECT_FLOAT_EQ(v[2].x, 9.5f);
    EXPECT_FLOAT_EQ(v[2].y, 9.5f);
    EXPECT_FLOAT_EQ(v[0].u, image->u1);
    EXPECT_FLOAT_EQ(v[2].v, image->v2);
    EXPECT_EQ(v[1].diffuse, 0xFF808080u);
    EXPECT_FLOAT_EQ(v[0].rhw, 1.0f);
    painter->FillRect(2, 3, 6, 8, 0xFF112233);
    std::vector<TColorVertex> c = ColorVertices();
    // The right and bottom of FillRect are inclusive: 2 to 6 becomes 1.5 to 6.5, which covers five
    // columns, and 3 to 8 covers six rows.
    EXPECT_FLOAT_EQ(c[0].x, 1.5f);
    EXPECT_FLOAT_EQ(c[0].y, 2.5f);
    EXPECT_FLOAT_EQ(c[2].x, 6.5f);
    EXPECT_FLOAT_EQ(c[2].y, 8.5f);
    painter->FillGradrect(0, 0, 9, 9, 1, 2, true);
    c = ColorVertices();
    // The flag decides which vertices share a colour: 0 and 1 against 2 and 3 when true, 0 and 3
    // against 1 and 2 when false.
    EXPECT_EQ((std::vector<uint32_t>{c[0].diffuse, c[1].diffuse, c[2].diffuse, c[3].diffuse}),
              (std::vector<uint32_t>{1, 1, 2, 2}));
    painter->FillGradrect(0, 0, 9, 9, 1, 2, false);
    c = ColorVertices();
    EXPECT_EQ((std::vector<uint32_t>{c[0].diffuse, c[1].diffuse, c[2].diffuse, c[3].diffuse}),
              (std::vector<uint32_t>{1, 2, 2, 1}));
}

TEST_F(PainterTest, MirroredScaledAndTurnedParts) {
    // The first x, 20, is greater than the second, 0, which asks for a mirrored picture. The
    // corners are still sent from left to right and the texture coordinates are swapped instead,
    // each moved inwards by one step.
    painter->DrawScaled(20, 0, 0, 10, image, 0xFF808080);
    std::vector<TTexVertex> v = TexVertices();
    EXPECT_FLOAT_EQ(v[0].x, -0.01f);
    EXPECT_FLOAT_EQ(v[0].u, image->u2 - image->stepU);  // the left edge shows the right side
    EXPECT_FLOAT_EQ(v[1].u, image->u1 + image->stepU);
    TDxManagedTexture* wide = manager.AllocImage(40, 20, 64, 64, FmtA8R8G8B8, 0, "wide");
    // A quarter turn swaps the sides of the 20 x 10 part. Its top-left corner moves to vertex 1,
    // the top-right, so the turn is clockwise.
    painter->DrawImagePart90(100, 100, wide, 0xFF808080, {0, 0, 20, 10}, 1);
    v = TexVertices();
    EXPECT_FLOAT_EQ(v[2].x - v[0].x, 10);  // 10 wide, 20 high
    EXPECT_FLOAT_EQ(v[2].y - v[0].y, 20);
    EXPECT_FLOAT_EQ(v[1].u, wide->u1);  // the part's top-left corner at the top-right
    EXPECT_FLOAT_EQ(v[1].v, wide->v1);
    manager.FreeImage(wide);
}

TEST_F(PainterTest, ClippingSkipsAndStacks) {
    painter->SetClipping({0, 0, 50, 50});
    painter->SetClipping({60, 60, 70, 70});  // disjoint: an empty clipping rectangle
    device->ClearCalls();
    // With an empty clipping rectangle both draws are dropped before they reach the device.
    painter->FillRect(0, 0, 100, 100, 0xFFFFFFFF);
    painter->DrawImage(0, 0, image, 0xFF808080);
    EXPECT_EQ(device->DrawCalls(), 0);
    painter->RestoreClipping();
    // After the restore the first rectangle applies again. Its viewport is sent with the draw, not
    // when the clipping changes.
    painter->FillRect(0, 0, 100, 100, 0xFFFFFFFF);
    EXPECT_EQ(device->DrawCalls(), 1);
    EXPECT_EQ(device->CountCalls("SetViewport 0,0,50,50"), 1);
    painter->ResetClipping();
    // Fifteen rectangles fit on the stack, those with left edges 0 to 14. The loop asks for a
    // sixteenth, which is ignored without an exception, so only fifteen restores follow.
    for (int i = 0; i < 16; ++i)
        painter->SetClipping({i, 0, 640, 480});
    EXPECT_EQ(painter->GetClipping(), (TRect{14, 0, 640, 480}));  // the 16th changes nothing
    for (int i = 0; i < 15; ++i)
        painter->RestoreClipping();
    EXPECT_EQ(painter->GetClipping(), (TRect{0, 0, 640, 480}));
    painter->FillRect(700, 0, 710, 10, 0xFFFFFFFF);  // outside: no draw
    // Still the one draw from before the stack was filled, as the log has not been cleared since.
    EXPECT_EQ(device->DrawCalls(), 1);
}

TEST_F(PainterTest, OverridingTheClippingTakesTheWholeTargetNotMore) {
    // A tooltip drawn into a window's show effect: the picture is smaller than the screen.
    TDxManagedTexture* rt = manager.AllocImage(32, 16, 0, 0, FmtA8R8G8B8, ReqRenderTarget, "rt");
    // Saves the screen as target together with its clipping, so that PopRenderTarget below brings
    // both back.
    painter->PushRenderTarget();
    painter->SetRenderTarget(rt);
    painter->SetClipping({4, 4, 8, 8});
    painter->OverrideClipping();
    EXPECT_EQ(painter->GetClipping(), (TRect{0, 0, 32, 16}));
    device->ClearCalls();
    painter->FillRect(0, 0, 30, 10, 0xFFFFFFFF);
    EXPECT_EQ(device->DrawCalls(), 1);
    // A viewport of the screen's size would reach past the 32 x 16 target.
    EXPECT_EQ(device->CountCalls("SetViewport 0,0,640,480"), 0);
    painter->RestoreClipping();
    // The override lies on the clipping stack like any other rectangle, so it needs its own
    // RestoreClipping, which uncovers the window's rectangle again.
    EXPECT_EQ(painter->GetClipping(), (TRect{4, 4, 8, 8}));
    painter->PopRenderTarget();
    // On the screen it is the screen.
    painter->OverrideClipping();
    EXPECT_EQ(painter->GetClipping(), (TRect{0, 0, 640, 480}));
    painter->RestoreClipping();
    manager.FreeImage(rt);
}

TEST_F(PainterTest, ClearCoversTheWholeTarget) {
    painter->SetClipping({10, 10, 20, 20});
    painter->FillRect(0, 0, 30, 30, 0xFFFFFFFF);
    device->ClearCalls();
    painter->Clear(0, -1, -1);
    // The log shows the viewport in force at the moment of the clear. It has to be the whole
    // target, because Direct3D clears only inside the viewport.
    EXPECT_EQ(device->Calls().back(), "Clear 1 0 vp=0,0,640,480");
    device->ClearCalls();
    painter->FillRect(0, 0, 30, 30, 0xFFFFFFFF);  // the clipping rectangle is set again
    // The clear replaced the viewport, so the painter must not take the one from the earlier
    // FillRect as still set. The rectangle 10 to 20 is logged as position 10,10 and size 10,10.
    EXPECT_EQ(device->CountCalls("SetViewport 10,10,10,10"), 1);
}

TEST_F(PainterTest, BlendModesChangeOnlyWhatDiffers) {
    painter->SetMode(ModeAdd);  // from Alpha: only the destination factor
    EXPECT_EQ(device->Calls(), (std::vector<std::string>{"SetRenderState 20 2"}));
    device->ClearCalls();
    painter->SetMode(ModeNone);
    painter->SetMode(ModeAdd);
    // ModeNone sends a single call. Coming back from it sends all four states, even those whose
    // values were the same before, so nothing remembered from the earlier ModeAdd is reused.
    EXPECT_EQ(device->Calls(),
              (std::vector<std::string>{"SetRenderState 27 0", "SetRenderState 27 1",
                                        "SetRenderState 171 1", "SetRenderState 19 5",
                                        "SetRenderState 20 2"}));
    device->ClearCalls();
    painter->SetMode(ModeAdd);
    EXPECT_TRUE(device->Calls().empty());
    try {
        // The mode is checked before anything is stored, so after the exception blendMode still
        // names the mode that is in force.
        painter->SetMode(4);
        ADD_FAILURE();
    } catch (const EWarning& e) {
        EXPECT_EQ(e.Text(), "Blending mode not supported");
    }
    EXPECT_EQ(painter->blendMode, ModeAdd);
}

TEST_F(PainterTest, WriteMaskStack) {
    painter->SetMask(true, false);
    painter->SetMask(true, false);
    // Colour on and alpha off gives the mask 7. The second, equal mask takes a place on the stack
    // but causes no device call.
    EXPECT_EQ(device->Calls(), (std::vector<std::string>{"SetRenderState 168 7"}));
    // Thirteen more masks bring the stack to fifteen, its limit. Unlike the clipping stack, this
    // one throws when it is full.
    for (int i = 2; i < 15; ++i)
        painter->SetMask(false, true);
    EXPECT_THROW(painter->SetMask(true, true), EError);  // the 16th
    // Fifteen resets are enough, so the refused push left nothing behind. They end at 15, all
    // channels on, and one more finds the stack empty and throws.
    for (int i = 0; i < 15; ++i)
        painter->ResetMask();
    EXPECT_EQ(painter->writeMask, 15);
    EXPECT_THROW(painter->ResetMask(), EError);
}

TEST_F(PainterTest, PrimitiveKindsAndTextureCaching) {
    painter->DrawImage(0, 0, image, 0xFF808080);
    painter->DrawImage(20, 0, image, 0xFF808080);
    // Both pictures use the same texture and the same kind of drawing, so the second one repeats
    // neither the texture nor the state block.
    EXPECT_EQ(device->CountCalls("SetTexture 0 tex"), 1);
    EXPECT_EQ(device->CountCalls("ApplyStateBlock"), 1);
    painter->FillRect(0, 0, 5, 5, 1);
    painter->DrawImage(40, 0, image, 0xFF808080);
    EXPECT_EQ(device->CountCalls("SetTexture 0 tex"), 2);  // the colour block unbound it
    EXPECT_EQ(device->stageStates[0][TssColorOp], uint32_t{TopModulate2x});
    device->ClearCalls();
    // The two textured kinds differ only in stage states. Switching between them changes those
    // directly and applies no state block, so the change must be undone on the way back, as the
    // next PrepareDraw checks.
    painter->PrepareDraw(KindTextureAlpha, {0, 0, 1, 1});
    EXPECT_EQ(device->stageStates[0][TssColorOp], uint32_t{TopAdd});
    EXPECT_EQ(device->stageStates[0][TssColorArg2], uint32_t{TaDiffuse});
    EXPECT_EQ(device->CountCalls("ApplyStateBlock"), 0);
    painter->PrepareDraw(KindTextured, {0, 0, 1, 1});
    EXPECT_EQ(device->stageStates[0][TssColorOp], uint32_t{TopModulate2x});
    EXPECT_EQ(device->stageStates[0][TssColorArg2], uint32_t{TaTexture});
    // With otherwise equal arguments the strip is not drawn and the triangle list is. The strip
    // comes first because the count is cumulative.
    painter->DrawBufferedPrimitives(PrimTriangleStrip, 2, 0, true, 32);
    EXPECT_EQ(device->CountCalls("DrawPrimitive "), 0);
    painter->DrawBufferedPrimitives(PrimTriangleList, 2, 0, true, 32);
    EXPECT_EQ(device->CountCalls("DrawPrimitive "), 1);
}

TEST_F(PainterTest, CallerArraysAreNeverChanged) {
    TTexVertex triangle[3] = {{1, 1, 0, 1, 0xFFFFFFFF, 0, 0, 0},
                              {5, 1, 0, 1, 0xFFFFFFFF, 0, 1, 0},
                              {1, 5, 0, 1, 0xFFFFFFFF, 0, 0, 1}};
    TTexVertex copy[3];
    std::memcpy(copy, triangle, sizeof triangle);
    // The offset is set outside the new BeginPaint and must survive it: x = 1 arrives as 1 + 7 =
    // 8. Triangles given by the caller get no half-pixel shift.
    painter->SetOffset(7, 7);
    painter->EndPaint();
    painter->BeginPaint(nullptr);
    painter->DrawTrgListTex(triangle, 1, image);
    EXPECT_EQ(std::memcmp(copy, triangle, sizeof triangle), 0);
    EXPECT_FLOAT_EQ(TexVertices()[0].x, 8);
    TParticle particles[3] = {{0, 0, 5, 0xFFFFFFFF, 1, 0, 0},
                              {1, 1, 0, 0xFFFFFFFF, 1, 0, 0},
                              {2, 2, -3, 0xFFFFFFFF, 1, 0, 0}};
    TParticle particlesCopy[3];
    std::memcpy(particlesCopy, particles, sizeof particles);
    // The offset and any work on the particles must happen in the painter's own memory, as callers
    // may draw the same array again.
    painter->DrawParticles(100, 100, 10, 4, image, 3, particles);
    EXPECT_EQ(std::memcmp(particlesCopy, particles, sizeof particles), 0);
    TBandPoint band[2] = {{0, 0, 0, 0xFFFFFFFF, 2, 0, 0}, {10, 0, 0, 0xFFFFFFFF, 2, 0, 0}};
    painter->DrawBand(0, 0, {0, 0, 4}, image, 2, band);
    EXPECT_EQ(band[1].flags, 0u);  // its end is marked in a copy
    painter->SetOffset(0, 0);
}

TEST_F(PainterTest, BandOfTheMostPointsFitsItsIndexBuffer) {
    std::vector<TBandPoint> points(6000);
    // Spreads the points over rows of 600, so no two neighbours coincide.
    for (int i = 0; i < 6000; ++i)
        points[i] = {float(i % 600), float(i / 600), 0, 0xFFFFFFFF, 2, 0, 0};
    painter->DrawBand(0, 0, {0, 0, 4}, image, 6000, points.data());  // 5000 are drawn
    // Each point becomes two vertices and each gap between points a quad of two triangles: 5000 *
    // 2 = 10000 vertices and 4999 * 2 = 9998 triangles.
    EXPECT_EQ(device->Calls().back(), "DrawIndexedPrimitive 4 0 10000 0 9998");
    // A closed ring of four points adds the closing quad.
    TBandPoint ring[4] = {{0, 0, 0, 1, 2, 0, 0},
                          {10, 0, 0, 1, 2, 0, 0},
                          {10, 10, 0, 1, 2, 0, 0},
                          {0, 10, 0, 1, 2, 0, BandCloseStrip}};
    painter->DrawBand(0, 0, {0, 0, 4}, image, 4, ring);
    // Four points give 8 vertices. Three quads and the closing one make 8 triangles; the closing
    // quad reuses the first point's vertices, so the vertex count does not grow.
    EXPECT_EQ(device->Calls().back(), "DrawIndexedPrimitive 4 0 8 0 8");
}

TEST_F(PainterTest, ParticlesGoOutAsIndexedQuads) {
    std::vector<TParticle> many(6000, TParticle{0, 0, 0, 0xFFFFFFFF, 1, 0, 0x00110203});
    painter->DrawParticles(10, 10, 1, 8, image, 6000, many.data());
    // Four vertices and two triangles per particle: 5000 of the 6000 are drawn, giving 20000 and
    // 10000. This is the last call in the log, so the remaining 1000 are dropped and not sent as a
    // second batch.
    EXPECT_EQ(device->Calls().back(), "DrawIndexedPrimitive 4 0 20000 0 10000");
}

TEST_F(PainterTest, PaintNestingAndTargets) {
    try {
        painter->BeginPaint(nullptr);  // the screen is already the target
        ADD_FAILURE();
    } catch (const EWarning& e) {
        EXPECT_EQ(e.Text(), "BP: target already set");
    }
    TDxManagedTexture* rt = manager.AllocImage(32, 16, 0, 0, FmtA8R8G8B8, ReqRenderTarget, "rt");
    // Painting on another target may be nested in painting on the screen. The clipping becomes the
    // whole picture, and EndPaint returns to the screen with its own clipping.
    painter->BeginPaint(rt);
    EXPECT_EQ(painter->curTarget, rt);
    EXPECT_EQ(painter->GetClipping(), (TRect{0, 0, 32, 16}));
    EXPECT_EQ(device->CountCalls("SetRenderTarget 32x16"), 1);
    painter->EndPaint();
    EXPECT_EQ(painter->curTarget, nullptr);
    EXPECT_EQ(painter->GetClipping(), (TRect{0, 0, 640, 480}));
    EXPECT_THROW(painter->BeginPaint(image), EError);  // not usable as a target
    // After the refused target one EndPaint is enough to leave the screen; otherwise the next
    // BeginPaint(nullptr) would warn that the target is already set.
    painter->EndPaint();
    painter->BeginPaint(nullptr);
    // Nine pushes fit inside an open BeginPaint and the tenth throws. The pops must match them, or
    // EndPaint in TearDown would meet the wrong state.
    for (int i = 0; i < 9; ++i)
        painter->PushRenderTarget();
    EXPECT_THROW(painter->PushRenderTarget(), EError);
    for (int i = 0; i < 9; ++i)
        painter->PopRenderTarget();
    // A border 4 wide is refused; 3 is the widest tried here that works.
    EXPECT_THROW(painter->ShadedRect(0, 0, 9, 9, 4, 1, 2), EError);
    painter->ShadedRect(0, 0, 9, 9, 3, 0xFF000000, 0x40000000);
    // Three nested frames of four primitives each.
    EXPECT_EQ(device->lastPrimitiveCount, 12u);
    std::vector<TColorVertex> c = ColorVertices();
    EXPECT_EQ(c[0].diffuse >> 24, 0xFFu);           // innermost frame first
    // In whole numbers 255 / 2 + 32 = 159. The second colour's alpha, 0x40 = 64, is mixed with 255
    // in the next check: (3 * 64 + 255) / 4 = 111.
    EXPECT_EQ(c[8].diffuse >> 24, 0xFFu / 2 + 32);  // the next one: alpha div 2 + 32
    EXPECT_EQ(c[12].diffuse >> 24, (3 * 0x40u + 255) / 4);
    manager.FreeImage(rt);
}

}  // namespace
}  // namespace orv
