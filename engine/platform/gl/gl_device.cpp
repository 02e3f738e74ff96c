#include "engine/platform/gl/gl_device.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "engine/platform/gl/gl_internal.h"
#include "engine/platform/gl/gl_shaders.h"
#include "engine/render/device_sizes.h"
#include "engine/render/image.h"
#include "engine/render/pixel_convert.h"
#include "engine/render/state_blocks.h"
#include "engine/render/texture_formats.h"

namespace orv {
namespace gl {
namespace {

GLenum BlendFactor(uint32_t f) {
    switch (f) {
        case BlendZero:
            return GL_ZERO;
        case BlendOne:
            return GL_ONE;
        case BlendSrcColor:
            return GL_SRC_COLOR;
        case BlendInvSrcColor:
            return GL_ONE_MINUS_SRC_COLOR;
        case BlendSrcAlpha:
            return GL_SRC_ALPHA;
        case BlendInvSrcAlpha:
            return GL_ONE_MINUS_SRC_ALPHA;
        case BlendDestAlpha:
            return GL_DST_ALPHA;
        case BlendInvDestAlpha:
            return GL_ONE_MINUS_DST_ALPHA;
        case BlendDestColor:
            return GL_DST_COLOR;
        case BlendInvDestColor:
            return GL_ONE_MINUS_DST_COLOR;
        default:
            return GL_ONE;
    }
}

GLenum BlendEquation(uint32_t op) {
    switch (op) {
        case BlendOpSubtract:
            return GL_FUNC_SUBTRACT;
        case BlendOpRevSubtract:
            return GL_FUNC_REVERSE_SUBTRACT;
        case BlendOpMin:
            return GL_MIN;
        case BlendOpMax:
            return GL_MAX;
        default:
            return GL_FUNC_ADD;
    }
}

GLenum Mode(uint32_t type) {
    switch (type) {
        case DevPointList:
            return GL_POINTS;
        case DevLineList:
            return GL_LINES;
        case DevLineStrip:
            return GL_LINE_STRIP;
        case DevTriangleList:
            return GL_TRIANGLES;
        case DevTriangleStrip:
            return GL_TRIANGLE_STRIP;
        case DevTriangleFan:
            return GL_TRIANGLE_FAN;
        default:
            return GL_TRIANGLES;
    }
}

constexpr uint32_t DefaultAvailable = 256u << 20;

}  // namespace

class TGLDevice : public TGraphicsDevice,
                  public TGLDeviceControl,
                  public std::enable_shared_from_this<TGLDevice> {
public:
    TGLDevice(std::shared_ptr<TContext> context, SDL_Window* window,
              const TPresentParameters& params);
    ~TGLDevice() override;
    void Init();

    // TGLDeviceControl
    int DrawCallsThisFrame() const override { return drawCalls_; }
    int DrawCallsLastFrame() const override { return lastFrameDrawCalls_; }
    void SimulateDeviceLost() override { lost_ = true; }
    void SetAvailableTextureMem(uint32_t bytes) override { available_ = bytes; }
    void ProcessPending() override { pending_->Run(); }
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
    TDeviceResult BeginScene() override {
        pending_->Run();
        return DevOk;
    }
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
    TDeviceResult SetPaletteEntries(uint32_t, const uint8_t*) override { return DevOk; }

private:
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
    std::shared_ptr<TPending> pending_ = std::make_shared<TPending>();
    TPresentParameters params_;
    uint32_t available_ = DefaultAvailable;
    bool lost_ = false;

    GLuint program_ = 0, vao_ = 0, stream_ = 0, samplers_[DeviceStageCount] = {};
    GLint targetSizeLoc_ = -1, colorOpLoc_ = -1, alphaOpLoc_ = -1;
    GLuint backTexture_ = 0, backFbo_ = 0, depthBuffer_ = 0, targetFbo_ = 0, readFbo_ = 0;
    int32_t backW_ = 0, backH_ = 0;
    std::shared_ptr<TGLSurface> backSurface_, depthSurface_;

    // The current target: the back buffer or a render-target texture.
    std::shared_ptr<TGLTexture> target_;
    int32_t targetW_ = 0, targetH_ = 0;

    std::map<uint32_t, uint32_t> render_;
    std::map<uint32_t, uint32_t> stage_[DeviceStageCount];
    std::shared_ptr<TDeviceTexture> textures_[DeviceStageCount];
    uint32_t fvf_ = FvfTextured;
    TViewport viewport_;
    std::shared_ptr<TGLBuffer> streamSource_;
    uint32_t streamStride_ = 32;
    std::shared_ptr<TGLBuffer> indices_;
    uint32_t baseVertex_ = 0;

    TStateBlocks blocks_;

    // Primitives drawn from memory wait here while no state changes: one GL
    // draw for many painter calls.
    std::vector<uint8_t> batch_;
    uint32_t batchStride_ = 0, batchFvf_ = 0, batchVertices_ = 0;
    bool batchLines_ = false;
    int drawCalls_ = 0, lastFrameDrawCalls_ = 0;
};

TGLDevice::TGLDevice(std::shared_ptr<TContext> context, SDL_Window* window,
                     const TPresentParameters& params)
    : context_(std::move(context)), window_(window), params_(params) {
    pending_->SetOwner(std::this_thread::get_id());
    // The device's defaults, as a freshly created device has them.
    render_[RsZEnable] = 0;
    render_[RsZWriteEnable] = 1;
    render_[RsAlphaBlendEnable] = 0;
    render_[RsSrcBlend] = BlendOne;
    render_[RsDestBlend] = BlendZero;
    render_[RsBlendOp] = BlendOpAdd;
    render_[RsColorWriteEnable] = 15;
    render_[RsLighting] = 1;
    for (int s = 0; s < DeviceStageCount; ++s) {
        stage_[s][TssColorOp] = s == 0 ? TopModulate : TopDisable;
        stage_[s][TssColorArg1] = TaTexture;
        stage_[s][TssColorArg2] = TaCurrent;
        stage_[s][TssAlphaOp] = s == 0 ? TopSelectArg1 : TopDisable;
        stage_[s][TssAlphaArg1] = TaTexture;
        stage_[s][TssAlphaArg2] = TaCurrent;
        stage_[s][TssMinFilter] = TfPoint;
        stage_[s][TssMagFilter] = TfPoint;
        stage_[s][TssMipFilter] = TfNone;
    }
}

void TGLDevice::Init() {
    program_ = BuildShaderProgram();
    glUseProgram(program_);
    targetSizeLoc_ = glGetUniformLocation(program_, "uTargetSize");
    colorOpLoc_ = glGetUniformLocation(program_, "uColorOp");
    alphaOpLoc_ = glGetUniformLocation(program_, "uAlphaOp");
    glUniform1i(glGetUniformLocation(program_, "uTex0"), 0);
    glUniform1i(glGetUniformLocation(program_, "uTex1"), 1);
    glUniform1i(glGetUniformLocation(program_, "uTex2"), 2);
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &stream_);
    glGenSamplers(DeviceStageCount, samplers_);
    glGenFramebuffers(1, &targetFbo_);
    glGenFramebuffers(1, &readFbo_);
    glEnable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    int32_t w = params_.backBufferWidth, h = params_.backBufferHeight;
    if (w <= 0 || h <= 0) SDL_GL_GetDrawableSize(window_, &w, &h);
    params_.backBufferWidth = w;
    params_.backBufferHeight = h;
    MakeBackBuffer(w, h, params_.enableAutoDepthStencil);
}

TGLDevice::~TGLDevice() {
    // Deletions other threads left, then everything of ours; later releases of
    // textures and buffers that outlive the device no longer touch GL.
    pending_->Run();
    pending_->Close();
    glDeleteProgram(program_);
    glDeleteVertexArrays(1, &vao_);
    glDeleteBuffers(1, &stream_);
    glDeleteSamplers(DeviceStageCount, samplers_);
    glDeleteFramebuffers(1, &targetFbo_);
    glDeleteFramebuffers(1, &readFbo_);
    glDeleteFramebuffers(1, &backFbo_);
    glDeleteTextures(1, &backTexture_);
    if (depthBuffer_) glDeleteRenderbuffers(1, &depthBuffer_);
    SDL_GL_MakeCurrent(window_, nullptr);
}

void TGLDevice::MakeBackBuffer(int32_t w, int32_t h, bool depth) {
    if (backFbo_) glDeleteFramebuffers(1, &backFbo_);
    if (backTexture_) glDeleteTextures(1, &backTexture_);
    if (depthBuffer_) glDeleteRenderbuffers(1, &depthBuffer_);
    depthBuffer_ = 0;
    backW_ = w;
    backH_ = h;
    glGenTextures(1, &backTexture_);
    glBindTexture(GL_TEXTURE_2D, backTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glGenFramebuffers(1, &backFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, backFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, backTexture_, 0);
    if (depth) {
        glGenRenderbuffers(1, &depthBuffer_);
        glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  depthBuffer_);
    }
    const TSurfaceDesc desc{DevFmtX8R8G8B8, UsageRenderTarget, PoolDefault, w, h};
    backSurface_ = std::make_shared<TGLSurface>(TGLSurface::BackBuffer, nullptr, 0, desc);
    std::weak_ptr<TGLDevice> self = weak_from_this();
    backSurface_->readBack = [self, w, h](std::vector<uint8_t>& bits, int32_t& pitch) {
        if (auto d = self.lock())
            d->ReadFramebuffer(d->backFbo_, w, h, DevFmtX8R8G8B8, bits, pitch);
    };
    depthSurface_.reset();
    if (depth) {
        depthSurface_ = std::make_shared<TGLSurface>(
            TGLSurface::DepthBuffer, nullptr, 0,
            TSurfaceDesc{params_.autoDepthStencilFormat, UsageDepthStencil, PoolDefault, w, h});
    }
    target_.reset();
    targetW_ = w;
    targetH_ = h;
    viewport_ = {0, 0, w, h, 0, 1};
    // A new back buffer starts black.
    glScissor(0, 0, w, h);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | (depth ? GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT : 0));
}

