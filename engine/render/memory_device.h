// A graphics device that keeps every resource in processor memory and records
// the calls made to it: the texture manager's and the back end's tests use it,
// and the OpenGL device uses its surfaces and textures for system memory.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "engine/render/device.h"
#include "engine/render/device_sizes.h"
#include "engine/render/state_blocks.h"

namespace orv {

// A surface in memory: rows of width pixels (or blocks) of the format.
class TMemorySurface : public TDeviceSurface {
public:
    // The bytes start as zero. Size and format are fixed from here on, so the storage is never
    // reallocated and pointers into it last as long as the surface.
    TMemorySurface(int32_t width, int32_t height, uint32_t format, uint32_t pool, uint32_t usage);
    TSurfaceDesc GetDesc() const override { return desc_; }
    TDeviceResult LockRect(TLockedRect& out, const TRect* rect, uint32_t flags) override;
    TDeviceResult UnlockRect() override;

    int32_t Pitch() const { return pitch_; }
    int32_t Rows() const { return rows_; }  // pixel rows, or block rows
    // Direct access that needs no lock and does not set written_. CopyRects and UpdateTexture
    // write this way, so Written tells only of locks.
    uint8_t* Bits() { return bits_.data(); }
    const uint8_t* Bits() const { return bits_.data(); }
    bool Locked() const { return locked_; }
    bool Written() const { return written_; }  // locked for writing at least once
    void ClearWritten() { written_ = false; }

private:
    TSurfaceDesc desc_;
    // Bytes from the start of one row to the next; the storage is pitch_ times rows_ bytes.
    int32_t pitch_ = 0;
    int32_t rows_ = 0;
    std::vector<uint8_t> bits_;
    bool locked_ = false;
    bool written_ = false;
};

// A chain of memory surfaces, one for each mip level, with one dirty flag over all of them. The
// methods that take a level check its range and then pass the work to that surface.
class TMemoryTexture : public TDeviceTexture {
public:
    // levels 0: a full chain.
    TMemoryTexture(int32_t width, int32_t height, int levels, uint32_t usage, uint32_t format,
                   uint32_t pool);
    int GetLevelCount() const override { return static_cast<int>(levels_.size()); }
    TSurfaceDesc GetLevelDesc(int level) const override;
    TDeviceResult GetSurfaceLevel(int level, std::shared_ptr<TDeviceSurface>& out) override;
    TDeviceResult LockRect(int level, TLockedRect& out, const TRect* rect, uint32_t flags) override;
    TDeviceResult UnlockRect(int level) override;
    TDeviceResult AddDirtyRect(const TRect* rect) override;

    // Unlike LockRect, this does not check the range: level must be from 0 to GetLevelCount() - 1.
    TMemorySurface& Level(int level) { return *levels_[level]; }
    bool Dirty() const { return dirty_; }
    void ClearDirty() { dirty_ = false; }

private:
    // Shared pointers, because GetSurfaceLevel hands the same surfaces to callers who may keep
    // them longer than the texture.
    std::vector<std::shared_ptr<TMemorySurface>> levels_;
    // Starts as true, so a new texture counts as changed before anything has been written to it.
    bool dirty_ = true;
};

// One class serves as both vertex and index buffer: its single Lock and Unlock override those of
// both bases. The contents are plain bytes, so the two uses need no different handling.
class TMemoryBuffer : public TVertexBuffer, public TIndexBuffer {
public:
    // The vector fills its bytes with zero, so a new buffer has defined contents.
    explicit TMemoryBuffer(uint32_t length) : bytes_(length) {}
    TDeviceResult Lock(uint32_t offset, uint32_t size, uint8_t** data, uint32_t flags) override;
    TDeviceResult Unlock() override;
    // Resizing the vector through this reference would invalidate a pointer given out by Lock.
    std::vector<uint8_t>& Bytes() { return bytes_; }
    bool Locked() const { return locked_; }

private:
    std::vector<uint8_t> bytes_;
    bool locked_ = false;
};

// Everything in memory; state calls and draws are recorded as text lines
// ("CreateTexture 64x64 levels=1 fmt=21 pool=0", "DrawPrimitiveUP 6 2", ...).
class TMemoryDevice : public TGraphicsDevice {
public:
    TMemoryDevice();

