/*
 * Registers two callbacks that share one pointer, the descriptor's drawerObject: the first fills
 * it with a loaded texture or releases it, the second paints it. Drawing before a load, after a
 * release or without a painter does nothing.
 */
#include "engine/render/picture_drawer.h"

#include "engine/render/image_loader.h"
#include "engine/render/image_manager.h"
#include "engine/render/painter.h"

namespace orv {

void RegisterPictureDrawer(const std::string& prefix) {
    RegisterDrawer(
        prefix,
        [](bool free, TImgDescriptor& d) {
            auto* image = static_cast<TDxManagedTexture*>(d.drawerObject);
            if (free) {
                // Without a texture manager nothing is freed, but the pointer is still cleared, so
                // a later load call starts afresh.
                if (image && TextureManager()) TextureManager()->FreeImage(image);
                d.drawerObject = nullptr;
                return;
            }
            if (!image) d.drawerObject = LoadImageFromFile(d.name, 512, 512, false, 0);
        },
        [](TImgDescriptor& d, int32_t x, int32_t y, TColor color, float width, float height,
           int32_t, int32_t) {
            auto* image = static_cast<TDxManagedTexture*>(d.drawerObject);
            TPainter* painter = Painter();
            if (!image || !painter) return;
            // One missing side is enough to fall back to the unscaled draw.
            if (width <= 0 || height <= 0) {
                painter->DrawImage(x, y, image, color);
            } else {
                painter->DrawScaled(static_cast<float>(x), static_cast<float>(y), x + width,
                                    y + height, image, color);
            }
        });
}

}  // namespace orv