void TGLDevice::BindTarget() {
    if (target_) {
        glBindFramebuffer(GL_FRAMEBUFFER, targetFbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target_->Name(),
                               0);
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, backFbo_);
    }
    glViewport(0, 0, targetW_, targetH_);
}

TDeviceResult TGLDevice::Reset(const TPresentParameters& params) {
    Flush();
    pending_->Run();
    // The host may present into a new window from now on (one made with SDL_WINDOW_OPENGL).
    if (params.deviceWindow && params.deviceWindow != window_) {
        auto* next = static_cast<SDL_Window*>(params.deviceWindow);
        if (SDL_GL_MakeCurrent(next, context_->context) != 0) return DevErrInvalidCall;
        window_ = next;
    }
    params_ = params;
    int32_t w = params.backBufferWidth, h = params.backBufferHeight;
    if (w <= 0 || h <= 0) SDL_GL_GetDrawableSize(window_, &w, &h);
    params_.backBufferWidth = w;
    params_.backBufferHeight = h;
    MakeBackBuffer(w, h, params.enableAutoDepthStencil);
    lost_ = false;
    return DevOk;
}

TDeviceResult TGLDevice::Present(const TRect* destination) {
    Flush();
    pending_->Run();
    lastFrameDrawCalls_ = drawCalls_;
    drawCalls_ = 0;
    if (lost_) return DevErrDeviceLost;
    int32_t ww = 0, wh = 0;
    SDL_GL_GetDrawableSize(window_, &ww, &wh);
    const TRect dest = destination ? *destination : TRect{0, 0, ww, wh};
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, backFbo_);
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, ww, wh);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // Row 0 of the back buffer is the top row: the window's y axis points up.
    glBlitFramebuffer(0, 0, backW_, backH_, dest.left, wh - dest.top, dest.right, wh - dest.bottom,
                      GL_COLOR_BUFFER_BIT,
                      dest.Width() == backW_ && dest.Height() == backH_ ? GL_NEAREST : GL_LINEAR);
    SDL_GL_SwapWindow(window_);
    glEnable(GL_SCISSOR_TEST);
    BindTarget();
    return DevOk;
}

