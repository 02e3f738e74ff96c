/*
 * Holds what is known about the display adapter, owns the device and decides which formats and
 * screen mode to use. InitGraphDevice turns a request into presentation parameters, then creates a
 * device or resets the existing one. Both of those paths store the accepted parameters and call
 * RefreshAdapterInfo, because format support depends on the back buffer format. ChoosePixelFormats
 * works from the support flags left by the last refresh, so it belongs after the device is set up.
 * A single global pointer gives other code access to the current layer without owning it.
 */
#include "engine/render/dx_common.h"

#include <atomic>
#include <cmath>

#include "engine/core/exceptions.h"
#include "engine/core/log.h"
#include "engine/core/math_utils.h"

namespace orv {
namespace {

// Not an owner: whoever sets a layer keeps it alive. The atomic covers only the pointer, not the
// layer's own data.
std::atomic<TDXCommon*> globalLayer{nullptr};

// These lists limit what RefreshAdapterInfo probes. A format left out is reported as unsupported
// even if the adapter could handle it.
const uint8_t TextureFormats[] = {FmtP8,       FmtA8,     FmtA4R4G4B4, FmtR5G6B5,   FmtX1R5G5B5,
                                  FmtA1R5G5B5, FmtR8G8B8, FmtX8R8G8B8, FmtA8R8G8B8, FmtDXT1,
                                  FmtDXT2,     FmtDXT3,   FmtDXT5};
const uint8_t TargetFormats[] = {FmtA8R8G8B8, FmtX8R8G8B8, FmtR8G8B8,
                                 FmtR5G6B5,   FmtX1R5G5B5, FmtA4R4G4B4};

std::string TF(bool b) {
    return b ? "True" : "False";
}

}  // namespace

TDXCommon* GraphicsLayer() {
    return globalLayer.load();
}
void SetGraphicsLayer(TDXCommon* layer) {
    globalLayer.store(layer);
}

TDXCommon::TDXCommon(std::shared_ptr<TGraphicsSystem> system) : system_(std::move(system)) {
    // Comes first because every later line of the constructor uses the system.
    if (!system_) throw EFatalError("Can't create Direct3D oblect!");
    system_->GetDeviceCaps(0, info_.caps);
    system_->GetAdapterDisplayMode(0, info_.desktop);
    info_.adapterCount = system_->GetAdapterCount();
    for (int a = 0; a < info_.adapterCount; ++a) {
        TAdapterIdentifier id;
        system_->GetAdapterIdentifier(a, 2, id);
        info_.adapters.push_back(id);
    }
    system_->GetAdapterIdentifier(0, 2, info_.primary);
    // Set before the refresh, which tests formats against this value. Until a device exists, the
    // desktop format stands in for the back buffer.
    params_.backBufferFormat = info_.desktop.format;
    RefreshAdapterInfo();
}

TDXCommon::~TDXCommon() {
    if (device_) DeleteDevice3D();
    // The global pointer is cleared only if it still names this object, so destroying an old layer
    // does not remove a newer one that has replaced it.
    if (GraphicsLayer() == this) SetGraphicsLayer(nullptr);
}

// Rebuilds the mode list, standard size flags, format support and depth details from the system
// and params_. Old entries are cleared first, so it can be repeated, but params_ must already hold
// the parameters now in force.
void TDXCommon::RefreshAdapterInfo() {
    info_.modes.clear();
    for (bool& b : info_.standardSize)
        b = false;
    const int count = system_->GetAdapterModeCount(0);
    for (int i = 0; i < count; ++i) {
        TDisplayMode m;
        if (system_->EnumAdapterModes(0, i, m) < 0) continue;
        bool seen = false;
        for (const TDisplayMode& k : info_.modes)
            seen = seen || (k.width == m.width && k.height == m.height);
        // Modes that differ only in refresh rate or format count as one, and the first one listed
        // is kept.
        if (!seen) info_.modes.push_back(m);
        for (int s = 0; s < StandardSizeCount; ++s) {
            if (StandardSizes[s].width == m.width && StandardSizes[s].height == m.height)
                info_.standardSize[s] = true;
        }
    }
    const uint32_t adapterFormat =
        params_.backBufferFormat ? params_.backBufferFormat : info_.desktop.format;
    // Clearing all flags first makes formats that are not probed below read as unsupported.
    info_.support = {};
    for (uint8_t f : TextureFormats) {
        info_.support.texture[f] =
            system_->CheckDeviceFormat(0, adapterFormat, 0, ResTexture, GetD3Dfmt(f)) >= 0;
    }
    for (uint8_t f : TargetFormats) {
        info_.support.renderTarget[f] =
            system_->CheckDeviceFormat(0, adapterFormat, UsageRenderTarget, ResTexture,
                                       GetD3Dfmt(f)) >= 0;
    }
    info_.depthBuffer =
        params_.autoDepthStencilFormat != DevFmtUnknown && params_.enableAutoDepthStencil;
    // Derived from the requested depth format alone: D15S1 has 1 stencil bit, D24S8 has 8, and
    // others count as 0.
    info_.stencilBits = params_.autoDepthStencilFormat == DevFmtD15S1   ? 1
                        : params_.autoDepthStencilFormat == DevFmtD24S8 ? 8
                                                                        : 0;
    // Publishes the new flags beyond this object, so code reading the current support does not go
    // on using those of the previous back buffer format.
    SetCurrentFormatSupport(info_.support);
}

void TDXCommon::CreateDevice3D(void* window, const TPresentParameters& given, bool mixed) {
    TPresentParameters params = given;
    uint32_t flags = mixed ? CreateMixedVertexProcessing : CreateSoftwareVertexProcessing;
    // InitGraphDevice sets started_ before it gets here, so its devices are multithreaded. A
    // direct call made before that start-up creates one without the flag.
    if (started_) flags |= CreateMultithreaded;
    if (params.multiSampleType > 0) {
        // Tried from high to low, so the first accepted step is the largest that does not exceed
        // the request. A request of 5 skips 6 and tries 4, 3, 2 and then 0, which means no
        // multisampling.
        static const int steps[] = {6, 4, 3, 2, 0};
        bool found = false;
        for (int s : steps) {
            if (s > params.multiSampleType) continue;
            if (system_->CheckDeviceMultiSampleType(0, params.backBufferFormat, params.windowed,
                                                    s) >= 0) {
                params.multiSampleType = s;
                found = true;
                break;
            }
        }
        if (!found) throw EError("D3D8: No supported multisample format found!");
    }
    std::shared_ptr<TGraphicsDevice> device;
    TDeviceResult r = system_->CreateDevice(0, window, flags, params, device);
    // A success code without a device counts as a failure too.
    if (r < 0 || !device) {
        LogLineAlways("Warning: Failed to create requested device, trying safe settings");
        // The second attempt drops mixed vertex processing but keeps the multithreaded flag and
        // the same presentation parameters. If it also fails, the exception leaves device_ and
        // params_ as they were.
        r = system_->CreateDevice(0, window,
                                  CreateSoftwareVertexProcessing | (flags & CreateMultithreaded),
                                  params, device);
        if (r < 0 || !device) throw EError("Cannot create Direct3DDevice: " + ErrorText(r));
    }
    device_ = std::move(device);
    system_->GetDeviceCaps(0, info_.caps);
    // Stored only after success and before the refresh, which reads the back buffer and depth
    // formats from it.
    params_ = params;
    RefreshAdapterInfo();
}

void TDXCommon::ResetDevice3D(const TPresentParameters& params) {
    if (!device_) throw EError("D3D not initialized");
    // A failed reset throws here, so params_ and the adapter information still describe the
    // previous setup.
    CheckResult(device_->Reset(params), "Reset");
    params_ = params;
    RefreshAdapterInfo();
    // Sent in order of registration, so if a number was registered twice, the later entries are
    // set last.
    for (const auto& [number, entries] : palettes_) {
        CheckResult(device_->SetPaletteEntries(number, entries.data()), "SetPaletteEntries");
    }
}

void TDXCommon::DeleteDevice3D() {
    // Drops only this layer's reference. The device itself lives on while another shared pointer
    // holds it.
    device_.reset();
    LogLine("D3DDevice deleted");
}

std::string TDXCommon::DeviceInfo(int index) {
    if (index != 1 || !device_) return "";
    return std::to_string(device_->GetAvailableTextureMem() / 1024);
}

void TDXCommon::RegisterPalette(uint32_t number, std::vector<uint8_t> entries) {
    // Only records the palette. The device receives it in ResetDevice3D, not here.
    palettes_.emplace_back(number, std::move(entries));
}

TChosenFormats ChooseFormatsFor(const TFormatSupport& s, uint32_t available, int budgetMB) {
    TChosenFormats c;
    std::vector<uint8_t> alpha;
    if (s.texture[FmtA8R8G8B8]) alpha.push_back(FmtA8R8G8B8);
    if (s.texture[FmtA4R4G4B4]) alpha.push_back(FmtA4R4G4B4);
    // Passing this check also means the colour list below cannot be empty, because both alpha
    // formats appear in it.
    if (alpha.empty()) throw EError("No available pixel formats with alpha!");
    const double mb = available / 1048576.0;
    const bool plenty = mb >= budgetMB;
    // The two tests overlap. With a budget of 64 MB, plenty needs at least 64 MB and scarce means
    // less than 126 MB, so 100 MB is both: true colour gets the preferred format while indexed
    // images without P8 get the smaller one.
    const bool scarce = mb / 2 + 1 < budgetMB;
    c.trueColorAlpha = plenty ? alpha.front() : alpha.back();
    c.trueColorAlphaLow = alpha.back();
    // Palettes with alpha are not offered by any device of ours (no P8).
    c.indexedAlpha = s.texture[FmtP8] ? FmtP8 : scarce ? alpha.back() : alpha.front();
    // The order is the order of preference, as front() is taken when memory is plentiful.
    std::vector<uint8_t> colour;
    for (uint8_t f :
         {FmtX8R8G8B8, FmtA8R8G8B8, FmtR8G8B8, FmtR5G6B5, FmtX1R5G5B5, FmtA1R5G5B5, FmtA4R4G4B4}) {
        if (s.texture[f]) colour.push_back(f);
    }
    uint8_t sixteen = 0;
    // Takes the first supported 16 bit format in the order above. Without one, the last supported
    // format of the list is used instead.
    for (uint8_t f : colour) {
        if (BitsPerPixel(f) == 16) {
            sixteen = f;
            break;
        }
    }
    if (!sixteen && !colour.empty()) sixteen = colour.back();
    c.trueColor = plenty && !colour.empty() ? colour.front() : sixteen;
    c.trueColorLow = sixteen;
    c.indexed = s.texture[FmtP8] ? FmtP8 : scarce ? sixteen : (colour.empty() ? 0 : colour.front());
    const auto& rt = s.renderTarget;
    c.alphaNormal = rt[FmtA8R8G8B8] ? FmtA8R8G8B8 : rt[FmtA4R4G4B4] ? FmtA4R4G4B4 : 0;
    c.alphaHigh = rt[FmtA8R8G8B8] ? FmtA8R8G8B8 : c.alphaNormal;
    c.alphaLow = rt[FmtA4R4G4B4] ? FmtA4R4G4B4 : c.alphaNormal;
    // Render targets for ordinary use prefer 16 bit formats and fall back to wider ones. A result
    // of 0 means that none of the four is supported.
    c.normal = rt[FmtR5G6B5]     ? FmtR5G6B5
               : rt[FmtX1R5G5B5] ? FmtX1R5G5B5
               : rt[FmtX8R8G8B8] ? FmtX8R8G8B8
               : rt[FmtR8G8B8]   ? FmtR8G8B8
                                 : 0;
    c.low = rt[FmtR5G6B5] ? FmtR5G6B5 : rt[FmtX1R5G5B5] ? FmtX1R5G5B5 : c.normal;
    c.high = rt[FmtR8G8B8] ? FmtR8G8B8 : s.texture[FmtX8R8G8B8] ? FmtX8R8G8B8 : c.normal;
    return c;
}

void TDXCommon::ChoosePixelFormats(int budgetMB) {
    // Without a device the memory counts as 0, so a positive budget leads to the economical
    // formats.
    const uint32_t available = device_ ? device_->GetAvailableTextureMem() : 0;
    chosen_ = ChooseFormatsFor(info_.support, available, budgetMB);
}

// Picks the mode that covers the request, has nearly the desktop's proportions and wastes the
// fewest pixels in width plus height. On a 1920 x 1080 desktop a request for 800 x 600 rejects
// 1024 x 768, whose ratio 0.75 is too far from 0.5625. It prefers 1280 x 720, cost 480 + 120 =
// 600, to 1360 x 768, cost 728.
bool TDXCommon::ChooseFullScreenMode(const std::vector<TDisplayMode>& modes,
                                     const TDisplayMode& desktop, int32_t width, int32_t height,
                                     TDisplayMode& out) {
    const double desktopRatio =
        desktop.width > 0 ? static_cast<double>(desktop.height) / desktop.width : 0.75;
    bool found = false;
    int64_t best = 0;
    // Only the first 50 modes are considered.
    const size_t n = modes.size() < 50 ? modes.size() : 50;
    for (size_t i = 0; i < n; ++i) {
        const TDisplayMode& m = modes[i];
        // The test for a positive width also protects the division on the next line.
        if (m.width < width || m.height < height || m.width <= 0) continue;
        if (std::fabs(static_cast<double>(m.height) / m.width - desktopRatio) > 0.05) continue;
        const int64_t cost = (m.width - width) + (m.height - height);
        // The strict comparison keeps the earlier mode on a tie. If nothing fits, out is left
        // untouched.
        if (!found || cost < best) {
            found = true;
            best = cost;
            out = m;
        }
    }
    return found;
}

TRect TDXCommon::InitGraphDevice(const TGraphRequest& q) {
    // Must precede CreateDevice3D, which reads it to decide on the multithreaded flag.
    started_ = true;
    TRect screen{0, 0, q.width, q.height};
    TPresentParameters p;
    if (q.windowed) {
        LogLine("WindowRect: " + std::to_string(q.width) + ":" + std::to_string(q.height));
        p.backBufferWidth = q.width;
        p.backBufferHeight = q.height;
        // A window shares the desktop, so the requested colour depth is ignored and the desktop
        // format used.
        p.backBufferFormat = info_.desktop.format;
        p.backBufferCount = 1;
        p.swapEffect = SwapCopy;
        p.windowed = true;
    } else {
        LogLine("Window: popup2 - " + std::to_string(q.width) + "x" + std::to_string(q.height));
        switch (q.colorDepth) {
            case 15:
                p.backBufferFormat = DevFmtX1R5G5B5;
                break;
            case 16:
                p.backBufferFormat = DevFmtR5G6B5;
                break;
            case 24:
                p.backBufferFormat = DevFmtR8G8B8;
                break;
            case 32:
                p.backBufferFormat = DevFmtX8R8G8B8;
                break;
            default:
                throw EError("Invalid current video mode: this color depth not supported!");
        }
        TDisplayMode mode;
        if (!ChooseFullScreenMode(info_.modes, info_.desktop, q.width, q.height, mode)) {
            throw EError("No suitable screen resolution supported!");
        }
        p.backBufferWidth = mode.width;
        p.backBufferHeight = mode.height;
        p.swapEffect = SwapDiscard;
        p.windowed = false;
        p.fullScreenRefreshRate = q.refreshRate;
        p.presentationInterval = 1;
        // Centres the requested area in the larger mode: 800 x 600 in 1280 x 720 moves by (240,
        // 60).
        screen = screen.Offset((mode.width - q.width) / 2, (mode.height - q.height) / 2);
    }
    p.deviceWindow = q.window;
    // A depth of 0 means no depth buffer, and then a stencil request has no effect either.
    if (q.depthBits != 0) {
        // A stencil request outranks the depth bits, so asking for 16 bits with stencil still
        // tries D24S8 first.
        uint32_t depth = q.stencil           ? DevFmtD24S8
                         : q.depthBits == 32 ? DevFmtD32
                         : q.depthBits == 24 ? DevFmtD24X8
                                             : DevFmtD16;
        if (system_->CheckDeviceFormat(0, p.backBufferFormat, UsageDepthStencil, ResSurface,
                                       depth) < 0) {
            // One fallback is tried, the 16 bit format with or without stencil. Start-up stops if
            // that is refused as well.
            depth = q.stencil ? DevFmtD15S1 : DevFmtD16;
            if (system_->CheckDeviceFormat(0, p.backBufferFormat, UsageDepthStencil, ResSurface,
                                           depth) < 0) {
                throw EError("ZBuffer/stencil format is not supported by HW");
            }
        }
        p.enableAutoDepthStencil = true;
        p.autoDepthStencilFormat = depth;
    }
    // An existing device is reset instead of replaced. In that case the window argument and the
    // mixed setting are not used again, and the window reaches the device only through
    // p.deviceWindow.
    if (device_)
        ResetDevice3D(p);
    else
        CreateDevice3D(q.window, p, q.mixed);
    if (!device_) throw EError("InitGraph: Invalid parameters! Try something else...");
    // Fills the target with opaque black before anything is drawn.
    device_->Clear(0, nullptr, ClearTarget, 0xFF000000u, 1.0f, 0);
    LogLine("Screen mode: " + std::to_string(params_.backBufferFormat) +
            " ZBuffer: " + std::to_string(params_.autoDepthStencilFormat));
    const TFormatSupport& s = info_.support;
    LogLine("Supported pixel formats:");
    const std::pair<const char*, uint8_t> textures[] = {
        {" 8bit: ", FmtP8},       {"   A8: ", FmtA8},       {" ARGB: ", FmtA8R8G8B8},
        {" XRGB: ", FmtX8R8G8B8}, {"  RGB: ", FmtR8G8B8},   {"  565: ", FmtR5G6B5},
        {"  555: ", FmtX1R5G5B5}, {" 1555: ", FmtA1R5G5B5}, {" 4444: ", FmtA4R4G4B4},
        {" DXT1: ", FmtDXT1},     {" DXT2: ", FmtDXT2},     {" DXT3: ", FmtDXT3}};
    for (const auto& [label, f] : textures)
        LogLine(label + TF(s.texture[f]));
    LogLine(" as render target:");
    const std::pair<const char*, uint8_t> targets[] = {
        {" ARGB: ", FmtA8R8G8B8}, {" XRGB: ", FmtX8R8G8B8}, {"  RGB: ", FmtR8G8B8},
        {"  565: ", FmtR5G6B5},   {"  555: ", FmtX1R5G5B5}, {" 4444: ", FmtA4R4G4B4}};
    for (const auto& [label, f] : targets)
        LogLine(label + TF(s.renderTarget[f]));
    return screen;
}

}  // namespace orv
