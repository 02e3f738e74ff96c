/*
 * Implements a graphics device without graphics hardware: surfaces, textures and buffers are byte
 * vectors, and many device calls append a text line to a log that is read back through Calls and
 * CountCalls. State setters also store the value in public tables, unless a state block is being
 * recorded; then the change goes into the block and reaches the tables through ApplyStateBlock.
 * Draw calls produce no pixels. Locks hand out pointers straight into the vectors, and a surface
 * or buffer takes one lock at a time. Default-pool textures are tracked through weak pointers, so
 * the video memory limit counts those still alive.
 */
#include "engine/render/memory_device.h"

#include <algorithm>
#include <cstring>

#include "engine/render/device_result.h"

namespace orv {

TMemorySurface::TMemorySurface(int32_t width, int32_t height, uint32_t format, uint32_t pool,
                               uint32_t usage) {
    desc_ = {format, usage, pool, width, height};
    // This sets pitch_ and rows_, so it has to come before the storage is sized from them.
    SurfaceLayout(format, width, height, pitch_, rows_);
    bits_.assign(static_cast<size_t>(pitch_) * rows_, 0);
}

TDeviceResult TMemorySurface::LockRect(TLockedRect& out, const TRect* rect, uint32_t flags) {
    if (locked_) return DevErrInvalidCall;
    size_t offset = 0;
    if (rect) {
        // The rect is checked before locked_ is set, so a refused lock leaves the surface unlocked
        // and needs no UnlockRect.
        if (!RectInside(*rect, desc_.width, desc_.height) || rect->Empty())
            return DevErrInvalidCall;
        offset = PixelOffset(desc_.format, pitch_, rect->left, rect->top);
    }
    locked_ = true;
    // The mark is made when the lock is granted, whether or not the caller then changes a byte;
    // only LockReadOnly avoids it.
    if (!(flags & LockReadOnly)) written_ = true;
    out.pitch = pitch_;
    out.bits = bits_.data() + offset;
    return DevOk;
}

TDeviceResult TMemorySurface::UnlockRect() {
    if (!locked_) return DevErrInvalidCall;
    locked_ = false;
    return DevOk;
}

// Each level halves the one before, and neither side goes below 1. For 64 x 16, level 4 is 4 x 1
// and level 5 is 2 x 1, because 16 >> 5 is 0 and is raised to 1.
TMemoryTexture::TMemoryTexture(int32_t width, int32_t height, int levels, uint32_t usage,
                               uint32_t format, uint32_t pool) {
    const int count = MipLevelCount(width, height, levels);
    for (int l = 0; l < count; ++l) {
        levels_.push_back(std::make_shared<TMemorySurface>(
            std::max(1, width >> l), std::max(1, height >> l), format, pool, usage));
    }
}

// A level out of range gives an empty description with zeroed fields, as there is no result code
// to return here.
TSurfaceDesc TMemoryTexture::GetLevelDesc(int level) const {
    if (level < 0 || level >= GetLevelCount()) return {};
    return levels_[level]->GetDesc();
}

// The surface is shared and not copied: writes through it change the texture, and it stays valid
// for its holder after the texture is gone. On failure out is left as it was.
TDeviceResult TMemoryTexture::GetSurfaceLevel(int level, std::shared_ptr<TDeviceSurface>& out) {
    if (level < 0 || level >= GetLevelCount()) return DevErrInvalidCall;
    out = levels_[level];
    return DevOk;
}

// A lock that may write marks the whole texture dirty, whichever level it is for. The one-lock
// rule, on the other hand, is kept by each level's surface, so two levels can be locked at the
// same time.
TDeviceResult TMemoryTexture::LockRect(int level, TLockedRect& out, const TRect* rect,
                                       uint32_t flags) {
    if (level < 0 || level >= GetLevelCount()) return DevErrInvalidCall;
    if (!(flags & LockReadOnly)) dirty_ = true;
    return levels_[level]->LockRect(out, rect, flags);
}

TDeviceResult TMemoryTexture::UnlockRect(int level) {
    if (level < 0 || level >= GetLevelCount()) return DevErrInvalidCall;
    return levels_[level]->UnlockRect();
}

// The rectangle is ignored because dirtiness is one flag for the whole texture.
TDeviceResult TMemoryTexture::AddDirtyRect(const TRect*) {
    dirty_ = true;
    return DevOk;
}

// The range is tested without adding offset and size, since that sum could wrap around in 32 bits;
// testing offset first keeps the subtraction from going below zero. In a buffer of 100 bytes,
// offset 60 with size 40 passes and size 41 is refused.
TDeviceResult TMemoryBuffer::Lock(uint32_t offset, uint32_t size, uint8_t** data, uint32_t) {
    if (locked_ || offset > bytes_.size() || size > bytes_.size() - offset)
        return DevErrInvalidCall;
    locked_ = true;
    *data = bytes_.data() + offset;
    return DevOk;
}

TDeviceResult TMemoryBuffer::Unlock() {
    if (!locked_) return DevErrInvalidCall;
    locked_ = false;
    return DevOk;
}

// Sets up a 640 x 480 back buffer and a matching viewport, so the device can be used before the
// first Reset.
TMemoryDevice::TMemoryDevice() {
    params_.backBufferWidth = 640;
    params_.backBufferHeight = 480;
    params_.backBufferFormat = DevFmtX8R8G8B8;
    backBuffer_ =
        std::make_shared<TMemorySurface>(640, 480, DevFmtX8R8G8B8, PoolDefault, UsageRenderTarget);
    viewport = {0, 0, 640, 480, 0, 1};
}

// Takes lock_ itself, and std::mutex is not recursive, so it must not be called while lock_ is
// held.
void TMemoryDevice::Record(const std::string& line) {
    std::lock_guard<std::mutex> guard(lock_);
    calls_.push_back(line);
}

// Returns a copy made under the lock, so the caller can walk it while other threads go on
// recording.
std::vector<std::string> TMemoryDevice::Calls() {
    std::lock_guard<std::mutex> guard(lock_);
    return calls_;
}

// The draw counter is reset together with the log, so both count from the same moment.
void TMemoryDevice::ClearCalls() {
    std::lock_guard<std::mutex> guard(lock_);
    calls_.clear();
    drawCalls_ = 0;
}

// Counts lines that begin with prefix, as rfind with position 0 can match only at the start.
// "DrawPrimitive" therefore also counts the DrawPrimitiveUP lines; "DrawPrimitive " with a
// trailing space leaves them out.
int TMemoryDevice::CountCalls(const std::string& prefix) {
    std::lock_guard<std::mutex> guard(lock_);
    return static_cast<int>(std::count_if(calls_.begin(), calls_.end(), [&](const std::string& c) {
        return c.rfind(prefix, 0) == 0;
    }));
}

// Adds pitch times rows over the levels of each default-pool texture that somebody still holds. A
// released texture no longer locks from its weak pointer and adds nothing, so memory is given back
// simply by dropping the last reference.
int64_t TMemoryDevice::VideoMemoryInUse() {
    std::lock_guard<std::mutex> guard(lock_);
    int64_t used = 0;
    for (auto& weak : video_) {
        if (auto t = weak.lock()) {
            for (int l = 0; l < t->GetLevelCount(); ++l) {
                used += static_cast<int64_t>(t->Level(l).Pitch()) * t->Level(l).Rows();
            }
        }
    }
    return used;
}

// While lost is set, this says that the device is waiting for a Reset, whereas Present reports the
// loss itself. Reset clears the flag and both succeed again.
TDeviceResult TMemoryDevice::TestCooperativeLevel() {
    return lost ? DevErrDeviceNotReset : DevOk;
}

// Makes a new back buffer and does not resize the old one, so a surface fetched earlier through
// GetBackBuffer is no longer the device's own and has to be fetched again. The viewport returns to
// the full size; the state tables and bound textures are left as they were.
TDeviceResult TMemoryDevice::Reset(const TPresentParameters& params) {
    Record("Reset " + std::to_string(params.backBufferWidth) + "x" +
           std::to_string(params.backBufferHeight));
    params_ = params;
    backBuffer_ = std::make_shared<TMemorySurface>(params.backBufferWidth, params.backBufferHeight,
                                                   DevFmtX8R8G8B8, PoolDefault, UsageRenderTarget);
    viewport = {0, 0, params.backBufferWidth, params.backBufferHeight, 0, 1};
    lost = false;
    return DevOk;
}

TDeviceResult TMemoryDevice::Present(const TRect*) {
    Record("Present");
    return lost ? DevErrDeviceLost : DevOk;
}

// The index is ignored, as there is a single back buffer.
TDeviceResult TMemoryDevice::GetBackBuffer(int, std::shared_ptr<TDeviceSurface>& out) {
    out = backBuffer_;
    return DevOk;
}

// There is no depth surface. Clearing out as well as failing keeps the caller from going on with
// an old pointer.
TDeviceResult TMemoryDevice::GetDepthStencilSurface(std::shared_ptr<TDeviceSurface>& out) {
    out.reset();
    return DevErrNotFound;
}

// Setting a target also resets the viewport to cover all of it, so a smaller viewport has to be
// set after this call and not before. The target is not stored; its size goes to the log and the
// viewport. The depth surface is ignored.
TDeviceResult TMemoryDevice::SetRenderTarget(const std::shared_ptr<TDeviceSurface>& target,
                                             const std::shared_ptr<TDeviceSurface>&) {
    if (!target) return DevErrInvalidCall;
    const TSurfaceDesc d = target->GetDesc();
    Record("SetRenderTarget " + std::to_string(d.width) + "x" + std::to_string(d.height));
    viewport = {0, 0, d.width, d.height, 0, 1};
    return DevOk;
}

TDeviceResult TMemoryDevice::BeginScene() {
    Record("BeginScene");
    return DevOk;
}

TDeviceResult TMemoryDevice::EndScene() {
    Record("EndScene");
    return DevOk;
}

// Changes no pixels. The current viewport is added to the line so that the log shows which area
// was in force, as in "Clear 1 0 vp=0,0,640,480".
TDeviceResult TMemoryDevice::Clear(int, const TRect*, uint32_t flags, uint32_t color, float,
                                   uint32_t) {
    Record("Clear " + std::to_string(flags) + " " + std::to_string(color) +
           " vp=" + std::to_string(viewport.x) + "," + std::to_string(viewport.y) + "," +
           std::to_string(viewport.width) + "," + std::to_string(viewport.height));
    return DevOk;
}

TDeviceResult TMemoryDevice::SetViewport(const TViewport& v) {
    Record("SetViewport " + std::to_string(v.x) + "," + std::to_string(v.y) + "," +
           std::to_string(v.width) + "," + std::to_string(v.height));
    viewport = v;
    return DevOk;
}

TDeviceResult TMemoryDevice::GetViewport(TViewport& out) {
    out = viewport;
    return DevOk;
}

// During state block recording the change goes only into the block: it is neither logged nor put
// in renderStates. The other state setters follow the same pattern.
TDeviceResult TMemoryDevice::SetRenderState(uint32_t state, uint32_t value) {
    if (blocks_.Recording()) {
        blocks_.Record({TRecordedState::Render, state, value, 0, nullptr});
        return DevOk;
    }
    Record("SetRenderState " + std::to_string(state) + " " + std::to_string(value));
    renderStates[state] = value;
    return DevOk;
}

TDeviceResult TMemoryDevice::SetTextureStageState(int stage, uint32_t type, uint32_t value) {
    // The stage is checked before recording too, so recorded entries hold valid stages and
    // ApplyStateBlock can index its arrays without a check.
    if (stage < 0 || stage >= DeviceStageCount) return DevErrInvalidCall;
    if (blocks_.Recording()) {
        blocks_.Record({TRecordedState::Stage, type, value, stage, nullptr});
        return DevOk;
    }
    Record("SetTextureStageState " + std::to_string(stage) + " " + std::to_string(type) + " " +
           std::to_string(value));
    stageStates[stage][type] = value;
    return DevOk;
}

TDeviceResult TMemoryDevice::SetTexture(int stage, const std::shared_ptr<TDeviceTexture>& texture) {
    if (stage < 0 || stage >= DeviceStageCount) return DevErrInvalidCall;
    if (blocks_.Recording()) {
        blocks_.Record({TRecordedState::Texture, 0, 0, stage, texture});
        return DevOk;
    }
    Record("SetTexture " + std::to_string(stage) + (texture ? " tex" : " none"));
    // The table shares ownership, so a bound texture stays alive, and counts as video memory if it
    // is in the default pool, until another one or null replaces it.
    textures[stage] = texture;
    return DevOk;
}

TDeviceResult TMemoryDevice::SetVertexShader(uint32_t vertexFormat) {
    if (blocks_.Recording()) {
        blocks_.Record({TRecordedState::Shader, vertexFormat, 0, 0, nullptr});
        return DevOk;
    }
    Record("SetVertexShader " + std::to_string(vertexFormat));
    // The vertex format is kept in the render state table under the key 0xFFFF. ApplyStateBlock
    // writes the same key, so the two places must change together.
    renderStates[0xFFFF] = vertexFormat;
    return DevOk;
}

TDeviceResult TMemoryDevice::BeginStateBlock() {
    return blocks_.Begin();
}

TDeviceResult TMemoryDevice::EndStateBlock(TStateBlock& out) {
    return blocks_.End(out);
}

// An unknown block fails before anything is logged or changed. A known one adds a single line to
// the log, however many states it holds.
TDeviceResult TMemoryDevice::ApplyStateBlock(TStateBlock block) {
    const std::vector<TRecordedState>* found = blocks_.Find(block);
    if (!found) return DevErrInvalidCall;
    Record("ApplyStateBlock " + std::to_string(block));
    // The states go straight into the tables, without recording a call each.
    for (const TRecordedState& r : *found) {
        // For render and stage entries a is the key and b the value; a shader entry carries the
        // vertex format in a and does not use b.
        switch (r.kind) {
            case TRecordedState::Render:
                renderStates[r.a] = r.b;
                break;
            case TRecordedState::Stage:
                stageStates[r.stage][r.a] = r.b;
                break;
            case TRecordedState::Texture:
                textures[r.stage] = r.texture;
                break;
            case TRecordedState::Shader:
                renderStates[0xFFFF] = r.a;
                break;
        }
    }
    return DevOk;
}

TDeviceResult TMemoryDevice::DeleteStateBlock(TStateBlock block) {
    return blocks_.Delete(block);
}

TDeviceResult TMemoryDevice::CreateTexture(int32_t width, int32_t height, int levels,
                                           uint32_t usage, uint32_t format, uint32_t pool,
                                           std::shared_ptr<TDeviceTexture>& out) {
    // Logged before the checks, so refused requests show up in the log as well.
    Record("CreateTexture " + std::to_string(width) + "x" + std::to_string(height) +
           " levels=" + std::to_string(levels) + " fmt=" + std::to_string(format) +
           " pool=" + std::to_string(pool) + (usage & UsageRenderTarget ? " rt" : ""));
    if (width < 1 || height < 1 || DeviceFormatUnitBytes(format) == 0) return DevErrInvalidCall;
    if (refused_.count(format)) return DevErrWrongTextureFormat;
    auto texture = std::make_shared<TMemoryTexture>(width, height, levels, usage, format, pool);
    // Only default-pool textures count against the limit; those in other pools are created
    // whatever it is.
    if (pool == PoolDefault) {
        int64_t size = 0;
        for (int l = 0; l < texture->GetLevelCount(); ++l) {
            size += static_cast<int64_t>(texture->Level(l).Pitch()) * texture->Level(l).Rows();
        }
        // Reaching the limit exactly is allowed: with a limit of 1000 bytes and 700 in use, a
        // texture of 300 passes and one of 301 fails. VideoMemoryInUse takes lock_ itself, so the
        // guard below may only be taken after it has returned.
        if (VideoMemoryInUse() + size > videoLimit_) return DevErrOutOfVideoMemory;
        std::lock_guard<std::mutex> guard(lock_);
        video_.push_back(texture);
    }
    out = texture;
    return DevOk;
}

// The surface is in system memory, so neither the video memory limit nor the refused formats apply
// to it.
TDeviceResult TMemoryDevice::CreateImageSurface(int32_t width, int32_t height, uint32_t format,
                                                std::shared_ptr<TDeviceSurface>& out) {
    Record("CreateImageSurface " + std::to_string(width) + "x" + std::to_string(height) +
           " fmt=" + std::to_string(format));
    if (width < 1 || height < 1 || DeviceFormatUnitBytes(format) == 0) return DevErrInvalidCall;
    out = std::make_shared<TMemorySurface>(width, height, format, PoolSystemMem, 0);
    return DevOk;
}

// Copies rects[i] to points[i], or to the same position when points is null. Each rectangle is
// checked just before its own copy, so when one is refused the earlier ones have already been
// copied.
TDeviceResult TMemoryDevice::CopyRects(const std::shared_ptr<TDeviceSurface>& source,
                                       const TRect* rects, int count,
                                       const std::shared_ptr<TDeviceSurface>& destination,
                                       const TPoint* points) {
    // The cast gives null for a null pointer and for a surface of another class, whose bytes
    // cannot be reached here; both are refused.
    auto* src = dynamic_cast<TMemorySurface*>(source.get());
    auto* dst = dynamic_cast<TMemorySurface*>(destination.get());
    if (!src || !dst || src->GetDesc().format != dst->GetDesc().format) return DevErrInvalidCall;
    const uint32_t format = src->GetDesc().format;
    for (int i = 0; i < count; ++i) {
        const TRect r = rects[i];
        const TPoint p = points ? points[i] : TPoint{r.left, r.top};
        Record("CopyRects " + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
               std::to_string(r.right) + "," + std::to_string(r.bottom) + " to " +
               std::to_string(p.x) + "," + std::to_string(p.y));
        if (!CopyFits(r, p, src->GetDesc(), dst->GetDesc())) return DevErrInvalidCall;
        const int32_t rows = RowCount(format, r.Height());
        const size_t bytes = RowBytes(format, r.Width());
        uint8_t* to = dst->Bits() + PixelOffset(format, dst->Pitch(), p.x, p.y);
        const uint8_t* from = src->Bits() + PixelOffset(format, src->Pitch(), r.left, r.top);
        // Goes row by row because the two pitches may differ and the rectangle may be narrower
        // than either surface. For block formats a row here is a row of blocks.
        for (int32_t y = 0; y < rows; ++y) {
            std::memcpy(to + static_cast<size_t>(y) * dst->Pitch(),
                        from + static_cast<size_t>(y) * src->Pitch(), bytes);
        }
    }
    return DevOk;
}

// Copies whole levels, since no dirty rectangles are kept, and then clears the source's flag; the
// next writing lock or AddDirtyRect sets it again. Both textures must have the same number of
// levels.
TDeviceResult TMemoryDevice::UpdateTexture(const std::shared_ptr<TDeviceTexture>& source,
                                           const std::shared_ptr<TDeviceTexture>& destination) {
    auto* src = dynamic_cast<TMemoryTexture*>(source.get());
    auto* dst = dynamic_cast<TMemoryTexture*>(destination.get());
    Record("UpdateTexture");
    if (!src || !dst || src->GetLevelCount() != dst->GetLevelCount()) return DevErrInvalidCall;
    for (int l = 0; l < src->GetLevelCount(); ++l) {
        // With equal pitches the rows lie at the same offsets in both, so one memcpy moves the
        // whole level.
        if (src->Level(l).Bits() && dst->Level(l).Pitch() == src->Level(l).Pitch()) {
            std::memcpy(dst->Level(l).Bits(), src->Level(l).Bits(),
                        static_cast<size_t>(src->Level(l).Pitch()) * src->Level(l).Rows());
        }
    }
    src->ClearDirty();
    return DevOk;
}

// Only the length matters here; usage, vertex format and pool are ignored, and the buffer does not
// count as video memory.
TDeviceResult TMemoryDevice::CreateVertexBuffer(uint32_t length, uint32_t, uint32_t, uint32_t,
                                                std::shared_ptr<TVertexBuffer>& out) {
    Record("CreateVertexBuffer " + std::to_string(length));
    out = std::make_shared<TMemoryBuffer>(length);
    return DevOk;
}

TDeviceResult TMemoryDevice::CreateIndexBuffer(uint32_t length, uint32_t, uint32_t,
                                               std::shared_ptr<TIndexBuffer>& out) {
    Record("CreateIndexBuffer " + std::to_string(length));
    out = std::make_shared<TMemoryBuffer>(length);
    return DevOk;
}

// Only the stride is logged; the buffer is not kept, because the draws never read from it.
TDeviceResult TMemoryDevice::SetStreamSource(int, const std::shared_ptr<TVertexBuffer>&,
                                             uint32_t stride) {
    Record("SetStreamSource " + std::to_string(stride));
    return DevOk;
}

TDeviceResult TMemoryDevice::SetIndices(const std::shared_ptr<TIndexBuffer>&, uint32_t) {
    Record("SetIndices");
    return DevOk;
}

// The vertices belong to the caller and may be gone after the call, so they are copied into
// lastVertices for later inspection. With 4 vertices of stride 20, 80 bytes are kept, and each
// call replaces those of the one before.
TDeviceResult TMemoryDevice::DrawPrimitiveUP(uint32_t type, uint32_t count, const void* vertices,
                                             uint32_t stride) {
    Record("DrawPrimitiveUP " + std::to_string(type) + " " + std::to_string(count));
    ++drawCalls_;
    // A type the device does not know keeps count vertices.
    uint32_t n = PrimitiveVertexCount(type, count);
    if (n == 0) n = count;
    const auto* bytes = static_cast<const uint8_t*>(vertices);
    lastVertices.assign(bytes, bytes + static_cast<size_t>(n) * stride);
    lastPrimitiveType = type;
    lastPrimitiveCount = count;
    return DevOk;
}

// Logs and counts the draw but leaves lastVertices alone, so that still shows the latest
// DrawPrimitiveUP.
TDeviceResult TMemoryDevice::DrawPrimitive(uint32_t type, uint32_t firstVertex, uint32_t count) {
    Record("DrawPrimitive " + std::to_string(type) + " " + std::to_string(firstVertex) + " " +
           std::to_string(count));
    ++drawCalls_;
    return DevOk;
}

TDeviceResult TMemoryDevice::DrawIndexedPrimitive(uint32_t type, uint32_t minIndex,
                                                  uint32_t vertexCount, uint32_t firstIndex,
                                                  uint32_t count) {
    Record("DrawIndexedPrimitive " + std::to_string(type) + " " + std::to_string(minIndex) + " " +
           std::to_string(vertexCount) + " " + std::to_string(firstIndex) + " " +
           std::to_string(count));
    ++drawCalls_;
    return DevOk;
}

// Only the palette number is logged; the entries are not read.
TDeviceResult TMemoryDevice::SetPaletteEntries(uint32_t palette, const uint8_t*) {
    Record("SetPaletteEntries " + std::to_string(palette));
    return DevOk;
}

}  // namespace orv