TDeviceResult TGLDevice::GetBackBuffer(int index, std::shared_ptr<TDeviceSurface>& out) {
    if (index != 0) return DevErrInvalidCall;
    out = backSurface_;
    return DevOk;
}

TDeviceResult TGLDevice::GetDepthStencilSurface(std::shared_ptr<TDeviceSurface>& out) {
    out = depthSurface_;
    return depthSurface_ ? DevOk : DevErrNotFound;
}

TDeviceResult TGLDevice::SetRenderTarget(const std::shared_ptr<TDeviceSurface>& target,
                                         const std::shared_ptr<TDeviceSurface>&) {
    auto* surface = dynamic_cast<TGLSurface*>(target.get());
    if (!surface) return DevErrInvalidCall;
    if (surface->kind == TGLSurface::TextureLevel &&
        (!surface->texture->IsRenderTarget() || surface->level != 0)) {
        return DevErrInvalidCall;
    }
    if (surface->kind == TGLSurface::DepthBuffer) return DevErrInvalidCall;
    Flush();
    if (surface->kind == TGLSurface::BackBuffer) {
        target_.reset();
        targetW_ = backW_;
        targetH_ = backH_;
    } else {
        target_ = surface->texture;
        targetW_ = target_->Width();
        targetH_ = target_->Height();
    }
    BindTarget();
    viewport_ = {0, 0, targetW_, targetH_, 0, 1};
    return DevOk;
}

