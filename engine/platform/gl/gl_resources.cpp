/*
 * Implements the resources behind the device: textures, their surfaces and vertex or index
 * buffers, with the queue that brings GL work to the context's thread. GL names are made late, at
 * the first Name or Bind, so an object can be constructed without touching GL. Destructors hand
 * the deletion of a name to TPending, which runs it at once on the owner's thread or keeps it for
 * the next Run. Buffers are written through a copy in memory whose changed range Bind uploads,
 * while surfaces only read back through a callback.
 */
#include <algorithm>
#include <cstring>

#include "engine/platform/gl/gl_internal.h"
#include "engine/render/device_result.h"
#include "engine/render/device_sizes.h"

namespace orv::gl {

// The context goes before the window it was made for. The video subsystem is released in every
// case, so each TContext has to stand for one successful start of it.
TContext::~TContext() {
    if (context) SDL_GL_DeleteContext(context);
    if (hiddenWindow) SDL_DestroyWindow(hiddenWindow);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void TPending::Post(std::function<void()> work) {
    std::lock_guard<std::mutex> guard(lock_);
    work_.push_back(std::move(work));
}

void TPending::RunOnOwner(std::function<void()> work) {
    if (OnOwner())
        work();
    else
        Post(std::move(work));
}

// The list is swapped out under the lock and run after it is released, so work may itself call
// Post without deadlock; what it adds waits for the next Run.
void TPending::Run() {
    std::vector<std::function<void()>> work;
    {
        std::lock_guard<std::mutex> guard(lock_);
        work.swap(work_);
    }
    for (auto& w : work)
        w();
}

namespace {

// Separate bits, so that a row may combine several and FormatOf can test each with a mask.
enum TFormatTraits : uint8_t { Plain = 0, Compressed = 1, AlphaOne = 2, AlphaOnly = 4 };

// The storage of each device format offered for textures that are not render targets.
struct TFormatRow {
    uint32_t device;
    GLenum internal, format, type;
    uint8_t traits;
};
// Format and type describe the pixels as they lie in the caller's memory, and internal is how GL
// keeps them. Compressed rows have 0 for both, as their upload calls take only the internal
// format.
const TFormatRow TextureFormats[] = {
    {DevFmtA8R8G8B8, GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, Plain},
    {DevFmtX8R8G8B8, GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, AlphaOne},
    {DevFmtR8G8B8, GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE, Plain},
    {DevFmtR5G6B5, GL_RGB8, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, Plain},
    {DevFmtX1R5G5B5, GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, AlphaOne},
    {DevFmtA1R5G5B5, GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, Plain},
    {DevFmtA4R4G4B4, GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, Plain},
    {DevFmtA8, GL_R8, GL_RED, GL_UNSIGNED_BYTE, AlphaOnly},
    {DevFmtDXT1, CompressedDXT1, 0, 0, Compressed},
    {DevFmtDXT3, CompressedDXT3, 0, 0, Compressed},
    {DevFmtDXT5, CompressedDXT5, 0, 0, Compressed},
};

}  // namespace

// Callers have to check unitBytes before using the result: 0 marks a format that is refused,
// though other fields may be filled in.
TFormat FormatOf(uint32_t format, bool renderTarget, bool s3tc) {
    TFormat f;
    f.unitBytes = DeviceFormatUnitBytes(format);
    if (renderTarget) {
        switch (format) {
            case DevFmtA8R8G8B8:
            case DevFmtX8R8G8B8:
            case DevFmtR8G8B8:
            case DevFmtR5G6B5:
            case DevFmtX1R5G5B5:
            case DevFmtA4R4G4B4:
                // Targets are kept at eight bits a channel; reading back converts.
                f.internal = GL_RGBA8;
                f.format = GL_BGRA;
                f.type = GL_UNSIGNED_BYTE;
                // GL_RGBA8 has an alpha channel even when the device format has none, so for those
                // formats it is made to read as 1.
                f.alphaOne = format != DevFmtA8R8G8B8 && format != DevFmtA4R4G4B4;
                return f;
            default:
                f.unitBytes = 0;
                return f;
        }
    }
    const auto row = std::find_if(std::begin(TextureFormats), std::end(TextureFormats),
                                  [&](const TFormatRow& r) { return r.device == format; });
    if (row == std::end(TextureFormats)) {
        f.unitBytes = 0;  // P8, DXT2, DXT4 and the rest: not offered
        return f;
    }
    f.internal = row->internal;
    f.format = row->format;
    f.type = row->type;
    f.compressed = row->traits & Compressed;
    f.alphaOne = row->traits & AlphaOne;
    f.alphaOnly = row->traits & AlphaOnly;
    // Without the S3TC extension GL cannot take these blocks, so the format is reported as not
    // offered.
    if (f.compressed && !s3tc) f.unitBytes = 0;
    return f;
}

// Reads the whole surface back even for a small rect, which only moves the returned pointer; the
// pitch stays that of the full row. The pointer lasts until UnlockRect, and writes through it
// never reach GL.
TDeviceResult TGLSurface::LockRect(TLockedRect& out, const TRect* rect, uint32_t) {
    if (locked_ || !readBack) return DevErrInvalidCall;
    int32_t pitch = 0;
    readBack(bits_, pitch);
    size_t offset = 0;
    if (rect) {
        if (!RectInside(*rect, desc_.width, desc_.height)) return DevErrInvalidCall;
        offset = PixelOffset(desc_.format, pitch, rect->left, rect->top);
    }
    out.bits = bits_.data() + offset;
    out.pitch = pitch;
    locked_ = true;
    return DevOk;
}

TDeviceResult TGLSurface::UnlockRect() {
    if (!locked_) return DevErrInvalidCall;
    locked_ = false;
    // clear alone would keep the capacity, so shrink_to_fit asks for a whole frame's worth of
    // memory to be given back.
    bits_.clear();
    bits_.shrink_to_fit();
    return DevOk;
}

TGLTexture::TGLTexture(std::shared_ptr<TPending> pending, int32_t width, int32_t height, int levels,
                       uint32_t usage, uint32_t format, const TFormat& storage)
    : pending_(std::move(pending)),
      width_(width),
      height_(height),
      levels_(levels),
      usage_(usage),
      format_(format),
      storage_(storage) {}

TGLTexture::~TGLTexture() {
    // Nothing to delete if the texture was never used, and once the queue is closed no GL call may
    // be made for it.
    if (!name_ || !pending_->Alive()) return;
    // Released on another thread: the context thread deletes it at its next frame.
    const GLuint name = name_;
    // The name is captured by value because this object is gone by the time posted work runs.
    pending_->RunOnOwner([name] { glDeleteTextures(1, &name); });
}

TSurfaceDesc TGLTexture::GetLevelDesc(int level) const {
    if (level < 0 || level >= levels_) return {};
    // The shift alone would reach 0 on the shorter side: level 7 of a 256 x 64 texture is 2 x 1,
    // not 2 x 0.
    return {format_, usage_, PoolDefault, std::max(1, width_ >> level),
            std::max(1, height_ >> level)};
}

TDeviceResult TGLTexture::GetSurfaceLevel(int level, std::shared_ptr<TDeviceSurface>& out) {
    if (level < 0 || level >= levels_) return DevErrInvalidCall;
    auto surface = std::make_shared<TGLSurface>(TGLSurface::TextureLevel, shared_from_this(), level,
                                                GetLevelDesc(level));
    if (IsRenderTarget() && level == 0 && readBack) {
        // The surface already owns the texture through its texture member, so the callback needs
        // no second owning reference.
        std::weak_ptr<TGLTexture> self = shared_from_this();
        surface->readBack = [self](std::vector<uint8_t>& bits, int32_t& pitch) {
            if (auto t = self.lock()) t->readBack(*t, bits, pitch);
        };
    }
    out = surface;
    return DevOk;
}

TDeviceResult TGLTexture::LockRect(int level, TLockedRect& out, const TRect* rect, uint32_t flags) {
    // Only render targets can be read, through their surface.
    if (!IsRenderTarget() || level != 0) return DevErrInvalidCall;
    std::shared_ptr<TDeviceSurface> surface;
    GetSurfaceLevel(0, surface);
    locked0_ = surface;
    return surface->LockRect(out, rect, flags);
}

TDeviceResult TGLTexture::UnlockRect(int level) {
    if (level != 0 || !locked0_) return DevErrInvalidCall;
    const TDeviceResult r = locked0_->UnlockRect();
    // While locked, the texture holds the surface and the surface holds the texture. Dropping it
    // here breaks that loop, without which neither would be freed.
    locked0_.reset();
    return r;
}

// Returns the name without binding it when it exists already, so callers bind it themselves.
GLuint TGLTexture::Name() {
    if (name_) return name_;
    glGenTextures(1, &name_);
    glBindTexture(GL_TEXTURE_2D, name_);
    // The rows of zeros are packed with no padding, while GL by default expects each to start on a
    // multiple of four bytes.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // New textures start cleared, so a render target made again comes back empty.
    std::vector<uint8_t> zeros;
    for (int l = 0; l < levels_; ++l) {
        const int32_t w = std::max(1, width_ >> l), h = std::max(1, height_ >> l);
        if (storage_.compressed) {
            // Sizes round up to whole 4 x 4 blocks: a 10 x 6 level takes 3 x 2 blocks, and a 1 x 1
            // level still takes one.
            const size_t size =
                static_cast<size_t>((w + 3) / 4) * ((h + 3) / 4) * storage_.unitBytes;
            zeros.assign(size, 0);
            glCompressedTexImage2D(GL_TEXTURE_2D, l, storage_.internal, w, h, 0,
                                   static_cast<GLsizei>(size), zeros.data());
        } else {
            // Four bytes a pixel is the largest uncompressed layout in use, so the buffer is long
            // enough for the smaller ones as well.
            zeros.assign(static_cast<size_t>(w) * h * 4, 0);
            glTexImage2D(GL_TEXTURE_2D, l, static_cast<GLint>(storage_.internal), w, h, 0,
                         storage_.format, storage_.type, zeros.data());
        }
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    // GL otherwise expects the chain down to 1 x 1 and treats a texture with fewer levels as
    // incomplete under a mipmap filter.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels_ - 1);
    if (storage_.alphaOne) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
    if (storage_.alphaOnly) {
        const GLint swizzle[4] = {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED};
        glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    }
    return name_;
}

// A bad level or an empty rectangle is ignored. The rectangle itself is not checked against the
// level, which is left to the caller.
void TGLTexture::Upload(int level, int32_t x, int32_t y, int32_t w, int32_t h, const uint8_t* rows,
                        int32_t pitch) {
    if (level < 0 || level >= levels_ || w <= 0 || h <= 0) return;
    glBindTexture(GL_TEXTURE_2D, Name());
    if (storage_.compressed) {
        // For compressed formats a row is a row of blocks, and pitch is the distance between
        // those: 10 pixels across are 3 blocks.
        const int32_t bw = (w + 3) / 4, bh = (h + 3) / 4;
        std::vector<uint8_t> packed(static_cast<size_t>(bw) * bh * storage_.unitBytes);
        for (int32_t r = 0; r < bh; ++r) {
            std::memcpy(&packed[static_cast<size_t>(r) * bw * storage_.unitBytes],
                        rows + static_cast<size_t>(r) * pitch,
                        static_cast<size_t>(bw) * storage_.unitBytes);
        }
        const int32_t lw = std::max(1, width_ >> level), lh = std::max(1, height_ >> level);
        // GL accepts a size that is not a multiple of 4 only where it ends at the level's edge. On
        // a level 10 wide, one block at x = 8 covers 4 pixels but is given as 2.
        glCompressedTexSubImage2D(GL_TEXTURE_2D, level, x, y, std::min(bw * 4, lw - x),
                                  std::min(bh * 4, lh - y), storage_.internal,
                                  static_cast<GLsizei>(packed.size()), packed.data());
        return;
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // GL counts the row length in pixels, so a pitch of 512 bytes at 2 bytes a pixel becomes 256.
    // The pitch has to be a whole number of pixels.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, pitch / storage_.unitBytes);
    glTexSubImage2D(GL_TEXTURE_2D, level, x, y, w, h, storage_.format, storage_.type, rows);
    // Pixel store settings belong to the context, not the texture, so a leftover length would skew
    // the next upload that does not set its own.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

void TGLTexture::GenerateMipmaps() {
    // A single level has nothing to fill, and compressed levels have to be uploaded ready-made.
    if (levels_ <= 1 || storage_.compressed) return;
    glBindTexture(GL_TEXTURE_2D, Name());
    glGenerateMipmap(GL_TEXTURE_2D);
}

TGLBuffer::TGLBuffer(std::shared_ptr<TPending> pending, uint32_t length, GLenum target)
    : pending_(std::move(pending)), shadow_(length), target_(target) {}

TGLBuffer::~TGLBuffer() {
    if (!name_ || !pending_->Alive()) return;
    const GLuint name = name_;
    pending_->RunOnOwner([name] { glDeleteBuffers(1, &name); });
}

// Hands out the copy in memory, never GL's own storage, so no context is needed. A size of 0 means
// up to the end: with 100 bytes, offset 40 gives 60.
TDeviceResult TGLBuffer::Lock(uint32_t offset, uint32_t size, uint8_t** data, uint32_t) {
    if (locked_ || !data || offset > shadow_.size()) return DevErrInvalidCall;
    if (size == 0) size = static_cast<uint32_t>(shadow_.size()) - offset;
    // Compared by subtraction, as offset + size could wrap around; the earlier check keeps the
    // difference from going below zero.
    if (size > shadow_.size() - offset) return DevErrInvalidCall;
    locked_ = true;
    lockFrom_ = offset;
    lockTo_ = offset + size;
    *data = shadow_.data() + offset;
    return DevOk;
}

// Only now does the locked range count as changed. Ranges are merged into one that spans them:
// 0-32 and 96-128 upload as 0-128.
TDeviceResult TGLBuffer::Unlock() {
    if (!locked_) return DevErrInvalidCall;
    locked_ = false;
    dirtyFrom_ = std::min(dirtyFrom_, lockFrom_);
    dirtyTo_ = std::max(dirtyTo_, lockTo_);
    return DevOk;
}

// The first call creates the buffer from the whole copy, so earlier changes are already in it;
// later calls send only the changed range.
void TGLBuffer::Bind() {
    if (!name_) {
        glGenBuffers(1, &name_);
        glBindBuffer(target_, name_);
        glBufferData(target_, static_cast<GLsizeiptr>(shadow_.size()), shadow_.data(),
                     GL_DYNAMIC_DRAW);
        // From the largest value down to 0 is the empty range: it fails the from < to test, and
        // min and max in Unlock then take over the first range as it is.
        dirtyFrom_ = UINT32_MAX;
        dirtyTo_ = 0;
        return;
    }
    glBindBuffer(target_, name_);
    if (dirtyFrom_ < dirtyTo_) {
        glBufferSubData(target_, dirtyFrom_, dirtyTo_ - dirtyFrom_, shadow_.data() + dirtyFrom_);
        dirtyFrom_ = UINT32_MAX;
        dirtyTo_ = 0;
    }
}

}  // namespace orv::gl
