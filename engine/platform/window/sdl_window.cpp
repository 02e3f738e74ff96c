/*
 * Runs one SDL window for the game host and turns SDL's event queue into the host's window
 * messages. PumpEvents is the centre: it hands over waiting messages, lets the input script act,
 * steps the cursor animation and the flashing, then drains SDL's queue through Translate.
 * Translate also keeps the key arrays and the focus flag that ReadKeyboard and Flashing use, so
 * the keyboard state is only as fresh as the last pump.
 */
#include "engine/platform/window/sdl_window.h"

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstring>

#include "engine/core/exceptions.h"
#include "engine/core/log.h"
#include "engine/events/event_manager.h"
#include "engine/platform/window/cursors.h"
#include "engine/platform/window/input_script.h"
#include "engine/platform/window/key_tables.h"

namespace orv {
namespace {

constexpr int64_t FlashPeriodMs = 400;
// Caps a flash that waits for focus: 100 flashes at least 400 ms apart, so about 40 seconds of
// steady pumping.
constexpr int32_t FlashUntilFocusLimit = 100;

// The steady clock never jumps when the system time is changed, so flashes are neither held up nor
// hurried.
int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

class TSdlWindow : public THostWindow {
public:
    ~TSdlWindow() override {
        RemoveEventHandlers(this);
        Destroy();
    }

    void Create(const std::string& caption, int32_t width, int32_t height, bool framed) override {
        // An existing window is kept as it is; Destroy must come first for new settings to count.
        if (window_) return;
        SDL_Rect area{0, 0, width, height};
        // Centres the window in the first display's usable area: 800 x 600 in 1920 x 1040 at the
        // origin gives x 560, y 220. If the area cannot be read, it takes the window's own size
        // and both offsets become 0.
        if (SDL_GetDisplayUsableBounds(0, &area) != 0) area = {0, 0, width, height};
        const int x = area.x + (area.w - width) / 2, y = area.y + (area.h - height) / 2;
        // The window stays hidden until Show. SDL needs the OpenGL flag at creation for a GL
        // context to be made on it later.
        Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI;
        if (!framed) flags |= SDL_WINDOW_BORDERLESS;
        window_ = SDL_CreateWindow(caption.c_str(), x, y, width, height, flags);
        if (!window_)
            throw EFatalError(std::string("Cannot create the game window: ") + SDL_GetError());
        id_ = SDL_GetWindowID(window_);
        // Keys held in an earlier, destroyed window must not show as down in this one.
        std::memset(down_, 0, sizeof down_);
        std::memset(tapped_, 0, sizeof tapped_);
        focused_ = false;
    }

    void Destroy() override {
        if (!window_) return;
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        // SDL gives no window the id 0, so late events of the destroyed window fail the id check
        // in Translate.
        id_ = 0;
    }

    bool Exists() const override { return window_ != nullptr; }
    void* NativeHandle() const override { return window_; }

    void Show() override {
        if (!window_) return;
        SDL_ShowWindow(window_);
        SDL_RaiseWindow(window_);
        // A window that has the keyboard at once gets no focus message for it.
        if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) && !focused_) {
            focused_ = true;
            // Show has no output list, so the message waits here and leads the next pump.
            pending_.push_back({WinActivate, 1, 0});
        }
    }

    void Hide() override {
        if (window_) SDL_HideWindow(window_);
    }
    void Minimize() override {
        if (window_) SDL_MinimizeWindow(window_);
    }
    void SetCaption(const std::string& caption) override {
        if (window_) SDL_SetWindowTitle(window_, caption.c_str());
    }
    void SetFramed(bool framed) override {
        if (window_) SDL_SetWindowBordered(window_, framed ? SDL_TRUE : SDL_FALSE);
    }