TDeviceResult TGLDevice::Clear(int count, const TRect* rects, uint32_t flags, uint32_t color,
                               float z, uint32_t stencil) {
    Flush();
    BindTarget();
    const TRect vp{viewport_.x, viewport_.y, viewport_.x + viewport_.width,
                   viewport_.y + viewport_.height};
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glClearColor(((color >> 16) & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f,
                 (color & 0xFF) / 255.0f, ((color >> 24) & 0xFF) / 255.0f);
    glClearDepth(z);
    glClearStencil(static_cast<GLint>(stencil));
    GLbitfield bits = 0;
    if (flags & ClearTarget) bits |= GL_COLOR_BUFFER_BIT;
    const bool depth = !target_ && depthBuffer_;
    if ((flags & ClearZBuffer) && depth) bits |= GL_DEPTH_BUFFER_BIT;
    if ((flags & ClearStencil) && depth) bits |= GL_STENCIL_BUFFER_BIT;
    const int n = rects && count > 0 ? count : 1;
    for (int i = 0; i < n; ++i) {
        const TRect r = rects && count > 0 ? rects[i].Intersect(vp) : vp;
        if (r.Empty()) continue;
        glScissor(r.left, r.top, r.Width(), r.Height());
        glClear(bits);
    }
    return DevOk;
}

TDeviceResult TGLDevice::SetViewport(const TViewport& v) {
    if (blocks_.Recording()) return DevErrInvalidCall;
    if (v.width <= 0 || v.height <= 0 || v.x < 0 || v.y < 0 || v.x + v.width > targetW_ ||
        v.y + v.height > targetH_) {
        return DevErrInvalidCall;
    }
    if (v.x != viewport_.x || v.y != viewport_.y || v.width != viewport_.width ||
        v.height != viewport_.height) {
        Flush();
    }
    viewport_ = v;
    return DevOk;
}

TDeviceResult TGLDevice::SetRenderState(uint32_t state, uint32_t value) {
    if (blocks_.Recording()) {
        blocks_.Record({TRecordedState::Render, state, value, 0, nullptr});
        return DevOk;
    }
    auto it = render_.find(state);
    if (it != render_.end() && it->second == value) return DevOk;
    Flush();
    render_[state] = value;
    return DevOk;
}

TDeviceResult TGLDevice::SetTextureStageState(int stage, uint32_t type, uint32_t value) {
    if (stage < 0 || stage >= DeviceStageCount) return DevErrInvalidCall;
    if (blocks_.Recording()) {
        blocks_.Record({TRecordedState::Stage, type, value, stage, nullptr});
        return DevOk;
    }
    auto it = stage_[stage].find(type);
    if (it != stage_[stage].end() && it->second == value) return DevOk;
    Flush();
    stage_[stage][type] = value;
    return DevOk;
}

TDeviceResult TGLDevice::SetTexture(int stage, const std::shared_ptr<TDeviceTexture>& texture) {
    if (stage < 0 || stage >= DeviceStageCount) return DevErrInvalidCall;
    if (texture && !dynamic_cast<TGLTexture*>(texture.get())) return DevErrInvalidCall;
    if (blocks_.Recording()) {
        blocks_.Record({TRecordedState::Texture, 0, 0, stage, texture});
        return DevOk;
    }
    if (textures_[stage] == texture) return DevOk;
    Flush();
    textures_[stage] = texture;
    return DevOk;
}

TDeviceResult TGLDevice::SetVertexShader(uint32_t vertexFormat) {
    if (blocks_.Recording()) {
        blocks_.Record({TRecordedState::Shader, vertexFormat, 0, 0, nullptr});
        return DevOk;
    }
    if (fvf_ == vertexFormat) return DevOk;
    Flush();
    fvf_ = vertexFormat;
    return DevOk;
}

TDeviceResult TGLDevice::BeginStateBlock() {
    return blocks_.Begin();
}

TDeviceResult TGLDevice::EndStateBlock(TStateBlock& out) {
    return blocks_.End(out);
}

TDeviceResult TGLDevice::ApplyStateBlock(TStateBlock block) {
    const std::vector<TRecordedState>* found = blocks_.Find(block);
    if (!found || blocks_.Recording()) return DevErrInvalidCall;
    for (const TRecordedState& s : *found) {
        switch (s.kind) {
            case TRecordedState::Render:
                SetRenderState(s.a, s.b);
                break;
            case TRecordedState::Stage:
                SetTextureStageState(s.stage, s.a, s.b);
                break;
            case TRecordedState::Texture:
                SetTexture(s.stage, s.texture);
                break;
            case TRecordedState::Shader:
                SetVertexShader(s.a);
                break;
        }
    }
    return DevOk;
}

TDeviceResult TGLDevice::CreateTexture(int32_t width, int32_t height, int levels, uint32_t usage,
                                       uint32_t format, uint32_t pool,
                                       std::shared_ptr<TDeviceTexture>& out) {
    if (width < 1 || height < 1 || width > context_->maxTextureSize ||
        height > context_->maxTextureSize) {
        return DevErrInvalidCall;
    }
    if (pool != PoolDefault) {
        if (DeviceFormatUnitBytes(format) == 0) return DevErrWrongTextureFormat;
        out = std::make_shared<TMemoryTexture>(width, height, levels, usage, format, pool);
        return DevOk;
    }
    const bool rt = usage & UsageRenderTarget;
    const TFormat storage = FormatOf(format, rt, context_->s3tc);
    if (storage.unitBytes == 0) return DevErrWrongTextureFormat;
    const int count = rt ? 1 : MipLevelCount(width, height, levels);
    auto texture =
        std::make_shared<TGLTexture>(pending_, width, height, count, usage, format, storage);
    if (rt) {
        std::weak_ptr<TGLDevice> self = weak_from_this();
        texture->readBack = [self](TGLTexture& t, std::vector<uint8_t>& bits, int32_t& pitch) {
            if (auto d = self.lock()) d->ReadTexture(t, bits, pitch);
        };
    }
    out = texture;
    return DevOk;
}

TDeviceResult TGLDevice::CreateImageSurface(int32_t width, int32_t height, uint32_t format,
                                            std::shared_ptr<TDeviceSurface>& out) {
    if (width < 1 || height < 1 || DeviceFormatUnitBytes(format) == 0) return DevErrInvalidCall;
    out = std::make_shared<TMemorySurface>(width, height, format, PoolSystemMem, 0);
    return DevOk;
}

TDeviceResult TGLDevice::CopyRects(const std::shared_ptr<TDeviceSurface>& source,
                                   const TRect* rects, int count,
                                   const std::shared_ptr<TDeviceSurface>& destination,
                                   const TPoint* points) {
    auto src = std::dynamic_pointer_cast<TMemorySurface>(source);
    auto* dst = dynamic_cast<TGLSurface*>(destination.get());
    if (!src || !dst || dst->kind != TGLSurface::TextureLevel || !rects || count <= 0)
        return DevErrInvalidCall;
    const uint32_t format = src->GetDesc().format;
    if (format != dst->GetDesc().format) return DevErrInvalidCall;
    for (int i = 0; i < count; ++i) {
        const TRect r = rects[i];
        const TPoint p = points ? points[i] : TPoint{r.left, r.top};
        if (r.Empty() || !CopyFits(r, p, src->GetDesc(), dst->GetDesc())) return DevErrInvalidCall;
        const uint8_t* at = src->Bits() + PixelOffset(format, src->Pitch(), r.left, r.top);
        std::shared_ptr<TGLTexture> texture = dst->texture;
        const int level = dst->level;
        if (pending_->OnOwner()) {
            Flush();
            texture->Upload(level, p.x, p.y, r.Width(), r.Height(), at, src->Pitch());
            BindTarget();
        } else {
            // From another thread: a copy of the pixels now, the upload at the next frame.
            const int32_t rows = RowCount(format, r.Height());
            auto copy = std::make_shared<std::vector<uint8_t>>(
                at,
                at + static_cast<size_t>(rows - 1) * src->Pitch() + RowBytes(format, r.Width()));
            const int32_t pitch = src->Pitch();
            pending_->Post([texture, level, p, r, copy, pitch] {
                texture->Upload(level, p.x, p.y, r.Width(), r.Height(), copy->data(), pitch);
            });
        }
    }
    return DevOk;
}

TDeviceResult TGLDevice::UpdateTexture(const std::shared_ptr<TDeviceTexture>& source,
                                       const std::shared_ptr<TDeviceTexture>& destination) {
    auto src = std::dynamic_pointer_cast<TMemoryTexture>(source);
    auto dst = std::dynamic_pointer_cast<TGLTexture>(destination);
    if (!src || !dst || src->GetLevelDesc(0).format != dst->Format() ||
        src->GetLevelCount() < dst->GetLevelCount()) {
        return DevErrInvalidCall;
    }
    // Lower levels never written are made from level 0, so the chain is complete.
    bool lowerWritten = false;
    for (int l = 1; l < dst->GetLevelCount(); ++l)
        lowerWritten = lowerWritten || src->Level(l).Written();
    const int levels = lowerWritten ? dst->GetLevelCount() : 1;
    struct TLevelCopy {
        int32_t w, h, pitch;
        std::vector<uint8_t> bytes;
    };
    auto copies = std::make_shared<std::vector<TLevelCopy>>();
    for (int l = 0; l < levels; ++l) {
        TMemorySurface& s = src->Level(l);
        if (pending_->OnOwner()) {
            if (l == 0) Flush();
            dst->Upload(l, 0, 0, s.GetDesc().width, s.GetDesc().height, s.Bits(), s.Pitch());
        } else {
            copies->push_back(
                {s.GetDesc().width, s.GetDesc().height, s.Pitch(),
                 std::vector<uint8_t>(s.Bits(),
                                      s.Bits() + static_cast<size_t>(s.Pitch()) * s.Rows())});
        }
        s.ClearWritten();
    }
    if (pending_->OnOwner()) {
        if (!lowerWritten) dst->GenerateMipmaps();
        BindTarget();
    } else {
        pending_->Post([dst, copies, lowerWritten] {
            for (size_t l = 0; l < copies->size(); ++l) {
                const TLevelCopy& c = (*copies)[l];
                dst->Upload(static_cast<int>(l), 0, 0, c.w, c.h, c.bytes.data(), c.pitch);
            }
            if (!lowerWritten) dst->GenerateMipmaps();
        });
    }
    src->ClearDirty();
    return DevOk;
}

TDeviceResult TGLDevice::CreateVertexBuffer(uint32_t length, uint32_t, uint32_t, uint32_t,
                                            std::shared_ptr<TVertexBuffer>& out) {
    if (length == 0) return DevErrInvalidCall;
    out = std::make_shared<TGLBuffer>(pending_, length, GL_ARRAY_BUFFER);
    return DevOk;
}

TDeviceResult TGLDevice::CreateIndexBuffer(uint32_t length, uint32_t, uint32_t,
                                           std::shared_ptr<TIndexBuffer>& out) {
    if (length == 0) return DevErrInvalidCall;
    out = std::make_shared<TGLBuffer>(pending_, length, GL_ELEMENT_ARRAY_BUFFER);
    return DevOk;
}

TDeviceResult TGLDevice::SetStreamSource(int stream, const std::shared_ptr<TVertexBuffer>& buffer,
                                         uint32_t stride) {
    if (stream != 0) return DevErrInvalidCall;
    auto gl = std::dynamic_pointer_cast<TGLBuffer>(buffer);
    if (buffer && !gl) return DevErrInvalidCall;
    streamSource_ = gl;
    streamStride_ = stride;
    return DevOk;
}

TDeviceResult TGLDevice::SetIndices(const std::shared_ptr<TIndexBuffer>& buffer,
                                    uint32_t baseVertex) {
    auto gl = std::dynamic_pointer_cast<TGLBuffer>(buffer);
    if (buffer && !gl) return DevErrInvalidCall;
    indices_ = gl;
    baseVertex_ = baseVertex;
    return DevOk;
}

void TGLDevice::Attributes(uint32_t fvf, uint32_t stride, uintptr_t base) {
    uintptr_t offset = 16;
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride),
                          reinterpret_cast<void*>(base));
    if (fvf & FvfDiffuse) {
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, static_cast<GLsizei>(stride),
                              reinterpret_cast<void*>(base + offset));
        offset += 4;
    } else {
        glDisableVertexAttribArray(1);
        glVertexAttrib4f(1, 1, 1, 1, 1);
    }
    if (fvf & FvfSpecular) offset += 4;
    const uint32_t sets = (fvf >> 8) & 0xF;
    for (uint32_t i = 0; i < 3; ++i) {
        if (i < sets) {
            glEnableVertexAttribArray(2 + i);
            glVertexAttribPointer(2 + i, 2, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride),
                                  reinterpret_cast<void*>(base + offset + 8 * i));
        } else {
            glDisableVertexAttribArray(2 + i);
            glVertexAttrib2f(2 + i, 0, 0);
        }
    }
}

