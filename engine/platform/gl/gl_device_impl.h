// The OpenGL device's class, for the files that implement it: gl_device.cpp
// (the back buffer and targets, states, resources and read-back) and
// gl_draw.cpp (how primitives reach GL: state application, vertex attributes,
// batching and exact axis-aligned lines).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/gl/gl_device.h"
#include "engine/platform/gl/gl_internal.h"
#include "engine/render/state_blocks.h"

namespace orv::gl {

// Records what callers set in plain members and hands it to GL only when something is drawn.
// Setters fill render_, stage_, textures_ and viewport_, and ApplyState copies them to GL just
// before a draw. Vertices waiting in batch_ are drawn with whatever state is current when Flush
// runs, so code that changes state, the target or a bound texture has to flush first. GL calls
// belong to the thread that owns the context; work from other threads waits in pending_ until
// BeginScene or ProcessPending runs it.
class TGLDevice : public TGraphicsDevice,
                  public TGLDeviceControl,
                  public std::enable_shared_from_this<TGLDevice> {
public:
    TGLDevice(std::shared_ptr<TContext> context, SDL_Window* window,
              const TPresentParameters& params);
    ~TGLDevice() override;
    // Kept apart from the constructor because shared_from_this works only once a shared_ptr owns
    // the device; work that needs it belongs here.
    void Init();

    // TGLDeviceControl
    int DrawCallsThisFrame() const override { return drawCalls_; }
    int DrawCallsLastFrame() const override { return lastFrameDrawCalls_; }
    // Only sets a flag: from then on TestCooperativeLevel answers DevErrDeviceNotReset. No GL
    // object is touched here.
    void SimulateDeviceLost() override { lost_ = true; }
    // The figure is merely stored and handed back by GetAvailableTextureMem; GL is not asked.
    void SetAvailableTextureMem(uint32_t bytes) override { available_ = bytes; }
    void ProcessPending() override { pending_->Run(); }
    // The batch goes out first, since glFinish waits only for commands GL has already been given.
    void Finish() override {
        Flush();
        glFinish();
    }
    std::string Description() const override { return context_->description; }

    TDeviceResult TestCooperativeLevel() override { return lost_ ? DevErrDeviceNotReset : DevOk; }
    uint32_t GetAvailableTextureMem() override { return available_; }
    TDeviceResult Reset(const TPresentParameters& params) override;
    TDeviceResult Present(const TRect* destination) override;
    TDeviceResult GetBackBuffer(int index, std::shared_ptr<TDeviceSurface>& out) override;
    TDeviceResult GetDepthStencilSurface(std::shared_ptr<TDeviceSurface>& out) override;
    TDeviceResult SetRenderTarget(const std::shared_ptr<TDeviceSurface>& target,
                                  const std::shared_ptr<TDeviceSurface>& depth) override;
    // The start of a frame is where queued uploads and deletions run, before anything is drawn
    // with the resources they touch.
    TDeviceResult BeginScene() override {
        pending_->Run();
        return DevOk;
    }
    // Sends the last batch, which would otherwise wait for a later state change or draw.
    TDeviceResult EndScene() override {
        Flush();
        return DevOk;
    }
    TDeviceResult Clear(int count, const TRect* rects, uint32_t flags, uint32_t color, float z,
                        uint32_t stencil) override;
    TDeviceResult SetViewport(const TViewport& viewport) override;
    TDeviceResult GetViewport(TViewport& out) override {
        out = viewport_;
        return DevOk;
    }
    TDeviceResult SetRenderState(uint32_t state, uint32_t value) override;
    TDeviceResult SetTextureStageState(int stage, uint32_t type, uint32_t value) override;
    TDeviceResult SetTexture(int stage, const std::shared_ptr<TDeviceTexture>& texture) override;
    TDeviceResult SetVertexShader(uint32_t vertexFormat) override;
    TDeviceResult BeginStateBlock() override;
    TDeviceResult EndStateBlock(TStateBlock& out) override;
    TDeviceResult ApplyStateBlock(TStateBlock block) override;
    TDeviceResult DeleteStateBlock(TStateBlock block) override { return blocks_.Delete(block); }
    TDeviceResult CreateTexture(int32_t width, int32_t height, int levels, uint32_t usage,
                                uint32_t format, uint32_t pool,
                                std::shared_ptr<TDeviceTexture>& out) override;
    TDeviceResult CreateImageSurface(int32_t width, int32_t height, uint32_t format,
                                     std::shared_ptr<TDeviceSurface>& out) override;
    TDeviceResult CopyRects(const std::shared_ptr<TDeviceSurface>& source, const TRect* rects,
                            int count, const std::shared_ptr<TDeviceSurface>& destination,
                            const TPoint* points) override;
    TDeviceResult UpdateTexture(const std::shared_ptr<TDeviceTexture>& source,
                                const std::shared_ptr<TDeviceTexture>& destination) override;
    TDeviceResult CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t vertexFormat,
                                     uint32_t pool, std::shared_ptr<TVertexBuffer>& out) override;
    TDeviceResult CreateIndexBuffer(uint32_t length, uint32_t usage, uint32_t pool,
                                    std::shared_ptr<TIndexBuffer>& out) override;
    TDeviceResult SetStreamSource(int stream, const std::shared_ptr<TVertexBuffer>& buffer,
                                  uint32_t stride) override;
    TDeviceResult SetIndices(const std::shared_ptr<TIndexBuffer>& buffer,
                             uint32_t baseVertex) override;
    TDeviceResult DrawPrimitiveUP(uint32_t type, uint32_t count, const void* vertices,
                                  uint32_t stride) override;
    TDeviceResult DrawPrimitive(uint32_t type, uint32_t firstVertex, uint32_t count) override;
    TDeviceResult DrawIndexedPrimitive(uint32_t type, uint32_t minIndex, uint32_t vertexCount,
                                       uint32_t firstIndex, uint32_t count) override;
    // Accepted and ignored: FormatOf offers no palette format, so no texture could use the
    // entries.
    TDeviceResult SetPaletteEntries(uint32_t, const uint8_t*) override { return DevOk; }

private:
    // The texture memory reported until SetAvailableTextureMem.
    static constexpr uint32_t DefaultAvailable = 256u << 20;

