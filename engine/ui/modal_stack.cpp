#include "engine/ui/modal_stack.h"

#include <climits>

#include "engine/core/log.h"
#include "engine/ui/control.h"
#include "engine/ui/control_tree.h"
#include "engine/ui/ui_lock.h"
#include "engine/ui/ui_state.h"

namespace orv {
namespace {

// Guarded by UILock(). entries[k - 1] is entry k: the modal control to return
// to when the window pushed above it closes.
struct TModalStack {
    std::vector<TUIControl*> entries;
    int freedHook = 0;
};

void DropEntry(TModalStack& s, size_t index);

TModalStack& Stack() {
    static auto* stack = [] {
        auto* s = new TModalStack;
        s->freedHook = AddControlFreedHook([s](TUIControl* c) {
            for (size_t i = s->entries.size(); i-- > 0;) {
                if (s->entries[i] == c) DropEntry(*s, i);
            }
        });
        return s;
    }();
    return *stack;
}

void LogStack() {
    LogLine(ModalStackText());
}

// Entry 1 is what the bottom window returns to: a hidden or freed one there
// leaves nothing to return to. Above it, the entry is the window below the
// next one, which then returns to the entry under it.
void DropEntry(TModalStack& s, size_t index) {
    if (index == 0) {
        s.entries[0] = nullptr;
        return;
    }
    LogLine("ModalStack: unshift " + std::to_string(index + 1));
    s.entries.erase(s.entries.begin() + static_cast<std::ptrdiff_t>(index));
}

}  // namespace

bool PushModal(TUIControl* root) {
    TUILock lock;
    TModalStack& s = Stack();
    TUIState& ui = UI();
    TUIControl* m = ui.modalControl;
    const bool first = m == nullptr;
    const int32_t modalOrder = m ? m->order : INT32_MIN;
    s.entries.push_back(nullptr);
    size_t n = s.entries.size();
    while (n > 1 && s.entries[n - 2] && s.entries[n - 2]->order > modalOrder) {
        s.entries[n - 1] = s.entries[n - 2];
        --n;
        LogLine("ModalStack: insert");
    }
    s.entries[n - 1] = m;
    if (n == s.entries.size()) {
        ui.modalControl = root;
        root->SetFocus();
    }
    LogStack();
    if (s.entries.size() > ModalStackDepth) {
        LogLine("ModalStack: " + std::to_string(s.entries.size()) +
                " modal windows stacked, more than " + std::to_string(ModalStackDepth));
    }
    return first;
}

bool RemoveModal(TUIControl* root) {
    TUILock lock;
    TModalStack& s = Stack();
    TUIState& ui = UI();
    if (ui.modalControl == root) {
        TUIControl* below = nullptr;
        if (!s.entries.empty()) {
            below = s.entries.back();
            s.entries.pop_back();
        }
        ui.modalControl = below;
        if (below) below->SetFocus();
    }
    // A window closed while others stand above it leaves the stack too.
    for (size_t i = s.entries.size(); i-- > 0;) {
        if (s.entries[i] == root) DropEntry(s, i);
    }
    LogStack();
    return ui.modalControl == nullptr;
}

std::vector<TUIControl*> ModalStackEntries() {
    TUILock lock;
    return Stack().entries;
}

std::string ModalStackText() {
    TUILock lock;
    const TModalStack& s = Stack();
    std::string text = "ModalStack: ";
    for (const TUIControl* c : s.entries)
        text += ControlName(c) + " > ";
    return text + "(" + ControlName(UI().modalControl) + ")" + " #" +
           std::to_string(s.entries.size());
}

void ResetModalStack() {
    TUILock lock;
    Stack().entries.clear();
}

}  // namespace orv