void TGLDevice::ApplyState() {
    glUniform2f(targetSizeLoc_, static_cast<float>(targetW_), static_cast<float>(targetH_));
    GLint colorOps[DeviceStageCount * 4], alphaOps[DeviceStageCount * 3];
    for (int s = 0; s < DeviceStageCount; ++s) {
        auto* texture = static_cast<TGLTexture*>(textures_[s].get());
        colorOps[s * 4] = static_cast<GLint>(stage_[s][TssColorOp]);
        colorOps[s * 4 + 1] = static_cast<GLint>(stage_[s][TssColorArg1]);
        colorOps[s * 4 + 2] = static_cast<GLint>(stage_[s][TssColorArg2]);
        colorOps[s * 4 + 3] = texture ? 1 : 0;
        alphaOps[s * 3] = static_cast<GLint>(stage_[s][TssAlphaOp]);
        alphaOps[s * 3 + 1] = static_cast<GLint>(stage_[s][TssAlphaArg1]);
        alphaOps[s * 3 + 2] = static_cast<GLint>(stage_[s][TssAlphaArg2]);
        glActiveTexture(GL_TEXTURE0 + s);
        glBindTexture(GL_TEXTURE_2D, texture ? texture->Name() : 0);
        const uint32_t minF = stage_[s][TssMinFilter], magF = stage_[s][TssMagFilter],
                       mip = stage_[s][TssMipFilter];
        const bool linearMin = minF == TfLinear || minF == TfAnisotropic;
        GLenum min;
        if (!texture || texture->GetLevelCount() <= 1 || mip == TfNone)
            min = linearMin ? GL_LINEAR : GL_NEAREST;
        else if (mip == TfPoint)
            min = linearMin ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
        else
            min = linearMin ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
        glSamplerParameteri(samplers_[s], GL_TEXTURE_MIN_FILTER, static_cast<GLint>(min));
        glSamplerParameteri(samplers_[s], GL_TEXTURE_MAG_FILTER,
                            magF == TfPoint ? GL_NEAREST : GL_LINEAR);
        if (context_->anisotropic) {
            glSamplerParameterf(samplers_[s], MaxAnisotropy, minF == TfAnisotropic ? 8.0f : 1.0f);
        }
        glBindSampler(s, samplers_[s]);
    }
    glActiveTexture(GL_TEXTURE0);
    glUniform4iv(colorOpLoc_, DeviceStageCount, colorOps);
    glUniform3iv(alphaOpLoc_, DeviceStageCount, alphaOps);
    if (render_[RsAlphaBlendEnable]) {
        glEnable(GL_BLEND);
        glBlendEquation(BlendEquation(render_[RsBlendOp]));
        glBlendFunc(BlendFactor(render_[RsSrcBlend]), BlendFactor(render_[RsDestBlend]));
    } else {
        glDisable(GL_BLEND);
    }
    const uint32_t mask = render_[RsColorWriteEnable];
    glColorMask(mask & WriteRed, mask & WriteGreen, mask & WriteBlue, mask & WriteAlpha);
    const bool depth = !target_ && depthBuffer_ && render_[RsZEnable];
    if (depth) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(render_[RsZWriteEnable] ? GL_TRUE : GL_FALSE);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    glScissor(viewport_.x, viewport_.y, viewport_.width, viewport_.height);
}

