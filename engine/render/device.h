// The graphics device interface under the texture manager and the painter: a
// graphics system (adapters, modes, format support, device creation) and one
// device with textures in system and video memory, surfaces, render targets,
// viewport, render and texture-stage states, state blocks, dynamic vertex and
// index buffers, presentation, reset and the lost-device protocol.
// engine/platform/gl implements it on OpenGL; tests use recording devices.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/rect.h"

namespace orv {

// Results: 0 success, negative failure (the texts are in dx_common.h).
using TDeviceResult = int32_t;
constexpr TDeviceResult DevOk = 0;
constexpr TDeviceResult DevErrUndetermined = static_cast<int32_t>(0x80004005u);
constexpr TDeviceResult DevErrOutOfMemory = static_cast<int32_t>(0x8007000Eu);
constexpr TDeviceResult DevErrInvalidArgument = static_cast<int32_t>(0x80070057u);
constexpr TDeviceResult DevErrOutOfVideoMemory = static_cast<int32_t>(0x8876017Cu);
constexpr TDeviceResult DevErrWrongTextureFormat = static_cast<int32_t>(0x88760818u);
constexpr TDeviceResult DevErrDriverInternal = static_cast<int32_t>(0x88760827u);
constexpr TDeviceResult DevErrNotFound = static_cast<int32_t>(0x88760866u);
constexpr TDeviceResult DevErrDeviceLost = static_cast<int32_t>(0x88760868u);
constexpr TDeviceResult DevErrDeviceNotReset = static_cast<int32_t>(0x88760869u);
constexpr TDeviceResult DevErrNotAvailable = static_cast<int32_t>(0x8876086Au);
constexpr TDeviceResult DevErrInvalidDevice = static_cast<int32_t>(0x8876086Bu);
constexpr TDeviceResult DevErrInvalidCall = static_cast<int32_t>(0x8876086Cu);

constexpr uint32_t FourCC(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 |
           uint32_t(uint8_t(d)) << 24;
}

// Device formats. Colour formats keep the byte layouts of the image formats
// (pixel_format.h); depth formats are the device's own.
enum TDeviceFormat : uint32_t {
    DevFmtUnknown = 0,
    DevFmtR8G8B8 = 20,
    DevFmtA8R8G8B8 = 21,
    DevFmtX8R8G8B8 = 22,
    DevFmtR5G6B5 = 23,
    DevFmtX1R5G5B5 = 24,
    DevFmtA1R5G5B5 = 25,
    DevFmtA4R4G4B4 = 26,
    DevFmtA8 = 28,
    DevFmtA8P8 = 40,
    DevFmtP8 = 41,
    DevFmtL8 = 50,
    DevFmtA4L4 = 52,
    DevFmtDXT1 = FourCC('D', 'X', 'T', '1'),
    DevFmtDXT2 = FourCC('D', 'X', 'T', '2'),
    DevFmtDXT3 = FourCC('D', 'X', 'T', '3'),
    DevFmtDXT4 = FourCC('D', 'X', 'T', '4'),
    DevFmtDXT5 = FourCC('D', 'X', 'T', '5'),
    DevFmtD16 = 1001,
    DevFmtD15S1 = 1002,
    DevFmtD24X8 = 1003,
    DevFmtD24S8 = 1004,
    DevFmtD32 = 1005,
};

enum TPool : uint32_t { PoolDefault = 0, PoolManaged = 1, PoolSystemMem = 2 };
enum TUsage : uint32_t {
    UsageRenderTarget = 0x1,
    UsageDepthStencil = 0x2,
    UsageWriteOnly = 0x8,
    UsageDynamic = 0x200
};
enum TLockFlags : uint32_t { LockReadOnly = 0x10, LockNoSysLock = 0x800, LockDiscard = 0x2000 };
enum TResourceType : uint32_t { ResSurface = 1, ResTexture = 3 };
enum TClearFlags : uint32_t { ClearTarget = 0x1, ClearZBuffer = 0x2, ClearStencil = 0x4 };

// Primitive types of the device.
enum TDevPrimitive : uint32_t {
    DevPointList = 1,
    DevLineList = 2,
    DevLineStrip = 3,
    DevTriangleList = 4,
    DevTriangleStrip = 5,
    DevTriangleFan = 6,
};

// Vertex format bits: pre-transformed position (x, y, z, rhw), diffuse and
// specular colours, texture coordinate pairs.
enum TVertexFormatBits : uint32_t {
    FvfXyzRhw = 0x004,
    FvfDiffuse = 0x040,
    FvfSpecular = 0x080,
    FvfTex1 = 0x100,
    FvfTex3 = 0x300,
};
constexpr uint32_t FvfTextured = 0x1C4;       // 32 bytes
constexpr uint32_t FvfColored = 0xC4;         // 24 bytes
constexpr uint32_t FvfMultiTextured = 0x3C4;  // 48 bytes

enum TRenderState : uint32_t {
    RsZEnable = 7,
    RsZWriteEnable = 14,
    RsAlphaBlendEnable = 27,
    RsSrcBlend = 19,
    RsDestBlend = 20,
    RsLighting = 137,
    RsColorWriteEnable = 168,
    RsBlendOp = 171,
    RsStencilEnable = 52,
};
enum TBlendFactor : uint32_t {
    BlendZero = 1,
    BlendOne = 2,
    BlendSrcColor = 3,
    BlendInvSrcColor = 4,
    BlendSrcAlpha = 5,
    BlendInvSrcAlpha = 6,
    BlendDestAlpha = 7,
    BlendInvDestAlpha = 8,
    BlendDestColor = 9,
    BlendInvDestColor = 10,
};
enum TBlendOp : uint32_t {
    BlendOpAdd = 1,
    BlendOpSubtract = 2,
    BlendOpRevSubtract = 3,
    BlendOpMin = 4,
    BlendOpMax = 5
};
// Colour-write bits: red, green, blue, alpha.
enum TColorWrite : uint32_t { WriteRed = 1, WriteGreen = 2, WriteBlue = 4, WriteAlpha = 8 };

enum TTextureStageState : uint32_t {
    TssColorOp = 1,
    TssColorArg1 = 2,
    TssColorArg2 = 3,
    TssAlphaOp = 4,
    TssAlphaArg1 = 5,
    TssAlphaArg2 = 6,
    TssMagFilter = 16,
    TssMinFilter = 17,
    TssMipFilter = 18,
};
enum TTextureOp : uint32_t {
    TopDisable = 1,
    TopSelectArg1 = 2,
    TopSelectArg2 = 3,
    TopModulate = 4,
    TopModulate2x = 5,
    TopModulate4x = 6,
    TopAdd = 7,
};
enum TTextureArg : uint32_t { TaDiffuse = 0, TaCurrent = 1, TaTexture = 2 };
enum TTextureFilter : uint32_t { TfNone = 0, TfPoint = 1, TfLinear = 2, TfAnisotropic = 3 };

constexpr int DeviceStageCount = 3;

struct TDisplayMode {
    int32_t width = 0;
    int32_t height = 0;
    int32_t refreshRate = 0;
    uint32_t format = DevFmtUnknown;
};

struct TAdapterIdentifier {
    std::string driver;
    std::string description;
    uint32_t vendorId = 0;
    uint32_t deviceId = 0;
};

enum TTextureCaps : uint32_t {
    TexCapsPow2 = 0x2,
    TexCapsAlphaPalette = 0x80,
    TexCapsSquareOnly = 0x20
};

struct TDeviceCaps {
    uint32_t textureCaps = 0;
    int32_t maxTextureWidth = 0;
    int32_t maxTextureHeight = 0;
};

enum TSwapEffect : uint32_t { SwapDiscard = 1, SwapFlip = 2, SwapCopy = 3 };

struct TPresentParameters {
    int32_t backBufferWidth = 0;
    int32_t backBufferHeight = 0;
    uint32_t backBufferFormat = DevFmtUnknown;
    int32_t backBufferCount = 1;
    int32_t multiSampleType = 0;
    uint32_t swapEffect = SwapCopy;
    void* deviceWindow = nullptr;  // the platform's window (SDL_Window* on OpenGL), or none
    bool windowed = true;
    bool enableAutoDepthStencil = false;
    uint32_t autoDepthStencilFormat = DevFmtUnknown;
    uint32_t flags = 0;
    int32_t fullScreenRefreshRate = 0;
    uint32_t presentationInterval = 0;
};

enum TCreateFlags : uint32_t {
    CreateSoftwareVertexProcessing = 0x20,
    CreateMixedVertexProcessing = 0x80,
    CreateMultithreaded = 0x4
};

struct TViewport {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    float minZ = 0;
    float maxZ = 1;
};

struct TSurfaceDesc {
    uint32_t format = DevFmtUnknown;
    uint32_t usage = 0;
    uint32_t pool = PoolDefault;
    int32_t width = 0;
    int32_t height = 0;
};

struct TLockedRect {
    int32_t pitch = 0;
    uint8_t* bits = nullptr;
};

class TDeviceSurface {
public:
    virtual ~TDeviceSurface() = default;
    virtual TSurfaceDesc GetDesc() const = 0;
    // Rows of the surface (or of rect) in its format; for DXT formats a row is a
    // row of 4 x 4 blocks. Reading a video-memory or render-target surface reads
    // its pixels back.
    virtual TDeviceResult LockRect(TLockedRect& out, const TRect* rect, uint32_t flags) = 0;
    virtual TDeviceResult UnlockRect() = 0;
};

class TDeviceTexture {
public:
    virtual ~TDeviceTexture() = default;
    virtual int GetLevelCount() const = 0;
    virtual TSurfaceDesc GetLevelDesc(int level) const = 0;
    virtual TDeviceResult GetSurfaceLevel(int level, std::shared_ptr<TDeviceSurface>& out) = 0;
    virtual TDeviceResult LockRect(int level, TLockedRect& out, const TRect* rect,
                                   uint32_t flags) = 0;
    virtual TDeviceResult UnlockRect(int level) = 0;
    // Marks a rectangle of a system-memory texture changed for UpdateTexture (none: all).
    virtual TDeviceResult AddDirtyRect(const TRect* rect) = 0;
};

class TVertexBuffer {
public:
    virtual ~TVertexBuffer() = default;
    virtual TDeviceResult Lock(uint32_t offset, uint32_t size, uint8_t** data, uint32_t flags) = 0;
    virtual TDeviceResult Unlock() = 0;
};

class TIndexBuffer {
public:
    virtual ~TIndexBuffer() = default;
    virtual TDeviceResult Lock(uint32_t offset, uint32_t size, uint8_t** data, uint32_t flags) = 0;
    virtual TDeviceResult Unlock() = 0;
};

using TStateBlock = uint32_t;

// One device. Resources may be created and released from any thread; drawing,
// presenting and resets happen in the thread that created the device.
class TGraphicsDevice {
public:
    virtual ~TGraphicsDevice() = default;

