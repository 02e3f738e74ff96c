/*
 * Manages images that live in system memory and are copied into device textures when needed,
 * within a byte budget. AllocImage makes an image, Lock and Unlock give access to its system copy
 * and mark it stale, and MakeOnline finds it a place and uploads it. An image gets either a
 * texture of its own or a rectangle in a shared metatexture. When space runs out, FreeVidMem drops
 * the textures unused for longest, and their images can be placed again later. Descriptors, their
 * two index lists and the byte count must change together, under lock_.
 */
#include "engine/render/texture_manager.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>
#include <unordered_map>

#include "engine/core/clock.h"
#include "engine/core/exceptions.h"
#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/core/math_utils.h"
#include "engine/core/threads.h"
#include "engine/render/device_result.h"
#include "engine/render/texture_formats.h"

namespace orv {
namespace {

// Does not own the manager; the destructor clears it if it still points to the manager being
// destroyed.
std::atomic<TDxTextureMan*> globalManager{nullptr};
// Shared by all managers, so numbered dump files of one run do not overwrite each other.
std::atomic<int> dumpsWritten{0};

// Images by address, owned by the manager that made them; guarded by its lock.
std::unordered_map<const TDxTextureMan*,
                   std::unordered_map<TDxManagedTexture*, std::unique_ptr<TDxManagedTexture>>>&
ImageTable() {
    static std::unordered_map<
        const TDxTextureMan*,
        std::unordered_map<TDxManagedTexture*, std::unique_ptr<TDxManagedTexture>>>
        table;
    return table;
}
std::mutex& ImageTableLock() {
    static std::mutex lock;
    return lock;
}

// Doubles from the minimum, which must itself be a positive power of two: 100 with minimum 64
// gives 128.
int32_t PowerOfTwoAtLeast(int32_t n, int32_t minimum) {
    int32_t p = minimum;
    while (p < n)
        p <<= 1;
    return p;
}

std::string Hex4(const void* p) {
    char buf[8];
    // Drops the lowest four address bits and keeps the next sixteen: 0x12345670 gives 4567. Two
    // images can share such a label, so it suits logs and not lookups.
    std::snprintf(buf, sizeof buf, "%04X",
                  static_cast<unsigned>((reinterpret_cast<uintptr_t>(p) >> 4) & 0xFFFF));
    return buf;
}

std::string Num(int64_t v) {
    return std::to_string(v);
}

}  // namespace

TDxTextureMan* TextureManager() {
    return globalManager.load();
}
void SetTextureManager(TDxTextureMan* manager) {
    globalManager.store(manager);
}

// ---- images ----

std::string TDxManagedTexture::Identifier() const {
    return Hex4(this);
}

// Opens one level of the system copy for access. An image without such a copy, for example a
// render target, ends in the EError.
void TDxManagedTexture::Lock(int level) {
    if (!sysTexture && !sysSurface) {
        throw EError("Assertion failure: Lock of an image without system-memory storage");
    }
    TLockedRect locked_rect;
    // A surface has a single level, so a level above 0 is turned into an error code here and
    // reported like a failed lock.
    const TDeviceResult r = sysTexture ? sysTexture->LockRect(level, locked_rect, nullptr, 0)
                                       : (level == 0 ? sysSurface->LockRect(locked_rect, nullptr, 0)
                                                     : DevErrInvalidCall);
    if (r < 0) throw EWarning("Can't lock surface");
    data = locked_rect.bits;
    pitch = locked_rect.pitch;
    // Kept so that GetRawImage computes the size of the same level and Unlock releases it.
    lockLevel = static_cast<uint8_t>(level);
    locked = true;
}

// Describes the locked level without copying it: the data pointer is good until Unlock.
TRawImage TDxManagedTexture::GetRawImage() {
    if (!locked) throw EError("Texture not locked!");
    TRawImage raw;
    // Level sizes halve but stop at 1: a 256 x 64 image at level 7 is 2 x 1.
    int32_t w = std::max(1, width >> lockLevel), h = std::max(1, height >> lockLevel);
    if (IsBlockCompressed(pixelFormat)) {
        // Compressed images are measured in blocks, rounded up: width 10 gives 3.
        w = (w + 3) / 4;
        h = (h + 3) / 4;
    }
    raw.width = w;
    raw.height = h;
    raw.pixelFormat = pixelFormat;
    raw.data = data;
    raw.pitch = pitch;
    return raw;
}

void TDxManagedTexture::Unlock() {
    if (!locked) return;
    if (sysTexture)
        sysTexture->UnlockRect(lockLevel);
    else if (sysSurface)
        sysSurface->UnlockRect();
    locked = false;
    data = nullptr;
    // The place in video memory is kept; clearing online alone makes the next MakeOnline upload
    // the changed pixels to it.
    online = false;
}

void TDxManagedTexture::SetAsRenderTarget() {
    if (!texture) throw EError("SART: Texture is nil!");
    // A texture created without render-target usage is passed over silently.
    if (texture->GetLevelDesc(0).usage & UsageRenderTarget) {
        std::shared_ptr<TDeviceSurface> surface, depth;
        CheckResult(texture->GetSurfaceLevel(0, surface), "SART: GetSurfaceLevel");
        // The current depth-stencil surface is handed back with the new target, so it stays in
        // use.
        manager_.Device().GetDepthStencilSurface(depth);
        CheckResult(manager_.Device().SetRenderTarget(surface, depth), "SART: SetRenderTarget");
    }
}

// ---- manager ----

TDxTextureMan::TDxTextureMan(std::shared_ptr<TGraphicsDevice> device, int64_t budgetKB)
    : device_(std::move(device)), budget_(budgetKB * 1024) {
    // Both lists count from 1. Own textures use descriptors 64 to 1023, and the first freeCount_
    // entries here are the free ones. In metaList_, which holds 0 to 63, it is the other way
    // round: the first metaCount_ entries are those in use.
    for (int i = 1; i <= 960; ++i)
        freeList_[i] = 63 + i;
    for (int i = 1; i <= 64; ++i)
        metaList_[i] = i - 1;
}

TDxTextureMan::~TDxTextureMan() {
    LogLine("Deleting TexMan", LogTextures);
    // An exception leaving a destructor would end the program, so it is logged instead.
    try {
        ReleaseAll();
    } catch (const TBaseException& e) {
        LogLineAlways("TexMan: " + e.Text());
    }
    {
        // Destroys the images of this manager. It must follow ReleaseAll, which still writes to
        // them through the descriptors.
        std::lock_guard<std::mutex> guard(ImageTableLock());
        ImageTable().erase(this);
    }
    // Another manager may have been installed meanwhile; that one must stay.
    if (TextureManager() == this) SetTextureManager(nullptr);
    LogLine("TexMan deleted", LogTextures);
}

// Creates the device texture for a descriptor whose size, format and flags are already filled in.
// Lack of memory, by the budget or by the device, comes back as DevErrOutOfVideoMemory so that
// callers can free something and retry; other failures throw.
TDeviceResult TDxTextureMan::CreateDescriptorTexture(int index) {
    TTextureDescriptor& d = desc_[index];
    // Counts level 0 only. Block formats give bytes per 16 pixels, hence the division: a 256 x 256
    // DXT1 texture is 8 * 65536 / 16 = 32768 bytes.
    int64_t size = int64_t{DeviceBytesPerPixel(d.format)} * d.width * d.height;
    if (IsDeviceBlockFormat(d.format)) size /= 16;
    if (used_ + size > budget_) return DevErrOutOfVideoMemory;
    std::shared_ptr<TDeviceTexture> texture;
    const TDeviceResult r =
        device_->CreateTexture(d.width, d.height, d.mipLevels,
                               d.flags & TexRenderTargetUsable ? uint32_t{UsageRenderTarget} : 0u,
                               d.format, PoolDefault, texture);
    if (r == DevErrOutOfVideoMemory) return r;
    if (r < 0) throw EError("DxTexMan: cannot create texture - " + ErrorText(r));
    if (!texture) {
        Dump("Nil texture");
        throw EFatalError("CTD: nil returned");
    }
    d.texture = std::move(texture);
    // Stored so that the release subtracts exactly what was added to used_.
    d.size = size;
    used_ += size;
    return r;
}

// Searches the part behind freeCount_, that is, the descriptors in use. 0 means that the index is
// not in use, which callers treat as damaged bookkeeping or ignore.
int TDxTextureMan::FreeListPosition(int index) const {
    for (int p = freeCount_ + 1; p <= 960; ++p) {
        if (freeList_[p] == index) return p;
    }
    return 0;
}

int TDxTextureMan::MetaListPosition(int index) const {
    for (int p = 1; p <= metaCount_; ++p) {
        if (metaList_[p] == index) return p;
    }
    return 0;
}

// The list itself does not change, just the border: with freeCount_ 960 and descriptor 1023 on
// top, the count drops to 959 and entry 960 belongs to the used part.
void TDxTextureMan::TakeFreeDescriptor(int index) {
    // The descriptor taken is always the one at the top of the free part.
    if (freeList_[freeCount_] == index) --freeCount_;
}

void TDxTextureMan::ReturnFreeDescriptor(int index) {
    const int p = FreeListPosition(index);
    if (p == 0) return;
    // The index is swapped to the first used slot, which the raised count then makes free. With
    // freeCount_ 957 and the index at 960, entries 960 and 958 change places and the count becomes
    // 958.
    std::swap(freeList_[p], freeList_[freeCount_ + 1]);
    ++freeCount_;
}

// Creates an image and returns a pointer that the manager keeps owning until FreeImage or its own
// destruction. A render target gets its device texture at once; other images get system memory and
// wait for MakeOnline to be placed.
TDxManagedTexture* TDxTextureMan::AllocImage(int32_t w, int32_t h, int32_t reserveW,
                                             int32_t reserveH, uint8_t format, uint8_t request,
                                             const std::string& name) {
    TLockGuard guard(lock_);
    // Owns the image until it enters the table, so an exception on the way destroys it.
    auto made = std::make_unique<TDxManagedTexture>(*this);
    TDxManagedTexture& img = *made;
    try {
        LogLine("AllocImage(" + Num(w) + "," + Num(h) + "," + Num(format) + "," + Num(request) +
                    "," + name + ")=" + img.Identifier() + " thread: " + CurrentThreadName(),
                LogTextures);
        img.name = name.substr(0, 15);
        if (w < 1 || h < 1 || w > 8192 || h > 8192) throw EError("Invalid image size");
        // The reserve is the size of a metatexture made for this image. A reserve below the image
        // size or below 64 is replaced: width 100 with reserve 0 gives 128.
        img.reserveW = reserveW < w || reserveW < 64 ? PowerOfTwoAtLeast(w, 64) : reserveW;
        img.reserveH = reserveH < h || reserveH < 64 ? PowerOfTwoAtLeast(h, 64) : reserveH;
        if (request & ReqPowerOfTwo) {
            w = PowerOfTwoAtLeast(w, 1);
            h = PowerOfTwoAtLeast(h, 1);
        }
        const uint32_t devFormat = GetD3Dfmt(format);
        img.pixelFormat = format;
        img.width = w;
        img.height = h;
        img.online = img.placed = false;
        const bool compressed = IsBlockCompressed(format);
        if (compressed && (request & ReqRenderTarget))
            throw EWarning("Can't create compressed RT texture");
        if (request & ReqRenderTarget) {
            LogLine("RT-texture", LogTextures);
            img.flags = TexRenderTarget;
            img.left = img.top = 0;
            img.u1 = img.v1 = 0;
            img.u2 = img.v2 = 1;
            // Half a texel in texture coordinates: 0.5 / 256 for a width of 256.
            img.stepU = 0.5f / w;
            img.stepV = 0.5f / h;
            // There is no system copy to upload, so the image counts as online from the start.
            img.placed = img.online = true;
            if (freeCount_ == 0) throw EError("Out of texture descriptors");
            const int index = freeList_[freeCount_];
            desc_[index] = {nullptr, w, h, devFormat, TexRenderTarget, 1, &img, 0, -1.0f, true};
            bool created = false;
            // A failed stage evicts some textures before the next try. Errors other than lack of
            // memory throw inside the call and are not retried.
            for (int stage = 1; stage <= 4 && !created; ++stage) {
                LogLine("Allocation stage " + Num(stage), LogTextures);
                if (CreateDescriptorTexture(index) >= 0) {
                    created = true;
                } else {
                    LogLine("Free vidmem for " + name + " (" + img.Identifier() + ")", LogTextures);
                    FreeVidMem();
                }
            }
            if (!created) {
                // Clears the owner pointer, as the exception below destroys the image it points
                // to.
                desc_[index] = {};
                Dump("no memory for RT texture");
                throw EError("Failed to allocate RT texture - no memory");
            }
            TakeFreeDescriptor(index);
            LogLine("Full texture index - " + Num(index), LogTextures);
            img.texture = desc_[index].texture;
            img.mipLevels = static_cast<uint8_t>(img.texture->GetLevelCount());
            img.index = index;
            img.id = useCounter_++;
            desc_[index].lastUse = static_cast<float>(useCounter_);
        } else {
            if (compressed) {
                // Whole 4 x 4 blocks are needed, so sizes become powers of two from 4 up: 50 x 30
                // turns into 64 x 32. Compressed images also get a texture of their own and are
                // not packed.
                img.width = w = PowerOfTwoAtLeast(w, 4);
                img.height = h = PowerOfTwoAtLeast(h, 4);
                request |= ReqOwnTexture;
            }
            // 0 leaves the number of levels to the device, as in Direct3D; the number it made is
            // read back below.
            const int levels = request & ReqMipmaps ? 0 : 1;
            // One failure is forgiven after a pause of 250 ms; the second one throws.
            for (int attempt = 0;; ++attempt) {
                TDeviceResult r;
                if (request & ReqOwnTexture) {
                    // The kind of storage decides how MakeOnline uploads: a texture goes through
                    // UpdateTexture with its levels, a plain surface through CopyRects into a
                    // metatexture.
                    r = device_->CreateTexture(w, h, levels, 0, devFormat, PoolSystemMem,
                                               img.sysTexture);
                } else {
                    r = device_->CreateImageSurface(w, h, devFormat, img.sysSurface);
                }
                if (r >= 0 && (img.sysTexture || img.sysSurface)) break;
                if (attempt == 1)
                    throw EError("DxTexMan: cannot create sysmem texture - " + ErrorText(r));
                SleepMs(250);
            }
            if (request & ReqOwnTexture) {
                img.mipLevels = static_cast<uint8_t>(img.sysTexture->GetLevelCount());
                img.flags = TexOwnTexture;
            } else {
                img.mipLevels = 1;
            }
            img.flags |= TexSysMem;
        }
    } catch (const TBaseException& e) {
        throw EError("texman.AI " + e.Text());
    }
    // Taken before the move below empties made; the same address is the key in the table.
    TDxManagedTexture* result = made.get();
    // The table is shared by all managers, so lock_ of this one is not enough. Here and in
    // FreeImage the table lock is taken inside lock_; keep that order.
    std::lock_guard<std::mutex> tableGuard(ImageTableLock());
    ImageTable()[this][result] = std::move(made);
    return result;
}

// Puts the image into the best free rectangle of a metatexture with the same format, or into a new
// metatexture. An exact fit scores 10000, a fit along one side 5000, a looser one less. It returns
// false when there is no room, and the caller then frees video memory and tries again.
bool TDxTextureMan::PlacePacked(TDxManagedTexture& img) {
    const uint32_t devFormat = GetD3Dfmt(img.pixelFormat);
    const int32_t w = img.width, h = img.height;
    int best = -1, bestRect = -1;
    int64_t bestScore = INT64_MIN;
    for (int p = 1; p <= metaCount_; ++p) {
        const int m = metaList_[p];
        const TMetatexture& meta = meta_[m];
        // Placing can add one image and one free rectangle, so metatextures at either limit are
        // skipped before anything is changed.
        if (desc_[m].format != devFormat || meta.freeRects.size() >= MaxMetaFreeRects ||
            meta.images.size() >= MaxMetaImages) {
            continue;
        }
        int64_t score = -1000;
        int rect = -1;
        for (size_t i = 0; i < meta.freeRects.size(); ++i) {
            const int32_t fw = meta.freeRects[i].Width(), fh = meta.freeRects[i].Height();
            if (fw == w && fh == h) {
                score = 10000;
                rect = static_cast<int>(i);
                break;
            }
            // Beats the looser fits, but the search goes on, as an exact fit may still follow.
            if ((fw == w && fh > h) || (fh == h && fw > w)) {
                score = 5000;
                rect = static_cast<int>(i);
            } else if (score < 5000 && fw > w && fh > h) {
                // Wasted space and idle time both cost points. A 32 x 32 image in a free 128 x 64
                // area, last used 100 ticks ago, scores 32 + 32 - 128 - 64 - 10 + 4999 = 4861.
                // Fresh metatextures win over idle ones, which are left to age until FreeVidMem
                // takes them.
                const int64_t s =
                    w + h - fw - fh - Round(0.1 * (useCounter_ - desc_[m].lastUse)) + 4999;
                if (s > score) {
                    score = s;
                    rect = static_cast<int>(i);
                }
            }
        }
        if (score > bestScore) {
            bestScore = score;
            best = m;
            bestRect = rect;
        }
    }
    // Nothing fits, or what fits scores too low, so a new metatexture is opened.
    if (bestScore < 1) {
        if (metaCount_ >= 63) return false;
        const int m = metaList_[metaCount_ + 1];
        // No owner is set, since many images will share this texture; they are listed in meta_
        // instead.
        desc_[m] = {nullptr,   img.reserveW,  img.reserveH, devFormat,
                    img.flags, img.mipLevels, nullptr,      0,
                    -1.0f,     true};
        // metaCount_ grows only after success, so on failure clearing the descriptor is enough to
        // undo the attempt.
        if (CreateDescriptorTexture(m) < 0) {
            desc_[m] = {};
            return false;
        }
        meta_[m].freeRects = {TRect{0, 0, img.reserveW, img.reserveH}};
        meta_[m].images.clear();
        ++metaCount_;
        desc_[m].lastUse = static_cast<float>(useCounter_);
        LogLine("MO: metatexture created - " + Num(m) + " for " + img.Identifier(), LogTextures);
        // Scores the one free rectangle of the new metatexture so that the matching way of cutting
        // it is chosen below.
        bestScore = w == img.reserveW && h == img.reserveH   ? 10000
                    : w == img.reserveW || h == img.reserveH ? 5000
                                                             : 1;
        best = m;
        bestRect = 0;
    }
    if (bestRect < 0) return false;
    TMetatexture& meta = meta_[best];
    TTextureDescriptor& d = desc_[best];
    if (!d.texture && CreateDescriptorTexture(best) < 0) return false;
    TRect& r = meta.freeRects[bestRect];
    // A copy is needed: r is overwritten while the old bounds are still in use, and push_back may
    // move the vector and leave r dangling.
    const TRect free = r;
    img.left = free.left;
    img.top = free.top;
    if (bestScore == 10000) {
        // The rectangle is used up; the last one fills its slot, as their order does not matter.
        r = meta.freeRects.back();
        meta.freeRects.pop_back();
    } else if (bestScore == 5000) {
        // With one side equal, a single rest remains, so the rectangle is shrunk in place.
        if (w == free.Width())
            r.top += h;
        else
            r.left += w;
    } else if (free.Width() - w < free.Height() - h) {
        r = {free.left, free.top + h, free.left + w, free.bottom};
        meta.freeRects.push_back({free.left + w, free.top, free.right, free.bottom});
    } else {
        // Two rests remain. For 32 x 32 in a free 128 x 64 at the origin the leftovers are 96 and
        // 32, so this branch runs: the rests are (32,0)-(128,32) beside the image and
        // (0,32)-(128,64) below it.
        r = {free.left + w, free.top, free.right, free.top + h};
        meta.freeRects.push_back({free.left, free.top + h, free.right, free.bottom});
    }
    meta.images.push_back(&img);
    img.placed = true;
    const float W = static_cast<float>(d.width), H = static_cast<float>(d.height);
    // Pixel position over texture size: an image 32 wide at left 64 in a texture of 256 gets u1
    // 0.25 and u2 0.375.
    img.u1 = img.left / W;
    img.u2 = (img.left + w) / W;
    img.v1 = img.top / H;
    img.v2 = (img.top + h) / H;
    img.stepU = 0.5f / W;
    img.stepV = 0.5f / H;
    img.texture = d.texture;
    img.index = best;
    img.id = useCounter_++;
    d.lastUse = static_cast<float>(useCounter_);
    return true;
}

// Makes sure that the image has a place in video memory holding its current pixels. An image that
// was merely unlocked keeps its place and is uploaded again; an evicted one is placed first.
void TDxTextureMan::MakeOnline(TTexture* image) {
    // The cast gives null for a null pointer as well as for another class of texture, so both end
    // in the error below.
    auto* img = dynamic_cast<TDxManagedTexture*>(image);
    if (!img) throw EError("MakeOnline of an image of another manager");
    TLockGuard guard(lock_);
    try {
        if (img->online) {
            // Nothing to upload, but the use is recorded: lastUse decides what FreeVidMem evicts
            // first.
            img->id = useCounter_++;
            if (img->index >= 0) desc_[img->index].lastUse = static_cast<float>(useCounter_);
            return;
        }
        if (!img->placed) {
            for (int attempt = 0; attempt < 4 && !img->placed; ++attempt) {
                if (img->flags & TexOwnTexture) {
                    if (freeCount_ > 0) {
                        // Read anew in each attempt, because FreeVidMem may have put other
                        // descriptors on top of the free list.
                        const int index = freeList_[freeCount_];
                        desc_[index] = {
                            nullptr,    img->width,     img->height, GetD3Dfmt(img->pixelFormat),
                            img->flags, img->mipLevels, img,         0,
                            -1.0f,      false};
                        if (CreateDescriptorTexture(index) >= 0) {
                            TakeFreeDescriptor(index);
                            img->index = index;
                            img->placed = true;
                            img->left = img->top = 0;
                            img->u1 = img->v1 = 0;
                            img->u2 = img->v2 = 1;
                            img->stepU = 0.5f / img->width;
                            img->stepV = 0.5f / img->height;
                            img->texture = desc_[index].texture;
                            img->id = useCounter_++;
                            desc_[index].lastUse = static_cast<float>(useCounter_);
                            desc_[index].inUse = true;
                        } else {
                            // Removes the pointer to the image from a descriptor that stays in the
                            // free part.
                            desc_[index] = {};
                        }
                    }
                } else {
                    // The result shows in img->placed, which is tested next.
                    PlacePacked(*img);
                }
                if (!img->placed) {
                    LogLine("Free vidmem for next stage", LogTextures);
                    // Also helps when descriptors or metatextures have run out, since eviction
                    // returns those too.
                    FreeVidMem();
                }
            }
            if (!img->placed) {
                Dump("Failed to allocate image in vidmem");
                throw EError("DxTexMan: Failed to allocate image in VidMem");
            }
        }
        if (!(img->flags & TexNeverUploaded)) {
            if (img->sysTexture) {
                // Marks the whole texture as changed; UpdateTexture, as in Direct3D, copies just
                // the dirty parts.
                img->sysTexture->AddDirtyRect(nullptr);
                CheckResult(device_->UpdateTexture(img->sysTexture, img->texture), "UpdateTexture");
            } else if (img->sysSurface) {
                std::shared_ptr<TDeviceSurface> level0;
                if (!img->texture || img->texture->GetSurfaceLevel(0, level0) < 0 || !level0) {
                    throw EError("Assertion failure: metatexture without level 0");
                }
                // The whole surface goes to the image's corner in the metatexture; the neighbours
                // there are not touched.
                const TRect rect{0, 0, img->width, img->height};
                const TPoint at{img->left, img->top};
                CheckResult(device_->CopyRects(img->sysSurface, &rect, 1, level0, &at),
                            "CopyRects");
            }
        }
        // Set after the copy has succeeded. If the upload throws, the image stays placed but not
        // online, and the next call uploads again.
        img->online = true;
    } catch (const TBaseException& e) {
        throw EError("MakeOnline of " + img->name + " (" + img->Identifier() + "): " + e.Text());
    }
}

// Takes the image out of video memory but leaves its system copy alone, from which MakeOnline can
// restore it. The texture coordinates stay stale until then.
void TDxTextureMan::Unplace(TDxManagedTexture& img) {
    img.texture.reset();
    img.placed = false;
    img.online = false;
    img.index = -1;
}

// Returns the image's place, then destroys the image; the pointer is invalid afterwards. A
// metatexture stays allocated even when its last image goes, until FreeVidMem or ReleaseAll
// releases it.
void TDxTextureMan::FreeImage(TTexture* image) {
    if (!image) {
        Dump("image=nil");
        throw EError("Assertion failure: FreeImage of no image");
    }
    auto* img = dynamic_cast<TDxManagedTexture*>(image);
    if (!img) throw EError("FreeImage of an image of another manager");
    TLockGuard guard(lock_);
    LogLine("FreeImage(" + img->Identifier() + ")", LogTextures);
    if (img->locked) img->Unlock();
    if (img->placed && (img->flags & TexOwnTexture)) {
        const int index = img->index;
        // Checked before the counters change, so damaged bookkeeping is reported and not made
        // worse.
        if (FreeListPosition(index) == 0) {
            LogLineAlways("Index " + Num(index) + " not found. See dump");
            Dump("no index");
            throw EError("Assertion failure: Index not found!");
        }
        used_ -= desc_[index].size;
        desc_[index] = {};
        ReturnFreeDescriptor(index);
    } else if (img->placed && img->index >= 0) {
        TMetatexture& meta = meta_[img->index];
        auto it = std::find(meta.images.begin(), meta.images.end(), img);
        if (it != meta.images.end()) {
            *it = meta.images.back();
            meta.images.pop_back();
        }
        // At the limit the area is not listed and stays unused until the metatexture is released.
        if (meta.freeRects.size() < MaxMetaFreeRects) {
            meta.freeRects.push_back(
                {img->left, img->top, img->left + img->width, img->top + img->height});
        }
        std::vector<TRect>& rects = meta.freeRects;
        // Joins free rectangles that share a full edge, so that larger images fit again. Passes
        // repeat until one merges nothing, since a joined rectangle may match a further neighbour.
        for (bool mergedAny = true; mergedAny;) {
            mergedAny = false;
            // Merged entries are marked and dropped after the pass, which keeps the indices of
            // both loops valid.
            std::vector<bool> merged(rects.size(), false);
            for (size_t a = 0; a < rects.size(); ++a) {
                for (size_t b = 0; b < rects.size(); ++b) {
                    if (a == b || merged[a] || merged[b]) continue;
                    TRect& A = rects[a];
                    const TRect& B = rects[b];
                    // B lies directly below A: (0,0)-(32,32) and (0,32)-(32,64) become
                    // (0,0)-(32,64). The reverse case is met when the two change roles.
                    if (A.left == B.left && A.right == B.right && A.bottom == B.top) {
                        A.bottom = B.bottom;
                        merged[b] = mergedAny = true;
                    } else if (A.top == B.top && A.bottom == B.bottom && A.right == B.left) {
                        A.right = B.right;
                        merged[b] = mergedAny = true;
                    }
                }
            }
            std::vector<TRect> kept;
            for (size_t i = 0; i < rects.size(); ++i) {
                if (!merged[i]) kept.push_back(rects[i]);
            }
            rects.swap(kept);
        }
    }
    img->sysTexture.reset();
    img->sysSurface.reset();
    img->texture.reset();
    std::lock_guard<std::mutex> tableGuard(ImageTableLock());
    // Destroys the object, so nothing may use img after this.
    ImageTable()[this].erase(img);
}

// Drops the texture of a descriptor and takes its images offline without destroying them. The
// index lists are not touched; callers must update them.
void TDxTextureMan::ReleaseDescriptor(int index) {
    TTextureDescriptor& d = desc_[index];
    if (index >= MetatextureCount) {
        if (d.owner) Unplace(*d.owner);
    } else {
        for (TDxManagedTexture* img : meta_[index].images)
            Unplace(*img);
        meta_[index] = {};
    }
    used_ -= d.size;
    d = {};
}

// Evicts textures, longest unused first, until a share of the memory is free. It takes no lock
// itself: its callers already hold lock_.
void TDxTextureMan::FreeVidMem() {
    LogLine("FreeVidMem called", LogTextures);
    if (freeCount_ == 960 && metaCount_ == 0) return;
    try {
        // The indices are copied first because the loop below reorders both lists.
        std::vector<int> list;
        for (int p = freeCount_ + 1; p <= 960; ++p)
            list.push_back(freeList_[p]);
        for (int p = 1; p <= metaCount_; ++p)
            list.push_back(metaList_[p]);
        std::stable_sort(list.begin(), list.end(),
                         [&](int a, int b) { return desc_[a].lastUse > desc_[b].lastUse; });
        // With a budget of 64 MB and 40 MB used, the first term is 10 + 4 + 0.25 = 14.25 MB and
        // the cap of a sixth, about 10.67 MB, applies. With 8 MB used it is 6.25 MB.
        const int64_t limit = std::min(used_ / 4 + budget_ / 16 + 262144, budget_ / 6);
        int64_t freed = 0;
        // Sorted with the latest use first, so walking backwards starts with the oldest.
        for (auto it = list.rbegin(); it != list.rend(); ++it) {
            const int index = *it;
            // Read now, since ReleaseDescriptor clears the descriptor.
            const int64_t size = desc_[index].size;
            if (index >= MetatextureCount) {
                if (FreeListPosition(index) == 0) {
                    LogLineAlways("FreeTexMemSpace: index not found - " + Num(index));
                    Dump("FTMS - no index");
                    throw EError("Assertion failure: No index found!");
                }
                ReleaseDescriptor(index);
                ReturnFreeDescriptor(index);
            } else {
                const int p = MetaListPosition(index);
                if (p == 0) throw EError("Assertion failure: No meta index found!");
                ReleaseDescriptor(index);
                // The last used entry fills the gap, which keeps the used ones together at the
                // front.
                std::swap(metaList_[p], metaList_[metaCount_]);
                --metaCount_;
                LogLine("Deleting metatexture - " + Num(index), LogTextures);
            }
            freed += size;
            // Tested after the release, so at least one texture goes in each call that finds some
            // in use.
            if (freed > limit) break;
        }
    } catch (const TBaseException& e) {
        throw EError("texman.FWM " + e.Text());
    }
}

// Gives up all device textures and resets the bookkeeping to its starting state. Images stay alive
// and keep their system copies, so they can be brought online again.
void TDxTextureMan::ReleaseAll() {
    TLockGuard guard(lock_);
    LogLine("ReleaseAll", LogTextures);
    try {
        for (int i = 0; i < TextureDescriptorCount; ++i) {
            if (desc_[i].texture || desc_[i].inUse) ReleaseDescriptor(i);
            desc_[i] = {};
        }
        for (TMetatexture& m : meta_)
            m = {};
        used_ = 0;
        for (int i = 1; i <= 960; ++i)
            freeList_[i] = 63 + i;
        freeCount_ = 960;
        for (int i = 1; i <= 64; ++i)
            metaList_[i] = i - 1;
        metaCount_ = 0;
    } catch (const TBaseException& e) {
        throw EError("Texman RO: " + e.Text());
    }
}

// Tells whether an image could be made, judging by format support and device limits; it creates
// nothing and does not look at free memory.
bool TDxTextureMan::CanCreate(int32_t w, int32_t h, uint8_t request, uint8_t format) {
    uint32_t devFormat;
    try {
        // Called for its exception. A format that passes is also a valid index for the support
        // arrays below.
        devFormat = GetD3Dfmt(format);
    } catch (const EError&) {
        return false;
    }
    (void)devFormat;
    const TFormatSupport support = CurrentFormatSupport();
    if (request & ReqRenderTarget ? !support.renderTarget[format] : !support.texture[format])
        return false;
    if (w < 1 || h < 1) return false;
    // Rounded as in AllocImage, so the limits are tested against the size that would be created.
    if (request & ReqPowerOfTwo) {
        w = PowerOfTwoAtLeast(w, 1);
        h = PowerOfTwoAtLeast(h, 1);
    }
    if (!(request & ReqSurface)) {
        // A power of two shares no bit with its predecessor: 64 & 63 is 0, but 96 & 95 is 64.
        const bool pow2 = (w & (w - 1)) == 0 && (h & (h - 1)) == 0;
        if ((caps_.textureCaps & TexCapsPow2) && !pow2) return false;
        if ((caps_.textureCaps & TexCapsSquareOnly) && w != h) return false;
    }
    // A maximum width of 0 means that no limit is known, and the size passes.
    if (caps_.maxTextureWidth > 0 && (w > caps_.maxTextureWidth || h > caps_.maxTextureHeight))
        return false;
    return true;
}

std::string TDxTextureMan::GetStatus(int kind) {
    if (kind == 1) return "MemUsage: " + Num(used_) + " of " + Num(budget_);
    if (kind == 2) return "Used meta: " + Num(metaCount_) + ", tex: " + Num(960 - freeCount_);
    return "";
}

// Writes the state of descriptors, metatextures and free rectangles to a numbered text file. In
// this class it runs just before an exception is thrown.
void TDxTextureMan::Dump(const std::string& reason) {
    const int n = ++dumpsWritten;
    // Nine dumps per run are enough; later calls return before building the text.
    if (n > 9) return;
    ++dumps_;
    std::ostringstream out;
    if (!reason.empty()) out << "Dump reason: " << reason << "\r\n";
    out << "Memory limit: " << budget_ << "\r\n";
    out << "Memory used: " << used_ << "\r\n";
    out << "D3D reports: " << device_->GetAvailableTextureMem() << "\r\n\r\n";
    out << "Texture indices:\r\n";
    if (freeCount_ > 0) out << "Free\r\n";
    for (int p = 1; p <= 960; ++p) {
        const int index = freeList_[p];
        const TTextureDescriptor& d = desc_[index];
        out << p << " - " << index << " " << (d.inUse ? "TRUE" : "FALSE");
        if (d.inUse && d.owner) {
            out << " tex " << d.owner->Identifier() << " (" << d.width << "x" << d.height << ","
                << FormatName(d.format) << "," << d.owner->name << ")";
        }
        out << "\r\n";
        // Entries after this position are in use, as freeCount_ marks the border.
        if (p == freeCount_) out << "Used\r\n";
    }
    out << "\r\nMetatexture indices:\r\n";
    if (metaCount_ > 0) out << "Used:\r\n";
    for (int p = 1; p <= 64; ++p) {
        out << p << " - " << metaList_[p];
        if (p <= metaCount_) {
            out << " ( ";
            for (TDxManagedTexture* img : meta_[metaList_[p]].images)
                out << img->Identifier() << " ";
            out << ")";
        }
        out << "\r\n";
    }
    out << "Metatextures details:\r\n";
    for (int p = 1; p <= metaCount_; ++p) {
        const int m = metaList_[p];
        out << m << ": " << desc_[m].width << "x" << desc_[m].height << ","
            << FormatName(desc_[m].format) << "\r\n";
        int i = 0;
        for (TDxManagedTexture* img : meta_[m].images) {
            char num[16];
            std::snprintf(num, sizeof num, "%4d", i++);
            out << num << ": " << img->Identifier() << " - " << img->width << "x" << img->height
                << " at " << img->left << "," << img->top << " - " << img->name << "\r\n";
        }
        if (!meta_[m].freeRects.empty()) {
            out << "  Free rects:\r\n";
            int k = 0;
            for (const TRect& r : meta_[m].freeRects) {
                char num[16];
                std::snprintf(num, sizeof num, "%4d", k++);
                out << num << ": " << r.left << "," << r.top << " - " << r.right << "," << r.bottom
                    << "\r\n";
            }
        }
    }
    const std::string file = JoinPath(dumpFolder_, "texman" + std::to_string(n) + ".txt");
    // Binary mode keeps the line ends as written; text mode on Windows would add a second carriage
    // return.
    std::ofstream f(file, std::ios::binary);
    f << out.str();
    // A failed write is just logged, so that the error being reported still reaches the caller.
    if (!f) LogLineAlways("TexMan: cannot write " + file);
}

}  // namespace orv