void TGLDevice::Flush() {
    if (batchVertices_ == 0) return;
    BindTarget();
    ApplyState();
    glBindBuffer(GL_ARRAY_BUFFER, stream_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch_.size()), batch_.data(),
                 GL_STREAM_DRAW);
    Attributes(batchFvf_, batchStride_, 0);
    glDrawArrays(batchLines_ ? GL_LINES : GL_TRIANGLES, 0, static_cast<GLsizei>(batchVertices_));
    ++drawCalls_;
    batch_.clear();
    batchVertices_ = 0;
}

TDeviceResult TGLDevice::DrawPrimitiveUP(uint32_t type, uint32_t count, const void* vertices,
                                         uint32_t stride) {
    const uint32_t n = PrimitiveVertexCount(type, count);
    if (!vertices || n == 0 || stride < 16) return DevErrInvalidCall;
    const auto* v = static_cast<const uint8_t*>(vertices);
    if (type == DevPointList) {
        Flush();
        BindTarget();
        ApplyState();
        glBindBuffer(GL_ARRAY_BUFFER, stream_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(n) * stride, v, GL_STREAM_DRAW);
        Attributes(fvf_, stride, 0);
        glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(n));
        ++drawCalls_;
        return DevOk;
    }
    const bool lines = type == DevLineList || type == DevLineStrip;
    if (lines) {
        DrawLines(type == DevLineStrip, count, v, stride);
        return DevOk;
    }
    StartBatch(false, stride);
    auto put = [&](uint32_t i) {
        batch_.insert(batch_.end(), v + static_cast<size_t>(i) * stride,
                      v + static_cast<size_t>(i + 1) * stride);
        ++batchVertices_;
    };
    // Strips and fans become lists, so that draws of one kind can share a batch.
    switch (type) {
        case DevTriangleList:
            batch_.insert(batch_.end(), v, v + static_cast<size_t>(n) * stride);
            batchVertices_ += n;
            break;
        case DevTriangleStrip:
            for (uint32_t i = 0; i < count; ++i) {
                put(i);
                put(i + 1);
                put(i + 2);
            }
            break;
        case DevTriangleFan:
            for (uint32_t i = 0; i < count; ++i) {
                put(0);
                put(i + 1);
                put(i + 2);
            }
            break;
        default:
            break;
    }
    if (batch_.size() > (4u << 20)) Flush();
    return DevOk;
}

