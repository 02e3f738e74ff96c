/*
 * Shows the modal window where the player picks a difficulty for a new hero. The constructor
 * registers the event handler, loads the picture and runs the window's script; ShowDifficulty then
 * centres the window and fades it in. OnEvent reduces a click or key to a number, closes the
 * window and signals that number as the tag of UI\\NEWGAME\\CREATEHERO2. theWindow lets the free
 * functions reach the window made last.
 */
#include <algorithm>
#include <atomic>

#include "engine/core/log.h"
#include "engine/core/text_utils.h"
#include "engine/events/event_manager.h"
#include "engine/render/dx_painter.h"
#include "engine/script/command_processor.h"
#include "engine/ui/show_window_effect.h"
#include "engine/ui/ui_draw.h"
#include "game/screens/menus/menu_scenes.h"

namespace orv {
namespace {

constexpr int32_t Width = 234, Height = 172, DifficultyZOrder = 80;
constexpr int32_t ShowMs = 450, HideMs = 400;
constexpr TColor ShadowColor = 0x60606060;
constexpr int64_t VkEnter = 13, VkEscape = 27;  // virtual keys of "UI\...\KeyDown"

std::atomic<TDifficultyScene*> theWindow{nullptr};

}  // namespace

TDifficultyScene::TDifficultyScene() : TWindowScene("Difficulty", Width, Height, DifficultyZOrder) {
    LogLine("Loading Difficulty");
    AddEventHandler(
        "UI\\Difficulty", [this](const std::string& name, TEventTag tag) { OnEvent(name, tag); },
        EventQueued, this);
    base_ = LoadPicture("images\\difficulty\\base");
    RunScriptFile("Scripts\\InitDifficulty.txt");
    theWindow = this;
}

TDifficultyScene::~TDifficultyScene() {
    TDifficultyScene* self = this;
    // Clears the pointer if it still names this window, so a newer one stays reachable.
    theWindow.compare_exchange_strong(self, nullptr);
    RemoveEventHandlers(this);
}

void TDifficultyScene::ShowDifficulty() {
    // Computed at each showing, so the window is centred for the current screen size.
    PlaceWindow((ScreenWidth() - Width) / 2, (ScreenHeight() - Height) / 2);
    shadowColor = ShadowColor;
    StartShowWindowEffect(*this, EffectFade, ShowWindowModal, ShowMs);
    Signal("Sound\\Play\\WndShow", 0);
}

void TDifficultyScene::CloseDifficulty() {
    StartShowWindowEffect(*this, EffectFade, HideWindow, HideMs);
    Signal("Sound\\Play\\WndClose", 0);
}

void TDifficultyScene::OnEvent(const std::string& name, int64_t tag) {
    if (!Shown()) return;  // a second event while the window closes
    // 14 is the length of the prefix \"UI\\Difficulty\\\", so \"UI\\Difficulty\\Hard\\Click\"
    // becomes \"HARD\\CLICK\". The min keeps substr from throwing on a shorter name, which gives
    // an empty string and matches nothing.
    const std::string what = UpperCase(name.substr(std::min<size_t>(name.size(), 14)));
    // Only the two buttons make a hero (Enter takes the default, Normal);
    // Escape leaves without one (difficulty 0); nothing else of the window
    // (mouse moves, other keys) does anything.
    int difficulty = -1;
    if (what == "NORMAL\\CLICK" || (what == "KEYDOWN" && tag == VkEnter))
        difficulty = 1;
    else if (what == "HARD\\CLICK")
        difficulty = 2;
    else if (what == "KEYDOWN" && tag == VkEscape)
        difficulty = 0;
    // -1 means no decision; 0 is a real answer and is signalled too.
    if (difficulty < 0) return;
    CloseDifficulty();
    Signal("UI\\NEWGAME\\CREATEHERO2", difficulty);
}

void TDifficultyScene::Render() {
    if (TDXPainter8* p = UIPainter()) {
        const TRect r = WindowRect();
        DrawPicture(*p, base_, r.left, r.top);
    }
    TWindowScene::Render();
}

std::unique_ptr<TGameScene> MakeDifficultyScene() {
    return std::make_unique<TDifficultyScene>();
}

TDifficultyScene* DifficultyScene() {
    return theWindow.load();
}

void ShowDifficulty() {
    // Has no effect if the window has not been made.
    if (TDifficultyScene* w = theWindow.load()) w->ShowDifficulty();
}

}  // namespace orv
