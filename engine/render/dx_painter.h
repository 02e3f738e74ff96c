// TDXPainter8: the painter operations that touch the graphics device: render
// targets, clearing, blending, texture stages, the write mask, the viewport
// used as clipping rectangle, the two recorded state blocks and the dynamic
// vertex and index buffers for particles, bands and text.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/render/painter.h"

namespace orv {

class TDXPainter8 : public TBasicPainter {
public:
    // The manager's device must exist.
    explicit TDXPainter8(TDxTextureMan* textureManager);
    ~TDXPainter8() override;

    void BeginPaint(TTexture* target) override;
    void EndPaint() override;
    void SetDefaultRenderTarget() override;
    void SetRenderTarget(TTexture* target) override;
    void Clear(TColor color, int32_t stencil, float z) override;
    void SetMode(uint8_t mode) override;
    void SetTexMode(uint8_t stage, uint8_t color, uint8_t alpha, uint8_t filter) override;
    void SetMask(bool rgb, bool alpha) override;
    void ResetMask() override;
    void RestoreStates() override;
    void ReadViewport() override;
    void DrawPrimitives(uint8_t type, int count, const void* vertices, int stride) override;
    void DrawBufferedPrimitives(uint8_t type, int count, int firstVertex, bool bind,
                                int stride) override;
    void DrawIndexedPrimitives(uint8_t type, bool bind, uint8_t indexKind, int stride,
                               int lowestIndex, int vertexCount, int firstIndex,
                               int count) override;
    bool PrepareDraw(uint8_t kind, const TRect& bounds) override;
    void UseTexture(TTexture* texture, int stage) override;
    void* LockBuffer(uint8_t kind, uint32_t offset, uint32_t size) override;
    void UnlockBuffer(uint8_t kind) override;
    // After the device is created or reset: states, buffers and stacks anew.
    void ResetPainter();
    // At the start of a frame: clipping back to the whole screen.
    void BeginFrame() { ResetClipping(); }

    uint8_t blendMode = 0;
    uint8_t filterMode = 0;
    int writeMask = 15;  // -1: unknown
    int maskStack[16] = {};
    int maskDepth = 0;
    uint8_t lastKind = 0;
    TRect viewportRect;

    // Bytes of the dynamic buffers: 5000 quads of four 32-byte vertices, six
    // indices per quad, and six per band point.
    static constexpr uint32_t VertexBufferBytes = 5000 * 128;
    static constexpr uint32_t QuadIndexBytes = 5000 * 12;
    static constexpr uint32_t BandIndexBytes = 5000 * 12;

private:
    void ApplyBlend(uint8_t mode, bool force);
    TGraphicsDevice& device_;
    std::shared_ptr<TGraphicsDevice> deviceRef_;
    TStateBlock texturedBlock_ = 0;
    TStateBlock colorBlock_ = 0;
    std::shared_ptr<TDeviceTexture> lastTexture_;
    std::shared_ptr<TVertexBuffer> partbuf_;
    std::shared_ptr<TIndexBuffer> partind_;
    std::shared_ptr<TIndexBuffer> bandind_;
    bool sceneOpen_ = false;
};

}  // namespace orv
