/*
 * Loads cursors and shows them through SDL, with one registry that knows every cursor alive.
 * LoadWindowCursor fills a TWindowCursor with a system id or decoded pictures, SetWindowCursor
 * makes it current and shows frame 0, and AnimateWindowCursor has to be called repeatedly to move
 * on to later frames. Made creates the SDL cursors on demand and Release frees them, both under
 * the registry's lock. ReleaseWindowCursors keeps the loaded pictures, so a cursor can be set
 * again afterwards.
 */
#include "engine/platform/window/cursors.h"

#include <SDL.h>

#include <mutex>
#include <set>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/control_file.h"
#include "engine/core/exceptions.h"
#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/core/text_utils.h"
#include "engine/render/png_reader.h"

namespace orv {

class TWindowCursor {
public:
    TWindowCursor();
    ~TWindowCursor();
    // The registry holds this object's address and made_ owns SDL cursors, which a copy would free
    // a second time.
    TWindowCursor(const TWindowCursor&) = delete;
    TWindowCursor& operator=(const TWindowCursor&) = delete;

    // The window-system cursor of a frame, made on first use (nullptr when the system has none).
    SDL_Cursor* Made(int frame);
    void Release();  // under the registry's lock

    bool system = false;
    SDL_SystemCursor systemId = SDL_SYSTEM_CURSOR_ARROW;
    std::vector<std::unique_ptr<TBitmapImage>> frames;  // A8R8G8B8 pictures
    int frameMs = 0;
    int hotX = 0, hotY = 0;

private:
    std::vector<SDL_Cursor*> made_;  // by frame; guarded by the registry's lock
    bool failed_ = false;
};

namespace {

// Every cursor alive, so that their window-system cursors can be freed before SDL's video ends.
struct TCursorRegistry {
    // Recursive because the functions nest: SetWindowCursor calls Made with the lock held, and
    // replacing current may run a cursor's destructor, which locks again.
    std::recursive_mutex lock;
    std::set<TWindowCursor*> cursors;
    std::shared_ptr<TWindowCursor> current;
    int currentFrame = 0;
    int64_t shownAt = 0;
};

TCursorRegistry& Registry() {
    // Never deleted, so a cursor destroyed late in program exit still finds the registry and its
    // lock.
    static auto* registry = new TCursorRegistry;
    return *registry;
}

struct TSystemName {
    const char* name;
    SDL_SystemCursor id;
};
constexpr TSystemName SystemCursors[] = {
    {"hand", SDL_SYSTEM_CURSOR_HAND},       {"resizeNS", SDL_SYSTEM_CURSOR_SIZENS},
    {"resizeWE", SDL_SYSTEM_CURSOR_SIZEWE}, {"resizeALL", SDL_SYSTEM_CURSOR_SIZEALL},
    {"arrow", SDL_SYSTEM_CURSOR_ARROW},     {"wait", SDL_SYSTEM_CURSOR_WAIT},
};

std::unique_ptr<TBitmapImage> ReadPicture(const std::string& folder, const std::string& file) {
    const std::string path = ResolvePath(JoinPath(SlashesToBackslashes(folder), file));
    const std::string bytes = ReadWholeFile(path);
    return DecodePNG(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// Frame i of a strip of n pictures side by side.
std::unique_ptr<TBitmapImage> StripFrame(const TBitmapImage& strip, int i, int n) {
    // A strip 128 pixels wide with 4 frames gives w = 32; at 4 bytes a pixel, frame 2 starts 2 *
    // 32 * 4 = 256 bytes into each row.
    const int32_t w = strip.width / n;
    auto frame = std::make_unique<TBitmapImage>(w, 0, PalNone, FmtA8R8G8B8, strip.height);
    for (int32_t y = 0; y < strip.height; ++y) {
        const uint8_t* src = strip.Row(y) + static_cast<ptrdiff_t>(i) * w * 4;
        std::copy(src, src + w * 4, frame->Row(y));
    }
    return frame;
}

}  // namespace

TWindowCursor::TWindowCursor() {
    TCursorRegistry& r = Registry();
    std::lock_guard guard(r.lock);
    r.cursors.insert(this);
}

TWindowCursor::~TWindowCursor() {
    TCursorRegistry& r = Registry();
    std::lock_guard guard(r.lock);
    r.cursors.erase(this);
    Release();
}

SDL_Cursor* TWindowCursor::Made(int frame) {
    std::lock_guard guard(Registry().lock);
    const int count = system ? 1 : static_cast<int>(frames.size());
    if (frame < 0 || frame >= count || failed_) return nullptr;
    // Release empties the list, so it is sized again here and the cursors are rebuilt when next
    // needed.
    if (made_.size() < static_cast<size_t>(count)) made_.resize(count, nullptr);
    if (!made_[frame]) {
        if (system) {
            made_[frame] = SDL_CreateSystemCursor(systemId);
        } else {
            TBitmapImage& p = *frames[frame];
            // The surface only borrows the picture's pixels, and the colour cursor takes its own
            // copy, so the surface can be freed right after.
            SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
                p.data, p.width, p.height, 32, p.pitch, SDL_PIXELFORMAT_ARGB8888);
            if (surface) {
                made_[frame] = SDL_CreateColorCursor(surface, hotX, hotY);
                SDL_FreeSurface(surface);
            }
        }
        if (!made_[frame]) {
            // Once: some window systems (the offscreen one) have no cursors.
            LogLine(std::string("Cursor: ") + SDL_GetError());
            // Stops further attempts for all frames of this cursor; Release does not clear it.
            failed_ = true;
        }
    }
    return made_[frame];
}

void TWindowCursor::Release() {
    for (SDL_Cursor*& c : made_) {
        // Once SDL's video has ended its cursors are gone with it, so the pointers are then
        // dropped without being freed.
        if (c && SDL_WasInit(SDL_INIT_VIDEO)) SDL_FreeCursor(c);
        c = nullptr;
    }
    made_.clear();
}

std::shared_ptr<TWindowCursor> LoadWindowCursor(const std::string& name,
                                                const std::string& folder) {
    auto cursor = std::make_shared<TWindowCursor>();
    // System names are tried first, so they need no control file or picture.
    for (const TSystemName& s : SystemCursors) {
        if (SameText(name, s.name)) {
            cursor->system = true;
            cursor->systemId = s.id;
            return cursor;
        }
    }
    const std::string table = ResolvePath(JoinPath(SlashesToBackslashes(folder), "cursors.ctl"));
    TControlFile ctl(table);
    const std::string file = ctl.ReadString(name + "\\file", "");
    if (file.empty()) throw EError("Cursor not found: " + name);
    cursor->hotX = ctl.ReadInt(name + "\\HotX", 0);
    cursor->hotY = ctl.ReadInt(name + "\\HotY", 0);
    const int count = ctl.ReadInt(name + "\\Frames", 1);
    // A count of 1, 0 or less takes the single picture and leaves frameMs at 0.
    if (count > 1) {
        // The strip beside the picture: "default32.png" -> "default32_frames.png" (keys
        // are matched without regard to case, so "frames" cannot name it beside "Frames").
        const size_t dot = file.rfind('.');
        // A name without a dot is kept whole: "clock" becomes "clock_frames".
        const std::string strip =
            file.substr(0, dot) + "_frames" + (dot == std::string::npos ? "" : file.substr(dot));
        std::unique_ptr<TBitmapImage> picture = ReadPicture(folder, strip);
        // A strip 130 pixels wide cannot hold 4 equal frames (130 % 4 = 2) and is refused rather
        // than cut unevenly.
        if (picture->width % count != 0)
            throw EError("Cursor " + name + ": the frames do not divide the strip");
        for (int i = 0; i < count; ++i)
            cursor->frames.push_back(StripFrame(*picture, i, count));
        // At least 1, because AnimateWindowCursor divides by it.
        cursor->frameMs = std::max(1, ctl.ReadInt(name + "\\FrameMs", 100));
    } else {
        cursor->frames.push_back(ReadPicture(folder, file));
    }
    return cursor;
}

void SetWindowCursor(const std::shared_ptr<TWindowCursor>& cursor) {
    TCursorRegistry& r = Registry();
    std::lock_guard guard(r.lock);
    // Setting the current cursor again must not restart its animation; a null cursor leaves the
    // present one in place.
    if (!cursor || cursor == r.current) return;
    r.current = cursor;
    r.currentFrame = 0;
    r.shownAt = TickCount();
    if (SDL_Cursor* c = cursor->Made(0)) SDL_SetCursor(c);
}

void AnimateWindowCursor() {
    TCursorRegistry& r = Registry();
    std::lock_guard guard(r.lock);
    const std::shared_ptr<TWindowCursor>& c = r.current;
    if (!c || c->system || c->frames.size() < 2 || c->frameMs <= 0) return;
    // The frame follows from the time elapsed, not from the number of calls, so late calls skip
    // frames. With 4 frames of 100 and 650 elapsed, 650 / 100 = 6 and 6 % 4 = 2.
    const int frame = static_cast<int>(((TickCount() - r.shownAt) / c->frameMs) %
                                       static_cast<int64_t>(c->frames.size()));
    if (frame == r.currentFrame) return;
    r.currentFrame = frame;
    if (SDL_Cursor* made = c->Made(frame)) SDL_SetCursor(made);
}

void ReleaseWindowCursors() {
    TCursorRegistry& r = Registry();
    std::lock_guard guard(r.lock);
    // Comes before the loop: if this was the last reference, the destructor erases the cursor from
    // the set, which must not happen while the set is being walked.
    r.current.reset();
    for (TWindowCursor* c : r.cursors)
        c->Release();
}

TCursorInfo CursorInfo(const TWindowCursor& cursor) {
    TCursorInfo info;
    info.system = cursor.system;
    info.frames = cursor.system ? 1 : static_cast<int>(cursor.frames.size());
    info.frameMs = cursor.frameMs;
    info.hotX = cursor.hotX;
    info.hotY = cursor.hotY;
    // A system cursor has no pictures, so its width and height stay 0.
    if (!cursor.frames.empty()) {
        info.width = cursor.frames[0]->width;
        info.height = cursor.frames[0]->height;
    }
    return info;
}

}  // namespace orv
