/*
 * Draws through a graphics layer that is passed in or taken from the program, and owns the texture
 * manager and painter built on its device. InitGraph makes the device, CreateDrawing builds the
 * two objects over it, OnFrame primes them before the base class runs its pass, and PresentFrame
 * shows the result or resets a lost device. In teardown the painter goes before the texture
 * manager it was built on. Screenshots are read back by the calling thread and saved by a writer
 * thread, which reports through shotSaved_ and strings guarded by shotLock_.
 */
#include "engine/host/dx_game.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "engine/core/clock.h"
#include "engine/core/exceptions.h"
#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/core/timing.h"
#include "engine/events/event_manager.h"
#include "engine/host/frame_capture.h"
#include "engine/host/screenshot.h"
#include "engine/render/dx_common.h"
#include "engine/render/dx_painter.h"
#include "engine/render/fonts/text_output.h"
#include "engine/render/pixel_format.h"
#include "engine/render/texture_formats.h"
#include "engine/render/texture_manager.h"
#include "engine/script/console.h"

namespace orv {
namespace {

constexpr int64_t MB = 1 << 20;

}  // namespace

// A null graphics falls back to GraphicsLayer(); with neither there is nothing to draw with, so
// construction fails here instead of in a later method.
TDXGame8::TDXGame8(int32_t textureBudgetMB, std::unique_ptr<THostWindow> window,
                   TDXCommon* graphics)
    : TBasicGame(textureBudgetMB, std::move(window)),
      graphics_(graphics ? graphics : GraphicsLayer()) {
    if (!graphics_) throw EError("The game host needs the graphics layer");
}

TDXGame8::~TDXGame8() {
    // The frame thread uses the members of this class: it ends first.
    try {
        Shutdown();
        // A std::thread destroyed while still joinable ends the program, so the writer is joined
        // before the members go.
        FinishScreenshot();
        // Drawing made outside a frame thread (tests) goes here, and leaves the program-wide
        // pointers.
        if (painterObject_ || textureMan_) ReleaseDrawing();
    } catch (const std::exception& e) {
        // An exception leaving a destructor would end the program, so it stops here as a log line.
        LogLineAlways("Host shutdown: " + ExceptionMessage(e));
    }
}

std::string TDXGame8::DeviceInfo(int index) {
    return graphics_->DeviceInfo(index);
}

// Also runs again from ChangeSettings. The window is placed before its handle goes into the device
// request, and the window and the base class get their turn only after the device is known to
// exist.
void TDXGame8::InitGraph() {
    Signal("Engine\\BeforeInitGraph");
    const TGameSettings s = settings_;
    if (const TUIHooks hooks = UIHooks(); hooks.setScreen) hooks.setScreen(s.width, s.height);
    if (!s.windowed)
        LogLineAlways(
            "Exclusive full screen is not offered; the window covers the desktop instead");
    if (!s.windowed) fullScreen_ = true;
    PlaceWindowForMode();
    TDXCommon::TGraphRequest request;
    request.window = window_->NativeHandle();
    request.width = s.width;
    request.height = s.height;
    request.windowed = true;  // full screen is a window over the desktop, never an exclusive device
    request.colorDepth = s.colorDepth;
    request.refreshRate = s.refreshRate;
    request.depthBits = s.depthBits;
    request.stencil = s.stencil;
    request.mixed = s.mixedVertexProcessing;
    graphics_->InitGraphDevice(request);
    // Failure shows as a missing device; InitGraphDevice's outcome is not looked at in another way
    // here.
    if (!graphics_->Device()) throw EError("InitGraph: Invalid parameters! Try something else...");
    window_->GraphicsReady();
    TBasicGame::InitGraph();
    ShowCursor(true);
}

void TDXGame8::ChoosePixelFormats(int32_t budgetMB) {
    graphics_->ChoosePixelFormats(budgetMB);
    const TChosenFormats& c = graphics_->Chosen();
    LogLine("Selected pixel formats:");
    const std::pair<const char*, uint8_t> uses[] = {{"TrueColor", c.trueColor},
                                                    {"TrueColorAlpha", c.trueColorAlpha},
                                                    {"TrueColorLow", c.trueColorLow},
                                                    {"TrueColorAlphaLow", c.trueColorAlphaLow},
                                                    {"Indexed", c.indexed},
                                                    {"IndexedAlpha", c.indexedAlpha},
                                                    {"Low", c.low},
                                                    {"Normal", c.normal},
                                                    {"High", c.high},
                                                    {"AlphaLow", c.alphaLow},
                                                    {"AlphaNormal", c.alphaNormal},
                                                    {"AlphaHigh", c.alphaHigh}};
    for (const auto& [use, format] : uses)
        LogLine(std::string(" ") + use + ": " + PixelFormatName(format));
}

void TDXGame8::CreateDrawing() {
    const std::shared_ptr<TGraphicsDevice>& device = graphics_->Device();
    if (!device) throw EError("D3D not initialized");
    const int64_t available = device->GetAvailableTextureMem();
    const int64_t m = available / MB, b = textureBudget_;
    // All in megabytes. A budget below the available memory m is averaged with it at double
    // weight: m = 256 and b = 64 give (256 + 128) / 3 = 128. Otherwise the budget sets no limit:
    // from 33 MB up a third is left free (m = 96 gives 96 - 32 = 64), and below that everything is
    // used.
    int64_t use = m;
    if (b < m)
        use = (m + 2 * b) / 3;
    else if (available > 0x20fffff)
        use = m - available / (3 * MB);
    // Times 1024 turns megabytes into kilobytes. The texture manager comes first because the
    // painter is built on a pointer to it.
    textureMan_ = std::make_unique<TDxTextureMan>(device, use * 1024);
    textureMan_->SetDeviceCaps(graphics_->Info().caps);
    textureMan_->SetDumpFolder(diagnosticsFolder_);
    painterObject_ = std::make_unique<TDXPainter8>(textureMan_.get());
    InstallFonts(*painterObject_);
    // The base class gets plain pointers. The unique_ptrs keep ownership, and ReleaseDrawing
    // clears each plain pointer before its object goes.
    textureManager_ = textureMan_.get();
    painter_ = painterObject_.get();
}

void TDXGame8::OnFrame() {
    TakeSavedShotNote();
    if (!primed_) {
        const int64_t start = MillisecondsSinceStart();
        try {
            // primeFrames_ is 0 only for the first call, which makes the pictures and stops after
            // a fixed number of steps; later calls stop on time.
            primed_ = PrimeDrawing(primeFrames_ == 0);
        } catch (const std::exception& e) {
            LogLine("PrimeDrawing: " + ExceptionMessage(e));
            // A failure ends priming instead of coming back every frame. Priming only spares later
            // frames a stall, so drawing can go on without it.
            primed_ = true;
        }
        primeMs_ += MillisecondsSinceStart() - start;
        ++primeFrames_;
        if (primed_) {
            FreePrimeImages();
            LogLine("Drawing primed in " + std::to_string(primeMs_) + " ms over " +
                    std::to_string(primeFrames_) + " frames");
        }
    }
    TBasicGame::OnFrame();
}

namespace {

// One kind of drawing: the colour-write mask, the blend mode, the filter, and
// what is drawn (a fill, a gradient, a line, or picture n of the priming set).
struct TPrimeStep {
    bool alphaToo;
    uint8_t mode;
    uint8_t filter;
    int what;  // -3 fill, -2 gradient, -1 line, n >= 0 picture n
};

// The states the interface draws with: both colour-write masks (children of
// opaque controls keep the target's alpha), the blend modes, both filters;
// first those of the first frames (the splash: a fill and pictures, blended).
std::vector<TPrimeStep> PrimeSteps(int pictures) {
    // With 3 pictures each pair of mask and mode gives 3 shapes plus 2 x 3 pictures, so 9 steps,
    // and the four pairs give 36. The list depends on the picture count alone, so primeStep_ keeps
    // its meaning when PrimeDrawing builds the list again.
    std::vector<TPrimeStep> steps;
    for (bool alphaToo : {true, false}) {
        for (uint8_t mode : {ModeAlpha, ModeNone}) {
            // Shapes have no picture to filter, so one filter is enough for them.
            for (int what : {-3, -2, -1})
                steps.push_back({alphaToo, mode, FilterPoint, what});
            for (uint8_t filter : {FilterBilinear, FilterPoint})
                for (int n = 0; n < pictures; ++n)
                    steps.push_back({alphaToo, mode, filter, n});
        }
    }
    // With at least one picture, three steps move to the front: the fill, then picture 0 with
    // FilterBilinear and with FilterPoint. FirstFramePrimeSteps must match that number.
    std::stable_partition(steps.begin(), steps.end(), [](const TPrimeStep& s) {
        return s.alphaToo && s.mode == ModeAlpha && (s.what == -3 || s.what == 0);
    });
    return steps;
}

// Steps the first frame takes, and the time later frames may give to priming.
constexpr size_t FirstFramePrimeSteps = 3;
constexpr int64_t PrimeBudgetMs = 25;

}  // namespace

// Software renderers make the code for each kind of drawing on its first use,
// which stalls that frame. Every kind is drawn once, out of sight before a
// frame: the first frame waits only for what it draws itself, and the rest
// follows over the next frames, a few milliseconds' worth each.
bool TDXGame8::PrimeDrawing(bool first) {
    TDXPainter8& p = *painterObject_;
    if (first) {
        for (uint8_t format : {FmtA8R8G8B8, FmtA4R4G4B4, FmtX8R8G8B8}) {
            // An unsupported format gets no picture, so a step's number n is a place in
            // primeImages_, not in this list of formats.
            if (CurrentFormatSupport().texture[format]) {
                primeImages_.push_back(
                    textureMan_->AllocImage(8, 8, 0, 0, format, ReqOwnTexture, "prime"));
            }
        }
    }
    const std::vector<TPrimeStep> steps = PrimeSteps(static_cast<int>(primeImages_.size()));
    const int64_t start = MillisecondsSinceStart();
    p.BeginFrame();
    p.BeginPaint(nullptr);
    while (primeStep_ < steps.size()) {
        const TPrimeStep& s = steps[primeStep_++];
        p.SetMask(true, s.alphaToo);
        p.SetMode(s.mode);
        p.SetTexMode(0, OpModulate2X, OpModulate, s.filter);
        if (s.what == -3)
            p.FillRect(0, 0, 8, 8, 0x80FFFFFFu);
        else if (s.what == -2)
            p.FillGradrect(0, 0, 8, 8, 0x80FFFFFFu, 0x80000000u, true);
        else if (s.what == -1)
            p.DrawLine(0, 0, 8, 8, 0x80FFFFFFu);
        else
            p.DrawImage(0, 0, primeImages_[static_cast<size_t>(s.what)], 0xFF808080u);
        p.ResetMask();
        // Both limits are tested after a step, so a call with steps left always makes progress,
        // even when one step outlasts the budget. Three steps of 10 ms end a later call at 30 ms.
        if (first ? primeStep_ >= FirstFramePrimeSteps
                  : MillisecondsSinceStart() - start >= PrimeBudgetMs)
            break;
    }
    // Leaves ModeAlpha and a cleared target behind instead of the state and marks of the last
    // step.
    p.SetMode(ModeAlpha);
    p.Clear(0, -1, -1);
    p.EndPaint();
    return primeStep_ >= steps.size();
}

// Hands the pictures back to the texture manager that made them, so it must run before that
// manager goes. The emptied list makes a second call harmless.
void TDXGame8::FreePrimeImages() {
    if (textureMan_)
        for (TDxManagedTexture* image : primeImages_)
            textureMan_->FreeImage(image);
    primeImages_.clear();
}

void TDXGame8::ReleaseDrawing() {
    // Priming ends with the drawing it primed.
    FreePrimeImages();
    // Keeps OnFrame from priming with a painter that is about to go.
    primed_ = true;
    // The program-wide pointer is cleared only while it still names this host's painter; one set
    // by somebody else since is left alone. The texture manager below is treated the same way.
    if (GamePainter() == painter_) SetGamePainter(nullptr);
    painter_ = nullptr;
    painterObject_.reset();
    LogLine("DoneGraph1");
    if (TextureManager() == textureManager_) SetTextureManager(nullptr);
    textureManager_ = nullptr;
    textureMan_.reset();
    LogLine("DoneGraph3");
}

// Resetting capture_ waits for the frame in work and writes the held parts of the captured files,
// so this can take a while. The device is deleted last, after the base class's teardown.
void TDXGame8::DoneGraph() {
    FinishScreenshot();
    capture_.reset();
    captureOn_ = false;
    TBasicGame::DoneGraph();
    graphics_->DeleteDevice3D();
}

void TDXGame8::PresentFrame() {
    const std::shared_ptr<TGraphicsDevice>& device = graphics_->Device();
    if (!device) return;
    TRect dest = OutputRect();
    // The output rectangle is in window coordinates; the device presents in pixels.
    const TPoint client = window_->ClientSize(), drawable = window_->DrawableSize();
    // With a client size of 800 x 600 and a drawable of 1600 x 1200, right = 400 becomes 400 *
    // 1600 / 800 = 800. Multiplying before the integer division keeps the ratio exact, and the
    // tests for > 0 rule out a division by zero.
    if (client.x > 0 && client.y > 0 && (drawable.x != client.x || drawable.y != client.y)) {
        dest = {dest.left * drawable.x / client.x, dest.top * drawable.y / client.y,
                dest.right * drawable.x / client.x, dest.bottom * drawable.y / client.y};
    }
    FrameLog("Present");
    StartTiming(1);
    const TDeviceResult r = device->Present(&dest);
    StopTiming(1);
    if (r >= 0) {
        FrameLog("End");
        // Only a presented frame settles the redraw request and is counted.
        redrawNeeded_ = false;
        ++frameCounter_;
        if (firstFrameMs_ == 0) {
            firstFrameMs_ = MillisecondsSinceStart();
            LogLineAlways("First frame presented " + std::to_string(firstFrameMs_.load()) +
                          " ms after the start");
        }
    } else if (device->TestCooperativeLevel() == DevErrDeviceNotReset) {
        // The reset is made only when the device reports that it is ready for one; other failures
        // are passed over here.
        RestoreDevice();
    }
}

// Textures are released before the reset and restored after it, in line with Direct3D's rule that
// a device cannot be reset while default-pool resources exist. The layer's current parameters are
// reused.
void TDXGame8::RestoreDevice() {
    Signal("Engine\\BeforeRestore");
    if (textureMan_) textureMan_->ReleaseAll();
    graphics_->ResetDevice3D(graphics_->Parameters());
    if (textureMan_) textureMan_->RestoreAll();
    if (painterObject_) painterObject_->ResetPainter();
    LogLine("Debug\\painter\\reset");
    Signal("Engine\\AfterRestore");
    redrawNeeded_ = true;
}

// InitGraph reads settings_ itself, so new values must be stored there before this call. Textures
// are released around it as in RestoreDevice.
void TDXGame8::ChangeSettings() {
    if (!running_ && !InFrameThread()) return;
    if (textureMan_) textureMan_->ReleaseAll();
    Signal("Debug\\Settings Changing");
    InitGraph();
    if (textureMan_) textureMan_->RestoreAll();
    if (painterObject_) painterObject_->ResetPainter();
    // Scenes hear of the change last, when textures and painter are restored.
    for (TGameScene* s : Scenes())
        s->onResize();
    redrawNeeded_ = true;
}

// Fills pixels with packed rows of width * 4 bytes, which is why callers pass w * 4 as the pitch.
// Every failure returns before the three outputs are touched.
bool TDXGame8::ReadBackBuffer(std::vector<uint8_t>& pixels, int32_t& width, int32_t& height) {
    const std::shared_ptr<TGraphicsDevice>& device = graphics_->Device();
    if (!device) return false;
    std::shared_ptr<TDeviceSurface> back;
    if (device->GetBackBuffer(0, back) < 0 || !back) return false;
    const TSurfaceDesc desc = back->GetDesc();
    if (DeviceFormatUnitBytes(desc.format) != 4) return false;
    TLockedRect locked;
    if (back->LockRect(locked, nullptr, LockReadOnly) < 0 || !locked.bits) return false;
    width = desc.width;
    height = desc.height;
    pixels.resize(static_cast<size_t>(width) * height * 4);
    // Copied row by row because the surface's pitch may be larger than width * 4, and that padding
    // must stay out.
    for (int32_t y = 0; y < height; ++y) {
        std::memcpy(pixels.data() + static_cast<size_t>(y) * width * 4,
                    locked.bits + static_cast<ptrdiff_t>(y) * locked.pitch,
                    static_cast<size_t>(width) * 4);
    }
    back->UnlockRect();
    return true;
}

void TDXGame8::WriteScreenshot() {
    std::vector<uint8_t> pixels;
    int32_t w = 0, h = 0;
    if (!ReadBackBuffer(pixels, w, h)) {
        LogLineAlways("Screenshot: the frame cannot be read");
        return;
    }
    // Encoding and writing the file took the frame thread 200 ms and more.
    // One file at a time, so that the next one finds this one's number taken.
    FinishScreenshot();
    // The pixels are moved and the folder is copied into the thread, so neither is shared with the
    // frame thread. Exceptions are caught inside, since one leaving a thread ends the program.
    shotWriter_ = std::thread([this, pixels = std::move(pixels), w, h, folder = screenshotFolder_] {
        try {
            const std::string path = SaveScreenshot(folder, w, h, pixels.data(), w * 4);
            {
                std::lock_guard guard(shotLock_);
                lastScreenshot_ = path;
                savedShotName_ = std::filesystem::path(path).filename().string();
            }
            // Raised after the strings are in place, so a frame thread that sees the flag finds
            // the name.
            shotSaved_ = true;
            ConsoleWrite("Screenshot saved: " + path, false, ConsoleEcho);  // and to the log
            redrawNeeded_ = true;  // the note shows on the next frame
        } catch (const std::exception& e) {
            ConsoleWrite(ExceptionMessage(e), true, ConsoleForced);
        }
    });
}

// Does nothing when no writer is joinable. It has to come before shotWriter_ is assigned, since
// assigning over a joinable thread ends the program.
void TDXGame8::FinishScreenshot() {
    if (shotWriter_.joinable()) shotWriter_.join();
}

void TDXGame8::TakeSavedShotNote() {
    // Reads and clears the flag in one step, and frames without news skip the lock.
    if (!shotSaved_.exchange(false)) return;
    std::lock_guard guard(shotLock_);
    screenshotName_ = std::move(savedShotName_);
    savedShotName_.clear();
    screenshotTime_ = TickCount();
}

void TDXGame8::CaptureFrame() {
    if (screenshotRequest_) {
        screenshotRequest_ = false;
        WriteScreenshot();
    }
    if (captureOn_ && capture_) {
        std::vector<uint8_t> pixels;
        int32_t w = 0, h = 0;
        // Offer turns the frame down while the capture thread is busy; that frame is then simply
        // missing from the capture.
        if (ReadBackBuffer(pixels, w, h)) capture_->Offer(pixels.data(), w * 4);
    }
}

void TDXGame8::TakeScreenshot() {
    screenshotCommand_ = false;
    WriteScreenshot();
}

// Switching off destroys the capture, which waits for its thread and writes the held parts.
// Switching on takes the frame size from the back buffer; without one, capture stays off and
// nothing is logged.
void TDXGame8::ToggleCapture() {
    if (captureOn_) {
        capture_.reset();
        captureOn_ = false;
        LogLineAlways("Frame capture off");
        return;
    }
    const std::shared_ptr<TGraphicsDevice>& device = graphics_->Device();
    std::shared_ptr<TDeviceSurface> back;
    if (!device || device->GetBackBuffer(0, back) < 0 || !back) return;
    const TSurfaceDesc desc = back->GetDesc();
    capture_ = std::make_unique<TFrameCapture>(JoinPath(diagnosticsFolder_, "capture"), desc.width,
                                               desc.height);
    captureOn_ = true;
    LogLineAlways("Frame capture on");
}

std::string TDXGame8::LastScreenshot() const {
    // The copy is made under the lock because the writer thread may replace the string meanwhile.
    std::lock_guard guard(shotLock_);
    return lastScreenshot_;
}

}  // namespace orv
