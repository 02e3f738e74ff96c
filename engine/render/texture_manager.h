// The texture manager: every picture the game draws is an image created in
// system memory and placed into video memory when first drawn. Small images
// share metatextures (a free-rectangle allocator that prefers exact fits);
// others get a texture of their own; the least recently used textures are
// freed when the budget is spent. The painter calls MakeOnline before drawing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/lock.h"
#include "engine/core/rect.h"
#include "engine/render/device.h"
#include "engine/render/image.h"

namespace orv {

// Image flags.
enum TTextureFlags : uint32_t {
    TexSysMem = 0x2,
    TexRenderTargetUsable = 0x10,
    TexNeverUploaded = 0x100,
    TexOwnTexture = 0x400,
    TexRenderTarget = 0x511,
};
// Request flags of AllocImage and CanCreate.
enum TRequestFlags : uint8_t {
    ReqMipmaps = 0x1,
    ReqOwnTexture = 0x2,
    ReqRenderTarget = 0x4,
    ReqSurface = 0x8,
    ReqPowerOfTwo = 0x10,
};

class TDxTextureMan;

class TTexture {
public:
    virtual ~TTexture() = default;
    uint8_t pixelFormat = 0;
    int32_t left = 0, top = 0;
    int32_t width = 0, height = 0;
    float u1 = 0, v1 = 0, u2 = 0, v2 = 0;
    float stepU = 0, stepV = 0;
    uint8_t mipLevels = 1;
    uint32_t flags = 0;
    std::string name;  // at most 15 characters
};

class TTextureImage : public TTexture {
public:
    virtual void Lock(int level) = 0;
    // A view of the locked level; EError "Texture not locked!" otherwise.
    virtual TRawImage GetRawImage() = 0;
    virtual void Unlock() = 0;

    uint8_t* data = nullptr;  // while locked
    int32_t pitch = 0;
};

class TDxTexture : public TTextureImage {
public:
    virtual void SetAsRenderTarget() = 0;
    std::shared_ptr<TDeviceTexture> texture;  // video memory; none while not resident
};

class TDxManagedTexture : public TDxTexture {
public:
    explicit TDxManagedTexture(TDxTextureMan& manager) : manager_(manager) {}
    void Lock(int level) override;
    TRawImage GetRawImage() override;
    void Unlock() override;
    void SetAsRenderTarget() override;
    // Four hexadecimal digits that tell images apart in the log.
    std::string Identifier() const;

    std::shared_ptr<TDeviceTexture> sysTexture;
    std::shared_ptr<TDeviceSurface> sysSurface;
    int32_t index = -1;
    int32_t id = 0;
    int32_t reserveW = 0, reserveH = 0;
    uint8_t lockLevel = 0;
    bool locked = false;
    bool online = false;
    bool placed = false;

private:
    TDxTextureMan& manager_;
};

class TTextureMan {
public:
    virtual ~TTextureMan() = default;
    virtual TDxManagedTexture* AllocImage(int32_t width, int32_t height, int32_t reserveW,
                                          int32_t reserveH, uint8_t pixelFormat,
                                          uint8_t requestFlags, const std::string& name) = 0;
    virtual void FreeImage(TTexture* image) = 0;
    virtual void MakeOnline(TTexture* image) = 0;
    virtual bool CanCreate(int32_t width, int32_t height, uint8_t requestFlags,
                           uint8_t pixelFormat) = 0;
    virtual std::string GetStatus(int kind) = 0;
    virtual void Dump(const std::string& reason) = 0;
};

constexpr int TextureDescriptorCount = 1024;
constexpr int MetatextureCount = 64;
constexpr int MaxMetaFreeRects = 16;
constexpr int MaxMetaImages = 32;

struct TTextureDescriptor {
    std::shared_ptr<TDeviceTexture> texture;
    int32_t width = 0, height = 0;
    uint32_t format = 0;
    uint32_t flags = 0;
    int mipLevels = 1;
    TDxManagedTexture* owner = nullptr;
    int64_t size = 0;
    float lastUse = -1.0f;
    bool inUse = false;
};

struct TMetatexture {
    std::vector<TRect> freeRects;
    std::vector<TDxManagedTexture*> images;
};

class TDxTextureMan : public TTextureMan {
public:
    // budgetKB of video memory; the device must outlive the manager.
    TDxTextureMan(std::shared_ptr<TGraphicsDevice> device, int64_t budgetKB);
    ~TDxTextureMan() override;
    TDxTextureMan(const TDxTextureMan&) = delete;
    TDxTextureMan& operator=(const TDxTextureMan&) = delete;

    TDxManagedTexture* AllocImage(int32_t width, int32_t height, int32_t reserveW, int32_t reserveH,
                                  uint8_t pixelFormat, uint8_t requestFlags,
                                  const std::string& name) override;
    void FreeImage(TTexture* image) override;
    void MakeOnline(TTexture* image) override;
    bool CanCreate(int32_t width, int32_t height, uint8_t requestFlags,
                   uint8_t pixelFormat) override;
    std::string GetStatus(int kind) override;
    void Dump(const std::string& reason) override;
    void ReleaseAll();
    void RestoreAll() {}

    TGraphicsDevice& Device() { return *device_; }
    const std::shared_ptr<TGraphicsDevice>& DevicePtr() const { return device_; }
    // Texture caps for CanCreate (the back end sets them from the device).
    void SetDeviceCaps(const TDeviceCaps& caps) { caps_ = caps; }
    // Folder of the "texman" + n + ".txt" dumps (default: the working folder).
    void SetDumpFolder(const std::string& folder) { dumpFolder_ = folder; }

    // Read-only views for reports and tests (take the lock around them).
    TMyCriticalSection& Lock() { return lock_; }
    const TTextureDescriptor& Descriptor(int index) const { return desc_[index]; }
    const TMetatexture& Meta(int index) const { return meta_[index]; }
    int MetatexturesInUse() const { return metaCount_; }
    int SingleTexturesInUse() const { return 960 - freeCount_; }
    int64_t Used() const { return used_; }
    int64_t Budget() const { return budget_; }
    int32_t UseCounter() const { return useCounter_; }
    int DumpCount() const { return dumps_; }

private:
    TDeviceResult CreateDescriptorTexture(int index);
    bool PlacePacked(TDxManagedTexture& image);
    void FreeVidMem();
    void ReleaseDescriptor(int index);
    int FreeListPosition(int index) const;  // position in the used part, 0 if absent
    int MetaListPosition(int index) const;  // position in the in-use part, 0 if absent
    void TakeFreeDescriptor(int index);
    void ReturnFreeDescriptor(int index);
    void Unplace(TDxManagedTexture& image);

    std::shared_ptr<TGraphicsDevice> device_;
    TDeviceCaps caps_;
    int32_t useCounter_ = 0;  // guarded by lock_
    TTextureDescriptor desc_[TextureDescriptorCount];
    TMetatexture meta_[MetatextureCount];
    int freeList_[961] = {};  // positions 1..960; the free ones at 1..freeCount_
    int freeCount_ = 960;
    int metaList_[65] = {};  // positions 1..64; in use at 1..metaCount_
    int metaCount_ = 0;
    int64_t budget_ = 0;
    int64_t used_ = 0;
    int dumps_ = 0;
    std::string dumpFolder_;
    TMyCriticalSection lock_{"TexMan"};
};

// The program-wide texture manager (published by the game host), or none.
TDxTextureMan* TextureManager();
void SetTextureManager(TDxTextureMan* manager);

}  // namespace orv
