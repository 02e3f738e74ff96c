// Stand-ins for the host's tests: a scripted window (events and key states
// fed by the test, calls recorded), a graphics system whose devices keep
// everything in memory, and a scene that counts and records its calls.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/host/game_scene.h"
#include "engine/host/host_window.h"
#include "engine/render/device.h"
#include "engine/render/memory_device.h"

namespace orv::test {

// The test thread and the host's frame thread meet in one state block under one mutex. The test
// feeds events and keys through Push and SetKey, the host collects them through PumpEvents and
// ReadKeyboard, and the test looks at the outcome through Snapshot.
class TFakeWindow : public THostWindow {
public:
    // What the test sees; guarded by lock.
    struct TState {
        std::vector<TWindowEvent> queue;  // given out by the next PumpEvents
        // One byte per key code: 0x80 while down, 0 while up, as SetKey writes them.
        uint8_t keys[KeyboardStateSize] = {};
        // While false, ReadKeyboard fails, leaves the caller's array alone and doesn't count a
        // reading.
        bool keyboardReadable = true;
        bool exists = false, shown = false, framed = true, desktopFullScreen = false,
             captured = false;
        TPoint position{100, 50}, client{0, 0}, mouse{0, 0};
        TRect desktop{0, 0, 1920, 1080};
        std::vector<std::string> calls;
        int pumps = 0;
        int reads = 0;  // keyboard readings
    };

    void Push(TWindowEvent e) {
        std::lock_guard g(lock);
        state.queue.push_back(e);
    }
    void SetKey(uint8_t code, bool down) {
        std::lock_guard g(lock);
        state.keys[code] = down ? 0x80 : 0;
    }
    // Returns a copy, so a test can compare several fields of one moment while the frame thread
    // goes on.
    TState Snapshot() {
        std::lock_guard g(lock);
        return state;
    }
    int Pumps() {
        std::lock_guard g(lock);
        return state.pumps;
    }
    // A test that changes a key can wait for this count to grow, and so knows that the host has
    // read the new state.
    int Reads() {
        std::lock_guard g(lock);
        return state.reads;
    }

    void Create(const std::string& caption, int32_t width, int32_t height, bool framed) override {
        std::lock_guard g(lock);
        state.exists = true;
        state.framed = framed;
        // The position isn't touched and stays at 100,50 until Place moves the window.
        state.client = {width, height};
        state.calls.push_back("Create " + caption + " " + std::to_string(width) + "x" +
                              std::to_string(height));
    }
    void Destroy() override {
        std::lock_guard g(lock);
        state.exists = false;
        state.calls.push_back("Destroy");
    }
    bool Exists() const override {
        std::lock_guard g(lock);
        return state.exists;
    }
    void* NativeHandle() const override { return nullptr; }
    void Show() override {
        Record("Show", [&] { state.shown = true; });
    }
    void Hide() override {
        Record("Hide", [&] { state.shown = false; });
    }
    void Minimize() override {
        // A minimised window reports an empty client area, which is the case the output rectangle
        // code must survive.
        Record("Minimize", [&] { state.client = {0, 0}; });
    }
    void SetCaption(const std::string& caption) override {
        Record("Caption " + caption, [] {});
    }
    void SetFramed(bool framed) override {
        Record("Framed", [&] { state.framed = framed; });
    }
    bool SetDesktopFullScreen(bool on) override {
        Record(on ? "FullScreen on" : "FullScreen off", [&] {
            state.desktopFullScreen = on;
            // Switching off leaves the client size at the desktop's 1920 x 1080 until Place gives
            // another.
            if (on) state.client = {state.desktop.Width(), state.desktop.Height()};
        });
        return true;
    }
    bool Place(int32_t x, int32_t y, int32_t width, int32_t height) override {
        Record("Place " + std::to_string(x) + "," + std::to_string(y) + " " +
                   std::to_string(width) + "x" + std::to_string(height),
               [&] {
                   state.position = {x, y};
                   // A zero or negative width or height only moves the window: Place(10, 20, 0, 0)
                   // changes the position and keeps the client size.
                   if (width > 0 && height > 0) state.client = {width, height};
               });
        return true;
    }
    std::string ErrorText() const override { return "no error"; }
    TPoint Position() const override {
        std::lock_guard g(lock);
        return state.position;
    }
    TPoint ClientSize() const override {
        std::lock_guard g(lock);
        return state.client;
    }
    // Drawable and client size are equal here, so there is no pixel scaling. No lock is taken at
    // this point because ClientSize takes it, and locking the mutex twice on one thread isn't
    // allowed.
    TPoint DrawableSize() const override { return ClientSize(); }
    TRect DesktopRect() const override {
        std::lock_guard g(lock);
        return state.desktop;
    }
    TRect WorkArea() const override { return DesktopRect(); }
    // Appends to the caller's list without emptying it, then clears the queue so that an event is
    // given out once. The pump is counted even when nothing was queued.
    void PumpEvents(std::vector<TWindowEvent>& out) override {
        std::lock_guard g(lock);
        ++state.pumps;
        for (const TWindowEvent& e : state.queue)
            out.push_back(e);
        state.queue.clear();
    }
    bool ReadKeyboard(uint8_t keys[KeyboardStateSize]) override {
        std::lock_guard g(lock);
        if (!state.keyboardReadable) return false;
        // Counted under the same lock as the copy, so a reading that shows in Reads has seen the
        // keys set before it.
        ++state.reads;
        for (int i = 0; i < KeyboardStateSize; ++i)
            keys[i] = state.keys[i];
        return true;
    }
    TPoint MousePosition() const override {
        std::lock_guard g(lock);
        return state.mouse;
    }
    void CaptureMouse(bool on) override {
        Record(on ? "Capture" : "Release", [&] { state.captured = on; });
    }
    void ShowSystemCursor(bool shown) override {
        Record(shown ? "Cursor shown" : "Cursor hidden", [] {});
    }
    void Flash(int32_t count) override {
        Record("Flash " + std::to_string(count), [] {});
    }

