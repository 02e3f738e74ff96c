/*
 * Turns parent-relative positions into screen rectangles and answers which control lies under a
 * point, which has a given name and which gets the focus or a timer call next. ControlAt runs
 * HitTest on the roots, and HitTest recurses through GetRect and the children. The focus lives in
 * the shared UI state, which SetFocusedControl writes and AutoFocus reads. RunTimers works on a
 * list taken beforehand, because handlers may change the tree.
 */
#include "engine/ui/control_tree.h"

#include <algorithm>
#include <vector>

#include "engine/core/text_utils.h"
#include "engine/ui/control.h"
#include "engine/ui/ui_internal.h"
#include "engine/ui/ui_lock.h"
#include "engine/ui/ui_state.h"

namespace orv {

TRect GetRect(const TUIControl* c) {
    TRect r{c->x, c->y, c->x + c->width, c->y + c->height};
    // Each ancestor shifts the rectangle by its position and client edge, less its scroll. A child
    // at x 10 in a parent at x 100 with clientLeft 4 and scrollX 6 lands at 108.
    for (const TUIControl* a = c->Parent(); a; a = a->Parent())
        r = r.Offset(a->x + a->clientLeft - a->scrollX, a->y + a->clientTop - a->scrollY);
    return r;
}

THitResult HitTest(TUIControl* c, int32_t x, int32_t y) {
    // A disabled control is still reported as hit, with ok false, so it blocks what lies beneath
    // it.
    bool ok = c->enabled && c->visible;
    TUIControl* found = nullptr;
    if (!c->visible) return {};
    const TRect r = GetRect(c);
    if (!r.Contains(x, y)) return {};
    if (c->transpMode == TranspOpaque) found = c;
    // Children under the point, tried from the highest order down (ties in array order).
    const int32_t originX = r.left + c->clientLeft - c->scrollX;
    const int32_t originY = r.top + c->clientTop - c->scrollY;
    std::vector<TUIControl*> under;
    for (TUIControl* child : c->Children()) {
        if (!child->visible) continue;
        const TRect cr{originX + child->x, originY + child->y, originX + child->x + child->width,
                       originY + child->y + child->height};
        if (cr.Contains(x, y)) under.push_back(child);
    }
    std::stable_sort(under.begin(), under.end(),
                     [](const TUIControl* a, const TUIControl* b) { return a->order > b->order; });
    bool childWon = false;
    for (TUIControl* child : under) {
        const THitResult hit = HitTest(child, x, y);
        // A child that contains the point but catches nothing leaves the search to the next one in
        // order.
        if (hit.control) {
            found = hit.control;
            ok = ok && hit.ok;
            childWon = true;
            break;
        }
    }
    // The region is asked only after the children have failed, and in local pixels.
    if (!childWon && c->transpMode == TranspByRegion && c->IsSolidAt(x - r.left, y - r.top)) {
        found = c;
    }
    if (!found) ok = false;
    return {found, ok};
}

THitResult ControlAt(int32_t x, int32_t y) {
    const TUIState& ui = UI();
    int64_t best = -1;
    TUIControl* result = nullptr;
    for (TUIControl* root : ui.rootControls) {
        const THitResult hit = HitTest(root, x, y);
        if (!hit.control || !hit.ok) continue;
        if (ui.modalControl && root != ui.modalControl) continue;
        // The strict comparison keeps the earlier root when two have equal orders.
        if (root->order > best) {
            result = hit.control;
            best = root->order;
        }
    }
    return {result, result && result->enabled};
}

namespace {

TUIControl* FindIn(TUIControl* c, const std::string& name) {
    if (SameText(c->name, name)) return c;
    for (TUIControl* child : c->Children()) {
        if (TUIControl* found = FindIn(child, name)) return found;
    }
    return nullptr;
}

}  // namespace

TUIControl* FindControl(const std::string& name) {
    for (TUIControl* root : UI().rootControls) {
        if (TUIControl* found = FindIn(root, name)) return found;
    }
    return nullptr;
}

std::string ControlName(const TUIControl* c) {
    return c ? c->name : "empty";
}

TUIControl* GetRoot(TUIControl* c) {
    while (c && c->Parent())
        c = c->Parent();
    return c;
}

bool IsVisibleChain(const TUIControl* c) {
    if (!c) return false;
    for (; c; c = c->Parent()) {
        if (!c->visible) return false;
    }
    return true;
}

bool IsEnabledChain(const TUIControl* c) {
    if (!c) return false;
    for (; c; c = c->Parent()) {
        if (!c->enabled) return false;
    }
    return true;
}

void SetFocusedControl(TUIControl* c) {
    TUIState& ui = UI();
    // The old control still counts as focused while its handler runs. The handler may free c, so
    // Released is checked only afterwards.
    if (ui.focusedControl) ui.focusedControl->onLostFocus();
    ui.focusedControl = c && !c->Released() ? c : nullptr;
}

void AutoFocus(TUIControl* c) {
    if (c->canHaveFocus && !UI().focusedControl) c->SetFocus();
}

// Walks in pre-order from s. After climbing to a parent, descend is false, so the walk goes on to
// that parent's next sibling and doesn't enter the same children again. Coming back to s ends the
// loop when nothing else qualifies.
void FocusNext(TUIControl* s) {
    TUIControl* c = s;
    bool descend = true;
    do {
        const TUIControl* parent = c->Parent();
        if (descend && !c->Children().empty()) {
            c = c->Children().front();
        } else if (parent && parent->Children().size() > 1 && c != parent->Children().back()) {
            c = c->NextSibling();
            descend = true;
        } else if (parent) {
            c = c->Parent();
            descend = false;
        } else {
            descend = true;  // a root: descend into it again, so the walk wraps
        }
        // The whole path must be live, not only the control itself.
    } while (!(c->canHaveFocus && IsVisibleChain(c) && IsEnabledChain(c)) && c != s);
    if (c->canHaveFocus) c->SetFocus();
}

void RunTimers(int64_t dt) {
    TUILock lock;  // controls freed by a handler stay valid until the pass is over
    // The controls as they are now; a handler may free or create controls.
    std::vector<TUIControl*> all;
    for (TUIControl* root : UI().rootControls)
        ui_internal::CollectSubtree(root, all);
    for (TUIControl* c : all) {
        if (c->Released() || c->timer <= 0) continue;
        // Here dt is below an int32_t timer, so the cast can't lose a large value.
        if (dt < c->timer) {
            c->timer -= static_cast<int32_t>(dt);
        } else {
            // Zeroed before the call, so that onTimer can set a new period and have it kept.
            c->timer = 0;
            c->onTimer();
        }
    }
}

}  // namespace orv