void TGLDevice::StartBatch(bool lines, uint32_t stride) {
    if (batchVertices_ > 0 && (batchFvf_ != fvf_ || batchStride_ != stride || batchLines_ != lines))
        Flush();
    batchFvf_ = fvf_;
    batchStride_ = stride;
    batchLines_ = lines;
}

void TGLDevice::DrawLines(bool strip, uint32_t count, const uint8_t* v, uint32_t stride) {
    // Rasterisers differ at a line's ends, so a line along a row or a column
    // becomes a rectangle of exactly its pixels: the first one and not the last.
    std::vector<uint8_t> slanted;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* a = v + static_cast<size_t>(strip ? i : 2 * i) * stride;
        const uint8_t* b = a + stride;
        float pa[2], pb[2];
        std::memcpy(pa, a, sizeof pa);
        std::memcpy(pb, b, sizeof pb);
        const bool across = pa[1] == pb[1] && std::floor(pa[1]) == pa[1];
        const bool down = pa[0] == pb[0] && std::floor(pa[0]) == pa[0];
        if (!across && !down) {
            slanted.insert(slanted.end(), a, a + stride);
            slanted.insert(slanted.end(), b, b + stride);
            continue;
        }
        if (pa[0] == pb[0] && pa[1] == pb[1]) continue;
        // The pixels from a up to, not including, b, as a rectangle [lo, hi) on its axis.
        const int axis = across ? 0 : 1;
        const float lo = pa[axis] < pb[axis] ? pa[axis] - 0.5f : pb[axis] + 0.5f;
        const float hi = pa[axis] < pb[axis] ? pb[axis] - 0.5f : pa[axis] + 0.5f;
        const bool aLow = pa[axis] < pb[axis];
        const float side = pa[1 - axis];
        StartBatch(false, stride);
        auto corner = [&](float along, float off) {
            const uint8_t* from = (along == lo) == aLow ? a : b;
            const size_t at = batch_.size();
            batch_.insert(batch_.end(), from, from + stride);
            float xy[2];
            xy[axis] = along;
            xy[1 - axis] = side + off;
            std::memcpy(&batch_[at], xy, sizeof xy);
            ++batchVertices_;
        };
        corner(lo, -0.5f);
        corner(hi, -0.5f);
        corner(hi, 0.5f);
        corner(lo, -0.5f);
        corner(hi, 0.5f);
        corner(lo, 0.5f);
    }
    if (!slanted.empty()) {
        StartBatch(true, stride);
        batch_.insert(batch_.end(), slanted.begin(), slanted.end());
        batchVertices_ += static_cast<uint32_t>(slanted.size() / stride);
    }
    if (batch_.size() > (4u << 20)) Flush();
}