    virtual TDeviceResult TestCooperativeLevel() = 0;
    virtual uint32_t GetAvailableTextureMem() = 0;
    virtual TDeviceResult Reset(const TPresentParameters& params) = 0;
    // Shows the back buffer in the destination rectangle of the window (none: all of it).
    virtual TDeviceResult Present(const TRect* destination) = 0;

    virtual TDeviceResult GetBackBuffer(int index, std::shared_ptr<TDeviceSurface>& out) = 0;
    virtual TDeviceResult GetDepthStencilSurface(std::shared_ptr<TDeviceSurface>& out) = 0;
    virtual TDeviceResult SetRenderTarget(const std::shared_ptr<TDeviceSurface>& target,
                                          const std::shared_ptr<TDeviceSurface>& depth) = 0;

    virtual TDeviceResult BeginScene() = 0;
    virtual TDeviceResult EndScene() = 0;
    // Clears the viewport (or the given rectangles inside it).
    virtual TDeviceResult Clear(int count, const TRect* rects, uint32_t flags, uint32_t color,
                                float z, uint32_t stencil) = 0;

    virtual TDeviceResult SetViewport(const TViewport& viewport) = 0;
    virtual TDeviceResult GetViewport(TViewport& out) = 0;

    virtual TDeviceResult SetRenderState(uint32_t state, uint32_t value) = 0;
    virtual TDeviceResult SetTextureStageState(int stage, uint32_t type, uint32_t value) = 0;
    virtual TDeviceResult SetTexture(int stage, const std::shared_ptr<TDeviceTexture>& texture) = 0;
    virtual TDeviceResult SetVertexShader(uint32_t vertexFormat) = 0;

