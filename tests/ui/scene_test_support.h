// Fixture for the scene and input-routing tests: the UI's real input
// handlers installed (InitUI), events sent as the host sends them, scenes
// driven the way the host drives them (Process, effects' time and end), no
// window and no graphics device.
#pragma once

#include <memory>
#include <string>

#include "engine/events/event_manager.h"
#include "engine/ui/modal_stack.h"
#include "engine/ui/ui_input.h"
#include "engine/ui/ui_scene.h"
#include "tests/ui/ui_fixture.h"

namespace orv::test {

class SceneTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        DoneUI();
        InitUI();
        ResetModalStack();
        auto record = [this](const std::string& name, TEventTag tag) {
            signals.push_back(name + " " + std::to_string(tag));
        };
        AddEventHandler("Engine\\Cmd", record, EventImmediate, this);
        AddEventHandler("Engine\\EffectDone", record, EventImmediate, this);
    }
    void TearDown() override {
        ResetModalStack();
        DoneUI();
        UITest::TearDown();
    }

    static TEventTag MouseTag(int x, int y) {
        return static_cast<TEventTag>(y) * 65536 + (x & 65535);
    }
    void Move(int x, int y) { Signal("Mouse\\Move", MouseTag(x, y)); }
    void Press(TEventTag bits = 1) { Signal("Mouse\\BtnDown\\Left", bits); }
    void Release(TEventTag bits = 1) { Signal("Mouse\\BtnUp\\Left", bits); }
    void KeyDown(uint8_t scan, uint8_t shift = 0) { Signal("KBD\\KeyDown", scan + shift * 65536); }
    void KeyUp(uint8_t scan, uint8_t shift = 0) { Signal("KBD\\KeyUp", scan + shift * 65536); }
    void Char(char c, uint8_t scan = 0) {
        Signal("Kbd\\Char", static_cast<uint8_t>(c) + scan * 256);
    }

    // What the host does with an effect in one frame: time, end, drawing.
    void Frame(TGameScene& scene, int32_t ms) {
        std::shared_ptr<TSceneEffect> e = scene.Effect();
        if (!e) return;
        e->elapsed += ms;
        if (e->done) {
            Signal("ENGINE\\EffectDone", scene.Id());
            scene.ClearEffect(e.get());
            return;
        }
        e->DrawScene();
    }
    // Frames of 20 ms until the scene's effect has gone (at most 100).
    void RunEffect(TGameScene& scene) {
        for (int i = 0; i < 100 && scene.Effect(); ++i)
            Frame(scene, 20);
    }
};

}  // namespace orv::test