TDeviceResult TGLDevice::DrawPrimitive(uint32_t type, uint32_t firstVertex, uint32_t count) {
    const uint32_t n = PrimitiveVertexCount(type, count);
    if (!streamSource_ || n == 0) return DevErrInvalidCall;
    Flush();
    BindTarget();
    ApplyState();
    streamSource_->Bind();
    Attributes(fvf_, streamStride_, 0);
    glDrawArrays(Mode(type), static_cast<GLint>(firstVertex), static_cast<GLsizei>(n));
    ++drawCalls_;
    return DevOk;
}

TDeviceResult TGLDevice::DrawIndexedPrimitive(uint32_t type, uint32_t, uint32_t,
                                              uint32_t firstIndex, uint32_t count) {
    const uint32_t n = PrimitiveVertexCount(type, count);
    if (!streamSource_ || !indices_ || n == 0) return DevErrInvalidCall;
    Flush();
    BindTarget();
    ApplyState();
    streamSource_->Bind();
    Attributes(fvf_, streamStride_, 0);
    indices_->Bind();
    glDrawElementsBaseVertex(Mode(type), static_cast<GLsizei>(n), GL_UNSIGNED_SHORT,
                             reinterpret_cast<void*>(static_cast<uintptr_t>(firstIndex) * 2),
                             static_cast<GLint>(baseVertex_));
    ++drawCalls_;
    return DevOk;
}

void TGLDevice::ReadFramebuffer(GLuint fbo, int32_t w, int32_t h, uint32_t format,
                                std::vector<uint8_t>& bits, int32_t& pitch) {
    Flush();
    std::vector<uint8_t> argb(static_cast<size_t>(w) * h * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_BYTE, argb.data());
    const int unit = DeviceFormatUnitBytes(format);
    pitch = w * unit;
    bits.assign(static_cast<size_t>(pitch) * h, 0);
    const uint8_t image = ImageFormatOf(format);
    for (int32_t y = 0; y < h; ++y) {
        ConvertLine(&argb[static_cast<size_t>(y) * w * 4], &bits[static_cast<size_t>(y) * pitch],
                    FmtA8R8G8B8, w, PalNone, nullptr, image);
    }
    BindTarget();
}

void TGLDevice::ReadTexture(TGLTexture& texture, std::vector<uint8_t>& bits, int32_t& pitch) {
    Flush();
    glBindFramebuffer(GL_FRAMEBUFFER, readFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.Name(), 0);
    ReadFramebuffer(readFbo_, texture.Width(), texture.Height(), texture.Format(), bits, pitch);
}

std::shared_ptr<TGraphicsDevice> MakeDevice(std::shared_ptr<TContext> context, SDL_Window* window,
                                            const TPresentParameters& params) {
    auto device = std::make_shared<TGLDevice>(std::move(context), window, params);
    device->Init();
    return device;
}

}  // namespace gl
}  // namespace orv
