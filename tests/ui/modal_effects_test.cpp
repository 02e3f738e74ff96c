// Show-window effects and the modal stack without a graphics device (every
// effect is skipped, as on the legacy adapter, so only its lasting changes
// show): message boxes opening over modal windows, a ninth modal window, an
// effect asked for while another runs, a transition between screens, and
// the console and log lines.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/script/console.h"
#include "engine/ui/button.h"
#include "engine/ui/control_tree.h"
#include "engine/ui/show_window_effect.h"
#include "engine/ui/transition_effect.h"
#include "engine/ui/ui_lock.h"
#include "engine/ui/ui_state.h"
#include "engine/ui/window.h"
#include "tests/ui/scene_test_support.h"

namespace orv {
namespace {

// A window scene as the screens make them: a skinned window root with a button.
struct TWindowScene {
    std::unique_ptr<TUIScene> scene;
    TUIWindow* window = nullptr;
    TUIButton* button = nullptr;

    TWindowScene(const std::string& name, int32_t zOrder)
        : scene(std::make_unique<TUIScene>(name, "")) {
        TUILock lock;
        window = NewControl<TUISkinnedWindow>(name, "", 1, nullptr, false);
        window->width = 200;
        window->height = 100;
        button = NewControl<TUIButton>(10, 10, 50, 20, name + "\\Ok", "", 1, window);
        button->canHaveFocus = true;
        scene->SetRoot(window);
        scene->zOrder = zOrder;
        scene->SetStatus(SceneFrozen);
        // As the host does before every processing pass.
        scene->UpdateRootOrder();
    }
};

std::vector<std::string> ConsoleLines() {
    std::vector<std::string> lines;
    const int64_t n = ConsoleLineCount();
    for (int64_t i = n - ConsoleLinesHeld() + 1; i <= n; ++i) {
        if (auto line = ConsoleLine(i)) lines.push_back(line->text);
    }
    return lines;
}

class ModalEffectsTest : public test::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        ClearConsole();
    }
    Signals Shadows() {
        Signals out;
        for (const std::string& s : Take()) {
            if (s.rfind("UI\\SetGlobalShadow", 0) == 0) out.push_back(s);
        }
        return out;
    }
};

TEST_F(ModalEffectsTest, AMessageBoxOverAModalWindowAndBackAgain) {
    TWindowScene difficulty("Difficulty", 80), box("MsgBox", 30);
    StartShowWindowEffect(*difficulty.scene, EffectFade, ShowWindowModal, 450);
    EXPECT_EQ(Shadows(), Signals{"UI\\SetGlobalShadow " + std::to_string(450 * 256 + 255)});
    EXPECT_EQ(UI().modalControl, difficulty.window);
    EXPECT_EQ(UI().focusedControl, difficulty.button);
    EXPECT_EQ(difficulty.scene->status, SceneActive);
    RunEffect(*difficulty.scene);

    StartShowWindowEffect(*box.scene, EffectOpenFromLine, ShowWindowModal, 350);
    EXPECT_EQ(Shadows(), Signals{});  // the screen is dimmed already
    EXPECT_EQ(UI().modalControl, box.window);
    EXPECT_EQ(UI().focusedControl, box.button);
    // Raised above the window it covers, and the scene with it.
    EXPECT_EQ(box.window->order, 81);
    EXPECT_EQ(box.scene->zOrder, 81);
    EXPECT_EQ(ModalStackEntries(), (std::vector<TUIControl*>{nullptr, difficulty.window}));
    EXPECT_EQ(ModalStackText(), "ModalStack: empty > Difficulty > (MsgBox) #2");
    // Only the modal window takes the mouse.
    EXPECT_EQ(ControlAt(20, 20).control, box.button);
    RunEffect(*box.scene);

    StartShowWindowEffect(*box.scene, EffectOpenFromLine, HideWindow, 250);
    EXPECT_EQ(UI().modalControl, difficulty.window);
    EXPECT_EQ(UI().focusedControl, difficulty.button);
    EXPECT_EQ(Shadows(), Signals{});
    RunEffect(*box.scene);
    EXPECT_EQ(box.scene->status, SceneFrozen);

    StartShowWindowEffect(*difficulty.scene, EffectFade, HideWindow, 400);
    EXPECT_EQ(UI().modalControl, nullptr);
    EXPECT_EQ(UI().focusedControl, nullptr);
    EXPECT_EQ(Shadows(), Signals{"UI\\SetGlobalShadow " + std::to_string(400 * 256)});
    EXPECT_TRUE(ModalStackEntries().empty());
    // The scene stays as it was until the effect has ended.
    EXPECT_EQ(difficulty.scene->status, SceneActive);
    EXPECT_FALSE(difficulty.scene->activated);
    RunEffect(*difficulty.scene);
    EXPECT_EQ(difficulty.scene->status, SceneFrozen);
    const Signals done = Take();
    EXPECT_NE(std::find(done.begin(), done.end(),
                        "ENGINE\\EffectDone " + std::to_string(difficulty.scene->Id())),
              done.end());
}

