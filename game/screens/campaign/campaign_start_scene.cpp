/*
 * Puts up the campaign's opening story as a modal window and takes it down again. The constructor
 * registers the event handler, loads the picture, runs the control script and publishes the object
 * through an atomic pointer, from which CampaignStartScene hands it out. ShowIntro places the
 * window and starts a fade in; OK, Enter or Escape arrive as queued events in OnEvent, which calls
 * CloseIntro to start the fade out.
 */
#include <algorithm>
#include <atomic>

#include "engine/core/log.h"
#include "engine/core/text_utils.h"
#include "engine/render/dx_painter.h"
#include "engine/render/fonts/font_slots.h"
#include "engine/render/text_align.h"
#include "engine/script/command_processor.h"
#include "engine/ui/show_window_effect.h"
#include "engine/ui/ui_draw.h"
#include "game/screens/campaign/campaign_scenes.h"

namespace orv {
namespace {

constexpr int32_t Width = 868, Height = 600;
constexpr int32_t AboveMiddle = 30;
constexpr int32_t ShowMs = 450, HideMs = 350;
constexpr TColor ShadowColor = 0x60606060;
constexpr TColor TextColor = 0xE0201000;
constexpr int32_t TextCentre = 440;
constexpr int32_t LineTops[4] = {400, 430, 460, 490};
constexpr int64_t VkEnter = 13, VkEscape = 27;

std::atomic<TCampaignStartScene*> theIntro{nullptr};

}  // namespace

const char* const IntroLines[4] = {
    "Circle of mages always protected order and peace.",
    "So when a message about undead attacking nearby village",
    "came they immediately sent you - the youngest but also",
    "the most talented mage of the circle - Allister.",
};

TCampaignStartScene::TCampaignStartScene()
    : TWindowScene("CampaignStart", Width, Height, CampaignStartZOrder) {
    LogLine("Loading CampaignStart");
    AddEventHandler(
        "UI\\CampaignStart", [this](const std::string& name, TEventTag tag) { OnEvent(name, tag); },
        EventQueued, this);
    background_ = LoadPicture("images\\CampaignStart\\background");
    RunScriptFile("Scripts\\InitCampaignStart.txt");
    theIntro = this;
}

TCampaignStartScene::~TCampaignStartScene() {
    // The pointer is cleared only if it still names this object, so destroying one intro cannot
    // unpublish another built after it.
    TCampaignStartScene* self = this;
    theIntro.compare_exchange_strong(self, nullptr);
    // The handler captured this object, so it has to go before the object does.
    RemoveEventHandlers(this);
}

void TCampaignStartScene::ShowIntro() {
    if (Shown()) return;
    LogLine("CampaignStart: show");
    // Worked out at each opening, so a changed screen size is followed: at 1024 x 768 the corner
    // is (78, 84 - 30 = 54).
    PlaceWindow((ScreenWidth() - Width) / 2, (ScreenHeight() - Height) / 2 - AboveMiddle);
    shadowColor = ShadowColor;
    StartShowWindowEffect(*this, EffectFade, ShowWindowModal, ShowMs);
    Signal("Sound\\Play\\WndShow", 0);
}

void TCampaignStartScene::CloseIntro() {
    StartShowWindowEffect(*this, EffectFade, HideWindow, HideMs);
    Signal("Sound\\Play\\WndClose", 0);
}

void TCampaignStartScene::OnEvent(const std::string& name, TEventTag tag) {
    if (!Shown()) return;  // a second event while the window closes
    // The names below are in capitals, so the letter case of the event does not matter.
    const std::string what = UpperCase(name);
    if (what == "UI\\CAMPAIGNSTART\\OK\\CLICK" ||
        (what == "UI\\CAMPAIGNSTART\\KEYDOWN" && (tag == VkEnter || tag == VkEscape)))
        CloseIntro();
}

void TCampaignStartScene::Render() {
    if (TDXPainter8* p = UIPainter()) {
        const TRect r = WindowRect();
        DrawPicture(*p, background_, r.left, r.top);
        if (MediumFont.font > 0) {
            p->SetFont(MediumFont.font);
            for (int i = 0; i < 4; ++i)
                p->TextOut(r.left + TextCentre, r.top + LineTops[i], TextColor, IntroLines[i],
                           AlignCenter, 0);
        }
    }
    // The base class draws last, so what it draws lies over the picture and the text.
    TWindowScene::Render();
}

std::unique_ptr<TGameScene> MakeCampaignStartScene() {
    return std::make_unique<TCampaignStartScene>();
}

TCampaignStartScene* CampaignStartScene() {
    return theIntro.load();
}

}  // namespace orv
