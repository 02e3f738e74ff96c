/*
 * Keeps the tree of controls and the base handling of input, focus, resizing and scrolling. A
 * constructor links the control into its parent or the root list. Removal takes two steps:
 * FreeControl unlinks a subtree at once, marks it released and clears the interface state that
 * points to it, while deletion waits in a pending list for DeleteReleasedControls. Code further up
 * the call stack that still holds the UI lock can therefore finish with the object. Focus lives in
 * the shared UI state, and the window or root above a control remembers which one had it last.
 */
#include "engine/ui/control.h"

#include <algorithm>
#include <unordered_set>

#include "engine/ui/control_tree.h"
#include "engine/ui/hint.h"
#include "engine/ui/scan_codes.h"
#include "engine/ui/scroll_bar.h"
#include "engine/ui/ui_internal.h"
#include "engine/ui/ui_lock.h"
#include "engine/ui/ui_state.h"
#include "engine/ui/window.h"

namespace orv {

// Taking controls out of the tree and deleting them; a friend of TUIControl.
struct TControlRelease {
    // Guarded by UILock(): released controls waiting for the outermost lock to go.
    static std::vector<TUIControl*>& Pending() {
        static auto* pending = new std::vector<TUIControl*>;
        return *pending;
    }

    // Clears every reference the interface holds to a control of the set.
    static void ClearReferences(const std::vector<TUIControl*>& subtree) {
        const std::unordered_set<TUIControl*> gone(subtree.begin(), subtree.end());
        auto isGone = [&](const TUIControl* c) {
            return c && gone.contains(const_cast<TUIControl*>(c));
        };
        TUIState& ui = UI();
        if (isGone(ui.focusedControl)) ui.focusedControl = nullptr;
        if (isGone(ui.underMouse)) ui.underMouse = nullptr;
        if (isGone(ui.modalControl)) ui.modalControl = nullptr;
        // Mouse clipping goes with the hook, so it must not outlive the hooked control.
        if (isGone(ui.hookedControl)) {
            ui.hookedControl = nullptr;
            ui.clipMouse = false;
        }
        if (isGone(ui.activeWindow)) ui.activeWindow = nullptr;
        if (isGone(ui.currentHint)) ui.currentHint = nullptr;
        if (isGone(ui.designDragControl)) ui.designDragControl = nullptr;
        std::erase_if(ui.hotKeys, [&](const THotKey& k) { return isGone(k.control); });
        // Links from the rest of the tree: remembered focus and scroll bars.
        std::vector<TUIControl*> live;
        for (TUIControl* root : ui.rootControls)
            ui_internal::CollectSubtree(root, live);
        for (TUIControl* c : live) {
            if (isGone(c->lastFocused)) c->lastFocused = nullptr;
            if (isGone(c->hScroll)) c->hScroll = nullptr;
            if (isGone(c->vScroll)) c->vScroll = nullptr;
            if (auto* bar = dynamic_cast<TUIScrollBar*>(c); bar && isGone(bar->linked)) {
                bar->linked = nullptr;
            }
        }
        // The hooks run last, when the references above are cleared but the controls still exist.
        for (TUIControl* c : subtree)
            ui_internal::CallFreedHooks(c);
    }

    // Takes the control out of the tree; queued for deletion unless it is
    // being destroyed already.
    static void Release(TUIControl* c, bool queue) {
        // Makes a second release harmless: a child already released with its parent is not queued
        // again, and the parent's destructor deletes it once.
        if (c->released_) return;
        std::vector<TUIControl*> subtree;
        ui_internal::CollectSubtree(c, subtree);
        for (TUIControl* x : subtree)
            x->released_ = true;
        // Out of the tree first, so that the scan of the live tree skips it.
        std::vector<TUIControl*>& siblings = c->parent_ ? c->parent_->children_ : UI().rootControls;
        auto it = std::find(siblings.begin(), siblings.end(), c);
        // Filling the gap with the last sibling changes the list order: removing B from A, B, C, D
        // leaves A, D, C. The order fields are untouched, so SortChildrenByOrder can restore the
        // sequence.
        if (it != siblings.end()) {
            *it = siblings.back();
            siblings.pop_back();
        }
        c->parent_ = nullptr;
        ClearReferences(subtree);
        // Only the top of the subtree is queued; its destructor deletes the rest.
        if (queue) Pending().push_back(c);
    }

