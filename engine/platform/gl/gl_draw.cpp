// How primitives reach GL: the texture stages and render states applied to the
// program and GL, vertex attributes from the vertex format, primitives drawn
// from memory batched into one GL draw while no state changes, and lines along
// a row or a column drawn as rectangles of exactly their pixels.
#include <cmath>
#include <cstring>

#include "engine/platform/gl/gl_device_impl.h"
#include "engine/render/device_sizes.h"

namespace orv::gl {
namespace {

// An unknown factor, including the 0 of a state that was never set, falls back to GL_ONE.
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

// Anything unlisted adds, which covers a blend operation that was never set. With GL_MIN and
// GL_MAX, GL ignores the blend factors.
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

// Used for draws from vertex buffers, which keep their strips and fans; draws from memory are
// turned into lists instead.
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

}  // namespace

// Walks the vertex in its fixed order: position, diffuse, specular, texture coordinates. base is a
// byte offset into the buffer bound to GL_ARRAY_BUFFER, and GL records that binding with each
// pointer, so the buffer must be bound before this runs. With diffuse and one coordinate set the
// colour lies at 16 and the coordinates at 20; with specular too, they move to 24.
void TGLDevice::Attributes(uint32_t fvf, uint32_t stride, uintptr_t base) {
    uintptr_t offset = 16;
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride),
                          reinterpret_cast<void*>(base));
    if (fvf & FvfDiffuse) {
        glEnableVertexAttribArray(1);
        // GL_BGRA as the size swaps red and blue on fetch, since the colour's bytes lie in memory
        // as blue, green, red, alpha.
        glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, static_cast<GLsizei>(stride),
                              reinterpret_cast<void*>(base + offset));
        offset += 4;
    } else {
        glDisableVertexAttribArray(1);
        // A disabled array supplies this constant instead, so vertices without a colour come out
        // opaque white.
        glVertexAttrib4f(1, 1, 1, 1, 1);
    }
    // Specular is not passed to the program, but its four bytes still have to be stepped over to
    // find the coordinates.
    if (fvf & FvfSpecular) offset += 4;
    const uint32_t sets = (fvf >> 8) & 0xF;
    // All three locations are set each time, because an array left enabled by an earlier layout
    // would go on reading with the old stride and offset. Sets beyond the third are ignored.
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

// Sends the whole recorded state each time instead of tracking changes, so it is called once per
// GL draw. glUniform writes to the program in use, so program_ must be current, and the target
// must be chosen first because its size is sent too.
void TGLDevice::ApplyState() {
    glUniform2f(targetSizeLoc_, static_cast<float>(targetW_), static_cast<float>(targetH_));
    GLint colorOps[DeviceStageCount * 4], alphaOps[DeviceStageCount * 3];
    for (int s = 0; s < DeviceStageCount; ++s) {
        auto* texture = static_cast<TGLTexture*>(textures_[s].get());
        colorOps[s * 4] = static_cast<GLint>(stage_[s][TssColorOp]);
        colorOps[s * 4 + 1] = static_cast<GLint>(stage_[s][TssColorArg1]);
        colorOps[s * 4 + 2] = static_cast<GLint>(stage_[s][TssColorArg2]);
        // The fourth number tells the program whether the stage has a texture, as an unbound one
        // cannot be told apart by sampling.
        colorOps[s * 4 + 3] = texture ? 1 : 0;
        alphaOps[s * 3] = static_cast<GLint>(stage_[s][TssAlphaOp]);
        alphaOps[s * 3 + 1] = static_cast<GLint>(stage_[s][TssAlphaArg1]);
        alphaOps[s * 3 + 2] = static_cast<GLint>(stage_[s][TssAlphaArg2]);
        glActiveTexture(GL_TEXTURE0 + s);
        // Name may create the texture here and bind it to this unit while doing so; the bind that
        // follows is then harmless.
        glBindTexture(GL_TEXTURE_2D, texture ? texture->Name() : 0);
        const uint32_t minF = stage_[s][TssMinFilter], magF = stage_[s][TssMagFilter],
                       mip = stage_[s][TssMipFilter];
        const bool linearMin = minF == TfLinear || minF == TfAnisotropic;
        GLenum min;
        // A mipmap filter is chosen only when there are further levels and the stage asks for
        // them. Linear minification with mip TfPoint, for instance, gives GL_LINEAR_MIPMAP_NEAREST
        // on a four-level texture but plain GL_LINEAR on a single level.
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
            // Set back to 1 for other filters, since the sampler keeps its value from draw to
            // draw.
            glSamplerParameterf(samplers_[s], MaxAnisotropy, minF == TfAnisotropic ? 8.0f : 1.0f);
        }
        glBindSampler(s, samplers_[s]);
    }
    // Leaves unit 0 active, so that later binds for uploads do not land on the last stage's unit.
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
    // Depth is tested only on the back buffer: a render-target texture is drawn without it, even
    // with RsZEnable set.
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

