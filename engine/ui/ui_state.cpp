/*
 * Holds the single interface state and the list of freed hooks, both created at first use and not
 * deleted, so they stay usable while other static objects are destroyed.
 */
#include "engine/ui/ui_state.h"

#include <utility>

#include "engine/ui/control.h"
#include "engine/ui/ui_internal.h"
#include "engine/ui/ui_lock.h"

namespace orv {
namespace {

struct THookEntry {
    int id;
    TControlFreedHook hook;
};

// Guarded by UILock().
struct THooks {
    std::vector<THookEntry> entries;
    // Ids start at 1, so removing id 0 matches no hook.
    int nextId = 1;
};

THooks& Hooks() {
    static auto* hooks = new THooks;
    return *hooks;
}

}  // namespace

TUIState& UI() {
    static auto* state = new TUIState;
    return *state;
}

int AddControlFreedHook(TControlFreedHook hook) {
    TUILock lock;
    THooks& h = Hooks();
    h.entries.push_back(THookEntry{h.nextId, std::move(hook)});
    return h.nextId++;
}

void RemoveControlFreedHook(int id) {
    TUILock lock;
    std::erase_if(Hooks().entries, [id](const THookEntry& e) { return e.id == id; });
}

namespace ui_internal {

void CallFreedHooks(TUIControl* control) {
    // A copy: a hook may add or remove hooks.
    const std::vector<THookEntry> entries = Hooks().entries;
    // A hook removed by an earlier one in this round is still called, from the copy.
    for (const THookEntry& e : entries)
        e.hook(control);
}

}  // namespace ui_internal

void ResetUI() {
    TUILock lock;
    TUIState& ui = UI();
    // The loop ends because FreeControl takes the root out of this list.
    while (!ui.rootControls.empty())
        FreeControl(ui.rootControls.back());
    const int32_t w = ui.screenWidth, h = ui.screenHeight;
    ui = TUIState{};
    ui.screenWidth = w;
    ui.screenHeight = h;
}

}  // namespace orv
