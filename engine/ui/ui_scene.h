// TUIScene: a scene of the game host that owns a tree of controls. Its
// status shows and enables the root; Process keeps the focus and the mouse
// hook on live controls, runs the control timers and shows due hints; Render
// draws the background picture and the tree. Screens derive from it.
#pragma once

#include <cstdint>
#include <string>

#include "engine/host/game_scene.h"

namespace orv {

class TUIControl;

class TUIScene : public TGameScene {
public:
    // With a background picture name (at most 63 characters) the picture is
    // found through the image manager and a root control named like the scene
    // (0, 0, 2000 x 1200, disabled and hidden) is made; with an empty name the
    // scene is transparent and gets its root at its first activation (or the
    // screen sets its own).
    TUIScene(const std::string& name, const std::string& backgroundImage);
    // Frees the root. Never destroy a scene while holding the UI lock (the
    // host's lock comes after it).
    ~TUIScene() override;

    // Logs the change; the root exists from the first activation on and is
    // enabled and visible exactly while the scene is active; a window root takes the focus.
    void SetStatus(uint8_t newStatus) override;
    // Sends "Scenes\ProcessScene\" + name; returns 1.
    int32_t Process() override;
    // "Scenes\" + name + "\BeforeRender", the background, "\BeforeUIRender",
    // the tree, "\AfterUIRender". EError "Error: " + name + " in background: "
    // + message, or "UI.DrawUI " + name + " Err " + message.
    void Render() override;

    const char* ClassName() const override { return "TUIScene"; }
    std::string SceneName() const override { return name; }
    bool TakesInput() const override;
    bool BlockedByModal() const override;
    void UpdateRootOrder() override;

    // The root under the UI lock (none while there is none).
    TUIControl* Root() const;
    // Gives the scene a root of the screen's own making (freeing the old one).
    void SetRoot(TUIControl* newRoot);

    const std::string name;
    int background = 0;          // image handle, 0 none
    int32_t frameTime = 0;       // ms between the last two Render calls
    int64_t lastRenderTime = 0;  // ms

protected:
    // Guarded by UILock(); cleared when the control is freed elsewhere.
    TUIControl* root = nullptr;

private:
    void MakeRoot();
    int freedHook_ = 0;
};

}  // namespace orv
