/*
 * Drives the game on a frame thread of its own while the thread that called Run stays free to
 * control it. Run starts that thread and waits for it to create the window and graphics; the
 * thread then repeats OnFrame until told to end, parks until Stop, and takes graphics and window
 * down itself. A pass reads the keyboard, handles window and queued events, processes the scenes,
 * and draws only when redrawNeeded_ is set. Other threads reach the loop through Engine\Cmd
 * events, carried out by HandleCommand. The scene table and output rectangle are shared under
 * hostLock_; hooks and cursors have their own locks.
 */
#include "engine/host/basic_game.h"

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>

#include "engine/core/clock.h"
#include "engine/core/exceptions.h"
#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/core/math_utils.h"
#include "engine/core/text_utils.h"
#include "engine/core/threads.h"
#include "engine/core/timing.h"
#include "engine/events/event_manager.h"
#include "engine/host/output_rect.h"
#include "engine/render/image_manager.h"
#include "engine/render/painter.h"
#include "engine/render/texture_manager.h"
#include "engine/script/console.h"
#include "engine/script/variables.h"

namespace orv {
namespace {

std::atomic<TBasicGame*> programHost{nullptr};

constexpr int32_t MaxWindowSize = 10000;
constexpr int64_t StallWarning = 200;
constexpr int64_t ScreenshotNoteMs = 3000;

// Packs y into the high half and x into the low half: (100, 50) gives 50 * 65536 + 100 = 3276900.
// The mask on x matters for positions left of the picture, where the sign bits of a negative x
// would overwrite y.
int32_t MouseTag(int32_t x, int32_t y) {
    return static_cast<int32_t>((static_cast<uint32_t>(y) << 16) |
                                (static_cast<uint32_t>(x) & 0xFFFFu));
}

const char* ButtonName(uint8_t button) {
    return button == 1 ? "Left" : button == 2 ? "Right" : "Middle";
}

std::string BoolText(bool b) {
    return b ? "True" : "False";
}

std::string RectText(const TRect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + " - " + std::to_string(r.right) +
           "," + std::to_string(r.bottom);
}

// Runs the body, writing an error to the console as a forced line with the prefix.
template <typename F>
bool Guarded(const char* prefix, F&& body) {
    // Only std::exception is caught here; anything else passes through to the caller. OnFrame uses
    // the returned false to skip presenting a frame that failed to draw.
    try {
        body();
        return true;
    } catch (const std::exception& e) {
        ConsoleWrite(prefix + ExceptionMessage(e), true, ConsoleForced);
        return false;
    }
}

}  // namespace

TBasicGame* GameHost() {
    return programHost.load();
}

TPainter* GamePainter() {
    return Painter();
}

void SetGamePainter(TPainter* painter) {
    SetPainter(painter);
}

TBasicGame::TBasicGame(int32_t textureBudgetMB, std::unique_ptr<THostWindow> window)
    : textureBudget_(textureBudgetMB), window_(std::move(window)) {
    // Checked before ShowDebugInfo is registered, since a constructor that throws runs no
    // destructor and the variable would keep pointing at a dead member.
    if (!window_) throw EError("The game host needs a window");
    RegisterVariable("ShowDebugInfo", &debugInfo_);
}

// A destructor must not throw, so a failing Shutdown is only logged. The compare-exchange clears
// the global pointer only if it still refers to this host, leaving one set by another host's Run
// in place.
TBasicGame::~TBasicGame() {
    try {
        Shutdown();
    } catch (const std::exception& e) {
        LogLineAlways("Host shutdown: " + ExceptionMessage(e));
    }
    TBasicGame* self = this;
    programHost.compare_exchange_strong(self, nullptr);
}

// ---- the frame thread ----

void TBasicGame::Run() {
    if (running_) return;
    programHost.store(this);
    terminated_ = stopRequested_ = loopFinished_ = threadEnded_ = false;
    frameThread_ = std::thread([this] { FrameThreadMain(); });
    // Waits at most 200 x 50 ms, about ten seconds, and ends early when the frame thread reports
    // that it runs or has ended.
    for (int poll = 0; poll < 200 && !running_ && !threadEnded_; ++poll)
        SleepMs(50);
    if (!running_) {
        // The frame thread has logged its reason; it ends (or has ended) by itself.
        terminated_ = stopRequested_ = true;
        // Both flags above must be set before the join: a thread that finishes its start late
        // would otherwise stay in the loop, or park, and never end.
        if (frameThread_.joinable()) frameThread_.join();
        throw EFatalError("Can't run: see log for details.");
    }
}

// Body of the frame thread, which creates and destroys the window and graphics itself. A failure
// during the start ends the thread after cleanup without setting running_, which is how Run learns
// of it; an error inside one pass is only written to the console and the loop goes on.
void TBasicGame::FrameThreadMain() {
    frameThreadId_ = CurrentThreadId();
    LogLine(ElapsedText() + " Main thread started - " + std::to_string(CurrentThreadId()));
    try {
        TThreadRegistration registration("MainThread");
        bool graphics = false;
        try {
            CreateMainWindow();
            // Bound from this thread as EventQueued, so HandleCommand runs here no matter which
            // thread signals. `this` is the key that RemoveEventHandlers uses at the end.
            AddEventHandler(
                "Engine\\Cmd",
                [this](const std::string& name, TEventTag tag) { HandleCommand(name, tag); },
                EventQueued, this);
            // Set before MainLoopInit so that DoneGraph also runs after an initialization that
            // failed half way.
            graphics = true;
            MainLoopInit();
            running_ = true;
            while (!terminated_) {
                try {
                    OnFrame();
                } catch (const std::exception& e) {
                    ConsoleWrite("Error in main loop: " + ExceptionMessage(e), true, ConsoleForced);
                }
            }
            loopFinished_ = true;
            Signal("Engine\\AfterMainLoop");
            // Parked until Stop; queued events that still arrive are dropped.
            while (!stopRequested_) {
                // The control thread tears the program down meanwhile, busy
                // for long at times: this thread no longer watches it.
                ReportAliveQuietly();
                ProcessQueuedEvents();
                SleepMs(20);
            }
        } catch (const std::exception& e) {
            LogLineAlways("Global error: " + ExceptionMessage(e));
        }
        // The graphics go before the window they draw into.
        if (graphics) Guarded("DoneGraph: ", [this] { DoneGraph(); });
        Guarded("DestroyMainWindow: ", [this] { DestroyMainWindow(); });
        RemoveEventHandlers(this);
    } catch (const std::exception& e) {
        LogLineAlways("Global error: " + ExceptionMessage(e));
    }
    // Reached on both the normal and the failed path. threadEnded_ comes last because Stop takes
    // it as leave to join.
    running_ = false;
    loopFinished_ = true;
    threadEnded_ = true;
}

// Background tasks are stopped first. The frame thread then gets 40 x 50 ms, about two seconds, to
// finish its pass and tear down; after that it is detached, so a hung thread can't hang the
// caller. Called on the frame thread it can only set the flags, as a thread can't join itself.
void TBasicGame::Stop() {
    tasks_.StopAll();
    if (frameThread_.joinable()) {
        terminated_ = true;
        stopRequested_ = true;
        if (InFrameThread()) {
            // The loop ends after this pass; Stop from another thread joins it.
        } else {
            for (int poll = 0; poll < 40 && !threadEnded_; ++poll)
                SleepMs(50);
            if (threadEnded_) {
                frameThread_.join();
            } else {
                Signal("Error\\MainThreadHangs");
                LogLineAlways("The frame thread does not stop; it is left to end by itself");
                frameThread_.detach();
            }
        }
    }
    windowActive_ = false;
}

void TBasicGame::Shutdown() {
    if (frameThread_.joinable()) Stop();
    // The variable points at debugInfo_, so it has to be unregistered before this object goes.
    UnregisterVariable("ShowDebugInfo");
}

bool TBasicGame::InFrameThread() const {
    return frameThreadId_.load() != 0 && frameThreadId_.load() == CurrentThreadId();
}

// ---- window ----

void TBasicGame::CreateMainWindow() {
    const int32_t w = std::min(settings_.width, MaxWindowSize);
    const int32_t h = std::min(settings_.height, MaxWindowSize);
    window_->Create(settings_.caption, w, h, settings_.windowed && !fullScreen_);
}

void TBasicGame::DestroyMainWindow() {
    if (!window_->Exists()) return;
    window_->Hide();
    window_->Destroy();
}

void TBasicGame::PlaceWindow(int32_t x, int32_t y, int32_t width, int32_t height) {
    if (!window_->Place(x, y, width, height))
        LogLineAlways("MoveWindow error: " + window_->ErrorText());
}

void TBasicGame::SetCaption(const std::string& text) {
    settings_.caption = text;
    if (window_->Exists()) window_->SetCaption(text);
}

void TBasicGame::Minimize() {
    if (window_->Exists()) window_->Minimize();
}

void TBasicGame::FlashWindow(int32_t count) {
    Signal("Engine\\Cmd\\Flash", count);
}

// While running_ is unset only the flag is stored. On the frame thread the window changes at once;
// from any other thread the wish travels as a FullScreen command, and HandleCommand calls back
// here on the frame thread.
void TBasicGame::SetFullScreen(bool on) {
    if (!running_ || InFrameThread()) {
        fullScreen_ = on;
        if (running_ && window_->Exists()) PlaceWindowForMode();
    } else {
        Signal("Engine\\Cmd\\FullScreen", on ? 1 : 0);
    }
}

// Works out where the game picture lands and moves the window to match. Full screen fits the
// picture into the desktop; a window that needs no scaling is centred in the work area, e.g.
// 1024x768 in a 1920x1040 area at offset (448, 136).
void TBasicGame::PlaceWindowForMode() {
    const int32_t w = settings_.width, h = settings_.height;
    TRect out{0, 0, w, h};
    if (fullScreen_) {
        const TRect desktop = window_->DesktopRect();
        LogLineAlways("WindowFullScreen: " + std::to_string(desktop.Width()) + "x" +
                      std::to_string(desktop.Height()));
        if (!window_->SetDesktopFullScreen(true))
            LogLineAlways("MoveWindow error: " + window_->ErrorText());
        std::vector<std::string> lines;
        out = FitOutputRect(desktop.Width(), desktop.Height(), w, h, &lines);
        for (const std::string& line : lines)
            LogLine(line);
    } else {
        window_->SetDesktopFullScreen(false);
        const TRect area = window_->WorkArea();
        const TPoint size = FitWindowSize(area.Width(), area.Height(), w, h);
        if (size.x != w || size.y != h) {
            // Larger than the desktop: a borderless window of the scaled size in its corner.
            LogLine("Window: popup1 - " + std::to_string(size.x) + "x" + std::to_string(size.y));
            window_->SetFramed(false);
            PlaceWindow(area.left, area.top, size.x, size.y);
        } else {
            window_->SetFramed(settings_.windowed);
            PlaceWindow(area.left + (area.Width() - w) / 2, area.top + (area.Height() - h) / 2, w,
                        h);
        }
        // Relative to the window and not to the desktop, because ClientToGame is given client
        // positions.
        out = {0, 0, size.x, size.y};
    }
    {
        TLockGuard guard(hostLock_);
        outputRect_ = out;
    }
    LogLineAlways("ScreenRect: " + RectText(out));
    window_->Show();
    redrawNeeded_ = true;
}

TRect TBasicGame::OutputRect() const {
    TLockGuard guard(hostLock_);
    return outputRect_;
}

void TBasicGame::SetUIHooks(TUIHooks hooks) {
    {
        std::lock_guard guard(hooksLock_);
        uiHooks_ = hooks;
    }
    const TGameSettings s = Settings();
    // Called after the lock is released, so the hook may use UIHooks itself.
    if (hooks.setScreen) hooks.setScreen(s.width, s.height);
}

TUIHooks TBasicGame::UIHooks() const {
    std::lock_guard guard(hooksLock_);
    return uiHooks_;
}

// ---- graphics ----

TGameSettings TBasicGame::Settings() const {
    std::lock_guard guard(settingsLock_);
    return settings_;
}

// There are three routes: with the loop stopped the settings are just stored; on the frame thread
// they are stored and applied at once; from elsewhere they wait in pendingSettings_ until the
// ChangeSettings command is handled. The lock is released before ChangeSettings or Signal runs.
// Two quick calls leave only the later settings pending; the second command then finds none but
// still calls ChangeSettings.
void TBasicGame::ApplySettings(const TGameSettings& s) {
    std::unique_lock guard(settingsLock_);
    resolutionChanged = s.width != settings_.width || s.height != settings_.height;
    colorDepthChanged = s.colorDepth != settings_.colorDepth;
    if (!running_) {
        settings_ = s;
        return;
    }
    if (InFrameThread()) {
        settings_ = s;
        guard.unlock();
        ChangeSettings();
    } else {
        // The frame thread takes the new settings with the command.
        pendingSettings_ = s;
        guard.unlock();
        Signal("Engine\\cmd\\ChangeSettings", 0);
    }
}

void TBasicGame::InitGraph() {
    ChoosePixelFormats(textureBudget_);
    PumpWindow();
    TConsoleOptions options = ConsoleOptions();
    options.errorBoxes = settings_.windowed;
    ConfigureConsole(options);
    Signal("Engine\\AfterInitGraph");
}

void TBasicGame::DoneGraph() {
    Signal("Engine\\BeforeDoneGraph");
    ReleaseDrawing();
    if (window_->Exists()) window_->Hide();
    Signal("Engine\\AfterDoneGraph");
}

void TBasicGame::MainLoopInit() {
    InitGraph();
    // -1 here and in lastStallCheck_ marks that there is no earlier pass: the first ProcessScenes
    // sees zero elapsed time, and OnFrame skips its first stall check.
    lastProcessTick_ = -1;
    lastFrameMs_ = MillisecondsSinceStart();
    fpsTime_ = TickCount();
    fpsFrames_ = 0;
    lastStallCheck_ = -1;
    CreateDrawing();
    SetTextureManager(textureManager_);
    SetGamePainter(painter_);
    Signal("Engine\\BeforeMainLoop");
}

void TBasicGame::SetReadyToDraw(bool ready) {
    readyToDraw_ = ready;
    if (ready) redrawNeeded_ = true;
}

// ---- the frame loop ----

void TBasicGame::PumpWindow() {
    if (!window_->Exists()) return;
    windowEvents_.clear();
    window_->PumpEvents(windowEvents_);
    for (const TWindowEvent& e : windowEvents_)
        HandleWindowEvent(e);
}

// Runs the queue at least once, even for ms = 0, and then sleeps in slices of at most 2 ms so that
// events are answered promptly. Window events are pumped only on the frame thread; another thread
// gets just its own queue.
void TBasicGame::WaitWithEvents(int64_t ms) {
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    const bool frameThread = InFrameThread();
    do {
        if (frameThread) PumpWindow();
        ProcessQueuedEvents();
        const auto left = end - Clock::now();
        if (left > Clock::duration::zero()) {
            std::this_thread::sleep_for(
                std::min<Clock::duration>(left, std::chrono::milliseconds(2)));
        }
    } while (Clock::now() < end);
}

void TBasicGame::OnFrame() {
    ReportAlive();
    // The window system's cursor shows while the host shows a cursor that it does not draw itself.
    const bool systemCursor = cursorShown_ && settings_.systemCursor;
    if (systemCursor != systemCursorShown_ && window_->Exists()) {
        window_->ShowSystemCursor(systemCursor);
        systemCursorShown_ = systemCursor;
    }
    // The keyboard, only while the window has it.
    bool keysRead = false;
    if (windowActive_) {
        uint8_t raw[KeyboardStateSize] = {};
        if (window_->ReadKeyboard(raw)) {
            keysRead = true;
            keyEvents_.clear();
            keyboard_.Update(raw, keyEvents_);
            for (const TKeyEvent& k : keyEvents_)
                Signal(k.down ? "KBD\\KeyDown" : "KBD\\KeyUp", k.tag);
        }
    }
    // Debugging keys: screenshots, the frame log and UI dump, full screen, frame capture.
    if (keysRead) {
        // keysRead keeps these keys from acting on a state left over from an earlier pass.
        const bool alt = (keyboard_.Modifiers() & ModAlt) != 0;
        if (keyboard_.Pressed(KeyF11) || (alt && keyboard_.Pressed(KeyF8))) {
            screenshotRequest_ = true;
            redrawNeeded_ = true;
        }
        if (alt && keyboard_.Pressed(KeyF1)) {
            WriteFrameLogFile();
            if (const TUIHooks hooks = UIHooks(); hooks.dumpUI) Guarded("DumpUI: ", hooks.dumpUI);
            if (textureManager_) textureManager_->Dump("User request");
        }
        if (alt && (keyboard_.Pressed(KeyEnter) || keyboard_.Pressed(KeyPadEnter))) {
            SetFullScreen(!fullScreen_);
        }
        if (alt && keyboard_.Pressed(KeyF9)) ToggleCapture();
    }
    // Frames per second, smoothed.
    const int64_t now = TickCount();
    if (now - fpsTime_ > 200) {
        // Sampled once more than 200 ms have gone by. With 12 frames in 240 ms the rate is 50, and
        // an old value of 60 becomes 0.7 * 50 + 0.3 * 60 = 53.
        const double rate =
            static_cast<double>(frameCounter_ - fpsFrames_) * 1000.0 / (now - fpsTime_);
        fps_ = 0.7 * rate + 0.3 * fps_;
        fpsTime_ = now;
        fpsFrames_ = frameCounter_;
    }
    // Stalls of the frame loop.
    if (lastStallCheck_ >= 0 && now - lastStallCheck_ > StallWarning) {
        LogLine("Warning: main loop stall for " + std::to_string(now - lastStallCheck_) + " ms");
    }
    lastStallCheck_ = now;
    // Window messages and the events queued for this thread.
    StartTiming(14);
    if (windowActive_) {
        PumpWindow();
        ProcessQueuedEvents();
    } else {
        WaitWithEvents(20);
    }
    StopTiming(14);
    // The scenes' processing.
    StartTiming(3);
    if (ProcessScenes()) redrawNeeded_ = true;
    StopTiming(3);
    // A second round, so events that the scenes have just queued for this thread are handled
    // before the frame is drawn.
    ProcessQueuedEvents();
    // Drawing, when something changed and the host may draw.
    bool rendered = false;
    // With settings_.windowed the game also draws while inactive; otherwise it draws only while
    // its window is active.
    if ((windowActive_ || settings_.windowed) && redrawNeeded_ && readyToDraw_) {
        // The log runs from one drawn frame to the next, so a dump holds the last complete stretch
        // and the current one.
        previousFrameLog_ = std::move(frameLog_);
        frameLog_.clear();
        frameStart_ = PreciseTickMs();
        StartTiming(2);
        rendered = Guarded("Error in renderframe: ", [this] { RenderFrame(); });
        StopTiming(2);
    }
    std::this_thread::yield();
    // Worker tasks past their time limit are stopped.
    tasks_.Watchdog();
    // The drawn frame is shown (and captured when asked); otherwise a short rest.
    if (rendered) {
        PresentFrame();
        if (screenshotRequest_ || (captureOn_ && frameCounter_ % 2 == 0)) CaptureFrame();
        if (screenshotCommand_) TakeScreenshot();
    } else {
        SleepMs(5);
    }
    FrameLog("LEnd");
}

// Sorts the scenes, gives each its due Process calls and returns whether any of them wants a
// redraw. The host lock is held throughout, so another thread can't remove a scene while it is
// being processed.
bool TBasicGame::ProcessScenes() {
    TLockGuard guard(hostLock_);
    // The default cursor is always a candidate; scenes compact, topmost first.
    {
        std::lock_guard cursorGuard(cursorLock_);
        const int32_t lowest = cursors_.ShowDefault();
        if (lastCursorPriority_ < lowest && !settings_.noCursorRedraw) redrawNeeded_ = true;
    }
    std::vector<TGameScene*> list;
    for (TGameScene* s : scenes_) {
        if (s) list.push_back(s);
    }
    std::stable_sort(list.begin(), list.end(), [](const TGameScene* a, const TGameScene* b) {
        return a->zOrder > b->zOrder;
    });
    // The sorted order is written back because the input handlers walk scenes_ and take the first
    // match as the topmost scene. Empty slots gather at the end.
    for (int i = 0; i < MaxScenes; ++i)
        scenes_[i] = i < static_cast<int>(list.size()) ? list[i] : nullptr;
    for (TGameScene* s : list)
        s->UpdateRootOrder();
    // The time since the last pass, at most a minute.
    const int64_t now = TickCount();
    const int64_t elapsed =
        lastProcessTick_ < 0 ? 0 : std::clamp<int64_t>(now - lastProcessTick_, 0, 60000);
    lastProcessTick_ = now;
    // Each scene at its own rate: the accumulator counts ms x frequency, so a
    // call is due every 1000 / frequency ms exactly.
    bool redraw = false;
    for (TGameScene* s : list) {
        // A frozen scene builds up no time, so it has nothing to catch up on when it resumes.
        if (s->status == SceneFrozen) continue;
        const int32_t f = s->frequency;
        if (f <= 0) {
            // Process must stand first: with `redraw ||` in front, a redraw that is already true
            // would skip the call.
            redraw = (s->Process() != 0) || redraw;
            continue;
        }
        // A call is made while anything is owed, so the balance may go negative and delay the next
        // one. At 50 per second with 16 ms passes the balance before calling runs 800, 600, 400,
        // 200, 0: four calls in five passes, or 4 per 80 ms.
        int64_t owed = s->timeAccumulator + elapsed * f;
        int calls = 0;
        while (owed > 0 && calls < MaxCatchUpCalls) {
            redraw = (s->Process() != 0) || redraw;
            owed -= 1000;
            ++calls;
        }
        // At the limit the remaining debt is dropped; otherwise a scene slower than its own rate
        // would fall ever further behind.
        if (calls == MaxCatchUpCalls) owed = 0;
        s->timeAccumulator = static_cast<int32_t>(std::clamp<int64_t>(owed, INT32_MIN, INT32_MAX));
    }
    return redraw;
}

// Draws a whole frame in layers: a clear if needed, the effects' progress, the active scenes from
// bottom to top, the cursor and the debug text. Each layer catches its own errors, so one failing
// scene doesn't cost the rest of the frame. The host lock is held from start to end, which keeps
// other threads from changing the scene table.
void TBasicGame::RenderFrame() {
    TLockGuard guard(hostLock_);
    if (!painter_) return;
    TPainter& p = *painter_;
    // The time since the last frame, for the effects.
    const int64_t nowMs = MillisecondsSinceStart();
    const int32_t frameDelta = static_cast<int32_t>(nowMs - lastFrameMs_);
    lastFrameMs_ = nowMs;
    FrameLog("Render1");
    p.ResetClipping();
    std::vector<TGameScene*> list;
    for (TGameScene* s : scenes_) {
        if (s) list.push_back(s);
    }
    // Clear unless an active scene covers the whole screen.
    bool clear = true;
    for (TGameScene* s : list) {
        if (s->status == SceneActive && !s->transparent) clear = false;
    }
    FrameLog("Clear " + BoolText(clear));
    if (clear) {
        Guarded("RFrame1 ", [&] {
            p.BeginPaint(nullptr);
            // EndPaint has to match BeginPaint even when drawing throws, so the error is passed on
            // only after it. The later drawing steps follow the same pattern.
            try {
                p.Clear(0, settings_.stencil ? 0 : -1, settings_.depthBits ? 1.0f : -1.0f);
            } catch (...) {
                p.EndPaint();
                throw;
            }
            p.EndPaint();
        });
    }
    // Effects advance; finished ones are reported and dropped.
    Guarded("RFrame2 ", [&] {
        FrameLog("Eff");
        for (TGameScene* s : list) {
            // The local shared_ptr keeps the effect alive through this step, even if the scene
            // lets go of it meanwhile.
            std::shared_ptr<TSceneEffect> effect = s->Effect();
            if (!effect) continue;
            FrameLog(std::string("Eff on ") + s->ClassName() + " is " + effect->ClassName() +
                     " : " + std::to_string(effect->elapsed.load()) + "," + BoolText(effect->done));
            FrameLog("Eff ret");
            effect->elapsed += frameDelta;
            if (effect->done) {
                Signal("ENGINE\\EffectDone", s->Id());
                s->ClearEffect(effect.get());
            }
        }
    });
    // The active scenes, bottom first; equal zOrders keep the list's order. Status, not
    // `activated`, decides: a window that is being hidden stays active until its effect ends.
    FrameLog("Sorting");
    std::vector<TGameScene*> drawn;
    for (TGameScene* s : list) {
        if (s->status == SceneActive) drawn.push_back(s);
    }
    std::stable_sort(drawn.begin(), drawn.end(), [](const TGameScene* a, const TGameScene* b) {
        return a->zOrder < b->zOrder;
    });
    topScene_ = drawn.empty() ? nullptr : drawn.back();
    // Each scene over its shadow, by itself or through its effect.
    const TRect screen{0, 0, settings_.width, settings_.height};
    for (size_t i = 0; i < drawn.size(); ++i) {
        TGameScene* s = drawn[i];
        const int slot = static_cast<int>(i) + 4;
        StartTiming(slot);
        try {
            const uint32_t shadow = s->shadowColor;
            std::shared_ptr<TSceneEffect> effect = s->Effect();
            p.BeginPaint(nullptr);
            try {
                // The shadow fills the whole screen: it lies over everything the lower scenes have
                // drawn but under this scene's own picture.
                if (shadow != 0)
                    p.FillRect(screen.left, screen.top, screen.right, screen.bottom, shadow);
                if (!effect) {
                    FrameLog(std::string("Drawing ") + s->ClassName());
                    s->Render();
                    FrameLog("Drawing ret");
                }
            } catch (...) {
                p.EndPaint();
                throw;
            }
            p.EndPaint();
            // A scene with an effect isn't rendered directly; the effect draws in its place, after
            // the EndPaint that closes the shadow.
            if (effect) {
                FrameLog(std::string("Drawing eff on ") + effect->ClassName());
                effect->DrawScene();
                FrameLog("Drawing ret");
            }
        } catch (const std::exception& e) {
            ConsoleWrite("SceneRender " + s->SceneName() + " error " + ExceptionMessage(e), true,
                         ConsoleForced);
        }
        StopTiming(slot);
    }
    // The cursor.
    FrameLog("RCursor");
    if (cursorShown_) {
        int image = 0;
        {
            // Only the choice of the image happens under the lock, so drawing doesn't hold up
            // threads that change cursors.
            std::lock_guard cursorGuard(cursorLock_);
            if (const TGameCursor* c = cursors_.Chosen()) {
                image = c->image;
                lastCursorPriority_ = c->priority;
            }
        }
        if (image > 0) {
            Guarded("RCursor ", [&] {
                if (settings_.systemCursor) {
                    DrawNamedImage(image, mouseX_, mouseY_, 0xFF808080u, 0, 0);
                } else {
                    p.BeginPaint(nullptr);
                    try {
                        DrawNamedImage(image, mouseX_, mouseY_, 0xFF808080u, 0, 0);
                    } catch (...) {
                        p.EndPaint();
                        throw;
                    }
                    p.EndPaint();
                }
            });
        }
    }
    // The debug information and the note of the last screenshot.
    FrameLog("RDebug");
    if (debugInfo_ > 0 ||
        (!screenshotName_.empty() && TickCount() - screenshotTime_ < ScreenshotNoteMs)) {
        Guarded("RFrame3 ", [&] {
            p.BeginPaint(nullptr);
            try {
                DrawDebugInfo();
                DrawScreenshotNote();
            } catch (...) {
                p.EndPaint();
                throw;
            }
            p.EndPaint();
        });
    }
    FrameLog("RDone");
}

void TBasicGame::DrawDebugInfo() {
    const int32_t level = debugInfo_;
    if (level <= 0) return;
    TPainter& p = *painter_;
    constexpr TColor White = 0xFFFFFFFFu;
    p.TextOut(10, 10, White, std::to_string(Round(fps_)) + " fps", 0, 0);
    if (level == 2) {
        const struct mallinfo2 m = mallinfo2();
        p.TextOut(10, 30, White,
                  "Heap: " + std::to_string(m.arena / 1024) + " KB, in use " +
                      std::to_string(m.uordblks / 1024) + " KB",
                  0, 0);
        p.TextOut(10, 50, White, "Mapped: " + std::to_string(m.hblkhd / 1024) + " KB", 0, 0);
    }
    if (level > 1 && textureManager_) {
        p.TextOut(10, 30, White, textureManager_->GetStatus(0), 0, 0);
        p.TextOut(10, 50, White, textureManager_->GetStatus(1), 0, 0);
        p.TextOut(10, 70, White, DeviceInfo(1), 0, 0);
    }
}

// Checks the time again because RenderFrame also comes here when only the debug information is on.
// The box is 400 x 80 and centred: at 1024x768 its corner is (312, 344).
void TBasicGame::DrawScreenshotNote() {
    if (screenshotName_.empty() || TickCount() - screenshotTime_ >= ScreenshotNoteMs) return;
    TPainter& p = *painter_;
    const int32_t x = settings_.width / 2 - 200, y = settings_.height / 2 - 40;
    p.FillRect(x, y, x + 400, y + 80, 0x60000000u);
    p.Rect(x, y, x + 400, y + 80, 0xA0FFFFFFu);
    p.TextOut(x + 200, y + 20, 0xFFFFFFFFu, "Screen captured to:", 1, 0);
    p.TextOut(x + 200, y + 44, 0xFFFFFFFFu, screenshotName_, 1, 0);
}

// Times count from frameStart_, taken just before the last frame was drawn: 1012.5 ms gives "12
// 1012.500: " before the label.
void TBasicGame::FrameLog(const std::string& label) {
    const double ms = PreciseTickMs() - frameStart_;
    char text[64];
    std::snprintf(text, sizeof text,
                  "%lld %.3f: ", static_cast<long long>(static_cast<int64_t>(ms) % 1000), ms);
    frameLog_ += text;
    frameLog_ += label;
    frameLog_ += "\r\n";
}

void TBasicGame::WriteFrameLogFile() {
    const std::string path = JoinPath(diagnosticsFolder_, "framelog.log");
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "Previous:\r\n" << previousFrameLog_ << "Current:\r\n" << frameLog_;
    if (!out) LogLineAlways("Cannot write " + path);
}

// ---- commands ----

void TBasicGame::HandleCommand(const std::string& name, intptr_t tag) {
    if (loopFinished_) return;
    const size_t cut = name.find('\\', name.find('\\') + 1);
    if (cut == std::string::npos) return;
    const std::string command = UpperCase(name.substr(cut + 1));
    if (command == "CHANGESETTINGS") {
        {
            std::lock_guard guard(settingsLock_);
            if (pendingSettings_) settings_ = *pendingSettings_;
            pendingSettings_.reset();
        }
        ChangeSettings();
    } else if (command == "EXIT") {
        terminated_ = true;
    } else if (command == "MAKESCREENSHOT") {
        screenshotCommand_ = true;
        screenshotTag_ = tag;
        redrawNeeded_ = true;
    } else if (command == "UPDATEMOUSEPOS") {
        const TPoint p =
            ClientToGame(OutputRect(), settings_.width, settings_.height, window_->MousePosition());
        Signal("Mouse\\Move", MouseTag(p.x, p.y));
    } else if (command == "FLASH") {
        if (window_->Exists()) window_->Flash(static_cast<int32_t>(tag));
    } else if (command == "FULLSCREEN") {
        SetFullScreen(tag != 0);
    }
}

// ---- scenes ----

void TBasicGame::AddScene(TGameScene* scene) {
    if (!scene) return;
    TLockGuard guard(hostLock_);
    for (TGameScene* s : scenes_) {
        if (s == scene) return;
    }
    for (TGameScene*& s : scenes_) {
        if (!s) {
            scene->timeAccumulator = 0;
            s = scene;
            redrawNeeded_ = true;
            return;
        }
    }
    throw EError("AddScene: all 60 scene slots are in use");
}

// Waits while another thread is inside ProcessScenes or RenderFrame, which hold the same lock, so
// neither is still working on the scene when this returns. topScene_ is cleared only if it is this
// scene.
void TBasicGame::RemoveScene(TGameScene* scene) {
    TLockGuard guard(hostLock_);
    for (TGameScene*& s : scenes_) {
        if (s == scene) s = nullptr;
    }
    TGameScene* expected = scene;
    topScene_.compare_exchange_strong(expected, nullptr);
}

std::vector<TGameScene*> TBasicGame::Scenes() {
    TLockGuard guard(hostLock_);
    std::vector<TGameScene*> list;
    for (TGameScene* s : scenes_) {
        if (s) list.push_back(s);
    }
    return list;
}

TGameScene* TBasicGame::FindScene(int32_t id) {
    TLockGuard guard(hostLock_);
    for (TGameScene* s : scenes_) {
        if (s && s->Id() == id) return s;
    }
    return nullptr;
}

// ---- cursors ----

void TBasicGame::RegisterCursor(int32_t id, int32_t priority, const std::string& imageName) {
    // Looked up before taking the cursor lock, so that RenderFrame, which needs it too, isn't held
    // up by the search.
    const int image = FindImage(imageName);
    std::lock_guard guard(cursorLock_);
    cursors_.Register(id, priority, image);
}

void TBasicGame::ToggleCursor(int32_t id, bool visible) {
    {
        std::lock_guard guard(cursorLock_);
        cursors_.Toggle(id, visible);
    }
    if (!settings_.noCursorRedraw) redrawNeeded_ = true;
}

void TBasicGame::HideAllCursors() {
    std::lock_guard guard(cursorLock_);
    cursors_.HideAll();
}

void TBasicGame::ShowCursor(bool visible) {
    if (cursorShown_ == visible) return;
    cursorShown_ = visible;
    if (!settings_.noCursorRedraw) redrawNeeded_ = true;
}

// ---- input ----

TPoint TBasicGame::ScreenToGame(TPoint point) {
    const TPoint origin = window_->Position();
    return ClientToGame(OutputRect(), settings_.width, settings_.height,
                        {point.x - origin.x, point.y - origin.y});
}

TPoint TBasicGame::GameToScreen(TPoint point) {
    const TPoint origin = window_->Position();
    const TPoint client = GameToClient(OutputRect(), settings_.width, settings_.height, point);
    return {client.x + origin.x, client.y + origin.y};
}

void TBasicGame::MouseMoveToScenes() {
    TLockGuard guard(hostLock_);
    for (TGameScene* s : scenes_) {
        if (s && s->TakesInput()) s->onMouseMove(mouseX_, mouseY_);
    }
}

void TBasicGame::MouseButtonToScenes(uint8_t button, bool pressed) {
    TLockGuard guard(hostLock_);
    for (TGameScene* s : scenes_) {
        if (s && s->TakesInput()) s->onMouseButtons(button, pressed);
    }
}

// Turns window events into named signals and direct scene calls on the thread that pumps. Where a
// signal needs a scene's name, the name is copied under the host lock and signalled after its
// release, so immediate handlers don't run with it held.
void TBasicGame::HandleWindowEvent(const TWindowEvent& e) {
    switch (e.kind) {
        case WinClose:
        case WinQuit:
            // Closing is only a request: the loop ends when HandleCommand takes Exit from the
            // queue.
            Signal("Engine\\Cmd\\Exit", 0);
            break;
        case WinActivate:
            windowActive_ = e.a != 0;
            Signal("Engine\\ActivateWnd", e.a != 0 ? 1 : 0);
            break;
        case WinKeyDown: {
            std::string target;
            {
                TLockGuard guard(hostLock_);
                for (TGameScene* s : scenes_) {
                    // ProcessScenes keeps the table sorted topmost first, so the first match is
                    // the uppermost scene not blocked by a modal one, and only that one gets the
                    // key.
                    if (s && s->TakesInput() && !s->BlockedByModal()) {
                        target = s->SceneName();
                        break;
                    }
                }
            }
            if (!target.empty()) Signal("UI\\" + target + "\\KeyDown", e.a);
            break;
        }
        case WinChar: {
            // The low byte comes from a and the next from b: 0x41 and 0x1E give 0x1E41.
            const int32_t tag = (e.a & 0xFF) | ((e.b & 0xFF) << 8);
            {
                TLockGuard guard(hostLock_);
                for (TGameScene* s : scenes_) {
                    if (s && s->TakesInput()) s->WriteKey(static_cast<uint16_t>(tag));
                }
            }
            Signal("Kbd\\Char", tag);
            break;
        }
        case WinMouseMove: {
            if (!settings_.systemCursor) window_->ShowSystemCursor(false);
            previousMouseX_ = mouseX_;
            previousMouseY_ = mouseY_;
            const TPoint p =
                ClientToGame(OutputRect(), settings_.width, settings_.height, {e.a, e.b});
            // Stored before the signal and the scene calls, so handlers that ask for the mouse
            // position get the new one.
            mouseX_ = p.x;
            mouseY_ = p.y;
            Signal("Mouse\\Move", MouseTag(p.x, p.y));
            MouseMoveToScenes();
            if (cursorShown_ && !settings_.noCursorRedraw && !settings_.systemCursor)
                redrawNeeded_ = true;
            break;
        }
        case WinButton: {
            // Numbers outside 1 to 3 are pulled into range, so 7 counts as 3, the middle button.
            // The tag is a bit: 1, 2 or 4 for left, right and middle.
            const uint8_t button = static_cast<uint8_t>(std::clamp(e.a, 1, 3));
            const bool pressed = e.b != 0;
            window_->CaptureMouse(pressed);
            if (!settings_.systemCursor) window_->ShowSystemCursor(false);
            const int32_t bit = button == 1 ? 1 : button == 2 ? 2 : 4;
            Signal(
                std::string(pressed ? "Mouse\\BtnDown\\" : "Mouse\\BtnUp\\") + ButtonName(button),
                bit);
            MouseButtonToScenes(button, pressed);
            break;
        }
        case WinWheel: {
            Signal("Mouse\\Scroll", e.a);
            std::string target;
            {
                TLockGuard guard(hostLock_);
                for (TGameScene* s : scenes_) {
                    if (!s || !s->TakesInput()) continue;
                    s->onMouseWheel(e.a);
                    if (!s->BlockedByModal()) {
                        target = s->SceneName();
                        break;
                    }
                }
            }
            if (!target.empty()) Signal("UI\\" + target + "\\MouseWheel", e.a);
            break;
        }
        case WinExposed:
            redrawNeeded_ = true;
            break;
    }
}

// ---- tasks ----

int32_t TBasicGame::RunAsync(TAsyncFunction function, intptr_t parameter, const std::string& name,
                             double timeoutSeconds) {
    return tasks_.Run(function, parameter, name, timeoutSeconds);
}

int32_t TBasicGame::AsyncResult(int32_t id) {
    return tasks_.Result(id);
}

}  // namespace orv
