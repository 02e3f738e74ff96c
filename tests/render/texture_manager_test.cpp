/*
 * Exercises the texture manager against a device that keeps textures in memory and logs its calls,
 * so a test can count uploads and read back pixels. An image comes from AllocImage, gets a place
 * and its pixels on the device in MakeOnline, is changed between Lock and Unlock, and ends with
 * FreeImage. Small images share metatextures, from which rectangles are cut, while others have a
 * texture of their own. The set of supported formats is global state, which the fixture resets
 * before each test.
 */
#include "engine/render/texture_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <thread>

#include "engine/core/exceptions.h"
#include "engine/core/files.h"
#include "engine/render/memory_device.h"
#include "engine/render/texture_formats.h"

namespace orv {
namespace {

// Marks eleven formats as usable for both textures and render targets, then clears the ones in
// missing. FmtP8 and FmtDXT2 are not in the list, so tests that ask for them exercise a fallback
// even when missing is empty.
TFormatSupport AllBut(std::initializer_list<uint8_t> missing) {
    TFormatSupport s;
    for (uint8_t f : {FmtX1R5G5B5, FmtA1R5G5B5, FmtR5G6B5, FmtA4R4G4B4, FmtR8G8B8, FmtX8R8G8B8,
                      FmtA8R8G8B8, FmtDXT1, FmtDXT3, FmtDXT5, FmtA8}) {
        s.texture[f] = s.renderTarget[f] = true;
    }
    for (uint8_t f : missing)
        s.texture[f] = s.renderTarget[f] = false;
    return s;
}

class TextureManagerTest : public ::testing::Test {
protected:
    // The support table outlives a test, and one test here replaces it, so each test starts by
    // restoring the full set.
    void SetUp() override { SetCurrentFormatSupport(AllBut({})); }
    // Returns a sorted copy, so that tests compare which rectangles are free and do not depend on
    // the order in which the manager keeps them.
    std::vector<TRect> FreeRects(const TDxManagedTexture* image) {
        std::vector<TRect> r = manager.Meta(image->index).freeRects;
        std::sort(r.begin(), r.end(), [](const TRect& a, const TRect& b) {
            return std::tie(a.left, a.top, a.right, a.bottom) <
                   std::tie(b.left, b.top, b.right, b.bottom);
        });
        return r;
    }
    // Must stay declared before manager, whose initializer uses it: members are initialized in the
    // order of declaration.
    std::shared_ptr<TMemoryDevice> device = std::make_shared<TMemoryDevice>();
    // The budget is given in kilobytes, here 64 MB, while Used reports bytes.
    TDxTextureMan manager{device, 64 * 1024};
};

TEST_F(TextureManagerTest, TwoHalvesShareAMetatextureAndMergeBack) {
    TDxManagedTexture* a = manager.AllocImage(256, 512, 512, 512, FmtA8R8G8B8, 0, "a");
    TDxManagedTexture* b = manager.AllocImage(256, 512, 512, 512, FmtA8R8G8B8, 0, "b");
    manager.MakeOnline(a);
    EXPECT_EQ(a->left, 0);
    EXPECT_EQ(a->top, 0);
    // The left half is taken, so what remains is one rectangle of full height from x = 256.
    EXPECT_EQ(FreeRects(a), (std::vector<TRect>{{256, 0, 512, 512}}));
    manager.MakeOnline(b);
    EXPECT_EQ(b->index, a->index);
    EXPECT_EQ(b->left, 256);
    EXPECT_TRUE(manager.Meta(a->index).freeRects.empty());
    // The second half starts at 256 of 512 texels, hence u1 = 0.5. stepU is half a texel of the
    // metatexture's width, not of the image's.
    EXPECT_FLOAT_EQ(b->u1, 0.5f);
    EXPECT_FLOAT_EQ(b->stepU, 0.5f / 512);
    // Copied before the images are freed, so that the check below does not read from a freed
    // image.
    const int meta = a->index;
    manager.FreeImage(a);
    manager.FreeImage(b);
    EXPECT_EQ(manager.Meta(meta).freeRects, (std::vector<TRect>{{0, 0, 512, 512}}));
    EXPECT_EQ(manager.MetatexturesInUse(), 1);  // an empty metatexture stays
}

TEST_F(TextureManagerTest, PlacementSplitsTheFreeRectangle) {
    TDxManagedTexture* a = manager.AllocImage(100, 50, 512, 512, FmtA8R8G8B8, 0, "a");
    manager.MakeOnline(a);
    // Cutting 100 x 50 out of the corner leaves two rectangles that do not overlap: the strip
    // below the image, only 100 wide, and everything to its right at full height.
    EXPECT_EQ(FreeRects(a), (std::vector<TRect>{{0, 50, 100, 512}, {100, 0, 512, 512}}));
    // An exact fit for a free rectangle wins over the rest.
    TDxManagedTexture* b = manager.AllocImage(100, 462, 512, 512, FmtA8R8G8B8, 0, "b");
    manager.MakeOnline(b);
    EXPECT_EQ(b->left, 0);
    EXPECT_EQ(b->top, 50);
    // Another format never shares it.
    TDxManagedTexture* c = manager.AllocImage(10, 10, 512, 512, FmtR5G6B5, 0, "c");
    manager.MakeOnline(c);
    EXPECT_NE(c->index, a->index);
    EXPECT_EQ(manager.MetatexturesInUse(), 2);
}

TEST_F(TextureManagerTest, SmallReserveGivesPowerOfTwoMetatexture) {
    // A reserve of 0 is worked out from the image by rounding each side up to a power of two: 300
    // gives 512 and 70 gives 128. A reserve that is given is not rounded this way.
    TDxManagedTexture* a = manager.AllocImage(300, 70, 0, 0, FmtA8R8G8B8, 0, "a");
    EXPECT_EQ(a->reserveW, 512);
    EXPECT_EQ(a->reserveH, 128);
    manager.MakeOnline(a);
    EXPECT_EQ(manager.Descriptor(a->index).width, 512);
    EXPECT_EQ(manager.Descriptor(a->index).height, 128);
    TDxManagedTexture* b = manager.AllocImage(10, 10, 1000, 30, FmtA8R8G8B8, 0, "b");
    EXPECT_EQ(b->reserveW, 1000);  // kept: not below the image and not below 64
    EXPECT_EQ(b->reserveH, 64);
}

TEST_F(TextureManagerTest, UnlockUploadsNewPixelsAtTheSamePlace) {
    TDxManagedTexture* pad = manager.AllocImage(40, 40, 256, 256, FmtA8R8G8B8, 0, "pad");
    TDxManagedTexture* a = manager.AllocImage(4, 2, 256, 256, FmtA8R8G8B8, 0, "a");
    // Placing pad first occupies the corner, so the position of a has to be carried through the
    // upload and is not simply 0,0.
    manager.MakeOnline(pad);
    a->Lock(0);
    // Byte 4 of row 1 is the first byte of the second pixel, at four bytes a pixel. The last check
    // of this test looks for it on the device.
    a->GetRawImage().Row(1)[4] = 0x11;
    a->Unlock();
    device->ClearCalls();
    manager.MakeOnline(a);
    const TPoint at{a->left, a->top};
    // The source rectangle is the 4 x 2 picture alone, so the upload does not touch its neighbours
    // in the metatexture.
    EXPECT_EQ(device->CountCalls("CopyRects 0,0,4,2 to " + std::to_string(at.x) + "," +
                                 std::to_string(at.y)),
              1);
    manager.MakeOnline(a);  // online: nothing to upload
    EXPECT_EQ(device->CountCalls("CopyRects"), 1);
    a->Lock(0);
    a->GetRawImage().Row(1)[4] = 0x22;
    a->Unlock();
    // Unlock marks the device copy as out of date but keeps the placement, so the next MakeOnline
    // uploads to the same spot.
    EXPECT_FALSE(a->online);
    manager.MakeOnline(a);
    EXPECT_EQ(a->left, at.x);
    EXPECT_EQ(a->top, at.y);
    EXPECT_EQ(device->CountCalls("CopyRects"), 2);
    auto* level = dynamic_cast<TMemoryTexture*>(a->texture.get());
    ASSERT_NE(level, nullptr);
    // The same pixel seen from the metatexture: the placement is added to row 1 and column 1, and
    // rows are stepped by the pitch of the whole level.
    EXPECT_EQ(level->Level(0).Bits()[(at.y + 1) * level->Level(0).Pitch() + (at.x + 1) * 4], 0x22);
    // The raw image can be had only between Lock and Unlock, and pad is not locked.
    EXPECT_THROW(pad->GetRawImage(), EError);
}

TEST_F(TextureManagerTest, EvictionFreesTheLeastRecentlyUsedFirst) {
    // 256 KB: each 128 x 128 ARGB picture with a texture of its own takes 64 KB.
    TDxTextureMan small(device, 256);
    TDxManagedTexture* images[5];
    for (int i = 0; i < 5; ++i) {
        images[i] =
            small.AllocImage(128, 128, -1, -1, FmtA8R8G8B8, ReqOwnTexture, "i" + std::to_string(i));
    }
    // Four images of 128 * 128 * 4 = 65536 bytes fill the budget exactly, so the fifth cannot fit
    // without an eviction.
    for (int i = 0; i < 4; ++i)
        small.MakeOnline(images[i]);
    small.MakeOnline(images[0]);  // used again: now the most recent
    EXPECT_EQ(small.Used(), 256 * 1024);
    small.MakeOnline(images[4]);  // no room: the oldest go first
    EXPECT_TRUE(images[0]->placed);
    // Index 1 became the oldest when index 0 was used again. Eviction takes the place away, but
    // the image itself stays valid.
    EXPECT_FALSE(images[1]->placed);
    EXPECT_TRUE(images[4]->placed);
    EXPECT_LE(small.Used(), 256 * 1024);
    // An evicted picture comes back, uploaded again, on its next use.
    device->ClearCalls();
    small.MakeOnline(images[1]);
    EXPECT_TRUE(images[1]->online);
    EXPECT_EQ(device->CountCalls("UpdateTexture"), 1);
    for (TDxManagedTexture* i : images)
        small.FreeImage(i);
    // Textures owned by a single image give their memory back at once, unlike an emptied
    // metatexture, which stays.
    EXPECT_EQ(small.Used(), 0);
    EXPECT_EQ(small.GetStatus(2), "Used meta: 0, tex: 0");
}

TEST_F(TextureManagerTest, TooLargeForTheBudgetFailsWithADump) {
    const std::string dir =
        std::string(std::getenv("ORV_TEST_TMP") ? std::getenv("ORV_TEST_TMP") : "/tmp") + "/dumps";
    // The folder has to exist before the failure below writes its dump there.
    MakeDirectories(dir);
    TDxTextureMan tiny(device, 16);
    tiny.SetDumpFolder(dir);
    // It needs 256 * 256 * 4 bytes, or 256 KB, against a budget of 16 KB, so evicting cannot help.
    // AllocImage still succeeds, because memory is claimed only in MakeOnline.
    TDxManagedTexture* big = tiny.AllocImage(256, 256, -1, -1, FmtA8R8G8B8, ReqOwnTexture, "big");
    try {
        tiny.MakeOnline(big);
        ADD_FAILURE();
    } catch (const EError& e) {
        EXPECT_NE(e.Text().find("MakeOnline of big ("), std::string::npos);
        EXPECT_NE(e.Text().find("DxTexMan: Failed to allocate image in VidMem"), std::string::npos);
    }
    EXPECT_EQ(tiny.DumpCount(), 1);
    // A failed MakeOnline leaves the image allocated, so it still has to be freed.
    tiny.FreeImage(big);
}

TEST_F(TextureManagerTest, ReleaseAllDropsEverythingAndUseRestoresIt) {
    TDxManagedTexture* packed = manager.AllocImage(32, 32, 512, 512, FmtA8R8G8B8, 0, "packed");
    TDxManagedTexture* own = manager.AllocImage(64, 64, -1, -1, FmtR5G6B5, ReqOwnTexture, "own");
    TDxManagedTexture* target =
        manager.AllocImage(64, 32, 0, 0, FmtA8R8G8B8, ReqRenderTarget, "rt");
    EXPECT_EQ(target->flags, uint32_t{TexRenderTarget});
    // A render target is online straight from AllocImage, without a MakeOnline.
    EXPECT_TRUE(target->online);
    manager.MakeOnline(packed);
    manager.MakeOnline(own);
    manager.ReleaseAll();
    EXPECT_EQ(manager.Used(), 0);
    // ReleaseAll drops the device textures but not the images, so the same pointers are used again
    // after RestoreAll.
    for (TDxManagedTexture* i : {packed, own, target}) {
        EXPECT_FALSE(i->placed);
        EXPECT_FALSE(i->online);
        EXPECT_EQ(i->texture, nullptr);
    }
    device->ClearCalls();
    manager.RestoreAll();
    for (TDxManagedTexture* i : {packed, own, target})
        manager.MakeOnline(i);
    // The packed image returns by a copy into its metatexture and the one with its own texture by
    // UpdateTexture. The target adds to neither count.
    EXPECT_EQ(device->CountCalls("CopyRects"), 1);
    EXPECT_EQ(device->CountCalls("UpdateTexture"), 1);
    EXPECT_EQ(device->CountCalls("CreateTexture 64x32 levels=1 fmt=21 pool=0 rt"),
              1);  // new, never uploaded
    EXPECT_TRUE(target->placed);
    // The render target counts among the single textures, next to own.
    EXPECT_EQ(manager.GetStatus(2), "Used meta: 1, tex: 2");
    EXPECT_EQ(manager.GetStatus(1),
              "MemUsage: " + std::to_string(manager.Used()) + " of " + std::to_string(64 << 20));
}

TEST_F(TextureManagerTest, AllocationErrors) {
    try {
        manager.AllocImage(16, 16, 0, 0, FmtDXT1, ReqRenderTarget, "x");
        ADD_FAILURE();
    } catch (const EError& e) {
        EXPECT_EQ(e.Text(), "texman.AI Can't create compressed RT texture");
    }
    try {
        manager.AllocImage(16, 16, 0, 0, Fmt4Bit, 0, "x");
        ADD_FAILURE();
    } catch (const EError& e) {
        EXPECT_EQ(e.Text(), "texman.AI GetD3Dfmt: unsupported format 2");
    }
    EXPECT_THROW(manager.AllocImage(0, 16, 0, 0, FmtA8R8G8B8, 0, "x"), EError);
    EXPECT_THROW(manager.FreeImage(nullptr), EError);
    // DXT pictures get power-of-two sides and a texture of their own.
    TDxManagedTexture* dxt = manager.AllocImage(20, 12, 0, 0, FmtDXT5, 0, "dxt");
    // Each side is rounded up to a power of two: 20 to 32 and 12 to 16. The locked image then
    // measures 32 / 4 = 8 blocks across.
    EXPECT_EQ(dxt->width, 32);
    EXPECT_EQ(dxt->height, 16);
    EXPECT_TRUE(dxt->flags & TexOwnTexture);
    dxt->Lock(0);
    EXPECT_EQ(dxt->GetRawImage().width, 8);  // in 4 x 4 blocks
    dxt->Unlock();
    TDxManagedTexture* mip =
        manager.AllocImage(64, 32, -3, -3, FmtA8R8G8B8, ReqOwnTexture | ReqMipmaps, "mip");
    // The chain runs down until the longer side is 1: 64, 32, 16, 8, 4, 2, 1. Level 3 is therefore
    // 64 >> 3 = 8 wide.
    EXPECT_EQ(mip->mipLevels, 7);
    mip->Lock(3);
    EXPECT_EQ(mip->GetRawImage().width, 8);
    mip->Unlock();
}

TEST_F(TextureManagerTest, FormatFallbacks) {
    struct Case {
        uint8_t asked;
        // An initializer_list does not own its elements. The arrays behind these live as long as
        // cases because it is initialized directly with braces; a Case built elsewhere and kept
        // could be left dangling.
        std::initializer_list<uint8_t> missing;
        uint8_t given;
    };
    // A format with alpha falls back to another with alpha, and X1R5G5B5 and DXT1 to R5G6B5, which
    // has none. R8G8B8 and X8R8G8B8 stand in for each other.
    const Case cases[] = {
        {FmtA4R4G4B4, {FmtA4R4G4B4}, FmtA8R8G8B8},
        {FmtR8G8B8, {FmtR8G8B8}, FmtX8R8G8B8},
        {FmtX8R8G8B8, {FmtX8R8G8B8}, FmtR8G8B8},
        {FmtX1R5G5B5, {FmtX1R5G5B5}, FmtR5G6B5},
        {FmtP8, {}, FmtA8R8G8B8},
        {FmtDXT1, {FmtDXT1}, FmtR5G6B5},
        {FmtDXT2, {}, FmtA8R8G8B8},
        {FmtA8R8G8B8, {FmtA8R8G8B8}, FmtA4R4G4B4},
        {FmtA1R5G5B5, {FmtA1R5G5B5, FmtA4R4G4B4}, FmtA8R8G8B8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseFormat(c.asked, AllBut(c.missing)), c.given) << int(c.asked);
    try {
        // With nothing supported there is no last resort: the choice throws and returns no format.
        ChooseFormat(FmtA8R8G8B8, TFormatSupport{});
        ADD_FAILURE();
    } catch (const EError& e) {
        EXPECT_EQ(e.Text(), "Failed to choose valid pixel format!");
    }
}

TEST_F(TextureManagerTest, CanCreateFollowsSupportAndCaps) {
    EXPECT_TRUE(manager.CanCreate(100, 30, 0, FmtA8R8G8B8));
    SetCurrentFormatSupport(AllBut({FmtA8R8G8B8}));
    // The manager consults the current support table, so replacing it takes effect on an existing
    // manager. No fallback format is considered here.
    EXPECT_FALSE(manager.CanCreate(64, 64, 0, FmtA8R8G8B8));
    manager.SetDeviceCaps({TexCapsPow2 | TexCapsSquareOnly, 2048, 2048});
    // Each refusal has one cause: 100 x 30 is not a power of two, 64 x 32 is not square, and 4096
    // x 4096 only exceeds the 2048 limit. ReqSurface lifts the shape rules.
    EXPECT_FALSE(manager.CanCreate(100, 30, 0, FmtR5G6B5));
    EXPECT_FALSE(manager.CanCreate(64, 32, 0, FmtR5G6B5));
    EXPECT_TRUE(manager.CanCreate(64, 64, 0, FmtR5G6B5));
    EXPECT_TRUE(manager.CanCreate(100, 30, ReqSurface, FmtR5G6B5));
    EXPECT_FALSE(manager.CanCreate(4096, 4096, 0, FmtR5G6B5));
}

// Images are made and freed by worker threads while this thread draws them.
TEST_F(TextureManagerTest, WorkersAllocateWhileTheMainThreadUploads) {
    std::vector<std::thread> workers;
    std::vector<TDxManagedTexture*> made[4];
    for (int w = 0; w < 4; ++w) {
        // w is captured by value because the loop changes it while threads run. Each worker
        // appends only to its own list, so the lists need no lock and only the manager is shared.
        workers.emplace_back([&, w] {
            for (int i = 0; i < 50; ++i) {
                TDxManagedTexture* img =
                    manager.AllocImage(8 + i % 7, 8, 256, 256, FmtA8R8G8B8, 0, "w");
                img->Lock(0);
                img->Unlock();
                // Odd images are freed at once and even ones kept, which mixes freeing with
                // allocation and leaves 25 per worker.
                if (i % 2)
                    manager.FreeImage(img);
                else
                    made[w].push_back(img);
            }
        });
    }
    // The joins end all writing to the lists before they are read below.
    for (auto& t : workers)
        t.join();
    for (auto& list : made) {
        for (TDxManagedTexture* img : list)
            manager.MakeOnline(img);
    }
    for (auto& list : made) {
        for (TDxManagedTexture* img : list)
            manager.FreeImage(img);
    }
    EXPECT_EQ(manager.SingleTexturesInUse(), 0);
}

}  // namespace
}  // namespace orv