    void MakeBackBuffer(int32_t width, int32_t height, bool depth);
    void BindTarget();
    void Flush();
    void ApplyState();
    void Attributes(uint32_t fvf, uint32_t stride, uintptr_t base);
    void ReadTexture(TGLTexture& texture, std::vector<uint8_t>& bits, int32_t& pitch);
    void ReadFramebuffer(GLuint fbo, int32_t w, int32_t h, uint32_t format,
                         std::vector<uint8_t>& bits, int32_t& pitch);
    void StartBatch(bool lines, uint32_t stride);
    void DrawLines(bool strip, uint32_t count, const uint8_t* vertices, uint32_t stride);

    std::shared_ptr<TContext> context_;
    SDL_Window* window_;
    // Shared, because textures and buffers keep their own reference and consult it in their
    // destructors, which may run after the device is gone.
    std::shared_ptr<TPending> pending_ = std::make_shared<TPending>();
    TPresentParameters params_;
    uint32_t available_ = DefaultAvailable;
    bool lost_ = false;

    // There is one sampler per stage, so a texture bound to two stages can be filtered differently
    // in each. stream_ is the buffer that receives vertices drawn from memory.
    GLuint program_ = 0, vao_ = 0, stream_ = 0, samplers_[DeviceStageCount] = {};
    GLint targetSizeLoc_ = -1, colorOpLoc_ = -1, alphaOpLoc_ = -1;
    // A depthBuffer_ of 0 means there is none, and ApplyState then leaves the depth test off
    // whatever the render states say.
    GLuint backTexture_ = 0, backFbo_ = 0, depthBuffer_ = 0, targetFbo_ = 0, readFbo_ = 0;
    int32_t backW_ = 0, backH_ = 0;
    std::shared_ptr<TGLSurface> backSurface_, depthSurface_;

    // The current target: the back buffer or a render-target texture.
    std::shared_ptr<TGLTexture> target_;
    // ApplyState passes this size to the program with each draw, so it has to change together with
    // target_.
    int32_t targetW_ = 0, targetH_ = 0;

    // Read with operator[], so a state that was never set reads as 0 and gains an entry.
    std::map<uint32_t, uint32_t> render_;
    std::map<uint32_t, uint32_t> stage_[DeviceStageCount];
    // ApplyState casts these to TGLTexture without a check, so no other kind of texture may be
    // stored here.
    std::shared_ptr<TDeviceTexture> textures_[DeviceStageCount];
    // The vertex layout of the next draw, decoded by Attributes: bit flags for the colours and a
    // count of texture coordinate sets in bits 8 to 11.
    uint32_t fvf_ = FvfTextured;
    TViewport viewport_;
    std::shared_ptr<TGLBuffer> streamSource_;
    // Bytes from one vertex to the next in streamSource_; draws from memory bring their own stride
    // instead.
    uint32_t streamStride_ = 32;
    std::shared_ptr<TGLBuffer> indices_;
    // GL adds this to each index as it is fetched, so the index buffer itself is never rewritten.
    uint32_t baseVertex_ = 0;

    TStateBlocks blocks_;

    // Primitives drawn from memory wait here while no state changes: one GL
    // draw for many painter calls.
    std::vector<uint8_t> batch_;
    // The layout the waiting vertices were written with. It is kept apart from fvf_ so that
    // StartBatch can notice a change and Flush can still describe the old bytes.
    uint32_t batchStride_ = 0, batchFvf_ = 0, batchVertices_ = 0;
    // True for a batch of GL_LINES, false for triangles. Lines along an axis are turned into
    // triangles and count as the latter.
    bool batchLines_ = false;
    // Counts GL draws, not calls to the Draw methods: many batched calls add one.
    int drawCalls_ = 0, lastFrameDrawCalls_ = 0;
};

}  // namespace orv::gl
