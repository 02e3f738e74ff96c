/*
 * Keeps one process-wide table that maps picture names to handles and handles to descriptors. The
 * first lookup of a name picks a drawer, takes a free handle and runs the drawer's create
 * callback; later lookups return the same handle. Drawing goes from the handle to the descriptor's
 * draw callback. Drawers must be registered before the first lookup of names they serve, and
 * handles stay taken until a reset.
 */
#include "engine/render/image_manager.h"

#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "engine/core/exceptions.h"
#include "engine/core/text_utils.h"

namespace orv {
namespace {

struct TDrawerInfo {
    std::string prefix;  // upper case
    TImageCreateCallback create;
    TImageDrawCallback draw;
};

struct TImageTables {
    std::recursive_mutex lock;  // guards everything below; callbacks may use the manager
    std::vector<TDrawerInfo> drawers;
    std::vector<std::unique_ptr<TImgDescriptor>> images;  // index = handle - 1
    std::vector<int> freeHandles;                         // a stack: the next handle at the back
    std::unordered_map<std::string, int> byName;
    bool initialised = false;

    void Init() {
        if (initialised) return;
        images.clear();
        images.resize(MaxNamedImages);
        freeHandles.clear();
        // Pushed from high to low so that handle 1 is at the back and is given out first.
        for (int h = MaxNamedImages; h >= 1; --h)
            freeHandles.push_back(h);
        initialised = true;
    }
};

TImageTables& Tables() {
    // Built on first use, so a drawer may register from another file's static initialisation.
    static TImageTables tables;
    return tables;
}

std::vector<std::string> Parts(const std::string& s) {
    // Starts with one empty part, and each backslash opens another: "A\B\" gives "A", "B" and "".
    std::vector<std::string> out(1);
    for (char c : s) {
        if (c == '\\')
            out.emplace_back();
        else
            out.back() += c;
    }
    return out;
}

}  // namespace

void RegisterDrawer(const std::string& prefix, TImageCreateCallback create,
                    TImageDrawCallback draw) {
    TImageTables& t = Tables();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    if (t.drawers.size() >= MaxDrawers) return;
    // Prefixes are stored in upper case because names are matched in upper case.
    t.drawers.push_back({UpperCase(prefix).substr(0, 63), std::move(create), std::move(draw)});
}

namespace {

// The handle of the named image, created on first use; with orNone, 0 where
// FindImage raises for a missing drawer or handle.
int LookUpImage(const std::string& given, bool orNone) {
    TImageTables& t = Tables();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    t.Init();
    // The cut comes before the search, so names that agree in their first 63 characters share a
    // handle. Case is kept: "ui\a" and "UI\A" choose the same drawer but get separate handles.
    const std::string name = given.substr(0, 63);
    if (auto it = t.byName.find(name); it != t.byName.end()) return it->second;
    if (t.freeHandles.empty()) {
        if (orNone) return 0;
        throw EError("ImageMan: out of handles!");
    }
    const std::string upper = UpperCase(name);
    const std::vector<std::string> nameParts = Parts(upper);
    int best = -1;
    size_t bestParts = 0;
    for (size_t d = 0; d < t.drawers.size(); ++d) {
        std::vector<std::string> prefixParts = Parts(t.drawers[d].prefix);
        if (prefixParts.size() > 1 && prefixParts.back().empty())
            prefixParts.pop_back();  // a trailing "\"
        // Counts equal leading parts; the whole prefix need not match. For "UI\CURSOR\WAIT" the
        // prefix "UI" scores 1 and "UI\CURSOR" scores 2 and wins.
        size_t same = 0;
        while (same < prefixParts.size() && same < nameParts.size() &&
               prefixParts[same] == nameParts[same])
            ++same;
        // The strict comparison lets the drawer registered first win a tie, and one with no equal
        // part is never chosen.
        if (same > bestParts) {
            bestParts = same;
            best = static_cast<int>(d);
        }
    }
    if (best < 0) {
        if (orNone) return 0;
        throw EError("ImageMan: no drawer for image " + name);
    }
    const TDrawerInfo& drawer = t.drawers[best];
    const int handle = t.freeHandles.back();
    t.freeHandles.pop_back();
    auto descriptor = std::make_unique<TImgDescriptor>();
    descriptor->name = name;
    descriptor->subName =
        upper.size() > drawer.prefix.size() ? upper.substr(drawer.prefix.size()) : "";
    descriptor->handle = handle;
    descriptor->draw = drawer.draw;
    descriptor->create = drawer.create;
    TImgDescriptor& ref = *descriptor;
    // Stored before the callback runs, so the handle already leads to its descriptor there. The
    // descriptor is on the heap, so ref stays valid after the move.
    t.images[handle - 1] = std::move(descriptor);
    try {
        if (ref.create) ref.create(false, ref);
    } catch (...) {
        // A failed creation is undone completely: the slot is emptied and the handle goes back on
        // the stack. The name is entered only after success, so a later lookup tries again.
        t.images[handle - 1].reset();
        t.freeHandles.push_back(handle);
        throw;
    }
    t.byName[name] = handle;
    return handle;
}

}  // namespace

int FindImage(const std::string& name) {
    return LookUpImage(name, false);
}

int FindServedImage(const std::string& name) {
    return LookUpImage(name, true);
}

void DrawNamedImage(int handle, int32_t x, int32_t y, TColor color, float width, float height,
                    int32_t extra1, int32_t extra2) {
    if (handle < 1 || handle > MaxNamedImages)
        throw EError("Assertion failure: image handle out of range");
    TImageTables& t = Tables();
    TImgDescriptor* d;
    {
        std::lock_guard<std::recursive_mutex> guard(t.lock);
        t.Init();
        // Only the table access is locked; the draw callback runs without the lock. The pointer is
        // good until a reset destroys the descriptors, so no reset may run during a draw.
        d = t.images[handle - 1].get();
    }
    // A handle in range but not in use draws nothing.
    if (d && d->draw) d->draw(*d, x, y, color, width, height, extra1, extra2);
}

void ResetImageManager() {
    TImageTables& t = Tables();
    std::lock_guard<std::recursive_mutex> guard(t.lock);
    for (auto& d : t.images) {
        // These callbacks run while the descriptors still exist and before the tables are emptied.
        if (d && d->create) {
            try {
                d->create(true, *d);
            } catch (const TBaseException&) {
                // A drawer that fails to free its picture leaves nothing to undo here.
            }
        }
    }
    t.drawers.clear();
    t.byName.clear();
    // Init returns at once while the flag is set; clearing it makes Init destroy the descriptors
    // and refill the handle stack.
    t.initialised = false;
    t.Init();
}

}  // namespace orv
