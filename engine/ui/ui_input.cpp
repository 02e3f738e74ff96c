/*
 * Turns mouse, keyboard and window-activation events into calls on controls and into signals. The
 * handlers hold the UI lock while they call controls, so a control freed by its own callback stays
 * a live object, and Released() is checked before it is used again. The mouse position in UI()
 * links the steps: MouseMove updates it, while buttons, wheel and hints start from it. InitUI
 * connects the handlers once, and DoneUI undoes this so that InitUI can run again.
 */
#include "engine/ui/ui_input.h"

#include <algorithm>

#include "engine/core/clock.h"
#include "engine/core/text_utils.h"
#include "engine/events/event_manager.h"
#include "engine/host/basic_game.h"
#include "engine/script/dictionary.h"
#include "engine/ui/control.h"
#include "engine/ui/control_tree.h"
#include "engine/ui/default_style.h"
#include "engine/ui/hint.h"
#include "engine/ui/hot_keys.h"
#include "engine/ui/ui_commands.h"
#include "engine/ui/ui_dump.h"
#include "engine/ui/ui_lock.h"
#include "engine/ui/ui_pictures.h"
#include "engine/ui/ui_state.h"
#include "engine/ui/virtual_keys.h"

namespace orv {
namespace {

// Guarded by UILock().
bool uiInitialised = false;
const int HandlerKey = 0;  // identifies the handlers of this unit

// The first word after the event's first "\", upper-cased ("Mouse\BtnDown\Left" -> "BTNDOWN").
std::string EventWord(const std::string& name) {
    // A name without a backslash gives an empty word, which matches no branch in the handlers.
    const size_t start = name.find('\\');
    if (start == std::string::npos) return "";
    const size_t end = name.find('\\', start + 1);
    return UpperCase(
        name.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1));
}

THitResult HitAt(int32_t x, int32_t y) {
    return ControlAt(x, y);
}

void SignalWithClass(const std::string& kind, const TUIControl* c) {
    if (c) Signal("UI\\" + kind + "\\" + c->ClassName() + "\\" + c->name, 0);
}

// The tag packs the position as two signed 16-bit halves, x in the low one and y in the high one:
// 0xFFFF000A is x = 10, y = -1.
void MouseMove(intptr_t tag) {
    TUIState& ui = UI();
    TUIInputState& in = UIInput();
    const auto raw = static_cast<uint32_t>(tag);
    int32_t x = static_cast<int16_t>(raw & 0xFFFF);
    int32_t y = static_cast<int16_t>(raw >> 16);
    // Right and bottom are exclusive: a rectangle from 0 to 100 keeps x within 0..99. It must be
    // at least one pixel wide and high, since std::clamp needs its low bound not above the high
    // one.
    if (ui.clipMouse) {
        x = std::clamp(x, ui.clipMouseRect.left, ui.clipMouseRect.right - 1);
        y = std::clamp(y, ui.clipMouseRect.top, ui.clipMouseRect.bottom - 1);
    }
    // Compared after clamping, so a mouse pushed against the clip edge causes no further work.
    if (x == ui.curMouseX && y == ui.curMouseY) return;
    const int32_t oldX = ui.curMouseX, oldY = ui.curMouseY;
    ui.oldMouseX = ui.curMouseX;
    ui.oldMouseY = ui.curMouseY;
    ui.curMouseX = static_cast<int16_t>(x);
    ui.curMouseY = static_cast<int16_t>(y);
    if (TUIHint* hint = ui.currentHint;
        hint && hint->Showing() && hint->visible && !in.hintRect.Contains(x, y)) {
        hint->Hide();
    }
    // The dragged control moves by the same distance as the mouse. This comes before the hit
    // tests, so both of them see the control at its new place.
    if (TUIControl* drag = ui.designDragControl) {
        drag->x += x - oldX;
        drag->y += y - oldY;
    }
    const THitResult before = HitAt(oldX, oldY);
    const THitResult now = HitAt(x, y);
    ui.underMouse = now.ok ? now.control : nullptr;
    // The control under the old position is called too, so both sides of a crossing are told. When
    // they are the same control it gets one call.
    if (before.ok) before.control->onMouseMove();
    if (now.ok && now.control != before.control && !now.control->Released())
        now.control->onMouseMove();
    // The handlers may have freed the controls: take them afresh from the state.
    const THitResult after = now.control && now.control->Released() ? HitAt(x, y) : now;
    if (after.ok && after.control) {
        // A change is announced as OFF with the old number, then ON with the new one. Where the
        // hit is not ok, OFF is sent alone and 0 is stored.
        if (after.control->cursor != in.currentCursor) {
            Signal("UI\\Cursor\\OFF", in.currentCursor);
            in.currentCursor = after.control->cursor;
            Signal("UI\\Cursor\\ON", in.currentCursor);
        }
    } else if (in.currentCursor != 0) {
        Signal("UI\\Cursor\\OFF", in.currentCursor);
        in.currentCursor = 0;
    }
    // The controls are compared without looking at ok, so a control whose hit is not ok still gets
    // its signals and its hint.
    if (before.control != now.control) {
        if (before.control && !before.control->Released())
            SignalWithClass("onMouseOut", before.control);
        if (now.control && !now.control->Released()) SignalWithClass("onMouseOver", now.control);
        const int64_t t = TickCount();
        if (now.control && !now.control->Released() && !now.control->hint.empty()) {
            // Inside the quick window the short delay replaces the control's own: at t = 1000 with
            // quickHintsUntil = 4000 the hint is due at 1250. Otherwise a hintDelay of 800 makes
            // it due at 1800.
            in.hintShowTime = in.quickHintsUntil >= 0 && t < in.quickHintsUntil
                                  ? t + QuickHintDelay
                                  : t + now.control->hintDelay;
        } else {
            in.hintShowTime = 0;
        }
    }
}

// The tag is a bit mask: 1 left, 2 right, 4 middle, so 6 reports right and middle in one event.
// Each later call checks Released() because an earlier one may have freed the control.
void MouseButtons(intptr_t tag, bool pressed) {
    TUIState& ui = UI();
    // Letting go of the right button ends the drag before the hit test, whatever lies under the
    // mouse by then.
    if (!pressed && (tag & 2)) ui.designDragControl = nullptr;
    const THitResult hit = HitAt(ui.curMouseX, ui.curMouseY);
    if (hit.ok) {
        if (tag & 1) hit.control->onMouseButtons(MouseLeft, pressed);
        if ((tag & 2) && !hit.control->Released()) hit.control->onMouseButtons(MouseRight, pressed);
        if ((tag & 4) && !hit.control->Released())
            hit.control->onMouseButtons(MouseMiddle, pressed);
    }
    if (!pressed) return;
    // Only hit.control is needed here, not ok, so designer mode can also drag a control that gets
    // no button calls.
    if ((tag & 2) && UICommands().designerMode && hit.control && !hit.control->Released()) {
        ui.designDragControl = hit.control;
    }
    // An exact comparison, not a bit test: the name hint appears only when the middle button is
    // reported alone.
    if (tag == 4) {
        if (hit.control && !hit.control->Released())
            ShowHint(hit.control->name, GetRoot(hit.control), -1, -1, 5000);
        else
            ShowHint("No item available", nullptr, -1, -1, 500);
    }
}

void MouseScroll(intptr_t tag) {
    const THitResult hit = HitAt(UI().curMouseX, UI().curMouseY);
    if (hit.ok) hit.control->onMouseScroll(static_cast<int32_t>(tag));
}

void DumpUIStateWhenAsked(const std::string& word, uint8_t scan, uint8_t shift) {
    // The shift state must match exactly, so one more modifier held down prevents the dump.
    if (word == "KEYDOWN" && scan == 31 && shift == 10) DumpUIState();
}

}  // namespace