    static void DeletePending() {
        std::vector<TUIControl*>& pending = Pending();
        // Destructors and freed hooks may release more controls. Swapping the list out keeps the
        // batch stable while it is walked, and the loop picks up the newcomers on its next round.
        while (!pending.empty()) {
            std::vector<TUIControl*> batch;
            batch.swap(pending);
            for (TUIControl* c : batch) {
                // Code that ran after the release may have stored it again.
                std::vector<TUIControl*> subtree;
                ui_internal::CollectSubtree(c, subtree);
                ClearReferences(subtree);
                delete c;
            }
        }
    }
};

namespace ui_internal {

void DeleteReleasedControls() {
    if (TControlRelease::Pending().empty()) return;
    // Held once more while deleting, so destructors that lock do not start another pass.
    TUILock again;
    TControlRelease::DeletePending();
}

// Appends the control before its descendants and does not clear out, so several roots can be
// gathered into one list.
void CollectSubtree(TUIControl* control, std::vector<TUIControl*>& out) {
    out.push_back(control);
    for (TUIControl* child : control->Children())
        CollectSubtree(child, out);
}

}  // namespace ui_internal

void FreeControl(TUIControl* control) {
    if (!control) return;
    TUILock lock;
    TControlRelease::Release(control, true);
}

TUIControl::TUIControl(int32_t x_, int32_t y_, int32_t width_, int32_t height_, TUIControl* parent)
    : x(x_), y(y_), width(width_), height(height_), parent_(parent) {
    TUILock lock;
    if (parent_) {
        parent_->children_.push_back(this);
        // The order is the number of children after linking, so it can repeat: with 1, 2, 3 and
        // the first one freed, the next child is 3 again.
        order = static_cast<int32_t>(parent_->children_.size());
    } else {
        UI().rootControls.push_back(this);
        order = 1;
    }
    globalRect = GetRect(this);
}

TUIControl::~TUIControl() {
    TUILock lock;
    // Only a control whose construction failed is still in the tree here.
    if (!released_) TControlRelease::Release(this, false);
    // Children released with this control have released_ set, so their destructors do not edit
    // children_ during this loop.
    for (TUIControl* child : children_)
        delete child;
}

// The sort is stable, so children of equal order keep their present sequence.
void TUIControl::SortChildrenByOrder() {
    std::stable_sort(children_.begin(), children_.end(),
                     [](const TUIControl* a, const TUIControl* b) { return a->order < b->order; });
}

void TUIControl::SendOwnSignal(const std::string& what, TEventTag tag) const {
    if (name.empty()) return;
    Signal("UI\\" + name + "\\" + what, tag);
}

// Follows the list, not the order fields, and wraps from the last to the first. A root control
// gets itself.
TUIControl* TUIControl::NextSibling() {
    if (!parent_) return this;
    const auto& s = parent_->children_;
    auto it = std::find(s.begin(), s.end(), this);
    if (it == s.end() || ++it == s.end()) return s.front();
    return *it;
}

TUIControl* TUIControl::PrevSibling() {
    if (!parent_) return this;
    const auto& s = parent_->children_;
    auto it = std::find(s.begin(), s.end(), this);
    if (it == s.end() || it == s.begin()) return s.back();
    return *(it - 1);
}

void TUIControl::onMouseMove() {
    globalRect = GetRect(this);
    if (SendsAll()) SendOwnSignal("MsMove", 0);
}

void TUIControl::onMouseScroll(int32_t delta) {
    if (SendsAll()) SendOwnSignal("MsScroll", delta);
    if (vScroll) {
        // The product is taken in 64 bits so it cannot overflow. A step of 10 and a delta of 120
        // move the bar by -12; a result below 1 in size truncates to 0.
        vScroll->MoveRel(static_cast<int32_t>(-int64_t{vScroll->step} * delta / 100), false);
    } else if (parent_) {
        // Without a vertical bar the scroll climbs until an ancestor has one.
        parent_->onMouseScroll(delta);
    }
}

void TUIControl::onMouseButtons(uint8_t button, bool pressed) {
    if (pressed && enabled && canHaveFocus) SetFocus();
    if (SendsAll()) SendOwnSignal(pressed ? "MsBtnDown" : "MsBtnUp", button);
}

// False means the key was used up. Tab moves the focus and sends no "KeyDown". Otherwise the tag
// holds shift above the scan code: shift 1 with code 30 gives 286.
bool TUIControl::onKey(uint8_t scanCode, bool pressed, uint8_t shift) {
    if (pressed && scanCode == ScanTab) {
        FocusNext(this);
        return false;
    }
    if (pressed && SendsAll()) SendOwnSignal("KeyDown", shift * 256 + scanCode);
    return true;
}

void TUIControl::onChar(uint8_t ch, uint8_t scanCode) {
    // Here the character is the low byte and the scan code sits above it, the reverse of where
    // "KeyDown" puts the scan code: 65 with code 30 gives 7745.
    if (SendsAll()) SendOwnSignal("Char", ch + scanCode * 256);
}

void TUIControl::onHotKey(uint8_t, uint8_t) {}

void TUIControl::onTimer() {}

void TUIControl::onLostFocus() {}

namespace {

// The nearest window at or above the control, or its root.
TUIControl* WindowOrRoot(TUIControl* c) {
    while (!dynamic_cast<TUIWindow*>(c) && c->Parent())
        c = c->Parent();
    return c;
}

}  // namespace

// The old control hears of its loss while focusedControl still points to it; only then is the
// focus cleared and given to the new one. Disabled, hidden or released controls are refused before
// anything changes.
void TUIControl::SetFocus() {
    if (!enabled || !visible || released_) return;
    TUIState& ui = UI();
    TUIControl* before = ui.focusedControl;
    if (before && before != this) {
        if (before->SendsAll()) before->SendOwnSignal("Focus", 0);
        before->onLostFocus();
        if (ui.hookedControl) ui.hookedControl->onLostFocus();
    }
    // Read afresh, because the handlers just called may have moved the focus or freed the old
    // control.
    if (TUIControl* still = ui.focusedControl) WindowOrRoot(still)->lastFocused = still;
    ui.focusedControl = nullptr;
    TUIControl* w = WindowOrRoot(this);
    if (auto* window = dynamic_cast<TUIWindow*>(w)) {
        ui.activeWindow = window;
        if (w == this) {
            // A window passes the focus on to where it was, or to its first focusable child.
            if (lastFocused) {
                // focusedControl is already null here, so the nested call does not announce the
                // loss a second time.
                lastFocused->SetFocus();
                return;
            }
            for (TUIControl* child : children_) {
                if (child->canHaveFocus) {
                    child->SetFocus();
                    return;
                }
            }
            // A window with nothing to focus still becomes the active one, and no control has the
            // focus.
            return;
        }
    } else {
        ui.activeWindow = nullptr;
    }
    ui.focusedControl = this;
    if (before != this && SendsAll()) SendOwnSignal("Focus", 1);
}

// Also true when a descendant has the focus.
bool TUIControl::HasFocus() const {
    for (const TUIControl* c = UI().focusedControl; c; c = c->Parent()) {
        if (c == this) return true;
    }
    return false;
}

// A negative size leaves that axis as it is. When the width goes from 100 to 130, a child with
// only aRight moves by 30 and keeps its width, one with only aLeft stays put, and one with both
// grows by 30. Grandchildren are not adjusted.
void TUIControl::Resize(int32_t newWidth, int32_t newHeight) {
    const int32_t dx = newWidth < 0 ? 0 : newWidth - width;
    const int32_t dy = newHeight < 0 ? 0 : newHeight - height;
    width += dx;
    height += dy;
    for (TUIControl* k : children_) {
        if (!k->aLeft) {
            k->x += dx;
            k->width -= dx;
        }
        if (!k->aTop) {
            k->y += dy;
            k->height -= dy;
        }
        if (k->aRight) k->width += dx;
        if (k->aBottom) k->height += dy;
        k->width = std::max(k->width, 0);
        k->height = std::max(k->height, 0);
    }
    if (hScroll) hScroll->pageSize = width;
    if (vScroll) vScroll->pageSize = height;
}

void TUIControl::ScrollTo(int32_t x_, int32_t y_) {
    scrollX = x_;
    scrollY = y_;
    // The bars' values are set directly, without going through MoveRel.
    if (hScroll) hScroll->value = x_;
    if (vScroll) vScroll->value = y_;
}

// A control without a region is not solid anywhere.
bool TUIControl::IsSolidAt(int32_t x_, int32_t y_) const {
    // Regions count their pixels from 1.
    return region && region->TestPoint(x_ + 1, y_ + 1);
}

}  // namespace orv
