/*
 * Carries out the painter's drawing on a Direct3D 8 device with fixed-function states. For each
 * primitive, PrepareDraw rejects what lies outside the clip and sets the states of its kind,
 * UseTexture binds the image, and one of the draw methods submits the vertices. Many device calls
 * are skipped by comparing with remembered values: lastKind, lastTexture_, blendMode, writeMask
 * and viewportRect. These must match the device, so code that changes device states elsewhere has
 * to be followed by RestoreStates or ResetPainter. ResetPainter also records the state blocks and
 * creates the shared buffers that the other methods rely on.
 */
#include "engine/render/dx_painter.h"

#include <optional>
#include <utility>

#include "engine/core/exceptions.h"
#include "engine/core/log.h"
#include "engine/render/dx_common.h"
#include "engine/render/texture_formats.h"

namespace orv {
namespace {

// Called from the constructor's initializer list, so a missing manager or device raises an error
// before a reference is formed from a null pointer.
TGraphicsDevice& DeviceOf(TDxTextureMan* manager) {
    if (!manager) throw EError("Assertion failure: painter without a texture manager");
    if (!manager->DevicePtr()) throw EError("Assertion failure: painter without a device");
    return manager->Device();
}

uint32_t DevicePrimitive(uint8_t type) {
    switch (type) {
        case PrimLineList:
            return DevLineList;
        case PrimLineStrip:
            return DevLineStrip;
        case PrimTriangleFan:
            return DevTriangleFan;
        case PrimTriangleStrip:
            return DevTriangleStrip;
        case PrimTriangleList:
            return DevTriangleList;
        default:
            // Zero marks a type without a device counterpart, and DrawPrimitives draws nothing for
            // it.
            return 0;
    }
}

// The left and top edges are inclusive so that bounds without width or height still count. With a
// clip from 0 to 100, a vertical line at x = 0 touches it and one at x = 100 does not.
bool Touches(const TRect& b, const TRect& clip) {
    return !clip.Empty() && b.left < clip.right && b.right >= clip.left && b.top < clip.bottom &&
           b.bottom >= clip.top;
}

struct TBlendSetting {
    uint32_t op, src, dst;
};
// The result is source x src combined with target x dst. For ModeAlpha, a source of 200 at half
// alpha over 100 gives 100 + 50 = 150, while ModeAdd keeps the whole target and gives 200.
TBlendSetting BlendOf(uint8_t mode) {
    switch (mode) {
        case ModeAlpha:
            return {BlendOpAdd, BlendSrcAlpha, BlendInvSrcAlpha};
        case ModeAdd:
            return {BlendOpAdd, BlendSrcAlpha, BlendOne};
        case ModeSub:
            return {BlendOpSubtract, BlendSrcAlpha, BlendOne};
        case ModeMove:
            return {BlendOpAdd, BlendOne, BlendZero};
        default:
            // Placeholder for ModeNone. ApplyBlend never sends it to the device, since it returns
            // early for that mode and rewrites everything when leaving it.
            return {0, 0, 0};
    }
}

// The device's filters of a painter filter; none for FilterUnchanged.
struct TFilterSetting {
    uint32_t min, mag, mip;
};
std::optional<TFilterSetting> FilterOf(uint8_t filter) {
    switch (filter) {
        case FilterPoint:
            return TFilterSetting{TfPoint, TfPoint, TfPoint};
        case FilterBilinear:
            return TFilterSetting{TfLinear, TfLinear, TfPoint};
        case FilterTrilinear:
            return TFilterSetting{TfLinear, TfLinear, TfLinear};
        case FilterAnisotropic:
            // Only minification is anisotropic. Magnification stays linear.
            return TFilterSetting{TfAnisotropic, TfLinear, TfLinear};
        default:
            return std::nullopt;
    }
}

}  // namespace

TDXPainter8::TDXPainter8(TDxTextureMan* manager)
    : TBasicPainter(manager), device_(DeviceOf(manager)), deviceRef_(manager->DevicePtr()) {
    writeMask = 15;
    // Creates the state blocks and buffers, so it must finish before the painter is used.
    ResetPainter();
    // Without A8R8G8B8 textures there is no effect texture, and the pointer has to be tested
    // before use, as the destructor does.
    if (CurrentFormatSupport().texture[FmtA8R8G8B8]) {
        effectTexture = manager->AllocImage(256, 32, 0, 0, FmtA8R8G8B8, ReqOwnTexture, "effectTex");
    }
}

TDXPainter8::~TDXPainter8() {
    // An exception leaving a destructor would end the program, so a failure to free the image is
    // only logged.
    try {
        if (effectTexture) textureManager->FreeImage(effectTexture);
    } catch (const TBaseException& e) {
        LogLineAlways("Painter: " + e.Text());
    }
    if (texturedBlock_) device_.DeleteStateBlock(texturedBlock_);
    if (colorBlock_) device_.DeleteStateBlock(colorBlock_);
    LogLine("Painter deleted");
}

// Brings the device and the remembered values back to a known start. It can be called again: old
// state blocks are deleted first, while existing buffers are kept.
void TDXPainter8::ResetPainter() {
    if (texturedBlock_) device_.DeleteStateBlock(texturedBlock_);
    if (colorBlock_) device_.DeleteStateBlock(colorBlock_);
    texturedBlock_ = colorBlock_ = 0;
    // States set between BeginStateBlock and EndStateBlock are recorded, not applied. They take
    // effect when PrepareDraw applies the block.
    CheckResult(device_.BeginStateBlock(), "BeginStateBlock");
    device_.SetRenderState(RsLighting, 0);
    // The doubled product makes a vertex colour of 128 neutral: a texture value of 100 comes out
    // as about 100, and larger vertex values brighten it.
    device_.SetTextureStageState(0, TssColorOp, TopModulate2x);
    device_.SetTextureStageState(0, TssColorArg1, TaDiffuse);
    device_.SetTextureStageState(0, TssColorArg2, TaTexture);
    device_.SetTextureStageState(0, TssAlphaOp, TopModulate);
    device_.SetTextureStageState(0, TssAlphaArg1, TaDiffuse);
    device_.SetTextureStageState(0, TssAlphaArg2, TaTexture);
    // Part of the block, so each time it is applied the texture of stage 1 is unbound. A second
    // texture therefore has to be set after PrepareDraw.
    device_.SetTexture(1, nullptr);
    CheckResult(device_.EndStateBlock(texturedBlock_), "EndStateBlock");
    CheckResult(device_.BeginStateBlock(), "BeginStateBlock");
    device_.SetRenderState(RsLighting, 0);
    device_.SetTextureStageState(0, TssColorOp, TopDisable);
    device_.SetTextureStageState(0, TssColorArg1, TaDiffuse);
    device_.SetTextureStageState(0, TssAlphaOp, TopSelectArg1);
    device_.SetTextureStageState(0, TssAlphaArg1, TaDiffuse);
    // Applying this block unbinds the texture of stage 0, which is why PrepareDraw then forgets
    // lastTexture_.
    device_.SetTexture(0, nullptr);
    CheckResult(device_.EndStateBlock(colorBlock_), "EndStateBlock");

    blendMode = ModeNone;
    // Forced, because the device's blend states are unknown here and comparing with the old mode
    // could leave some of them unset.
    ApplyBlend(ModeAlpha, true);
    blendMode = ModeAlpha;
    SetTexMode(0, OpModulate2X, OpModulate, FilterBilinear);
    device_.SetRenderState(RsColorWriteEnable, 15);
    writeMask = 15;
    maskDepth = 0;

    if (!partbuf_) {
        CheckResult(device_.CreateVertexBuffer(VertexBufferBytes, UsageWriteOnly | UsageDynamic,
                                               FvfTextured, PoolManaged, partbuf_),
                    "Create VB partbuf");
    }
    if (!partind_) {
        CheckResult(
            device_.CreateIndexBuffer(QuadIndexBytes, UsageWriteOnly, PoolManaged, partind_),
            "Create IB partind");
        uint8_t* data = nullptr;
        CheckResult(partind_->Lock(0, QuadIndexBytes, &data, LockNoSysLock), "Lock IB partind");
        // Each quad of four vertices becomes two triangles that share its first and third corner:
        // quad 2 gives 8, 9, 10 and 8, 10, 11. The largest index is 4 x 4999 + 3 = 19999, which
        // fits in 16 bits. The 30000 indices take 60000 bytes, so QuadIndexBytes must not be
        // smaller.
        for (uint32_t k = 0; k < 5000; ++k) {
            const uint16_t q = static_cast<uint16_t>(4 * k);
            const uint16_t idx[6] = {q, static_cast<uint16_t>(q + 1), static_cast<uint16_t>(q + 2),
                                     q, static_cast<uint16_t>(q + 2), static_cast<uint16_t>(q + 3)};
            for (int i = 0; i < 6; ++i) {
                // Writes the low byte first: index 300 is stored as 0x2C, 0x01.
                data[(k * 6 + i) * 2] = static_cast<uint8_t>(idx[i]);
                data[(k * 6 + i) * 2 + 1] = static_cast<uint8_t>(idx[i] >> 8);
            }
        }
        partind_->Unlock();
    }
    if (!bandind_) {
        CheckResult(device_.CreateIndexBuffer(BandIndexBytes, UsageWriteOnly | UsageDynamic,
                                              PoolManaged, bandind_),
                    "Create IB bandind");
    }
    ReadViewport();
    // With all three rectangles equal, the first primitive needs no viewport change.
    screenRect = clipRect = viewportRect;
    // Kind 0 matches no primitive, so the next PrepareDraw is sure to apply its state block.
    lastKind = 0;
    lastTexture_.reset();
    curTarget = nullptr;
    clipCount = 0;
    targetCount = 0;
    textBlock = false;
    effectTexturesAllowed = CurrentFormatSupport().texture[FmtA8R8G8B8];
}

void TDXPainter8::BeginPaint(TTexture* target) {
    // An outer paint may have a scene open. It is ended here so that the base class does its work
    // between scenes.
    if (sceneOpen_) {
        device_.EndScene();
        sceneOpen_ = false;
    }
    try {
        TBasicPainter::BeginPaint(target);
    } catch (...) {
        // If the base class throws while an outer paint is still active, a scene is opened again
        // so that paint can continue. The exception then goes on to the caller.
        if (paintDepth > 0 && device_.BeginScene() >= 0) sceneOpen_ = true;
        throw;
    }
    // The flag is set only when BeginScene succeeds, which keeps each EndScene matched to a scene
    // that was really opened.
    if (device_.BeginScene() >= 0) sceneOpen_ = true;
}

void TDXPainter8::EndPaint() {
    if (sceneOpen_) {
        device_.EndScene();
        sceneOpen_ = false;
    }
    TBasicPainter::EndPaint();
    // paintDepth is read after the base call. If a paint is still in progress, it gets a new scene
    // for the rest of its drawing.
    if (paintDepth > 0 && device_.BeginScene() >= 0) sceneOpen_ = true;
}

void TDXPainter8::SetDefaultRenderTarget() {
    // Pending text has to be drawn before the switch, or it would land on the new target.
    FlushText();
    std::shared_ptr<TDeviceSurface> back, depth;
    CheckResult(device_.GetBackBuffer(0, back), "GetBackBuffer");
    const TDXCommon* layer = GraphicsLayer();
    // Without a depth buffer depth stays null, and the back buffer is set with no depth surface.
    if (layer && layer->Info().depthBuffer) device_.GetDepthStencilSurface(depth);
    CheckResult(device_.SetRenderTarget(back, depth), "SetRenderTarget");
    // The offsets must be set before ReadViewport, which subtracts them.
    targetOffsetX = screenOffsetX;
    targetOffsetY = screenOffsetY;
    ReadViewport();
    clipRect = screenRect;
    curTarget = nullptr;
}

void TDXPainter8::SetRenderTarget(TTexture* target) {
    // Checked before anything changes, so a refused image leaves the current target and pending
    // text alone.
    if (!target || !(target->flags & TexRenderTargetUsable)) {
        throw EError("Assertion failure: the image is not usable as render target");
    }
    FlushText();
    textureManager->MakeOnline(target);
    auto* image = dynamic_cast<TDxTexture*>(target);
    if (!image) throw EError("Assertion failure: the image is not usable as render target");
    image->SetAsRenderTarget();
    // Images have their origin at their own corner, so the screen offset does not apply to them.
    targetOffsetX = targetOffsetY = 0;
    ReadViewport();
    clipRect = viewportRect;
    curTarget = target;
}

// Converts the device's viewport to painter coordinates. With a target offset of 240, a viewport
// starting at x = 240 becomes a rectangle starting at 0.
void TDXPainter8::ReadViewport() {
    TViewport v;
    device_.GetViewport(v);
    viewportRect =
        TRect{v.x, v.y, v.x + v.width, v.y + v.height}.Offset(-targetOffsetX, -targetOffsetY);
}

void TDXPainter8::Clear(TColor color, int32_t stencil, float z) {
    // The whole target is cleared, whatever clipping rectangle is in force: the
    // device clears its viewport, so the viewport covers the target for the clear.
    int32_t w, h;
    if (curTarget) {
        w = curTarget->width;
        h = curTarget->height;
    } else {
        std::shared_ptr<TDeviceSurface> back;
        device_.GetBackBuffer(0, back);
        const TSurfaceDesc d = back ? back->GetDesc() : TSurfaceDesc{};
        w = d.width;
        h = d.height;
    }
    const TViewport full{0, 0, w, h, 0, 1};
    if (device_.SetViewport(full) >= 0) {
        // Updated only if the device accepted the viewport. When this rectangle differs from
        // clipRect, the next PrepareDraw sets the clipping viewport again.
        viewportRect = TRect{0, 0, w, h}.Offset(-targetOffsetX, -targetOffsetY);
    }
    uint32_t flags = ClearTarget;
    const TDXCommon* layer = GraphicsLayer();
    const bool depth = layer && layer->Info().depthBuffer;
    // A negative z leaves the depth buffer's contents alone. In that case, or without a depth
    // buffer, depth testing is switched off as well.
    if (z >= 0 && depth)
        flags |= ClearZBuffer;
    else
        device_.SetRenderState(RsZEnable, 0);
    // A negative stencil value means that the stencil is not to be cleared.
    if (layer && layer->Info().stencilBits > 0 && stencil >= 0) flags |= ClearStencil;
    device_.Clear(0, nullptr, flags, color, z < 0 ? 1.0f : z,
                  static_cast<uint32_t>(stencil < 0 ? 0 : stencil));
}

// Sends only the states that differ between blendMode and the new mode: from ModeAlpha to ModeAdd
// just the target factor changes. Callers must therefore update blendMode after this call, not
// before.
void TDXPainter8::ApplyBlend(uint8_t mode, bool force) {
    if (mode == ModeNone) {
        // The operation and factors stay as they are on the device. Leaving ModeNone later sends
        // all of them again, so they cannot be stale.
        device_.SetRenderState(RsAlphaBlendEnable, 0);
        return;
    }
    const TBlendSetting next = BlendOf(mode);
    const TBlendSetting prev = BlendOf(blendMode);
    const bool all = force || blendMode == ModeNone;
    if (mode == ModeAlpha || all) device_.SetRenderState(RsAlphaBlendEnable, 1);
    if (all || prev.op != next.op) device_.SetRenderState(RsBlendOp, next.op);
    if (all || prev.src != next.src) device_.SetRenderState(RsSrcBlend, next.src);
    if (all || prev.dst != next.dst) device_.SetRenderState(RsDestBlend, next.dst);
}

void TDXPainter8::SetMode(uint8_t mode) {
    if (mode == blendMode) return;
    // Refuses unknown modes before any state changes, so BlendOf's zeros cannot reach the device
    // as factors.
    if (mode != ModeNone && mode != ModeAlpha && mode != ModeAdd && mode != ModeSub &&
        mode != ModeMove) {
        throw EWarning("Blending mode not supported");
    }
    ApplyBlend(mode, false);
    blendMode = mode;
}

void TDXPainter8::SetTexMode(uint8_t stage, uint8_t color, uint8_t alpha, uint8_t filter) {
    const int s = stage;
    if (const std::optional<TFilterSetting> f = FilterOf(filter)) {
        device_.SetTextureStageState(s, TssMinFilter, f->min);
        device_.SetTextureStageState(s, TssMagFilter, f->mag);
        device_.SetTextureStageState(s, TssMipFilter, f->mip);
    }
    // Only the filter of stage 0 is remembered, and RestoreStates passes it back to this method.
    if (filter != FilterUnchanged && s == 0) filterMode = filter;
    // Colour and alpha use the same operations and differ only in the states they write, so one
    // lambda serves both. An unlisted value, such as OpUnchanged, writes nothing.
    auto op = [&](uint8_t value, uint32_t opState, uint32_t arg1State, uint32_t arg2State) {
        switch (value) {
            case OpDisable:
                device_.SetTextureStageState(s, opState, TopDisable);
                break;
            case OpKeep:
                device_.SetTextureStageState(s, opState, TopSelectArg1);
                device_.SetTextureStageState(s, arg1State, TaCurrent);
                break;
            case OpReplace:
                device_.SetTextureStageState(s, opState, TopSelectArg1);
                device_.SetTextureStageState(s, arg1State, TaTexture);
                break;
            case OpModulate:
            case OpModulate2X:
            case OpAdd:
                device_.SetTextureStageState(s, opState,
                                             value == OpModulate ? TopModulate
                                             : value == OpAdd    ? TopAdd
                                                                 : TopModulate2x);
                // On stage 0 the current value is the vertex colour. On later stages it is the
                // result of the stage before.
                device_.SetTextureStageState(s, arg1State, TaCurrent);
                device_.SetTextureStageState(s, arg2State, TaTexture);
                break;
            default:
                break;
        }
    };
    op(color, TssColorOp, TssColorArg1, TssColorArg2);
    // OpDisable for alpha leaves the alpha states as they are, whereas for colour it really
    // disables the stage.
    if (alpha != OpDisable) op(alpha, TssAlphaOp, TssAlphaArg1, TssAlphaArg2);
    // The next primitive applies its kind's states again over the changed operations.
    if (s == 0 && (color != OpUnchanged || alpha > OpDisable)) lastKind = 0;
}

void TDXPainter8::SetMask(bool rgb, bool alpha) {
    // Each SetMask needs a matching ResetMask. At most 15 masks can be saved at a time.
    if (maskDepth >= 15) throw EError("Assertion failure: too many saved write masks");
    maskStack[maskDepth++] = writeMask;
    // Red, green and blue are bits 1, 2 and 4, and alpha is 8: colour alone gives 7, alpha alone 8
    // and both 15.
    const int mask = rgb && alpha ? 15 : rgb ? 7 : alpha ? 8 : 0;
    if (mask != writeMask) device_.SetRenderState(RsColorWriteEnable, static_cast<uint32_t>(mask));
    writeMask = mask;
}

void TDXPainter8::ResetMask() {
    if (maskDepth <= 0) throw EError("Assertion failure: no saved write mask");
    const int mask = maskStack[--maskDepth];
    if (mask != writeMask)
        device_.SetRenderState(RsColorWriteEnable, static_cast<uint32_t>(mask < 0 ? 15 : mask));
    writeMask = mask;
}

// Brings the device back in line after its states were changed behind the painter. Blend and
// filter are sent again at once, while texture, primitive kind and write mask are marked unknown
// so that later calls set them.
void TDXPainter8::RestoreStates() {
    ApplyBlend(blendMode, true);
    SetTexMode(0, OpUnchanged, OpUnchanged, filterMode);
    device_.SetTextureStageState(1, TssColorOp, TopDisable);
    // No real mask equals -1, so the next SetMask always reaches the device.
    writeMask = -1;
    lastTexture_.reset();
    lastKind = 0;
    ReadViewport();
}

// Returns false when the primitive lies outside the clip, before any device state is touched, and
// the caller can then skip the drawing. Otherwise the states of the kind and the clipping viewport
// are in place on return.
bool TDXPainter8::PrepareDraw(uint8_t kind, const TRect& given) {
    // Lines drawn right to left or upwards give their bounds the other way round.
    TRect bounds = given;
    if (bounds.left > bounds.right) std::swap(bounds.left, bounds.right);
    if (bounds.top > bounds.bottom) std::swap(bounds.top, bounds.bottom);
    if (!Touches(bounds, clipRect)) return false;
    if (kind < KindTextured || kind > KindTextureAlpha)
        throw EError("Assertion failure: primitive kind outside 1..4");
    if (kind != lastKind) {
        switch (kind) {
            case KindTextured:
                // The two kinds share a state block and vertex format and differ in two colour
                // states, so switching between them sends just those.
                if (lastKind == KindTextureAlpha) {
                    device_.SetTextureStageState(0, TssColorOp, TopModulate2x);
                    device_.SetTextureStageState(0, TssColorArg2, TaTexture);
                } else {
                    device_.ApplyStateBlock(texturedBlock_);
                    device_.SetVertexShader(FvfTextured);
                }
                break;
            case KindColored:
                device_.ApplyStateBlock(colorBlock_);
                device_.SetVertexShader(FvfColored);
                // The block has unbound the texture, so the remembered one must not let UseTexture
                // skip its next binding.
                lastTexture_.reset();
                break;
            case KindMultiTextured:
                device_.ApplyStateBlock(texturedBlock_);
                device_.SetVertexShader(FvfMultiTextured);
                break;
            case KindTextureAlpha:
                if (lastKind != KindTextured) {
                    device_.ApplyStateBlock(texturedBlock_);
                    device_.SetVertexShader(FvfTextured);
                }
                // Both arguments are now the vertex colour, so the colour is doubled, 100 giving
                // 200, and the texture contributes only its alpha.
                device_.SetTextureStageState(0, TssColorOp, TopAdd);
                device_.SetTextureStageState(0, TssColorArg2, TaDiffuse);
                break;
        }
        lastKind = kind;
    }
    // Clipping is done with the viewport, which is in device coordinates, so the target offset is
    // added back.
    if (!(clipRect == viewportRect)) {
        const TRect r = clipRect.Offset(targetOffsetX, targetOffsetY);
        const TViewport v{r.left, r.top, r.Width(), r.Height(), 0, 1};
        if (device_.SetViewport(v) < 0) {
            LogLine("VP failed: " + std::to_string(v.x) + "," + std::to_string(v.y) + "," +
                    std::to_string(v.width) + "," + std::to_string(v.height));
        }
        // Stored even when the device refused the viewport, so the failure is logged once and not
        // again for each primitive under the same clip.
        viewportRect = clipRect;
    }
    return true;
}

void TDXPainter8::UseTexture(TTexture* texture, int stage) {
    auto* image = dynamic_cast<TDxTexture*>(texture);
    if (image && stage == 0) {
        auto* managed = dynamic_cast<TDxManagedTexture*>(image);
        const bool online = managed ? managed->online : true;
        // Binding is skipped only if the image is online and its texture is the one already bound.
        // An offline image must pass through MakeOnline even when the pointers match.
        if (online && image->texture && image->texture == lastTexture_) return;
        textureManager->MakeOnline(image);
        // Read from the image after MakeOnline, so that the binding and lastTexture_ use the
        // texture it has at that point.
        device_.SetTexture(0, image->texture);
        lastTexture_ = image->texture;
    } else if (image) {
        // Other stages have no remembered texture and are bound on every call.
        textureManager->MakeOnline(image);
        device_.SetTexture(stage, image->texture);
    } else {
        device_.SetTexture(stage, nullptr);
        if (stage == 0) lastTexture_.reset();
    }
}

// Here count is the number of primitives, not vertices, and the vertices are read straight from
// the caller's memory.
void TDXPainter8::DrawPrimitives(uint8_t type, int count, const void* vertices, int stride) {
    const uint32_t t = DevicePrimitive(type);
    if (!t || count <= 0) return;
    device_.DrawPrimitiveUP(t, static_cast<uint32_t>(count), vertices,
                            static_cast<uint32_t>(stride));
}

void TDXPainter8::DrawBufferedPrimitives(uint8_t type, int count, int firstVertex, bool bind,
                                         int stride) {
    // Binding happens before the checks, so a call with a count of 0 can be used just to bind the
    // buffer. With bind false, the stream set earlier must still be in place.
    if (bind) device_.SetStreamSource(0, partbuf_, static_cast<uint32_t>(stride));
    if ((type != PrimLineList && type != PrimTriangleList) || count <= 0) return;
    device_.DrawPrimitive(DevicePrimitive(type), static_cast<uint32_t>(firstVertex),
                          static_cast<uint32_t>(count));
}

void TDXPainter8::DrawIndexedPrimitives(uint8_t type, bool bind, uint8_t indexKind, int stride,
                                        int lowestIndex, int vertexCount, int firstIndex,
                                        int count) {
    if (bind) device_.SetStreamSource(0, partbuf_, static_cast<uint32_t>(stride));
    // Any other index kind keeps the index buffer that is already set. Quad indices refer to
    // groups of four vertices in partbuf_.
    if (indexKind == BufferQuadIndices)
        device_.SetIndices(partind_, 0);
    else if (indexKind == BufferBandIndices)
        device_.SetIndices(bandind_, 0);
    if (type != PrimTriangleList || count <= 0) return;
    device_.DrawIndexedPrimitive(DevTriangleList, static_cast<uint32_t>(lowestIndex),
                                 static_cast<uint32_t>(vertexCount),
                                 static_cast<uint32_t>(firstIndex), static_cast<uint32_t>(count));
}

// The caller must release the buffer through UnlockBuffer with the same kind before drawing from
// it. Other kinds, including the fixed quad indices, are not locked and give a null pointer.
void* TDXPainter8::LockBuffer(uint8_t kind, uint32_t offset, uint32_t size) {
    uint8_t* data = nullptr;
    if (kind == BufferVertices) {
        CheckResult(partbuf_->Lock(offset, size, &data, LockNoSysLock), "Lock vertbuf");
    } else if (kind == BufferBandIndices) {
        CheckResult(bandind_->Lock(offset, size, &data, LockNoSysLock), "Lock bandind");
    }
    return data;
}

void TDXPainter8::UnlockBuffer(uint8_t kind) {
    if (kind == BufferVertices)
        partbuf_->Unlock();
    else if (kind == BufferBandIndices)
        bandind_->Unlock();
}

}  // namespace orv
