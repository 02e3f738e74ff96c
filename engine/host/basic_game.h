// TBasicGame, the game host: it owns the window, the frame thread
// ("MainThread") and the list of scenes. Each pass of its frame loop reads
// the keyboard and the window's messages and turns them into input events,
// processes every scene at its own rate, draws the active scenes in zOrder,
// presents the frame and watches the worker tasks of RunAsync. The device
// parts (device, texture manager, painter, presenting) are TDXGame8's.
// The program makes one host and publishes it (GameHost).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/lock.h"
#include "engine/core/rect.h"
#include "engine/host/async_tasks.h"
#include "engine/host/cursor_table.h"
#include "engine/host/game_scene.h"
#include "engine/host/game_settings.h"
#include "engine/host/host_window.h"
#include "engine/host/keyboard_input.h"

namespace orv {

class TPainter;
class TDxTextureMan;

constexpr int MaxScenes = 60;
// A scene runs at most this many Process calls in one pass; a longer backlog is dropped.
constexpr int MaxCatchUpCalls = 6;

// What the interface layer lends the host (it cannot be reached from here directly).
struct TUIHooks {
    std::function<void(int32_t width, int32_t height)> setScreen;  // the drawing area changed
    std::function<void()> dumpUI;                                  // Alt+F1: "UIdata.log"
};

class TBasicGame {
public:
    TBasicGame(int32_t textureBudgetMB, std::unique_ptr<THostWindow> window);
    // Shutdown.
    virtual ~TBasicGame();
    TBasicGame(const TBasicGame&) = delete;
    TBasicGame& operator=(const TBasicGame&) = delete;

    // Publishes the host and starts the frame thread; returns once its loop
    // runs. EFatalError "Can't run: see log for details." when it does not
    // within 10 s (or ends before it does).
    virtual void Run();
    // Stops the worker tasks and the frame thread, which releases the graphics and the window.
    virtual void Stop();
    // Stop when running; unregisters "ShowDebugInfo".
    virtual void Shutdown();
    // Moves the window to (x, y), resizing it when width and height are positive.
    virtual void PlaceWindow(int32_t x, int32_t y, int32_t width, int32_t height);
    virtual void SetCaption(const std::string& text);
    virtual void Minimize();
    // Sends "Engine\Cmd\Flash" with count (-1 stops, 0 until the window is in front).
    virtual void FlashWindow(int32_t count);
    // One processing pass over the scenes; true asks for a redraw.
    virtual bool ProcessScenes();
    // Draws one frame (under the host lock).
    virtual void RenderFrame();
    // Under the host lock: the scene's timeAccumulator := 0, into the first free
    // slot. EError "AddScene: all 60 scene slots are in use". Adding a scene
    // that is already in the list does nothing.
    virtual void AddScene(TGameScene* scene);
    virtual void RemoveScene(TGameScene* scene);
    // The image is found by name through the image manager. With 32 cursors
    // registered the call is ignored.
    virtual void RegisterCursor(int32_t id, int32_t priority, const std::string& imageName);
    virtual void ToggleCursor(int32_t id, bool visible);
    virtual void HideAllCursors();
    // Desktop point <-> game coordinates through the output rectangle.
    virtual TPoint ScreenToGame(TPoint point);
    virtual TPoint GameToScreen(TPoint point);
    virtual int32_t RunAsync(TAsyncFunction function, intptr_t parameter, const std::string& name,
                             double timeoutSeconds);
    virtual int32_t AsyncResult(int32_t id);
    // Appends a phase line to the current frame's log.
    virtual void FrameLog(const std::string& label);
    // Index 1: the available texture memory in KB; others "".
    virtual std::string DeviceInfo(int index) = 0;
    // Stores the settings; while running the frame thread re-initialises the
    // graphics for them (at once in the frame thread, through
    // "Engine\cmd\ChangeSettings" from others).
    virtual void ApplySettings(const TGameSettings& settings);
    virtual void ChangeSettings() = 0;
    virtual void ShowCursor(bool visible);
    virtual void InitGraph();
    virtual void DoneGraph();
    virtual void ChoosePixelFormats(int32_t budgetMB) = 0;
    // One pass of the frame loop.
    virtual void OnFrame();
    virtual void PresentFrame() = 0;
    virtual void CreateMainWindow();
    virtual void DestroyMainWindow();
    virtual void CreateDrawing() = 0;
    virtual void MainLoopInit();
    virtual void CaptureFrame() = 0;
    virtual void TakeScreenshot() = 0;
    virtual void MouseMoveToScenes();
    virtual void MouseButtonToScenes(uint8_t button, bool pressed);

    // The picture in a borderless window over the whole desktop (letterboxed
    // when the aspect ratios differ), or in a framed window of the drawing
    // area's size. Before Run it only chooses; later the frame thread moves the
    // window ("Engine\Cmd\FullScreen" from other threads). Alt+Enter flips it.
    void SetFullScreen(bool on);
    bool FullScreen() const { return fullScreen_; }

    // Frames are presented from now on (the program has loaded enough to draw).
    void SetReadyToDraw(bool ready);
    void RequestRedraw() { redrawNeeded_ = true; }

    // Runs the calling thread's queued events for about ms milliseconds (and
    // the window's messages when the frame thread calls it).
    void WaitWithEvents(int64_t ms);

    // The window's message handling (the frame thread feeds it every message).
    void HandleWindowEvent(const TWindowEvent& event);