    bool SetDesktopFullScreen(bool on) override {
        if (!window_) return false;
        if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
            // Copied at once, as a later SDL call may replace the text.
            error_ = SDL_GetError();
            return false;
        }
        return true;
    }

    bool Place(int32_t x, int32_t y, int32_t width, int32_t height) override {
        if (!window_) {
            error_ = "no window";
            return false;
        }
        // A zero or negative size moves the window and leaves its size alone.
        if (width > 0 && height > 0) SDL_SetWindowSize(window_, width, height);
        SDL_SetWindowPosition(window_, x, y);
        return true;
    }

    std::string ErrorText() const override { return error_; }

    TPoint Position() const override {
        TPoint p;
        if (window_) SDL_GetWindowPosition(window_, &p.x, &p.y);
        return p;
    }

    TPoint ClientSize() const override {
        TPoint p;
        // A minimized window yields the default point, not the size it will have when restored.
        if (!window_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED)) return p;
        SDL_GetWindowSize(window_, &p.x, &p.y);
        return p;
    }

    TPoint DrawableSize() const override {
        TPoint p;
        if (!window_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED)) return p;
        // Pixels, not window units: at a display scale of 2, an 800 x 600 window can have 1600 x
        // 1200 to draw into.
        SDL_GL_GetDrawableSize(window_, &p.x, &p.y);
        return p;
    }

    TRect DesktopRect() const override {
        SDL_Rect r{0, 0, 1024, 768};
        const int display = window_ ? SDL_GetWindowDisplayIndex(window_) : 0;
        SDL_DisplayMode mode;
        if (SDL_GetDesktopDisplayMode(display < 0 ? 0 : display, &mode) == 0) {
            // Only the origin is kept from the bounds; the size is the desktop mode's. A 1280 x
            // 1024 display starting at x 1920 gives left 1920 and right 3200.
            SDL_GetDisplayBounds(display < 0 ? 0 : display, &r);
            r.w = mode.w;
            r.h = mode.h;
        }
        return {r.x, r.y, r.x + r.w, r.y + r.h};
    }

    TRect WorkArea() const override {
        SDL_Rect r;
        const int display = window_ ? SDL_GetWindowDisplayIndex(window_) : 0;
        if (SDL_GetDisplayUsableBounds(display < 0 ? 0 : display, &r) != 0) return DesktopRect();
        return {r.x, r.y, r.x + r.w, r.y + r.h};
    }

    void PumpEvents(std::vector<TWindowEvent>& out) override {
        for (const TWindowEvent& e : pending_)
            out.push_back(e);
        pending_.clear();
        // Runs before the polling loop, so events the script pushes now are translated in this
        // same pump.
        if (script_) script_->Pump(id_);
        AnimateWindowCursor();
        Flashing();
        SDL_Event e;
        while (SDL_PollEvent(&e))
            Translate(e, out);
    }

    bool ReadKeyboard(uint8_t state[KeyboardStateSize]) override {
        // Without focus the caller's array is left untouched, so the result must be checked before
        // it is read.
        if (!window_ || !focused_) return false;
        for (int i = 0; i < KeyboardStateSize; ++i) {
            state[i] = (down_[i] || tapped_[i]) ? 0x80 : 0;
            // A press and release within one pump leaves down_ false and tapped_ true: this
            // reading gives 0x80, the next 0.
            tapped_[i] = false;
        }
        return true;
    }

    TPoint MousePosition() const override {
        TPoint global;
        // The global position also works outside the window, where the result can be negative or
        // beyond the client size.
        SDL_GetGlobalMouseState(&global.x, &global.y);
        const TPoint origin = Position();
        return {global.x - origin.x, global.y - origin.y};
    }

    void CaptureMouse(bool on) override { SDL_CaptureMouse(on ? SDL_TRUE : SDL_FALSE); }
    void ShowSystemCursor(bool shown) override { SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE); }

    // A negative count cancels, 0 flashes until the window has focus or the limit is reached, and
    // a positive count gives that many flashes.
    void Flash(int32_t count) override {
        if (!window_) return;
        flashLeft_ = 0;
        if (count < 0) {
            SDL_FlashWindow(window_, SDL_FLASH_CANCEL);
        } else if (count == 0) {
            flashLeft_ = FlashUntilFocusLimit;
            flashUntilFocus_ = true;
        } else {
            flashLeft_ = count;
            flashUntilFocus_ = false;
        }
        // Makes the first flash due at the next pump instead of a period later.
        nextFlash_ = 0;
    }

    // The swap interval belongs to the current GL context, so one must be current in the calling
    // thread. Failure is logged and the game goes on.
    void GraphicsReady() override {
        // Presenting waits for the display: no frame is drawn that cannot be seen.
        if (SDL_GL_SetSwapInterval(1) != 0)
            LogLine(std::string("No vertical sync: ") + SDL_GetError());
    }

    // The script's "waitfor" steps hear of their events through immediate
    // handlers, whichever thread raises them.
    void SetScript(std::shared_ptr<TInputScript> script) {
        // Drops the previous script's handlers first, or its event names would stay registered
        // beside the new ones.
        RemoveEventHandlers(this);
        script_ = std::move(script);
        if (!script_) return;
        // Handlers hold the script weakly: they do not keep a replaced script alive, and lock()
        // keeps a live one from vanishing during the call.
        std::weak_ptr<TInputScript> weak = script_;
        for (const std::string& name : script_->AwaitedEvents()) {
            AddEventHandler(
                name,
                [weak, name](const std::string&, TEventTag) {
                    if (auto s = weak.lock()) s->NotifyEvent(name);
                },
                EventImmediate, this);
        }
    }