TEST_F(ModalEffectsTest, AWindowClosedUnderAnotherLeavesTheStack) {
    TWindowScene first("First", 10), second("Second", 10), third("Third", 10);
    for (TWindowScene* w : {&first, &second, &third})
        StartShowWindowEffect(*w->scene, EffectFade, ShowWindowModal, 0);
    EXPECT_EQ(UI().modalControl, third.window);
    StartShowWindowEffect(*second.scene, EffectFade, HideWindow, 0);
    EXPECT_EQ(ModalStackEntries(), (std::vector<TUIControl*>{nullptr, first.window}));
    StartShowWindowEffect(*third.scene, EffectFade, HideWindow, 0);
    EXPECT_EQ(UI().modalControl, first.window);
    StartShowWindowEffect(*first.scene, EffectFade, HideWindow, 0);
    EXPECT_EQ(UI().modalControl, nullptr);
    EXPECT_TRUE(ModalStackEntries().empty());
}

TEST_F(ModalEffectsTest, ANinthModalWindowIsKept) {
    std::vector<std::unique_ptr<TWindowScene>> windows;
    for (int i = 1; i <= 9; ++i) {
        windows.push_back(std::make_unique<TWindowScene>("W" + std::to_string(i), 10));
        StartShowWindowEffect(*windows.back()->scene, EffectFade, ShowWindowModal, 0);
        EXPECT_EQ(UI().modalControl, windows.back()->window);
    }
    EXPECT_EQ(ModalStackEntries().size(), 9u);
    for (int i = 9; i >= 1; --i) {
        StartShowWindowEffect(*windows[static_cast<size_t>(i - 1)]->scene, EffectFade, HideWindow,
                              0);
        EXPECT_EQ(UI().modalControl, i > 1 ? windows[static_cast<size_t>(i - 2)]->window : nullptr)
            << i;
    }
    EXPECT_TRUE(ModalStackEntries().empty());
}

TEST_F(ModalEffectsTest, ADurationOfZeroEndsAtOnce) {
    TWindowScene w("Options", 30);
    StartShowWindowEffect(*w.scene, EffectRise, ShowWindow, 0);
    ASSERT_NE(w.scene->Effect(), nullptr);
    EXPECT_TRUE(w.scene->Effect()->done);
    EXPECT_EQ(w.scene->status, SceneActive);
    StartShowWindowEffect(*w.scene, EffectRise, HideWindow, 0);
    EXPECT_EQ(w.scene->status, SceneFrozen);
    Frame(*w.scene, 20);
    EXPECT_EQ(w.scene->Effect(), nullptr);
}