    // Mutable because const getters such as Exists and Position lock it too.
    mutable std::mutex lock;
    TState state;

private:
    // Logs the call and applies the change under one lock, so a snapshot never shows one without
    // the other. The change runs with the lock held: it must touch state directly, since calling a
    // locking method such as ClientSize from it would deadlock.
    template <typename F>
    void Record(const std::string& call, F&& change) {
        std::lock_guard g(lock);
        state.calls.push_back(call);
        change();
    }
};

// Devices in memory (TMemoryDevice), a 1920 x 1080 desktop.
class TMemoryGraphicsSystem : public TGraphicsSystem {
public:
    int GetAdapterCount() override { return 1; }
    TDeviceResult GetAdapterIdentifier(int, uint32_t, TAdapterIdentifier& out) override {
        out.description = "Memory device";
        return DevOk;
    }
    TDeviceResult GetAdapterDisplayMode(int, TDisplayMode& out) override {
        out = {1920, 1080, 60, DevFmtX8R8G8B8};
        return DevOk;
    }
    int GetAdapterModeCount(int) override { return 1; }
    // The single mode is the current desktop mode, so both the adapter and the mode index are
    // ignored.
    TDeviceResult EnumAdapterModes(int, int, TDisplayMode& out) override {
        return GetAdapterDisplayMode(0, out);
    }
    TDeviceResult GetDeviceCaps(int, TDeviceCaps& out) override {
        out.maxTextureWidth = out.maxTextureHeight = 4096;
        return DevOk;
    }
    TDeviceResult CheckDeviceFormat(int, uint32_t, uint32_t, uint32_t, uint32_t format) override {
        // A format counts as supported when it has a known size per unit; usage and resource type
        // play no part.
        return DeviceFormatUnitBytes(format) > 0 ? DevOk : DevErrNotAvailable;
    }
    TDeviceResult CheckDeviceMultiSampleType(int, uint32_t, bool, int type) override {
        // Only type 0 is accepted, so a request for another multisample type is refused.
        return type == 0 ? DevOk : DevErrNotAvailable;
    }
    TDeviceResult CreateDevice(int, void*, uint32_t, TPresentParameters& params,
                               std::shared_ptr<TGraphicsDevice>& out) override {
        auto device = std::make_shared<TMemoryDevice>();
        device->Reset(params);
        // Cleared after Reset so that whatever the set-up recorded doesn't show in a test's call
        // counts, such as that of Present.
        device->ClearCalls();
        lastDevice = device;
        out = device;
        return DevOk;
    }
    // Null until the first CreateDevice and replaced by each later one. Shared ownership keeps the
    // device readable for the test after the host lets go of it.
    std::shared_ptr<TMemoryDevice> lastDevice;
};

// Counts Process and Render calls; records its name into a shared list when drawn.
class TCountingScene : public TGameScene {
public:
    // The result is what each Process call returns; a test passes 1 to ask for a redraw every
    // time.
    explicit TCountingScene(std::string name = "scene", int32_t result = 0)
        : name_(std::move(name)), result_(result) {}
    ~TCountingScene() override;  // leaves the host before its members go

    int32_t Process() override {
        ++processed;
        return result_;
    }
    void Render() override {
        ++rendered;
        // Logging is off until a test sets drawLog, and drawLock must be set with it because it is
        // used unchecked. Several scenes sharing one list show the order in which they were drawn.
        if (drawLog) {
            std::lock_guard g(*drawLock);
            drawLog->push_back(name_);
        }
    }
    std::string SceneName() const override { return name_; }
    // The flag alone isn't enough: a frozen or background scene refuses input even with takesInput
    // set.
    bool TakesInput() const override { return takesInput && status == SceneActive; }
    bool BlockedByModal() const override { return blocked; }
    void onMouseMove(int32_t x, int32_t y) override { lastMove = {x, y}; }
    void onMouseButtons(uint8_t button, bool pressed) override {
        // Button and direction in one number: button 2 gives 21 when pressed and 20 when released.
        lastButton = button * 10 + (pressed ? 1 : 0);
    }
    void onMouseWheel(int32_t delta) override { wheel += delta; }
    void onResize() override { ++resized; }

    // Atomic because the frame thread changes them while the test thread polls.
    std::atomic<int> processed{0}, rendered{0}, resized{0};
    std::atomic<bool> takesInput{false}, blocked{false};
    // Starts at -1,-1 so that a move to 0,0 can be told from no move at all.
    TPoint lastMove{-1, -1};
    int lastButton = 0;
    int wheel = 0;
    std::vector<std::string>* drawLog = nullptr;
    std::mutex* drawLock = nullptr;

private:
    std::string name_;
    int32_t result_;
};

}  // namespace orv::test