TUIInputState& UIInput() {
    // Allocated once and never deleted, so the reference stays valid even while static objects are
    // destroyed at exit.
    static auto* state = new TUIInputState;
    return *state;
}

void HandleMouseEvent(const std::string& name, intptr_t tag) {
    const std::string word = EventWord(name);
    TUILock lock;
    if (word == "UPDATEPOS")
        Signal("Engine\\Cmd\\UpdateMousePos", 0);
    else if (word == "MOVE")
        MouseMove(tag);
    else if (word == "BTNDOWN")
        MouseButtons(tag, true);
    else if (word == "BTNUP")
        MouseButtons(tag, false);
    else if (word == "SCROLL")
        MouseScroll(tag);
}

// For key events the low byte of the tag is the scan code and bits 16 to 23 are the shift state:
// 0x000A001F gives scan 31, shift 10. CHAR events pass their two low bytes to onChar instead.
void HandleKeyEvent(const std::string& name, intptr_t tag) {
    const std::string word = EventWord(name);
    const auto scan = static_cast<uint8_t>(tag & 0xFF);
    const auto shift = static_cast<uint8_t>((tag / 65536) & 0xFF);
    TUILock lock;
    // Asked before the focus checks, so the dump works even when the focused control is disabled.
    DumpUIStateWhenAsked(word, scan, shift);
    TUIControl* focused = UI().focusedControl;
    if (!focused) {
        if (word == "KEYDOWN") ProcessHotKey(VirtualKeyOfScan(scan), shift);
        return;
    }
    // A focused control in a disabled chain still swallows the key: hot keys are not tried either.
    if (!IsEnabledChain(focused)) return;
    if (word == "KEYDOWN") {
        // A true result from onKey lets the key go on to the hot keys; false ends it here.
        if (focused->onKey(scan, true, shift)) ProcessHotKey(VirtualKeyOfScan(scan), shift);
    } else if (word == "KEYUP") {
        focused->onKey(scan, false, shift);
    } else if (word == "CHAR") {
        focused->onChar(static_cast<uint8_t>(tag & 0xFF), static_cast<uint8_t>((tag >> 8) & 0xFF));
    }
}

