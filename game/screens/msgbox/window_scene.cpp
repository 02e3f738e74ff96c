#include "game/screens/msgbox/window_scene.h"

#include <algorithm>
#include <memory>

#include "engine/core/exceptions.h"
#include "engine/core/log.h"
#include "engine/render/dx_common.h"
#include "engine/render/dx_painter.h"
#include "engine/render/image_loader.h"
#include "engine/render/pixel_format.h"
#include "engine/render/region.h"
#include "engine/render/texture_manager.h"
#include "engine/ui/ui_lock.h"
#include "engine/ui/ui_state.h"
#include "engine/ui/window.h"

namespace orv {
namespace {

uint8_t PictureFormat() {
    const TDXCommon* layer = GraphicsLayer();
    const uint8_t chosen = layer ? layer->Chosen().trueColorAlpha : 0;
    return chosen ? chosen : FmtA8R8G8B8;
}

}  // namespace

TWindowScene::TWindowScene(const std::string& name_, int32_t width, int32_t height, int32_t zOrder_)
    : TUIScene(name_, "") {
    TUILock lock;
    window_ = NewControl<TUISkinnedWindow>(name_, "", 1, nullptr, false);
    window_->width = width;
    window_->height = height;
    freedHook_ = AddControlFreedHook([this](TUIControl* c) {
        if (c == window_) window_ = nullptr;
    });
    SetRoot(window_);
    zOrder = zOrder_;
    SetStatus(SceneFrozen);
}

TWindowScene::~TWindowScene() {
    {
        TUILock lock;
        RemoveControlFreedHook(freedHook_);
        window_ = nullptr;
    }
    std::vector<TDxManagedTexture*> pictures = pictures_;
    for (TDxManagedTexture*& p : pictures)
        FreePicture(p);
}

TUISkinnedWindow* TWindowScene::Window() const {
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
    TDxTextureMan* manager = TextureManager();
    if (!manager) return nullptr;
    TDxManagedTexture* picture = LoadImageFromFile(*manager, name, 0, 0, false, PictureFormat());
    pictures_.push_back(picture);
    return picture;
}

void TWindowScene::FreePicture(TDxManagedTexture*& picture) {
    TDxManagedTexture* image = picture;
    picture = nullptr;
    if (!image) return;
    auto it = std::find(pictures_.begin(), pictures_.end(), image);
    if (it != pictures_.end()) *it = nullptr;
    if (TDxTextureMan* manager = TextureManager()) {
        try {
            manager->FreeImage(image);
        } catch (const std::exception& e) {
            LogLineAlways(name + ": " + ExceptionMessage(e));
        }
    }
}

void TWindowScene::SetMouseMask(const std::string& maskFile, uint8_t scale) {
    auto region = std::make_unique<TBitmapRegion>(maskFile, scale);
    TUILock lock;
    if (!window_) return;
    window_->region = std::move(region);
    window_->transpMode = TranspByRegion;
}

void DrawPicture(TDXPainter8& painter, TDxManagedTexture* picture, int32_t x, int32_t y) {
    if (picture) painter.DrawImage(x, y, picture, 0xFF808080);
}

}  // namespace orv