// Draws the waiting vertices as one GL draw. With nothing waiting it returns at once, so callers
// may flush freely before any change or direct draw.
void TGLDevice::Flush() {
    if (batchVertices_ == 0) return;
    BindTarget();
    ApplyState();
    glBindBuffer(GL_ARRAY_BUFFER, stream_);
    // Replaces the buffer's whole storage, so GL need not wait for an earlier draw that still
    // reads the old contents.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch_.size()), batch_.data(),
                 GL_STREAM_DRAW);
    Attributes(batchFvf_, batchStride_, 0);
    glDrawArrays(batchLines_ ? GL_LINES : GL_TRIANGLES, 0, static_cast<GLsizei>(batchVertices_));
    ++drawCalls_;
    // clear keeps the vector's capacity, so the next batch grows without allocating again.
    batch_.clear();
    batchVertices_ = 0;
}

TDeviceResult TGLDevice::DrawPrimitiveUP(uint32_t type, uint32_t count, const void* vertices,
                                         uint32_t stride) {
    const uint32_t n = PrimitiveVertexCount(type, count);
    // 16 bytes is the position alone, four floats; a shorter vertex would make Attributes and
    // DrawLines read past it.
    if (!vertices || n == 0 || stride < 16) return DevErrInvalidCall;
    const auto* v = static_cast<const uint8_t*>(vertices);
    if (type == DevPointList) {
        // Points are not batched. What waits is drawn first, so that the order of the calls is
        // kept on screen.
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
    // Copies one whole vertex, whatever its layout, so the caller's memory is free again once the
    // call returns.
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
            // A strip of two triangles over vertices 0 to 3 becomes 0 1 2, 1 2 3: six vertices for
            // four.
            for (uint32_t i = 0; i < count; ++i) {
                put(i);
                put(i + 1);
                put(i + 2);
            }
            break;
        case DevTriangleFan:
            // Every triangle shares vertex 0, so a fan of two triangles becomes 0 1 2, 0 2 3.
            for (uint32_t i = 0; i < count; ++i) {
                put(0);
                put(i + 1);
                put(i + 2);
            }
            break;
        default:
            break;
    }
    // Checked after appending, so one large call may pass 4 MiB, but it is sent at once rather
    // than kept growing.
    if (batch_.size() > (4u << 20)) Flush();
    return DevOk;
}

// Must run before vertices are appended: one GL draw has a single layout, stride and primitive
// kind, so a difference in any of them sends the waiting batch first.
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
        // In a strip each line starts at the previous one's end (0-1, 1-2); in a list each has its
        // own pair (0-1, 2-3).
        const uint8_t* a = v + static_cast<size_t>(strip ? i : 2 * i) * stride;
        const uint8_t* b = a + stride;
        float pa[2], pb[2];
        std::memcpy(pa, a, sizeof pa);
        std::memcpy(pb, b, sizeof pb);
        // Only whole coordinates qualify. A horizontal line at y = 5.5 lies between two rows and
        // is left to GL as a slanted one.
        const bool across = pa[1] == pb[1] && std::floor(pa[1]) == pa[1];
        const bool down = pa[0] == pb[0] && std::floor(pa[0]) == pa[0];
        if (!across && !down) {
            slanted.insert(slanted.end(), a, a + stride);
            slanted.insert(slanted.end(), b, b + stride);
            continue;
        }
        // A line without length has no pixels once its last one is left out.
        if (pa[0] == pb[0] && pa[1] == pb[1]) continue;
        // The pixels from a up to, not including, b, as a rectangle [lo, hi) on its axis.
        const int axis = across ? 0 : 1;
        // Pixel centres lie on whole numbers. From x = 10 to 14 gives 9.5 to 13.5, pixels 10 to
        // 13; drawn backwards from 14 to 10 it gives 10.5 to 14.5, pixels 11 to 14. Either way the
        // first point is in and the last is out.
        const float lo = pa[axis] < pb[axis] ? pa[axis] - 0.5f : pb[axis] + 0.5f;
        const float hi = pa[axis] < pb[axis] ? pb[axis] - 0.5f : pa[axis] + 0.5f;
        const bool aLow = pa[axis] < pb[axis];
        const float side = pa[1 - axis];
        StartBatch(false, stride);
        auto corner = [&](float along, float off) {
            // Each corner copies the endpoint on its side, so colour and coordinates still run
            // from a to b when the line goes backwards. Only x and y are then overwritten.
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
    // Slanted lines are gathered until the end because switching between lines and triangles
    // flushes; a mixed call switches once at most here, with its rectangles ahead of its slanted
    // lines.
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
    // Earlier draws from memory may still be waiting and have to reach GL ahead of this one.
    Flush();
    BindTarget();
    ApplyState();
    // Bind also uploads bytes changed since the last draw, and leaves the buffer bound for
    // Attributes to refer to.
    streamSource_->Bind();
    Attributes(fvf_, streamStride_, 0);
    glDrawArrays(Mode(type), static_cast<GLint>(firstVertex), static_cast<GLsizei>(n));
    ++drawCalls_;
    return DevOk;
}

// The two unnamed parameters, the range of vertices used, are only a hint and are not needed here.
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
    // Indices are 16 bits, so firstIndex 6 starts at byte 12 of the bound index buffer.
    glDrawElementsBaseVertex(Mode(type), static_cast<GLsizei>(n), GL_UNSIGNED_SHORT,
                             reinterpret_cast<void*>(static_cast<uintptr_t>(firstIndex) * 2),
                             static_cast<GLint>(baseVertex_));
    ++drawCalls_;
    return DevOk;
}

}  // namespace orv::gl
