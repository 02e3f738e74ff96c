/*
 * Gives the image manager two callbacks for cursor names: the first stores or erases a cursor
 * under the image's handle, the second looks it up at draw time and passes it to the window layer.
 * They meet only in the loaded map, which cursorsLock guards.
 */
#include "game/startup/cursor_images.h"

#include <map>
#include <memory>
#include <mutex>

#include "engine/platform/window/cursors.h"
#include "engine/render/image_manager.h"

namespace orv {
namespace {

std::mutex cursorsLock;                                // guards loaded
std::map<int, std::shared_ptr<TWindowCursor>> loaded;  // by image handle
bool registered = false;                               // cursorsLock

}  // namespace

void RegisterCursorImages() {
    std::lock_guard guard(cursorsLock);
    if (registered) return;
    registered = true;
    RegisterDrawer(
        "cursors\\",
        [](bool free, TImgDescriptor& d) {
            std::shared_ptr<TWindowCursor> cursor;
            // Loading happens before the lock is taken, so a slow load doesn't hold up drawing.
            if (!free) cursor = LoadWindowCursor(d.subName);
            std::lock_guard guard(cursorsLock);
            if (free)
                loaded.erase(d.handle);
            else
                loaded[d.handle] = std::move(cursor);
        },
        [](TImgDescriptor& d, int32_t, int32_t, TColor, float, float, int32_t, int32_t) {
            std::shared_ptr<TWindowCursor> cursor;
            {
                // The copied pointer keeps the cursor alive after the lock is released, even if
                // its entry is erased meanwhile. An unknown handle passes on a null pointer.
                std::lock_guard guard(cursorsLock);
                auto it = loaded.find(d.handle);
                if (it != loaded.end()) cursor = it->second;
            }
            SetWindowCursor(cursor);
        });
}

void ReleaseCursorImages() {
    ReleaseWindowCursors();
    std::lock_guard guard(cursorsLock);
    loaded.clear();
}

}  // namespace orv
