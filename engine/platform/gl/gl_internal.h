// Internal to the OpenGL device: the shared context, the deferred-work queue,
// texture formats, the device's making and the resource classes behind the
// device interface.
#pragma once

#define GL_GLEXT_PROTOTYPES
#include <GL/glcorearb.h>
#include <SDL2/SDL.h>

#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/render/device.h"
#include "engine/render/memory_device.h"

namespace orv::gl {

// GL has no name for these S3TC formats in the core header set.
constexpr GLenum CompressedDXT1 = 0x83F1;
constexpr GLenum CompressedDXT3 = 0x83F2;
constexpr GLenum CompressedDXT5 = 0x83F3;
constexpr GLenum MaxAnisotropy = 0x84FE;

// The context and its hidden window, shared by the system and the device.
struct TContext {
    SDL_Window* hiddenWindow = nullptr;
    SDL_GLContext context = nullptr;
    bool s3tc = false;
    bool anisotropic = false;
    GLint maxTextureSize = 4096;
    std::string description;
    ~TContext();
};

// Work other threads leave for the context thread (uploads, deletions).
class TPending {
public:
    void Post(std::function<void()> work);
    // At once on the owner's thread, else posted for its next frame.
    void RunOnOwner(std::function<void()> work);
    void Run();
    void SetOwner(std::thread::id owner) { owner_ = owner; }
    bool OnOwner() const { return std::this_thread::get_id() == owner_; }
    bool Alive() const { return alive_; }
    void Close() { alive_ = false; }

private:
    std::mutex lock_;  // guards work_
    std::vector<std::function<void()>> work_;
    std::thread::id owner_;
    bool alive_ = true;
};

struct TFormat {
    GLenum internal = 0, format = 0, type = 0;
    bool compressed = false;
    bool alphaOne = false;   // alpha reads as 1
    bool alphaOnly = false;  // colour reads as 0, alpha from the red channel
    int unitBytes = 0;       // per pixel, or per 4 x 4 block
};
// The storage of a device format; unitBytes 0 when it cannot be given to GL.
TFormat FormatOf(uint32_t format, bool renderTarget, bool s3tc);

// The device on the context, current in the calling thread, with its
// resources made (EError when the shaders cannot be built).
std::shared_ptr<TGraphicsDevice> MakeDevice(std::shared_ptr<TContext> context, SDL_Window* window,
                                            const TPresentParameters& params);

class TGLTexture;

// A level of a video-memory texture, the back buffer or the depth buffer.
class TGLSurface : public TDeviceSurface {
public:
    enum TKind { BackBuffer, DepthBuffer, TextureLevel };
    TGLSurface(TKind kind, std::shared_ptr<TGLTexture> texture, int level, TSurfaceDesc desc)
        : kind(kind), texture(std::move(texture)), level(level), desc_(desc) {}
    TSurfaceDesc GetDesc() const override { return desc_; }
    // Render targets and the back buffer are read back; other levels cannot be locked.
    TDeviceResult LockRect(TLockedRect& out, const TRect* rect, uint32_t flags) override;
    TDeviceResult UnlockRect() override;

    TKind kind;
    std::shared_ptr<TGLTexture> texture;  // TextureLevel
    int level;
    std::function<void(std::vector<uint8_t>&, int32_t&)> readBack;  // fills rows in the format

private:
    TSurfaceDesc desc_;
    std::vector<uint8_t> bits_;
    bool locked_ = false;
};

class TGLTexture : public TDeviceTexture, public std::enable_shared_from_this<TGLTexture> {
public:
    TGLTexture(std::shared_ptr<TPending> pending, int32_t width, int32_t height, int levels,
               uint32_t usage, uint32_t format, const TFormat& storage);
    ~TGLTexture() override;
    int GetLevelCount() const override { return levels_; }
    TSurfaceDesc GetLevelDesc(int level) const override;
    TDeviceResult GetSurfaceLevel(int level, std::shared_ptr<TDeviceSurface>& out) override;
    TDeviceResult LockRect(int level, TLockedRect& out, const TRect* rect, uint32_t flags) override;
    TDeviceResult UnlockRect(int level) override;
    TDeviceResult AddDirtyRect(const TRect*) override { return DevOk; }

    // On the context thread: the GL name, made on first use.
    GLuint Name();
    // Uploads rows (pitch bytes apart) into a rectangle of a level (context thread).
    void Upload(int level, int32_t x, int32_t y, int32_t w, int32_t h, const uint8_t* rows,
                int32_t pitch);
    void GenerateMipmaps();
    bool IsRenderTarget() const { return usage_ & UsageRenderTarget; }
    uint32_t Format() const { return format_; }
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    std::function<void(TGLTexture&, std::vector<uint8_t>&, int32_t&)>
        readBack;  // set by the device

private:
    std::shared_ptr<TPending> pending_;
    std::shared_ptr<TDeviceSurface> locked0_;
    int32_t width_, height_;
    int levels_;
    uint32_t usage_, format_;
    TFormat storage_;
    GLuint name_ = 0;
};

class TGLBuffer : public TVertexBuffer, public TIndexBuffer {
public:
    TGLBuffer(std::shared_ptr<TPending> pending, uint32_t length, GLenum target);
    ~TGLBuffer() override;
    TDeviceResult Lock(uint32_t offset, uint32_t size, uint8_t** data, uint32_t flags) override;
    TDeviceResult Unlock() override;
    // Binds the buffer with its changed bytes uploaded (context thread).
    void Bind();
    GLuint Name() const { return name_; }

private:
    std::shared_ptr<TPending> pending_;
    std::vector<uint8_t> shadow_;
    GLenum target_;
    GLuint name_ = 0;
    uint32_t dirtyFrom_ = UINT32_MAX, dirtyTo_ = 0;
    uint32_t lockFrom_ = 0, lockTo_ = 0;
    bool locked_ = false;
};

}  // namespace orv::gl
