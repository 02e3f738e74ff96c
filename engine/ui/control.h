// TUIControl, the base of every interface control: its place in the tree,
// anchors, scrolling, focus, the per-control timer and the input operations
// that subclasses override. Controls are created with NewControl and belong
// to their parent (or, for a root, to the interface); FreeControl frees one.
// Everything here runs with the UI lock held (TUILock, ui_lock.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/rect.h"
#include "engine/events/event_manager.h"
#include "engine/render/region.h"

namespace orv {

class TUIScrollBar;

enum TTranspMode : uint8_t {
    TranspTransparent = 0,  // never catches the mouse itself (its children still can)
    TranspOpaque = 1,       // the whole rectangle catches the mouse
    TranspByRegion = 2,     // catches the mouse where its region is solid
};

// Which signals a control sends.
enum TSendSignals : uint8_t { SignalsNone = 0, SignalsMajor = 1, SignalsAll = 2 };

// Mouse buttons as controls get them.
enum : uint8_t { MouseLeft = 1, MouseRight = 2, MouseMiddle = 3 };

// Bits of the shift byte of keys and hot keys.
enum : uint8_t { ShiftBit = 1, CtrlBit = 2, AltBit = 4, WinBit = 8 };

class TUIControl {
public:
    // Adds the control to the parent's children, or to the root controls when
    // the parent is none, and computes globalRect.
    TUIControl(int32_t x, int32_t y, int32_t width, int32_t height, TUIControl* parent);
    TUIControl(const TUIControl&) = delete;
    TUIControl& operator=(const TUIControl&) = delete;

    // The class name as signals, dumps and "SELF?" show it.
    virtual const char* ClassName() const { return "TUIControl"; }

    // The sibling after (before) this one in the parent's children, wrapping
    // around; a root returns itself.
    virtual TUIControl* NextSibling();
    virtual TUIControl* PrevSibling();
    // Recomputes globalRect; "MsMove" when All.
    virtual void onMouseMove();
    // "MsScroll" when All; moves the bound vertical scroll bar by
    // (-step * delta) / 100, or passes the wheel to the parent.
    virtual void onMouseScroll(int32_t delta);
    // A press focuses an enabled focusable control; "MsBtnDown"/"MsBtnUp" when All.
    virtual void onMouseButtons(uint8_t button, bool pressed);
    // Tab moves the focus and returns false; otherwise "KeyDown" on a press
    // when All and true (hot keys may still see the key).
    virtual bool onKey(uint8_t scanCode, bool pressed, uint8_t shift);
    virtual void onChar(uint8_t ch, uint8_t scanCode);
    virtual void onHotKey(uint8_t key, uint8_t shift);
    // Called once when timer runs out (RunTimers).
    virtual void onTimer();
    // Called on the control losing the focus, and on the hooked control when the focus moves.
    virtual void onLostFocus();
    virtual void SetFocus();
    // This control or one of its descendants is focused.
    virtual bool HasFocus() const;
    // -1 keeps a size; children follow their anchors.
    virtual void Resize(int32_t newWidth, int32_t newHeight);
    // Sets the scroll offsets and the bound scroll bars' values (no signal).
    virtual void ScrollTo(int32_t x, int32_t y);
    // The region's answer for the local pixel (0, 0 is the top-left corner);
    // false without a region.
    virtual bool IsSolidAt(int32_t x, int32_t y) const;

    TUIControl* Parent() const { return parent_; }
    // In stacking and Tab order; the drawing pass sorts it by order.
    const std::vector<TUIControl*>& Children() const { return children_; }
    // Stable sort of the children by order, ascending (the drawing pass does it every frame).
    void SortChildrenByOrder();
    // FreeControl was called: the control is out of the tree and goes away
    // when the UI lock is let go.
    bool Released() const { return released_; }

    std::string name;
    int32_t x = 0, y = 0, width = 0, height = 0;
    int32_t clientLeft = 0, clientTop = 0, clientRight = 0, clientBottom = 0;
    uint8_t transpMode = TranspOpaque;
    std::unique_ptr<TRegion> region;
    int32_t scrollX = 0, scrollY = 0;
    TUIScrollBar* hScroll = nullptr;  // not owned
    TUIScrollBar* vScroll = nullptr;  // not owned
    bool aRight = false, aBottom = false, aLeft = true, aTop = true;
    bool enabled = true;
    bool visible = true;
    int32_t cursor = 0;
    int32_t order = 1;
    uint8_t style = 0;  // drawing routine (style_table.h)
    std::string styleInfo;
    bool canHaveFocus = false;
    std::string hint;
    int32_t hintDelay = 1000;     // ms
    int32_t hintDuration = 3000;  // ms
    int32_t timer = 0;            // ms left; 0 idle
    int32_t styleState = 0;       // kept by the drawing style between frames
    TRect globalRect;             // screen rectangle as last computed
    uint8_t sendSignals = SignalsNone;
    TUIControl* lastFocused = nullptr;  // windows and roots: where the focus returns

protected:
    virtual ~TUIControl();

    bool SendsMajor() const { return sendSignals != SignalsNone; }
    bool SendsAll() const { return sendSignals == SignalsAll; }
    // "UI\" + name + "\" + what, when the control has a name.
    void SendOwnSignal(const std::string& what, TEventTag tag) const;

private:
    friend void FreeControl(TUIControl* control);
    friend struct TControlRelease;

    TUIControl* parent_;
    std::vector<TUIControl*> children_;  // owned
    bool released_ = false;
};

// Creates a control; the tree owns it from then on.
template <class T, class... Args>
T* NewControl(Args&&... args) {
    return new T(std::forward<Args>(args)...);
}

// Takes the control and its subtree out of the tree at once and clears every
// reference to them (focus, under the mouse, modal, hooked, active window,
// last focused, hot keys, scroll-bar bindings, the hint, the script commands'
// selection); they are deleted when the outermost UI lock is let go.
void FreeControl(TUIControl* control);

}  // namespace orv