    // Between Begin and End, state calls are recorded, not applied.
    virtual TDeviceResult BeginStateBlock() = 0;
    virtual TDeviceResult EndStateBlock(TStateBlock& out) = 0;
    virtual TDeviceResult ApplyStateBlock(TStateBlock block) = 0;
    virtual TDeviceResult DeleteStateBlock(TStateBlock block) = 0;

    // levels 0 means a full chain down to 1 x 1.
    virtual TDeviceResult CreateTexture(int32_t width, int32_t height, int levels, uint32_t usage,
                                        uint32_t format, uint32_t pool,
                                        std::shared_ptr<TDeviceTexture>& out) = 0;
    virtual TDeviceResult CreateImageSurface(int32_t width, int32_t height, uint32_t format,
                                             std::shared_ptr<TDeviceSurface>& out) = 0;
    // Copies rectangles of a system-memory surface into a video-memory surface
    // at the given points (none: the same places).
    virtual TDeviceResult CopyRects(const std::shared_ptr<TDeviceSurface>& source,
                                    const TRect* rects, int count,
                                    const std::shared_ptr<TDeviceSurface>& destination,
                                    const TPoint* points) = 0;
    // Uploads the changed parts of a system-memory texture into a video-memory one.
    virtual TDeviceResult UpdateTexture(const std::shared_ptr<TDeviceTexture>& source,
                                        const std::shared_ptr<TDeviceTexture>& destination) = 0;

