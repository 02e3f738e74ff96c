// The adapter and device layer over the graphics system: adapter information
// (modes, standard sizes, format support, depth and stencil), device creation
// and reset, the choice of pixel formats for each use, and the device part of
// the host's graphics start-up. The host (engine/host) calls these.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/device.h"
#include "engine/render/device_result.h"
#include "engine/render/texture_formats.h"

namespace orv {

// Standard sizes flagged for the options screen.
struct TStandardSize {
    int32_t width, height;
};
constexpr TStandardSize StandardSizes[] = {
    {640, 480},  {800, 600},  {1024, 600}, {1024, 768},  {1280, 800},  {1280, 960},  {1280, 1024},
    {1360, 768}, {1440, 900}, {1600, 900}, {1600, 1200}, {1680, 1050}, {1920, 1080}, {1920, 1200}};
constexpr int StandardSizeCount = 14;

struct TAdapterInfo {
    int adapterCount = 0;
    std::vector<TAdapterIdentifier> adapters;
    TAdapterIdentifier primary;
    TDisplayMode desktop;
    TDeviceCaps caps;
    std::vector<TDisplayMode> modes;  // distinct width x height
    bool standardSize[StandardSizeCount] = {};
    TFormatSupport support;  // texture and render-target support by image format
    bool depthBuffer = false;
    int stencilBits = 0;
};

// The formats chosen for each use (image pixel formats; 0 = none available).
struct TChosenFormats {
    uint8_t trueColor = 0, trueColorAlpha = 0, trueColorLow = 0, trueColorAlphaLow = 0;
    uint8_t indexed = 0, indexedAlpha = 0;
    uint8_t low = 0, normal = 0, high = 0, alphaLow = 0, alphaNormal = 0, alphaHigh = 0;
};

// The graphics layer: one system and at most one device.
class TDXCommon {
public:
    // Reads the adapter information; EFatalError "Can't create Direct3D oblect!" without a system.
    explicit TDXCommon(std::shared_ptr<TGraphicsSystem> system);
    ~TDXCommon();

    void CreateDevice3D(void* window, const TPresentParameters& params, bool mixed);
    void ResetDevice3D(const TPresentParameters& params);
    void DeleteDevice3D();
    // Index 1: the available texture memory in KB; others empty.
    std::string DeviceInfo(int index);
    // Sets the chosen formats for a texture budget in MB.
    void ChoosePixelFormats(int budgetMB);

    // The device part of the host's graphics start-up (window handling stays with
    // the host): builds the presentation parameters, picks the full-screen mode and
    // depth format, creates or resets the device, clears and logs.
    struct TGraphRequest {
        void* window = nullptr;
        int32_t width = 0, height = 0;
        bool windowed = true;
        int colorDepth = 32;
        int refreshRate = 0;
        int depthBits = 0;
        bool stencil = false;
        bool mixed = true;
    };
    // The screen rectangle: (0, 0, W, H), centred in a larger full-screen mode.
    TRect InitGraphDevice(const TGraphRequest& request);

    // Palettes set again after every reset.
    void RegisterPalette(uint32_t number, std::vector<uint8_t> entries);

    void RefreshAdapterInfo();
    TGraphicsSystem& System() { return *system_; }
    const std::shared_ptr<TGraphicsDevice>& Device() const { return device_; }
    const TAdapterInfo& Info() const { return info_; }
    const TChosenFormats& Chosen() const { return chosen_; }
    const TPresentParameters& Parameters() const { return params_; }
    bool GraphicsStarted() const { return started_; }

    // Pure parts, for tests: the mode a full-screen request gets, the depth format.
    static bool ChooseFullScreenMode(const std::vector<TDisplayMode>& modes,
                                     const TDisplayMode& desktop, int32_t width, int32_t height,
                                     TDisplayMode& out);

private:
    std::shared_ptr<TGraphicsSystem> system_;
    std::shared_ptr<TGraphicsDevice> device_;
    TAdapterInfo info_;
    TChosenFormats chosen_;
    TPresentParameters params_;
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> palettes_;
    bool started_ = false;  // graphics start-up has begun: devices are made multithreaded
};

// The program's graphics layer (module start creates it), or none.
TDXCommon* GraphicsLayer();
void SetGraphicsLayer(TDXCommon* layer);

// Chooses formats from support flags and texture memory (pure; used by TDXCommon).
TChosenFormats ChooseFormatsFor(const TFormatSupport& support, uint32_t availableBytes,
                                int budgetMB);

}  // namespace orv