TEST_F(ModalEffectsTest, AHideAskedForWhileTheShowRunsIsNotLost) {
    TWindowScene box("MsgBox", 30);
    std::weak_ptr<TShowWindowEffect> show =
        StartShowWindowEffect(*box.scene, EffectOpenFromLine, ShowWindowModal, 350);
    box.scene->Effect()->elapsed += 20;
    // The player closes the box before it has opened.
    std::shared_ptr<TSceneEffect> heldByAFrame = box.scene->Effect();
    std::weak_ptr<TShowWindowEffect> hide =
        StartShowWindowEffect(*box.scene, EffectOpenFromLine, HideWindow, 250);
    EXPECT_EQ(UI().modalControl, nullptr);
    EXPECT_TRUE(ModalStackEntries().empty());
    // It goes on from how far the show had come: 20 of 350 ms shown leaves
    // 20 / 350 of the hide's 250 ms to run.
    EXPECT_EQ(hide.lock()->elapsed, 236);
    // A frame that still holds the old effect draws the new one in its place.
    heldByAFrame->DrawScene();
    EXPECT_TRUE(heldByAFrame->done);
    heldByAFrame.reset();
    EXPECT_TRUE(show.expired());
    RunEffect(*box.scene);
    EXPECT_EQ(box.scene->status, SceneFrozen);
    EXPECT_TRUE(hide.expired());
}

TEST_F(ModalEffectsTest, AShowAskedForWhileTheHideRunsKeepsTheWindow) {
    TWindowScene box("MsgBox", 30);
    StartShowWindowEffect(*box.scene, EffectFade, ShowWindow, 0);
    RunEffect(*box.scene);
    StartShowWindowEffect(*box.scene, EffectFade, HideWindow, 250);
    std::shared_ptr<TSceneEffect> hide = box.scene->Effect();
    hide->elapsed += 100;
    StartShowWindowEffect(*box.scene, EffectFade, ShowWindowModal, 350);
    // The replaced hide never freezes the scene, even if a frame still draws it.
    hide->elapsed += 1000;
    hide->DrawScene();
    auto* shown = dynamic_cast<TShowWindowEffect*>(box.scene->Effect().get());
    ASSERT_NE(shown, nullptr);
    // It had hidden 100 of 250 ms: the show starts 150 / 250 of the way in.
    EXPECT_EQ(shown->elapsed, 210);
    EXPECT_TRUE(box.scene->activated);
    RunEffect(*box.scene);
    EXPECT_EQ(box.scene->status, SceneActive);
    EXPECT_TRUE(box.scene->activated);
    EXPECT_TRUE(box.window->enabled && box.window->visible);
    EXPECT_EQ(UI().modalControl, box.window);
}

TEST_F(ModalEffectsTest, ShowAndHideWriteTheirConsoleLines) {
    TWindowScene w("Help", 33);
    StartShowWindowEffect(*w.scene, EffectFade, ShowWindow, 450);
    RunEffect(*w.scene);
    const std::vector<std::string> lines = ConsoleLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "WndEffStart(Help,0,1)"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "WndEffDone(Help)"), lines.end());
}

TEST_F(ModalEffectsTest, ATransitionFreezesTheScreenItLeaves) {
    TUIScene menu("MainMenu", ""), lobby("Lobby", "");
    menu.SetStatus(SceneActive);
    menu.zOrder = 12;
    lobby.zOrder = 5;
    StartTransition(lobby, ScreenTransitionMs, menu);
    EXPECT_EQ(lobby.status, SceneActive);
    // The new screen is drawn above the old one.
    EXPECT_EQ(lobby.zOrder, 12);
    EXPECT_EQ(menu.zOrder, 5);
    RunEffect(lobby);
    EXPECT_EQ(menu.status, SceneFrozen);
    EXPECT_TRUE(lobby.Root()->enabled);
    // Back again, and replaced half-way by a third screen: the one left is frozen at once.
    TUIScene duel("Combat", "");
    StartTransition(menu, ScreenTransitionMs, lobby);
    StartTransition(menu, ScreenTransitionMs, duel);
    EXPECT_EQ(lobby.status, SceneFrozen);
    RunEffect(menu);
    EXPECT_EQ(duel.status, SceneFrozen);
    EXPECT_EQ(menu.status, SceneActive);
}

}  // namespace
}  // namespace orv