    virtual TDeviceResult CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t vertexFormat,
                                             uint32_t pool,
                                             std::shared_ptr<TVertexBuffer>& out) = 0;
    // 16-bit indices.
    virtual TDeviceResult CreateIndexBuffer(uint32_t length, uint32_t usage, uint32_t pool,
                                            std::shared_ptr<TIndexBuffer>& out) = 0;
    virtual TDeviceResult SetStreamSource(int stream, const std::shared_ptr<TVertexBuffer>& buffer,
                                          uint32_t stride) = 0;
    virtual TDeviceResult SetIndices(const std::shared_ptr<TIndexBuffer>& buffer,
                                     uint32_t baseVertex) = 0;

    virtual TDeviceResult DrawPrimitiveUP(uint32_t type, uint32_t count, const void* vertices,
                                          uint32_t stride) = 0;
    virtual TDeviceResult DrawPrimitive(uint32_t type, uint32_t firstVertex, uint32_t count) = 0;
    virtual TDeviceResult DrawIndexedPrimitive(uint32_t type, uint32_t minIndex,
                                               uint32_t vertexCount, uint32_t firstIndex,
                                               uint32_t count) = 0;

    virtual TDeviceResult SetPaletteEntries(uint32_t palette, const uint8_t* entries) = 0;
};

// The graphics system: what exists before a device, and the device's creation.
class TGraphicsSystem {
public:
    virtual ~TGraphicsSystem() = default;
    virtual int GetAdapterCount() = 0;
    virtual TDeviceResult GetAdapterIdentifier(int adapter, uint32_t flags,
                                               TAdapterIdentifier& out) = 0;
    virtual TDeviceResult GetAdapterDisplayMode(int adapter, TDisplayMode& out) = 0;
    virtual int GetAdapterModeCount(int adapter) = 0;
    virtual TDeviceResult EnumAdapterModes(int adapter, int mode, TDisplayMode& out) = 0;
    virtual TDeviceResult GetDeviceCaps(int adapter, TDeviceCaps& out) = 0;
    // Success means the format can be used for the resource with that usage.
    virtual TDeviceResult CheckDeviceFormat(int adapter, uint32_t adapterFormat, uint32_t usage,
                                            uint32_t resourceType, uint32_t format) = 0;
    virtual TDeviceResult CheckDeviceMultiSampleType(int adapter, uint32_t surfaceFormat,
                                                     bool windowed, int multiSampleType) = 0;
    virtual TDeviceResult CreateDevice(int adapter, void* window, uint32_t behaviourFlags,
                                       TPresentParameters& params,
                                       std::shared_ptr<TGraphicsDevice>& out) = 0;
};

// Bytes per 4 x 4 block (DXT) or per pixel of a device colour format; 0 for others.
int DeviceFormatUnitBytes(uint32_t format);
bool IsDeviceBlockFormat(uint32_t format);

}  // namespace orv