    // Where "framelog.log" and "capture\" go, and the screenshots.
    void SetDiagnosticsFolder(const std::string& folder) { diagnosticsFolder_ = folder; }
    void SetScreenshotFolder(const std::string& folder) { screenshotFolder_ = folder; }
    // Gives the interface the size of the drawing area at once, and whenever the graphics start
    // again.
    void SetUIHooks(TUIHooks hooks);

    // Scenes topmost first (a copy, under the host lock).
    std::vector<TGameScene*> Scenes();
    TGameScene* FindScene(int32_t id);
    TGameScene* TopScene() { return topScene_.load(); }

    TGameSettings Settings() const;
    TMyCriticalSection& Lock() { return hostLock_; }
    THostWindow& Window() { return *window_; }
    TRect OutputRect() const;
    TPoint MousePosition() const { return {mouseX_.load(), mouseY_.load()}; }
    bool Running() const { return running_; }
    bool LoopFinished() const { return loopFinished_; }
    bool WindowActive() const { return windowActive_; }
    bool InFrameThread() const;
    int64_t FrameCounter() const { return frameCounter_; }
    double FramesPerSecond() const { return fps_; }
    std::string CurrentFrameLog() const { return frameLog_; }
    std::string PreviousFrameLog() const { return previousFrameLog_; }
    const TKeyboardInput& Keyboard() const { return keyboard_; }
    std::atomic<int32_t>& DebugInfoLevel() { return debugInfo_; }

    std::atomic<bool> resolutionChanged{false};
    std::atomic<bool> colorDepthChanged{false};

protected:
    // Frees the painter and the texture manager (DoneGraph).
    virtual void ReleaseDrawing() {}
    // Alt+F9: frame capture on or off.
    virtual void ToggleCapture() {}
    // The device part of InitGraph is the derived host's; this places the window.
    void PlaceWindowForMode();
    void WriteFrameLogFile();
    void HandleCommand(const std::string& name, intptr_t tag);
    void FrameThreadMain();
    void DrawDebugInfo();
    void DrawScreenshotNote();
    void PumpWindow();

    // Written by the frame thread while running (by anyone before Run), under
    // settingsLock_; the frame thread reads it without.
    TGameSettings settings_;
    mutable std::mutex settingsLock_;
    std::optional<TGameSettings> pendingSettings_;  // settingsLock_: for the next ChangeSettings
    int32_t textureBudget_;
    std::unique_ptr<THostWindow> window_;
    TPainter* painter_ = nullptr;              // made by CreateDrawing; frame thread
    TDxTextureMan* textureManager_ = nullptr;  // likewise

    std::thread frameThread_;
    std::atomic<uint64_t> frameThreadId_{0};
    std::atomic<bool> running_{false};
    std::atomic<bool> terminated_{false};  // the loop ends after this pass
    std::atomic<bool> stopRequested_{false};
    std::atomic<bool> loopFinished_{false};
    std::atomic<bool> threadEnded_{false};
    std::atomic<bool> windowActive_{false};
    std::atomic<bool> readyToDraw_{false};
    std::atomic<bool> redrawNeeded_{false};
    std::atomic<bool> fullScreen_{false};
    std::atomic<bool> cursorShown_{false};

    mutable TMyCriticalSection hostLock_{"GameObj"};
    TGameScene* scenes_[MaxScenes] = {};  // compact after each pass, topmost first; hostLock_
    std::atomic<TGameScene*> topScene_{nullptr};
    // A lock of its own, taken alone, so that cursor calls made under the UI lock never wait for a
    // frame.
    std::mutex cursorLock_;
    TCursorTable cursors_;            // cursorLock_
    int32_t lastCursorPriority_ = 0;  // cursorLock_
    TRect outputRect_;                // hostLock_
    std::atomic<int32_t> mouseX_{0}, mouseY_{0};
    int32_t previousMouseX_ = 0, previousMouseY_ = 0;  // frame thread

    // Frame thread only.
    TKeyboardInput keyboard_;
    std::vector<TWindowEvent> windowEvents_;
    std::vector<TKeyEvent> keyEvents_;
    int64_t lastProcessTick_ = -1;
    int64_t lastFrameMs_ = 0;
    int64_t lastStallCheck_ = -1;
    int64_t fpsTime_ = 0;
    int64_t fpsFrames_ = 0;
    double frameStart_ = 0;
    std::string frameLog_, previousFrameLog_;
    std::atomic<int64_t> frameCounter_{0};
    std::atomic<double> fps_{0};
    bool firstFramePresented_ = false;
    bool systemCursorShown_ = true;  // as last given to the window

    std::atomic<int32_t> debugInfo_{0};  // "ShowDebugInfo"
    std::atomic<bool> screenshotRequest_{false};
    std::atomic<bool> screenshotCommand_{false};
    std::atomic<intptr_t> screenshotTag_{0};
    bool captureOn_ = false;      // frame thread
    std::string screenshotName_;  // frame thread: shown for 3 s
    int64_t screenshotTime_ = 0;

    TAsyncTasks tasks_;
    TUIHooks UIHooks() const;
    mutable std::mutex hooksLock_;  // guards uiHooks_
    TUIHooks uiHooks_;
    std::string diagnosticsFolder_;
    std::string screenshotFolder_ = "Screenshots";
};

// The program's game host (published by Run), or nullptr.
TBasicGame* GameHost();
// The painter the host draws with (published once the loop starts), or
// nullptr: the program-wide painter of engine/render (Painter()).
TPainter* GamePainter();
void SetGamePainter(TPainter* painter);

}  // namespace orv