void HandleActivateEvent(const std::string&, intptr_t tag) {
    // Only a tag of 0 drops the focus. After that, key presses go straight to the hot keys.
    if (tag != 0) return;
    TUILock lock;
    SetFocusedControl(nullptr);
}

void InitUI() {
    {
        // The flag is tested and set in one short lock scope, so a second call returns at once,
        // and this lock is no longer held during the registrations below.
        TUILock lock;
        if (uiInitialised) return;
        uiInitialised = true;
    }
    AddEventHandler("Mouse", HandleMouseEvent, EventImmediate, &HandlerKey);
    AddEventHandler("Kbd", HandleKeyEvent, EventImmediate, &HandlerKey);
    AddEventHandler("Engine\\ActivateWnd", HandleActivateEvent, EventImmediate, &HandlerKey);
    RegisterUICommands();
    InstallDefaultStyle();
    RegisterUIPictureDrawer();
    if (TBasicGame* host = GameHost()) InstallUIHooks(*host);
}

void DoneUI() {
    // The handlers go first, so that no new event is routed into the state being reset below.
    RemoveEventHandlers(&HandlerKey);
    UnregisterUICommands();
    TUILock lock;
    FreeHintPicture();
    UIInput() = TUIInputState{};
    uiInitialised = false;
}

void InstallUIHooks(TBasicGame& host) {
    // The lambda is needed because DumpUI takes a file name: its default argument applies only in
    // a direct call.
    host.SetUIHooks({SetUIScreen, [] { DumpUI(); }});
}

void SetUIScreen(int32_t width, int32_t height) {
    TUILock lock;
    UI().screenWidth = width;
    UI().screenHeight = height;
}

void ShowHint(const std::string& text, TUIControl* parent, int32_t x, int32_t y, int32_t duration) {
    TUILock lock;
    TUIState& ui = UI();
    const std::string shown = TranslateText(text);
    // A -1 in either coordinate replaces both. With the mouse at (100, 50) the rectangle is {92,
    // 42, 109, 59}; an explicit position gets a very large one, so ordinary mouse moves do not
    // hide that hint.
    if (x == -1 || y == -1) {
        x = ui.curMouseX;
        y = ui.curMouseY;
        UIInput().hintRect = {x - 8, y - 8, x + 9, y + 9};
    } else {
        UIInput().hintRect = {0, 0, 4000, 4000};
    }
    if (parent && parent->Released()) parent = nullptr;
    if (!parent) {
        if (TUIControl* hit = ControlAt(x, y).control) parent = GetRoot(hit);
    }
    if (!parent) {
        for (TUIControl* root : ui.rootControls) {
            if (root->visible) {
                parent = root;
                break;
            }
        }
    }
    // The old hint is removed before the parent check, so it disappears even when no new one can
    // be shown.
    if (ui.currentHint) {
        FreeControl(ui.currentHint);
        ui.currentHint = nullptr;
    }
    // Without any visible root there is nowhere to show it.
    if (!parent) return;
    // Placed at the point itself: relative to the parent's client origin.
    const TRect r = GetRect(parent);
    // Turns the screen point into client coordinates: with x = 300, a parent at left 200,
    // clientLeft 5 and scrollX 10, the hint gets x = 300 - (200 + 5 - 10) = 105.
    auto* hint =
        NewControl<TUIHint>(x - (r.left + parent->clientLeft - parent->scrollX),
                            y - (r.top + parent->clientTop - parent->scrollY), shown, parent);
    hint->timer = duration;
    hint->order = 1000;
    ui.currentHint = hint;
}

}  // namespace orv
