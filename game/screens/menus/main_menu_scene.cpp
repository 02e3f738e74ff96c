/*
 * Draws the menu background, the buttons and the splash that fades over them, and turns button
 * clicks into calls or engine signals. The constructor registers the handlers, runs the script,
 * loads the pictures and publishes the scene pointer last. From then on Render drives what depends
 * on time: it starts the splash clock on its first call, and it raises the music signal once the
 * set tick is reached. That tick and the digest of the lookup table are kept at file level, so
 * other screens reach them without the scene.
 */
#include <algorithm>
#include <atomic>
#include <mutex>

#include "engine/core/clock.h"
#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/core/text_utils.h"
#include "engine/events/event_manager.h"
#include "engine/render/dx_painter.h"
#include "engine/render/texture_manager.h"
#include "engine/script/command_processor.h"
#include "engine/ui/control.h"
#include "engine/ui/control_tree.h"
#include "engine/ui/ui_draw.h"
#include "engine/ui/ui_lock.h"
#include "engine/ui/ui_state.h"
#include "game/lobby/protocol_password.h"
#include "game/screens/menus/menu_scenes.h"
#include "game/screens/options/options_scene.h"
#include "game/startup/globals.h"

namespace orv {
namespace {

constexpr size_t LookupTableSize = 262144;
// Half the elapsed time reaches 128 at 256 ms, so the brightness ramp in Render meets its constant
// value without a jump.
constexpr int64_t SplashFadeInMs = 258;

std::atomic<TMainMenuScene*> theMenu{nullptr};
std::atomic<int64_t> menuMusicTime{0};

std::mutex lookupLock;  // guards lookupDigest
TLookupDigest lookupDigest{};

void ReadLookupTable() {
    try {
        const std::string bytes = ReadWholeFile(ResolvePath("lookup.dat"));
        if (bytes.size() != LookupTableSize) {
            LogLine("lookup.dat: " + std::to_string(bytes.size()) + " bytes, not " +
                    std::to_string(LookupTableSize));
            return;
        }
        // The digest is worked out before the lock is taken, so a reader waits for the copy only.
        const TLookupDigest digest =
            LookupTableDigest(std::vector<uint8_t>(bytes.begin(), bytes.end()));
        std::lock_guard guard(lookupLock);
        lookupDigest = digest;
    } catch (const std::exception&) {
        // The table is optional: without it the lobby is sent zeros.
    }
}

}  // namespace

void SetMenuMusicTime(int64_t tick) {
    menuMusicTime = tick;
}

int64_t MenuMusicTime() {
    return menuMusicTime;
}

std::array<uint8_t, 16> MenuLookupDigest() {
    std::lock_guard guard(lookupLock);
    return lookupDigest;
}

TMainMenuScene::TMainMenuScene() : TUIScene("MainMenu", "") {
    AddEventHandler(
        "UI\\MainMenu", [this](const std::string& name, TEventTag) { OnEvent(name); }, EventQueued,
        this);
    SetStatus(SceneActive);
    RunScriptFile("Scripts\\InitMainMenu.txt");
    splash_ = LoadScreenPicture("images\\loading\\splash");
    auto shorten = [this](const std::string&, TEventTag) { ShortenSplash(); };
    AddEventHandler("Mouse\\BtnDown", shorten, EventImmediate, this);
    AddEventHandler("Kbd\\KeyDown", shorten, EventImmediate, this);
    onResize();
    ReadLookupTable();
    theMenu = this;
}

TMainMenuScene::~TMainMenuScene() {
    TMainMenuScene* self = this;
    // The pointer is cleared only while it still names this object; a scene made later keeps its
    // own entry.
    theMenu.compare_exchange_strong(self, nullptr);
    RemoveEventHandlers(this);
    FreeScreenPicture(splash_);
    FreeScreenPicture(background_);
}

void TMainMenuScene::onResize() {
    // While background_ is null the load is tried again, even in an unchanged mode. The
    // constructor's first call relies on this.
    if (backgroundMode_ != VideoMode || !background_) {
        FreeScreenPicture(background_);
        backgroundMode_ = VideoMode;
        background_ = LoadScreenPicture("images\\loading\\loading" + std::to_string(VideoMode));
    }
    PlaceMenu();
}

void TMainMenuScene::PlaceMenu() {
    TUILock lock;
    if (TUIControl* menu = FindControl("MainMenu\\Menu")) {
        menu->x = UI().screenWidth - menu->width;
        menu->y = UI().screenHeight - menu->height;
    }
}

// With an end at 2500, a press at 1000 moves it to 1250; another at 1100 finds 150 ms left and
// changes nothing. Before the first frame the end is 0 and the press is ignored.
void TMainMenuScene::ShortenSplash() {
    const int64_t now = TickCount();
    int64_t end = splashEnd_;
    if (end == 0 || end - now <= MenuSplashShortenedMs) return;
    splashEnd_.compare_exchange_strong(end, now + MenuSplashShortenedMs);
}

void TMainMenuScene::OnEvent(const std::string& name) {
    // "UI\MainMenu\" is 12 characters. The min keeps substr from throwing on a shorter name.
    const std::string what = UpperCase(name.substr(std::min<size_t>(name.size(), 12)));
    if (what == "STARTGAME\\CLICK") {
        ShowNewGame();
    } else if (what == "OPTIONS\\CLICK") {
        ShowOptions();
    } else if (what == "HELP\\CLICK") {
        Signal("UI\\Help\\Show", 1);
    } else if (what == "EXIT\\CLICK") {
        Signal("Engine\\Cmd\\Exit", 0);
    }
}

void TMainMenuScene::Render() {
    const int64_t now = TickCount();
    TDXPainter8* p = UIPainter();
    if (p) DrawPicture(*p, background_, 0, 0);
    TUIScene::Render();
    if (const int64_t at = menuMusicTime; at != 0 && now >= at) {
        int64_t expected = at;
        // The exchange lets one caller take the tick, and leaves a new tick set meanwhile in
        // place.
        if (menuMusicTime.compare_exchange_strong(expected, 0)) Signal("Sound\\PlayMusic\\Menu", 3);
    }
    int64_t end = splashEnd_;
    if (end == 0) {
        end = now + MenuSplashMs;
        splashEnd_ = end;
    }
    if (!p || now >= end) return;
    // Time since the splash began. At 100 ms b is 50 and alpha 255; with 100 ms left b is 128 and
    // alpha 100, so the menu shows through.
    const int64_t e = now - end + MenuSplashMs;
    const int64_t b = e < SplashFadeInMs ? e / 2 : 128;
    const int64_t alpha = end - now < 255 ? end - now : 255;
    int32_t w = 0, h = 0;
    {
        TUILock lock;
        w = UI().screenWidth;
        h = UI().screenHeight;
    }
    p->FillRect(0, 0, w, h, static_cast<TColor>(alpha) << 24);
    if (splash_) {
        p->DrawImage((w - splash_->width) / 2, (h - splash_->height) / 2, splash_,
                     static_cast<TColor>(alpha) << 24 | static_cast<TColor>(b) * 0x010101);
    }
}

std::unique_ptr<TGameScene> MakeMainMenuScene() {
    return std::make_unique<TMainMenuScene>();
}

TMainMenuScene* MainMenuScene() {
    return theMenu.load();
}

}  // namespace orv
