// Fixture for the UI tests: a fresh control tree, event manager and
// clipboard per test, a manual clock, a recorder of the signals the controls
// send, and a small input router that feeds mouse and keys to the tree the
// way the scenes' input handlers do.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/events/event_manager.h"
#include "engine/ui/clipboard.h"
#include "engine/ui/control.h"
#include "engine/ui/control_tree.h"
#include "engine/ui/hot_keys.h"
#include "engine/ui/ui_lock.h"
#include "engine/ui/ui_state.h"

namespace orv {

using Signals = std::vector<std::string>;

class UITest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetEventManager();
        ResetUI();
        auto record = [this](const std::string& name, TEventTag tag) {
            signals.push_back(name + " " + std::to_string(tag));
        };
        AddEventHandler("UI", record, EventImmediate, this);
        AddEventHandler("Mouse\\UpdatePos", record, EventImmediate, this);
        clipboard = std::make_shared<TMemoryClipboard>();
        SetClipboard(clipboard);
    }
    void TearDown() override {
        ResetUI();
        ResetEventManager();
        SetClipboard(nullptr);
    }

    // Signals recorded since the last call.
    Signals Take() {
        Signals out;
        out.swap(signals);
        return out;
    }

    // Mouse movement as the input routing does it: clamped while the mouse is
    // clipped, under-mouse from the hit test, then the old and the new control
    // hear of it.
    void MouseTo(int x, int y) {
        TUILock lock;
        TUIState& ui = UI();
        if (ui.clipMouse) {
            x = std::clamp(x, ui.clipMouseRect.left, ui.clipMouseRect.right - 1);
            y = std::clamp(y, ui.clipMouseRect.top, ui.clipMouseRect.bottom - 1);
        }
        if (x == ui.curMouseX && y == ui.curMouseY) return;
        ui.oldMouseX = ui.curMouseX;
        ui.oldMouseY = ui.curMouseY;
        ui.curMouseX = static_cast<int16_t>(x);
        ui.curMouseY = static_cast<int16_t>(y);
        const THitResult before = ControlAt(ui.oldMouseX, ui.oldMouseY);
        const THitResult now = ControlAt(ui.curMouseX, ui.curMouseY);
        ui.underMouse = now.ok ? now.control : nullptr;
        if (before.ok) before.control->onMouseMove();
        if (now.ok && now.control != before.control) now.control->onMouseMove();
    }
    void Button(uint8_t button, bool down) {
        TUILock lock;
        const THitResult hit = ControlAt(UI().curMouseX, UI().curMouseY);
        if (hit.ok) hit.control->onMouseButtons(button, down);
    }
    void ClickAt(int x, int y) {
        MouseTo(x, y);
        Button(MouseLeft, true);
        Button(MouseLeft, false);
    }
    // A key press and release to the focused control; hot keys (virtual key
    // vk) see it when the control lets them.
    void Key(uint8_t scan, uint8_t shift = 0, uint8_t vk = 0) {
        TUILock lock;
        TUIControl* f = UI().focusedControl;
        if (!f) {
            ProcessHotKey(vk, shift);
            return;
        }
        if (f->onKey(scan, true, shift)) ProcessHotKey(vk, shift);
        if (UI().focusedControl) UI().focusedControl->onKey(scan, false, shift);
    }
    void Type(const std::string& text) {
        for (char c : text) {
            TUILock lock;
            if (UI().focusedControl) UI().focusedControl->onChar(static_cast<uint8_t>(c), 0);
        }
    }

    TManualClock clock{100000};
    Signals signals;
    std::shared_ptr<TMemoryClipboard> clipboard;
};

}  // namespace orv
