// The OpenGL device: its back buffer and render targets, presenting, states
// and state blocks, textures, surfaces and buffers, and reading pixels back.
#include "engine/platform/gl/gl_device_impl.h"
#include "engine/platform/gl/gl_shaders.h"
#include "engine/render/device_sizes.h"
#include "engine/render/image.h"
#include "engine/render/pixel_convert.h"
#include "engine/render/texture_formats.h"

namespace orv::gl {

// Draws into a back buffer texture of its own or a render target texture, and copies the back
// buffer to the window in Present. State setters compare a new value with the stored one and call
// Flush before changing it, so queued primitives are still drawn with the old state; while a state
// block is recorded they only note the value, and ApplyStateBlock later replays it through the
// same setters. GL work belongs to the thread that constructs the device: CopyRects and
// UpdateTexture called elsewhere copy the pixels and post the upload to pending_, which Present,
// Reset and the destructor run.
TGLDevice::TGLDevice(std::shared_ptr<TContext> context, SDL_Window* window,
                     const TPresentParameters& params)
    : context_(std::move(context)), window_(window), params_(params) {
    // From here on OnOwner tells this thread from the others, and with it whether an upload runs
    // at once or is posted.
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
        // Only stage 0 is active at first: it multiplies texture and current colour and takes
        // alpha from the texture alone, while the later stages are disabled.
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

// The context must already be current in the calling thread, as everything here is made through GL
// at once. It must run once before any other use, since the shader program, framebuffers and back
// buffer do not exist until then.
void TGLDevice::Init() {
    program_ = BuildShaderProgram();
    glUseProgram(program_);
    targetSizeLoc_ = glGetUniformLocation(program_, "uTargetSize");
    colorOpLoc_ = glGetUniformLocation(program_, "uColorOp");
    alphaOpLoc_ = glGetUniformLocation(program_, "uAlphaOp");
    // glUniform1i writes to the program in use, so glUseProgram has to come first. Each sampler is
    // tied to the texture unit of the same number.
    glUniform1i(glGetUniformLocation(program_, "uTex0"), 0);
    glUniform1i(glGetUniformLocation(program_, "uTex1"), 1);
    glUniform1i(glGetUniformLocation(program_, "uTex2"), 2);
    glGenVertexArrays(1, &vao_);
    // A core profile context has no usable default vertex array, so this one is bound before any
    // vertex setup or draw.
    glBindVertexArray(vao_);
    glGenBuffers(1, &stream_);
    glGenSamplers(DeviceStageCount, samplers_);
    glGenFramebuffers(1, &targetFbo_);
    glGenFramebuffers(1, &readFbo_);
    // The scissor test stays on for the device's whole life because Clear limits itself through
    // glScissor; Present switches it off only while it copies to the window.
    glEnable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    int32_t w = params_.backBufferWidth, h = params_.backBufferHeight;
    // One missing dimension replaces both: 800 by 0 takes the window's full drawable size, not 800
    // by its height. The result is written back to params_, so the stored size is the real one.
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
    // The context is released last, since every deletion above needs it current.
    SDL_GL_MakeCurrent(window_, nullptr);
}

// Replaces the back buffer, its depth buffer and their surfaces, for both Init and Reset. On
// return the back buffer is the bound target and the viewport covers it.
void TGLDevice::MakeBackBuffer(int32_t w, int32_t h, bool depth) {
    if (backFbo_) glDeleteFramebuffers(1, &backFbo_);
    if (backTexture_) glDeleteTextures(1, &backTexture_);
    if (depthBuffer_) glDeleteRenderbuffers(1, &depthBuffer_);
    // Zeroed because a new depth buffer is not always made: Clear and the destructor take a
    // non-zero name to mean that one exists.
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
    // The surface is held by the device and its callback refers back to the device. A shared
    // pointer here would form a ring and neither would be freed; with a weak one, reading a
    // surface that outlived the device leaves the output as it was.
    std::weak_ptr<TGLDevice> self = weak_from_this();
    backSurface_->readBack = [self, w, h](std::vector<uint8_t>& bits, int32_t& pitch) {
        if (auto d = self.lock())
            d->ReadFramebuffer(d->backFbo_, w, h, DevFmtX8R8G8B8, bits, pitch);
    };
    // Dropped even when no depth buffer follows, so that GetDepthStencilSurface then answers
    // DevErrNotFound instead of handing out the former surface.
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
    // glClear obeys the scissor box and the colour mask left by earlier drawing, so both are
    // opened first; otherwise part of the new colour storage would keep undefined contents.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | (depth ? GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT : 0));
}

// An empty target_ means the back buffer. All render target textures share targetFbo_, so the
// texture is attached again on each call, and only as colour: a texture target has no depth
// buffer. The GL viewport spans the whole target, whatever viewport_ holds.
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
    // Queued primitives and posted uploads are finished while the old window and back buffer are
    // still in place.
    Flush();
    pending_->Run();
    // The host may present into a new window from now on (one made with SDL_WINDOW_OPENGL).
    if (params.deviceWindow && params.deviceWindow != window_) {
        auto* next = static_cast<SDL_Window*>(params.deviceWindow);
        // A failure returns before window_, params_ or the back buffer change and before lost_ is
        // cleared, so a lost device stays lost and Reset can be called again.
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

// Puts the back buffer on the window and binds the current target again, so drawing can go on as
// before. The back buffer itself is only read, and keeps its picture.
TDeviceResult TGLDevice::Present(const TRect* destination) {
    Flush();
    pending_->Run();
    lastFrameDrawCalls_ = drawCalls_;
    drawCalls_ = 0;
    // Tested only after the queue has been run and the draw counter moved on, so work posted by
    // other threads does not pile up while the device is lost.
    if (lost_) return DevErrDeviceLost;
    int32_t ww = 0, wh = 0;
    SDL_GL_GetDrawableSize(window_, &ww, &wh);
    const TRect dest = destination ? *destination : TRect{0, 0, ww, wh};
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, backFbo_);
    // Both the clear and the blit are cut by the scissor box, which may still hold a small
    // rectangle from the last Clear.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, ww, wh);
    // The whole window is cleared to black first, so the border around a smaller destination does
    // not show old frames.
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

// Accepts the back buffer or level 0 of a render target texture. A null target fails the cast and
// is refused, and the depth surface argument is ignored.
TDeviceResult TGLDevice::SetRenderTarget(const std::shared_ptr<TDeviceSurface>& target,
                                         const std::shared_ptr<TDeviceSurface>&) {
    auto* surface = dynamic_cast<TGLSurface*>(target.get());
    if (!surface) return DevErrInvalidCall;
    // The kind is tested first because back buffer and depth surfaces are made with a null
    // texture, which must not be followed.
    if (surface->kind == TGLSurface::TextureLevel &&
        (!surface->texture->IsRenderTarget() || surface->level != 0)) {
        return DevErrInvalidCall;
    }
    if (surface->kind == TGLSurface::DepthBuffer) return DevErrInvalidCall;
    // Flushed only after all checks have passed and before target_ changes, so queued primitives
    // reach the target they were meant for.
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
    // A new target always starts with a viewport over its full size; a smaller one has to be set
    // again afterwards.
    viewport_ = {0, 0, targetW_, targetH_, 0, 1};
    return DevOk;
}

// Clears the parts of the given rectangles that lie inside the viewport, or the whole viewport
// when there are none. Primitives queued earlier are drawn first, so the clear covers them rather
// than the other way round.
TDeviceResult TGLDevice::Clear(int count, const TRect* rects, uint32_t flags, uint32_t color,
                               float z, uint32_t stencil) {
    Flush();
    BindTarget();
    const TRect vp{viewport_.x, viewport_.y, viewport_.x + viewport_.width,
                   viewport_.y + viewport_.height};
    // glClear honours the write masks, so a mask left by drawing would make it skip channels,
    // depth or stencil bits.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    // The colour is packed as ARGB: 0x80FF4000 gives red 1, green 64/255 or about 0.25, blue 0 and
    // alpha 128/255 or about 0.5.
    glClearColor(((color >> 16) & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f,
                 (color & 0xFF) / 255.0f, ((color >> 24) & 0xFF) / 255.0f);
    glClearDepth(z);
    glClearStencil(static_cast<GLint>(stencil));
    GLbitfield bits = 0;
    if (flags & ClearTarget) bits |= GL_COLOR_BUFFER_BIT;
    // Depth and stencil exist only with the back buffer. For a texture target these flags are
    // dropped without an error.
    const bool depth = !target_ && depthBuffer_;
    if ((flags & ClearZBuffer) && depth) bits |= GL_DEPTH_BUFFER_BIT;
    if ((flags & ClearStencil) && depth) bits |= GL_STENCIL_BUFFER_BIT;
    const int n = rects && count > 0 ? count : 1;
    for (int i = 0; i < n; ++i) {
        // With a viewport from 100 to 300 on both axes, a rectangle from 0 to 150 shrinks to 50 by
        // 50 pixels at 100, 100. One wholly outside is empty and skipped. The y values need no
        // flip, since row 0 is the top row here.
        const TRect r = rects && count > 0 ? rects[i].Intersect(vp) : vp;
        if (r.Empty()) continue;
        glScissor(r.left, r.top, r.Width(), r.Height());
        glClear(bits);
    }
    return DevOk;
}

// The viewport cannot be part of a state block, so the call is refused while one is recorded. It
// must have a size and lie fully inside the current target: on one 640 wide, x 600 with width 50
// ends at 650 and is refused, leaving the old viewport.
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

// While recording, the value goes into the block alone and the live state stays as it is.
// Otherwise a value equal to the stored one returns early, which spares a flush and keeps queued
// primitives together; a state never set before counts as changed.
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
    // Checked before the recording branch, so a block never holds a stage outside the arrays.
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
    // Null is allowed and leaves the stage without a texture. Any texture that is not a TGLTexture
    // is refused before it can be stored or recorded.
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
    // Refused while recording, because the setters below would then add the block's values to the
    // one being recorded instead of applying them.
    if (!found || blocks_.Recording()) return DevErrInvalidCall;
    // Values are replayed in recorded order, and those already in force cost no flush. The
    // setters' results can be dropped: stages and textures were checked when they were recorded.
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

// Only PoolDefault gives a GL texture. Any other pool gives a TMemoryTexture, which UpdateTexture
// takes as its source. The size limit of the context holds for both, and a format without a unit
// size is refused.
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
    // A render target gets a single level whatever was asked for, as SetRenderTarget accepts level
    // 0 only.
    const int count = rt ? 1 : MipLevelCount(width, height, levels);
    auto texture =
        std::make_shared<TGLTexture>(pending_, width, height, count, usage, format, storage);
    if (rt) {
        // Weak, so a texture kept after the device does not keep the device alive; reading it back
        // then leaves the output untouched.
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

// Copies rectangles from a memory surface into one level of a GL texture. Formats must be equal,
// as nothing is converted. Each rectangle is checked just before its copy, so when the third of
// five is bad, the first two have already been uploaded or posted.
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
        // Without points each rectangle lands at the position it has in the source.
        const TPoint p = points ? points[i] : TPoint{r.left, r.top};
        if (r.Empty() || !CopyFits(r, p, src->GetDesc(), dst->GetDesc())) return DevErrInvalidCall;
        const uint8_t* at = src->Bits() + PixelOffset(format, src->Pitch(), r.left, r.top);
        // Texture and level are taken by value for the posted task, and the shared pointer keeps
        // the texture alive until the upload has run, even if the caller lets go of the surface.
        std::shared_ptr<TGLTexture> texture = dst->texture;
        const int level = dst->level;
        if (pending_->OnOwner()) {
            Flush();
            texture->Upload(level, p.x, p.y, r.Width(), r.Height(), at, src->Pitch());
            BindTarget();
        } else {
            // From another thread: a copy of the pixels now, the upload at the next frame.
            const int32_t rows = RowCount(format, r.Height());
            // The last row counts only its own bytes: 4 rows of 10 four-byte pixels at a pitch of
            // 256 need 3 * 256 + 40 = 808 bytes. Four full pitches could read past the end of the
            // source when the rectangle starts right of its left edge.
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

// Uploads a memory texture into a GL texture of the same format. The source may have more levels
// than the destination, but not fewer.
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
    // One written lower level is enough to copy them all. With only level 0 written, a nine-level
    // texture uploads one level and has the other eight generated.
    const int levels = lowerWritten ? dst->GetLevelCount() : 1;
    struct TLevelCopy {
        int32_t w, h, pitch;
        std::vector<uint8_t> bytes;
    };
    // Shared, so the posted task can be copied without copying the pixels, and they live until it
    // has run.
    auto copies = std::make_shared<std::vector<TLevelCopy>>();
    for (int l = 0; l < levels; ++l) {
        TMemorySurface& s = src->Level(l);
        if (pending_->OnOwner()) {
            // One flush before the first upload is enough: primitives that use the old picture are
            // drawn, and nothing is queued between the levels.
            if (l == 0) Flush();
            dst->Upload(l, 0, 0, s.GetDesc().width, s.GetDesc().height, s.Bits(), s.Pitch());
        } else {
            copies->push_back(
                {s.GetDesc().width, s.GetDesc().height, s.Pitch(),
                 std::vector<uint8_t>(s.Bits(),
                                      s.Bits() + static_cast<size_t>(s.Pitch()) * s.Rows())});
        }
        // Cleared after the level is copied, so the next update decides afresh whether lower
        // levels were written.
        s.ClearWritten();
    }
    if (pending_->OnOwner()) {
        if (!lowerWritten) dst->GenerateMipmaps();
        BindTarget();
    } else {
        pending_->Post([dst, copies, lowerWritten] {
            // The copies were added from level 0 upwards, so the index is the level. All levels
            // travel in one task, so the texture is not left with half of its update between two
            // runs.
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
    // The buffer gets pending_ too, so that its release can come from another thread or after the
    // device has gone.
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
    // A null buffer is allowed and clears the source; only a buffer of another class is an error.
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

// Reads a framebuffer as 32-bit pixels and converts them line by line to the wanted format. Rows
// come out top first without a flip, because row 0 of the device's targets is the top one.
void TGLDevice::ReadFramebuffer(GLuint fbo, int32_t w, int32_t h, uint32_t format,
                                std::vector<uint8_t>& bits, int32_t& pitch) {
    Flush();
    std::vector<uint8_t> argb(static_cast<size_t>(w) * h * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    // Rows must follow each other without padding, as argb has room for exactly w * 4 bytes each.
    // At an alignment of 8, a width of 3 would take 16 bytes per row instead of 12 and run past
    // the end.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_BYTE, argb.data());
    const int unit = DeviceFormatUnitBytes(format);
    // The output is tightly packed: 100 pixels of a two-byte format give a pitch of 200.
    pitch = w * unit;
    bits.assign(static_cast<size_t>(pitch) * h, 0);
    const uint8_t image = ImageFormatOf(format);
    for (int32_t y = 0; y < h; ++y) {
        ConvertLine(&argb[static_cast<size_t>(y) * w * 4], &bits[static_cast<size_t>(y) * pitch],
                    FmtA8R8G8B8, w, PalNone, nullptr, image);
    }
    // The read above changed the framebuffer binding, so the current target is bound again for the
    // next draw.
    BindTarget();
}

void TGLDevice::ReadTexture(TGLTexture& texture, std::vector<uint8_t>& bits, int32_t& pitch) {
    // Flushed before readFbo_ is bound. The flush inside ReadFramebuffer then finds nothing to
    // draw; otherwise queued primitives could be drawn into the texture being read.
    Flush();
    glBindFramebuffer(GL_FRAMEBUFFER, readFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.Name(), 0);
    ReadFramebuffer(readFbo_, texture.Width(), texture.Height(), texture.Format(), bits, pitch);
}

std::shared_ptr<TGraphicsDevice> MakeDevice(std::shared_ptr<TContext> context, SDL_Window* window,
                                            const TPresentParameters& params) {
    auto device = std::make_shared<TGLDevice>(std::move(context), window, params);
    // Init comes after the shared pointer exists because MakeBackBuffer calls weak_from_this:
    // inside the constructor that would be empty, and the back buffer could never be read back.
    device->Init();
    return device;
}

}  // namespace orv::gl