    // Video-memory texture creation fails with DevErrOutOfVideoMemory past this many bytes.
    void SetVideoMemoryLimit(int64_t bytes) { videoLimit_ = bytes; }
    // Computed anew on each call from the textures still alive; there is no running total to keep
    // in step.
    int64_t VideoMemoryInUse();
    // Sets only the number that GetAvailableTextureMem reports. It does not fall as textures are
    // created and has no effect on the limit above.
    void SetAvailableTextureMem(uint32_t bytes) { available_ = bytes; }
    // Formats the device refuses for textures (CreateTexture fails with them).
    void RefuseFormat(uint32_t format) { refused_.insert(format); }

    std::vector<std::string> Calls();
    void ClearCalls();
    int CountCalls(const std::string& prefix);
    // Covers DrawPrimitiveUP, DrawPrimitive and DrawIndexedPrimitive since the last ClearCalls.
    int DrawCalls() const { return drawCalls_; }

    TDeviceResult TestCooperativeLevel() override;
    uint32_t GetAvailableTextureMem() override { return available_; }
    TDeviceResult Reset(const TPresentParameters& params) override;
    TDeviceResult Present(const TRect* destination) override;
    TDeviceResult GetBackBuffer(int index, std::shared_ptr<TDeviceSurface>& out) override;
    TDeviceResult GetDepthStencilSurface(std::shared_ptr<TDeviceSurface>& out) override;
    TDeviceResult SetRenderTarget(const std::shared_ptr<TDeviceSurface>& target,
                                  const std::shared_ptr<TDeviceSurface>& depth) override;
    TDeviceResult BeginScene() override;
    TDeviceResult EndScene() override;
    TDeviceResult Clear(int count, const TRect* rects, uint32_t flags, uint32_t color, float z,
                        uint32_t stencil) override;
    TDeviceResult SetViewport(const TViewport& viewport) override;
    TDeviceResult GetViewport(TViewport& out) override;
    TDeviceResult SetRenderState(uint32_t state, uint32_t value) override;
    TDeviceResult SetTextureStageState(int stage, uint32_t type, uint32_t value) override;
    TDeviceResult SetTexture(int stage, const std::shared_ptr<TDeviceTexture>& texture) override;
    TDeviceResult SetVertexShader(uint32_t vertexFormat) override;
    TDeviceResult BeginStateBlock() override;
    TDeviceResult EndStateBlock(TStateBlock& out) override;
    TDeviceResult ApplyStateBlock(TStateBlock block) override;
    TDeviceResult DeleteStateBlock(TStateBlock block) override;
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
    TDeviceResult SetPaletteEntries(uint32_t palette, const uint8_t* entries) override;

    // The last vertices given to DrawPrimitiveUP (as bytes) and the current states.
    std::vector<uint8_t> lastVertices;
    // Set together with lastVertices, so the three always describe the same call.
    uint32_t lastPrimitiveType = 0;
    uint32_t lastPrimitiveCount = 0;
    // Holds only states that have been set, so a missing key means never set. Reading with []
    // would insert a zero; use find or count to tell the two apart.
    std::map<uint32_t, uint32_t> renderStates;
    // One table for each stage, keyed by state type and filled in the same way as renderStates.
    std::map<uint32_t, uint32_t> stageStates[DeviceStageCount];
    std::shared_ptr<TDeviceTexture> textures[DeviceStageCount];
    // Follows SetViewport, and is reset to the full area by SetRenderTarget and Reset.
    TViewport viewport;
    // Set from outside to imitate a lost device; the device itself only clears it, in Reset.
    bool lost = false;

private:
    void Record(const std::string& line);

    std::mutex lock_;  // guards calls_ and video_
    std::vector<std::string> calls_;
    // The largest possible value, so in practice there is no limit until SetVideoMemoryLimit is
    // called.
    int64_t videoLimit_ = INT64_MAX;
    // Weak, so that this list does not keep textures alive; with shared pointers released textures
    // would go on counting against the limit.
    std::vector<std::weak_ptr<TMemoryTexture>> video_;
    // 64 shifted left by 20 is 67108864 bytes, or 64 MiB.
    uint32_t available_ = 64u << 20;
    // CreateTexture looks here after checking size and format, so a bad size gives
    // DevErrInvalidCall even for a refused format.
    std::set<uint32_t> refused_;
    int drawCalls_ = 0;
    TPresentParameters params_;
    std::shared_ptr<TMemorySurface> backBuffer_;
    // While this is recording, the state setters send their changes here and not to the public
    // tables above.
    TStateBlocks blocks_;
};

}  // namespace orv
