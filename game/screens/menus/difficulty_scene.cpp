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
constexpr int64_t VkEscape = 27;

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
    theWindow.compare_exchange_strong(self, nullptr);
    RemoveEventHandlers(this);
}

void TDifficultyScene::ShowDifficulty() {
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
    const std::string what = UpperCase(name.substr(std::min<size_t>(name.size(), 14)));
    if (what == "KEYDOWN") {
        // Escape closes the window without making a hero; other keys do nothing.
        if (tag == VkEscape) CloseDifficulty();
        return;
    }
    if (what.size() < 6 || what.substr(what.size() - 6) != "\\CLICK") return;
    CloseDifficulty();
    Signal("UI\\NEWGAME\\CREATEHERO2", what == "NORMAL\\CLICK" ? 1 : 2);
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
    if (TDifficultyScene* w = theWindow.load()) w->ShowDifficulty();
}

}  // namespace orv
