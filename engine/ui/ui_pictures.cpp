/*
 * Connects the image manager to the texture loader for names under "images\". CreatePicture loads
 * or frees the texture and keeps it in the descriptor's drawerObject, which DrawPicture reads and
 * draws through the UI painter. With no texture or no painter, drawing does nothing.
 */
#include "engine/ui/ui_pictures.h"

#include <atomic>

#include "engine/core/exceptions.h"
#include "engine/core/log.h"
#include "engine/render/dx_common.h"
#include "engine/render/dx_painter.h"
#include "engine/render/image_loader.h"
#include "engine/render/image_manager.h"
#include "engine/ui/ui_draw.h"

namespace orv {
namespace {

// Falls back to A8R8G8B8 when there is no graphics layer or its chosen format is 0.
uint8_t PictureFormat() {
    const TDXCommon* layer = GraphicsLayer();
    const uint8_t chosen = layer ? layer->Chosen().trueColorAlpha : 0;
    return chosen ? chosen : FmtA8R8G8B8;
}

void CreatePicture(bool free, TImgDescriptor& d) {
    auto* picture = static_cast<TDxManagedTexture*>(d.drawerObject);
    if (free) {
        if (picture) {
            if (TDxTextureMan* manager = TextureManager()) manager->FreeImage(picture);
        }
        // Cleared even when the texture manager is gone, so a later draw cannot use a stale
        // pointer.
        d.drawerObject = nullptr;
        return;
    }
    TDxTextureMan* manager = TextureManager();
    if (!manager) {
        LogLineAlways("UI picture " + d.name + " - no texture manager");
        return;
    }
    try {
        d.drawerObject = LoadImageFromFile(*manager, d.name, 0, 0, false, PictureFormat());
    } catch (const std::exception& e) {
        LogLineAlways("UI picture " + ExceptionMessage(e));
    }
}

void DrawPicture(TImgDescriptor& d, int32_t x, int32_t y, TColor color, float width, float height,
                 int32_t, int32_t) {
    auto* picture = static_cast<TDxManagedTexture*>(d.drawerObject);
    TDXPainter8* p = UIPainter();
    if (!picture || !p) return;
    // A width or height of zero or less means the picture's own size. A 64 x 64 picture asked for
    // at 128 x 64 goes to DrawScaled, which takes the right and bottom edges, not a size.
    const bool ownSize = width <= 0 || height <= 0 ||
                         (width == static_cast<float>(picture->width) &&
                          height == static_cast<float>(picture->height));
    if (ownSize)
        p->DrawImage(x, y, picture, color);
    else
        p->DrawScaled(static_cast<float>(x), static_cast<float>(y), static_cast<float>(x) + width,
                      static_cast<float>(y) + height, picture, color);
}

}  // namespace

void RegisterUIPictureDrawer() {
    RegisterDrawer("images\\", CreatePicture, DrawPicture);
}

}  // namespace orv
