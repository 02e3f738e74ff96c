/*
 * Gives window screens their common base: it creates the root window, keeps its place when the
 * screen size changes, and owns the pictures a derived scene loads. Access to the window goes
 * through the UI lock, and a hook clears the pointer when the control is freed, so methods test it
 * before use. The free functions below load and free pictures and write settings; apart from
 * loading, they log a failure instead of passing it on.
 */
#include "game/screens/msgbox/window_scene.h"

#include <algorithm>
#include <memory>
#include <type_traits>

#include "engine/core/exceptions.h"
#include "engine/core/log.h"
#include "engine/render/dx_common.h"
#include "engine/render/dx_painter.h"
#include "engine/render/image_loader.h"
#include "engine/render/pixel_format.h"
#include "engine/render/region.h"
#include "engine/render/texture_manager.h"
#include "engine/ui/control_tree.h"
#include "engine/ui/scan_codes.h"
#include "engine/ui/ui_lock.h"
#include "engine/ui/ui_state.h"
#include "engine/ui/window.h"
#include "game/startup/globals.h"

namespace orv {
namespace {

// The texture format for pictures: the alpha format the graphics layer chose, or A8R8G8B8 when
// there is no layer or it chose none (0).
uint8_t PictureFormat() {
    const TDXCommon* layer = GraphicsLayer();
    const uint8_t chosen = layer ? layer->Chosen().trueColorAlpha : 0;
    return chosen ? chosen : FmtA8R8G8B8;
}

}  // namespace

TScreenWindow::TScreenWindow(const std::string& name_, TUIControl* parent)
    : TUISkinnedWindow(name_, "", 1, parent, false) {}

// Only a pressed Tab reaches the skinned window. Other keys, and the release of Tab, are reported
// as handled and go no further.
bool TScreenWindow::onKey(uint8_t scanCode, bool pressed, uint8_t shift) {
    if (pressed && scanCode == ScanTab) return TUISkinnedWindow::onKey(scanCode, pressed, shift);
    return true;
}

void TScreenWindow::onChar(uint8_t, uint8_t) {}

TWindowScene::TWindowScene(const std::string& name_, int32_t width, int32_t height, int32_t zOrder_)
    : TUIScene(name_, "") {
    TUILock lock;
    window_ = NewControl<TScreenWindow>(name_, nullptr);
    window_->width = width;
    window_->height = height;
    // The control tree can free the window before the scene goes; without this hook window_ would
    // be left dangling.
    freedHook_ = AddControlFreedHook([this](TUIControl* c) {
        if (c == window_) window_ = nullptr;
    });
    SetRoot(window_);
    screenWidth_ = UI().screenWidth;
    screenHeight_ = UI().screenHeight;
    zOrder = zOrder_;
    SetStatus(SceneFrozen);
}

void TWindowScene::onResize() {
    TUILock lock;
    const int32_t w = UI().screenWidth, h = UI().screenHeight;
    if (window_ && screenWidth_ > 0 && screenHeight_ > 0) {
        // The window moves by half the change in size: from 800 to 1024 pixels wide it goes 112 to
        // the right, so its distance from the middle stays the same.
        window_->x += (w - screenWidth_) / 2;
        window_->y += (h - screenHeight_) / 2;
        // Back onto the screen where the smaller one cut it off (a window
        // hidden above the top, as a sliding one starts, keeps its height).
        window_->x = std::clamp(window_->x, std::min(0, w - window_->width),
                                std::max(0, w - window_->width));
        if (window_->y >= 0) window_->y = std::min(window_->y, std::max(0, h - window_->height));
        window_->globalRect = GetRect(window_);
    }
    screenWidth_ = w;
    screenHeight_ = h;
}

TWindowScene::~TWindowScene() {
    {
        TUILock lock;
        // The hook captures this, so it has to be removed before the scene is gone.
        RemoveControlFreedHook(freedHook_);
        window_ = nullptr;
    }
    // FreePicture clears entries of pictures_ while this loop runs, so the loop walks a copy.
    // Entries cleared earlier are null and are skipped.
    std::vector<TDxManagedTexture*> pictures = pictures_;
    for (TDxManagedTexture*& p : pictures)
        FreePicture(p);
}

TScreenWindow* TWindowScene::Window() const {
    TUILock lock;
    return window_;
}

TRect TWindowScene::WindowRect() const {
    TUILock lock;
    if (!window_) return {};
    return {window_->x, window_->y, window_->x + window_->width, window_->y + window_->height};
}

void TWindowScene::PlaceWindow(int32_t x, int32_t y) {
    TUILock lock;
    if (!window_) return;
    window_->x = x;
    window_->y = y;
    // The next onResize measures its shift from the screen size noted here, so it must belong to
    // this placement.
    screenWidth_ = UI().screenWidth;
    screenHeight_ = UI().screenHeight;
}

int32_t TWindowScene::ScreenWidth() {
    TUILock lock;
    return UI().screenWidth;
}

int32_t TWindowScene::ScreenHeight() {
    TUILock lock;
    return UI().screenHeight;
}

TDxManagedTexture* TWindowScene::LoadPicture(const std::string& name) {
    TDxManagedTexture* picture = LoadScreenPicture(name);
    if (picture) pictures_.push_back(picture);
    return picture;
}

void TWindowScene::FreePicture(TDxManagedTexture*& picture) {
    TDxManagedTexture* image = picture;
    picture = nullptr;
    if (!image) return;
    auto it = std::find(pictures_.begin(), pictures_.end(), image);
    // The entry is cleared so that the destructor does not free the picture a second time.
    if (it != pictures_.end()) *it = nullptr;
    FreeScreenPicture(image);
}

void TWindowScene::SetMouseMask(const std::string& maskFile, uint8_t scale) {
    // The region is built before the lock is taken, so the interface is not held up meanwhile.
    auto region = std::make_unique<TBitmapRegion>(maskFile, scale);
    TUILock lock;
    if (!window_) return;
    window_->region = std::move(region);
    window_->transpMode = TranspByRegion;
}

TDxManagedTexture* LoadScreenPicture(const std::string& name) {
    TDxTextureMan* manager = TextureManager();
    if (!manager) return nullptr;
    return LoadImageFromFile(*manager, name, 0, 0, false, PictureFormat());
}

void FreeScreenPicture(TDxManagedTexture*& picture) {
    TDxManagedTexture* image = picture;
    picture = nullptr;
    TDxTextureMan* manager = TextureManager();
    if (!image || !manager) return;
    // The scene's destructor comes through here, and an exception leaving a destructor would end
    // the program.
    try {
        manager->FreeImage(image);
    } catch (const std::exception& e) {
        LogLineAlways("Screen picture: " + ExceptionMessage(e));
    }
}

namespace {

// The type picks the write call at compile time: bool, int32_t, and anything else as a string.
// Nothing happens while game.ctl is not open.
template <typename T>
void WriteSetting(const std::string& path, const T& value) {
    if (!GameControlFileOpen()) return;
    try {
        TControlFile& ctl = GameControlFile();
        if constexpr (std::is_same_v<T, bool>)
            ctl.WriteBool(path, value);
        else if constexpr (std::is_same_v<T, int32_t>)
            ctl.WriteInt(path, value);
        else
            ctl.WriteString(path, value);
    } catch (const std::exception& e) {
        LogLineAlways("game.ctl: " + ExceptionMessage(e));
    }
}

}  // namespace

void WriteGameSetting(const std::string& path, int32_t value) {
    WriteSetting(path, value);
}

// A string literal passed as the value would land here, since a pointer converts to bool before
// std::string is considered; pass a std::string for text.
void WriteGameSetting(const std::string& path, bool value) {
    WriteSetting(path, value);
}

void WriteGameSetting(const std::string& path, const std::string& value) {
    WriteSetting(path, value);
}

void SaveGameSettings() {
    if (!GameControlFileOpen()) return;
    try {
        GameControlFile().Save();
    } catch (const std::exception& e) {
        LogLineAlways("game.ctl: " + ExceptionMessage(e));
    }
}

void DrawPicture(TDXPainter8& painter, TDxManagedTexture* picture, int32_t x, int32_t y) {
    if (picture) painter.DrawImage(x, y, picture, 0xFF808080);
}

}  // namespace orv
