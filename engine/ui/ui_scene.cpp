/*
 * Ties a scene to its control tree and to the interface state in UI(). The constructor registers a
 * freed hook, so a root freed elsewhere drops out of the scene, and status changes switch the root
 * on and off. Process works in a fixed order: hit test, checks of focus and mouse hook, timers,
 * then the hint, because timers can change what the hint step looks at. The tree is used under the
 * UI lock, while Render sends its signals outside its own locked blocks.
 */
#include "engine/ui/ui_scene.h"

#include <typeinfo>

#include "engine/core/clock.h"
#include "engine/core/exceptions.h"
#include "engine/core/log.h"
#include "engine/core/timing.h"
#include "engine/events/event_manager.h"
#include "engine/render/image_manager.h"
#include "engine/ui/control.h"
#include "engine/ui/control_tree.h"
#include "engine/ui/hint.h"
#include "engine/ui/ui_draw.h"
#include "engine/ui/ui_input.h"
#include "engine/ui/ui_lock.h"
#include "engine/ui/ui_state.h"
#include "engine/ui/window.h"

namespace orv {
namespace {

constexpr int BackgroundTimingSlot = 10;
constexpr int ControlsTimingSlot = 11;

// Something on the way from the control to its root is hidden or disabled.
bool DeadChain(const TUIControl* c) {
    return !IsVisibleChain(c) || !IsEnabledChain(c);
}

}  // namespace

TUIScene::TUIScene(const std::string& name_, const std::string& backgroundImage) : name(name_) {
    freedHook_ = AddControlFreedHook([this](TUIControl* c) {
        if (c == root) root = nullptr;
    });
    // Without a picture no root is made here; SetStatus makes one at the first activation unless
    // SetRoot came earlier.
    if (backgroundImage.empty()) {
        transparent = true;
        return;
    }
    // Longer names are cut, so a 70-character name is looked up by its first 63.
    background = FindImage(backgroundImage.substr(0, 63));
    TUILock lock;
    MakeRoot();
}

TUIScene::~TUIScene() {
    // The effect is dropped before this function takes the UI lock.
    if (std::shared_ptr<TSceneEffect> e = Effect()) SetEffect(nullptr);
    TUILock lock;
    // With the hook gone, nothing clears root while the tree is freed, so it is reset by hand
    // below.
    RemoveControlFreedHook(freedHook_);
    if (root) FreeControl(root);
    root = nullptr;
}

void TUIScene::MakeRoot() {
    root = NewControl<TUIControl>(0, 0, 2000, 1200, nullptr);
    root->name = name;
    root->enabled = false;
    root->visible = false;
}

TUIControl* TUIScene::Root() const {
    TUILock lock;
    return root;
}

void TUIScene::SetRoot(TUIControl* newRoot) {
    TUILock lock;
    // Setting the same root again must do nothing, or the root in use would be freed.
    if (root == newRoot) return;
    TUIControl* old = root;
    // The new root goes in before the old one is freed: the freed hook compares against root and
    // so leaves the new pointer alone.
    root = newRoot;
    if (old) FreeControl(old);
}

void TUIScene::SetStatus(uint8_t newStatus) {
    TUILock lock;
    TGameScene::SetStatus(newStatus);
    LogLine("Scene " + name + " status changed to " + SceneStatusName(newStatus));
    const bool active = newStatus == SceneActive;
    if (active && !root) MakeRoot();
    if (!root) return;
    root->enabled = root->visible = active;
    if (root->enabled && dynamic_cast<TUIWindow*>(root)) root->SetFocus();
}

int32_t TUIScene::Process() {
    Signal("Scenes\\ProcessScene\\" + name, 0);
    TUILock lock;
    TUIState& ui = UI();
    TUIInputState& in = UIInput();
    // The exact type is tested, so a root of a derived class, such as a window, keeps its own
    // size. The resize precedes the hit test, which then sees the current bounds.
    if (root && typeid(*root) == typeid(TUIControl) && root->x == 0 && root->y == 0) {
        root->Resize(ui.screenWidth, ui.screenHeight);
    }
    const THitResult hit = ControlAt(ui.curMouseX, ui.curMouseY);
    ui.underMouse = hit.ok ? hit.control : nullptr;
    if (TUIControl* f = ui.focusedControl) {
        if (DeadChain(f) || (ui.modalControl && GetRoot(f) != ui.modalControl))
            SetFocusedControl(nullptr);
    }
    if (TUIControl* h = ui.hookedControl) {
        if (DeadChain(h) || (ui.modalControl && GetRoot(h) != ui.modalControl)) {
            // The control hears of the loss while it is still hooked; a window ends its drag
            // there.
            h->onLostFocus();
            ui.hookedControl = nullptr;
            ui.clipMouse = false;
        }
    }
    const int64_t now = TickCount();
    // The first call just records the time, otherwise the timers would be handed the whole tick
    // count as elapsed time.
    if (in.lastProcessTime == 0) {
        in.lastProcessTime = now;
        return 1;
    }
    RunTimers(now - in.lastProcessTime);
    TUIControl* under = ui.underMouse;
    // A timer may have released this control, so it is checked again before its hint is read.
    if (under && under->Released()) under = ui.underMouse = nullptr;
    // The due time must fall after the previous call and no later than this one, so a hint shows
    // once: with calls at 1000 and 1016, a due time of 1010 fires now and not at the next call.
    if (in.hintShowTime > 0 && in.lastProcessTime < in.hintShowTime && in.hintShowTime <= now &&
        under && !under->hint.empty()) {
        ShowHint(under->hint, nullptr, -1, -1, under->hintDuration);
        in.hintRect = under->globalRect;
        // The hint keeps clear of its control and of the controls beside it.
        if (TUIHint* hint = ui.currentHint) {
            hint->ownerRect = under->globalRect;
            if (const TUIControl* parent = under->Parent()) {
                for (const TUIControl* c : parent->Children()) {
                    if (c != under && c != hint && c->visible && !c->Released())
                        hint->neighbours.push_back(c->globalRect);
                }
            }
        }
        in.quickHintsUntil = now + QuickHintWindow;
        Signal("UI\\onHint\\" + std::string(under->ClassName()) + "\\" + under->name, 0);
    }
    in.lastProcessTime = now;
    return 1;
}

void TUIScene::Render() {
    const int64_t now = TickCount();
    frameTime = static_cast<int32_t>(now - lastRenderTime);
    lastRenderTime = now;
    Signal("Scenes\\" + name + "\\BeforeRender", 0);
    if (background) {
        StartTiming(BackgroundTimingSlot);
        try {
            DrawNamedImage(background, 0, 0, 0xFF808080, 0, 0);
        } catch (const std::exception& e) {
            StopTiming(BackgroundTimingSlot);
            throw EError("Error: " + name + " in background: " + ExceptionMessage(e));
        }
        StopTiming(BackgroundTimingSlot);
    }
    {
        TUILock lock;
        // Without a root both UI render signals are skipped as well.
        if (!root) return;
    }
    Signal("Scenes\\" + name + "\\BeforeUIRender", 0);
    StartTiming(ControlsTimingSlot);
    try {
        TUILock lock;
        // Tested again because the lock was released for the signal, and the root may have been
        // freed meanwhile.
        if (root) DrawControl(*root);
    } catch (const std::exception& e) {
        StopTiming(ControlsTimingSlot);
        throw EError("UI.DrawUI " + name + " Err " + ExceptionMessage(e));
    }
    StopTiming(ControlsTimingSlot);
    Signal("Scenes\\" + name + "\\AfterUIRender", 0);
}

bool TUIScene::TakesInput() const {
    TUILock lock;
    return status == SceneActive && root && root->enabled;
}

bool TUIScene::BlockedByModal() const {
    TUILock lock;
    const TUIControl* modal = UI().modalControl;
    // A scene without a root counts as blocked by any modal control.
    return modal && modal != root;
}

void TUIScene::UpdateRootOrder() {
    TUILock lock;
    if (root) root->order = zOrder;
}

}  // namespace orv