private:
    void Flashing() {
        if (flashLeft_ <= 0 || !window_) return;
        if (flashUntilFocus_ && focused_) {
            flashLeft_ = 0;
            return;
        }
        const int64_t now = NowMs();
        // Late pumps do not catch up: one flash at most is made per call.
        if (now < nextFlash_) return;
        SDL_FlashWindow(window_, SDL_FLASH_BRIEFLY);
        nextFlash_ = now + FlashPeriodMs;
        --flashLeft_;
    }

    void Translate(const SDL_Event& e, std::vector<TWindowEvent>& out) {
        switch (e.type) {
            case SDL_QUIT:
                out.push_back({WinQuit});
                break;
            case SDL_WINDOWEVENT:
                if (e.window.windowID != id_) break;
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_CLOSE:
                        out.push_back({WinClose});
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        focused_ = true;
                        out.push_back({WinActivate, 1});
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        focused_ = false;
                        // Keys let go while another window has the keyboard may not be reported
                        // here and would otherwise stay down.
                        std::memset(down_, 0, sizeof down_);
                        out.push_back({WinActivate, 0});
                        break;
                    case SDL_WINDOWEVENT_EXPOSED:
                    case SDL_WINDOWEVENT_SHOWN:
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        // The message carries no size; ClientSize and DrawableSize give the
                        // current one.
                        out.push_back({WinExposed});
                        break;
                    default:
                        break;
                }
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                const SDL_Keysym& k = e.key.keysym;
                const uint8_t scan = ScanCodeOf(k.scancode);
                if (e.type == SDL_KEYUP) {
                    // A release only changes the state; the host gets no message for it.
                    if (scan) down_[scan] = false;
                    break;
                }
                if (scan) {
                    down_[scan] = true;
                    // A repeat is no new press: counting it would show a key as down once more
                    // after a reading and its release.
                    if (!e.key.repeat) tapped_[scan] = true;
                    lastScan_ = scan;
                }
                if (const uint8_t vk = VirtualKeyOf(k.scancode, k.sym, k.mod))
                    out.push_back({WinKeyDown, vk, scan});
                // SDL's text events bring printable text only, so control characters are sent from
                // here; a negative result means there is none.
                const int c = ControlCharOf(k.scancode, k.sym, k.mod);
                if (c >= 0) out.push_back({WinChar, c, scan});
                break;
            }
            case SDL_TEXTINPUT:
                for (char c : Utf8ToWindows1252(e.text.text)) {
                    // The cast keeps bytes above 127 positive: 0xE9 is sent as 233, not -23. Text
                    // events name no key, so the last pressed scan code stands in.
                    out.push_back({WinChar, static_cast<uint8_t>(c), lastScan_});
                }
                break;
            case SDL_MOUSEMOTION:
                out.push_back({WinMouseMove, e.motion.x, e.motion.y});
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                const int b = e.button.button == SDL_BUTTON_LEFT     ? 1
                              : e.button.button == SDL_BUTTON_RIGHT  ? 2
                              : e.button.button == SDL_BUTTON_MIDDLE ? 3
                                                                     : 0;
                if (!b) break;
                // The position first, as the button messages of other systems carry it.
                out.push_back({WinMouseMove, e.button.x, e.button.y});
                out.push_back({WinButton, b, e.type == SDL_MOUSEBUTTONDOWN ? 1 : 0});
                break;
            }
            case SDL_MOUSEWHEEL: {
                float notches = e.wheel.preciseY;
                if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
                // One notch is 120. Smooth wheels send parts: 0.25 gives 30, while 0.004 gives
                // 0.48, rounds to 0 and is dropped.
                const int32_t delta = static_cast<int32_t>(std::lround(notches * 120.0f));
                if (delta != 0) out.push_back({WinWheel, delta});
                break;
            }
            default:
                break;
        }
    }

    SDL_Window* window_ = nullptr;
    uint32_t id_ = 0;
    std::string error_;
    std::vector<TWindowEvent> pending_;
    bool focused_ = false;
    bool down_[KeyboardStateSize] = {};
    bool tapped_[KeyboardStateSize] = {};  // pressed since the last reading
    // Outlives the key-down event, for the text event that follows it.
    uint8_t lastScan_ = 0;
    int32_t flashLeft_ = 0;
    bool flashUntilFocus_ = false;
    int64_t nextFlash_ = 0;
    std::shared_ptr<TInputScript> script_;
};

}  // namespace

std::unique_ptr<THostWindow> CreateSdlWindow() {
    return std::make_unique<TSdlWindow>();
}

void SetWindowInputScript(THostWindow& window, std::shared_ptr<TInputScript> script) {
    // Any other kind of host window is left alone and the script is not used.
    if (auto* w = dynamic_cast<TSdlWindow*>(&window)) w->SetScript(std::move(script));
}

}  // namespace orv
