// The campaign's screens: the map (scene "Campaign") with its mission dots,
// the panel of the selected mission with Play and Exit, and the hero page with
// the hero's rewards and cards; and the intro window (scene "CampaignStart")
// that opens over the map until the first mission is won. The map plays a
// mission by preparing its duel and showing the combat screen, stores the
// duel in the player file after every computer move, and records the result
// when the duel is left; a duel left in the player file (the game closed
// mid-mission) is offered to be continued when the map opens again.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/events/event_manager.h"
#include "engine/ui/control.h"
#include "engine/ui/ui_scene.h"
#include "game/rules/duel.h"
#include "game/screens/campaign/campaign_file.h"
#include "game/screens/campaign/campaign_layout.h"
#include "game/screens/campaign/player_file.h"
#include "game/screens/combat/duel_start.h"
#include "game/screens/msgbox/window_scene.h"

namespace orv {

class TCampaignScene;
class TDXPainter8;
class TDxManagedTexture;
class TGameScene;
class TLargeImage;

constexpr int32_t CampaignZOrder = 11;
constexpr int32_t CampaignStartZOrder = 25;
constexpr int32_t CampaignTransitionMs = 400;
constexpr int64_t RewardDelayMs = 400;  // without a story box the reward follows after this
constexpr int32_t MapKeyStep = 64;      // pixels an arrow key scrolls the map
constexpr int32_t DragThreshold = 4;    // a press that moves less is a click

constexpr const char* NoMissionText = "Mission not selected!";
constexpr const char* SelectMissionText = "Please select a mission...";

// What the map asks of the other screens. MakeCampaignScene fills them with
// the game's; tests put their own.
struct TCampaignLinks {
    // Shows the combat screen with a mission's duel (StartCampaignDuel).
    std::function<void(const TDuel& duel, const TCampaignDuel& campaign, TUIScene& from)> startDuel;
    // The duel as the combat screen left it (CurrentDuel).
    std::function<TDuel()> finishedDuel;
    // The combat screen's scene, to switch back from (none: the map just shows).
    std::function<TUIScene*()> combatScene;
    // Opens the intro window over the map.
    std::function<void()> showIntro;
};

// The full-screen root control "Campaign": it sends every mouse signal
// ("UI\Campaign\MsBtnDown", ...) but no key signal of its own, so that
// "UI\Campaign\KeyDown" always carries the host's virtual key.
class TCampaignUIControl : public TUIControl {
public:
    TCampaignUIControl(int32_t width, int32_t height);
    const char* ClassName() const override { return "TCampaignUIControl"; }
    bool onKey(uint8_t scanCode, bool pressed, uint8_t shift) override;
    void onChar(uint8_t ch, uint8_t scanCode) override;
    // Keeps where the left button went down: the map's handler runs later.
    void onMouseButtons(uint8_t button, bool pressed) override;

    TPoint pressedAt;  // the UI lock guards it

protected:
    ~TCampaignUIControl() override = default;
};

class TCampaignScene : public TUIScene {
public:
    // Logs "Loading Campaign", makes the root, runs "Scripts\InitCampaign.txt",
    // binds "UI\Campaign" (queued to the calling thread) and loads the
    // pictures. Frozen.
    explicit TCampaignScene(TCampaignLinks links);
    ~TCampaignScene() override;

    // Opens the map for the hero of a character slot, switching from the
    // given screen (the one Exit goes back to): the hero's file and campaign
    // are read, the map centred and a lone available mission selected; then
    // a duel left in the file is offered to be continued, else the intro
    // opens while the first mission is not won. False, with a message box,
    // when the hero or the campaign cannot be read.
    bool ShowCampaign(int heroSlot, TUIScene& from);

    // The "UI\Campaign" events.
    void HandleEvent(const std::string& name, TEventTag tag);
    // Plays mission m (0: "Mission not selected!").
    void StartMission(int mission);
    // Back from the combat screen: the result of the duel of the mission in play.
    void ReturnFromDuel();
    // Saves the hero and goes back to the screen the map was opened from.
    void Exit();

    // The pictures of the screen mode's layout, the buttons in their places.
    void onResize() override;
    int32_t Process() override;
    void Render() override;
    void onMouseWheel(int32_t delta) override;
    const char* ClassName() const override { return "TCampaignScene"; }

    // State, for the screens' tests (read under the scene's lock).
    int Selected() const;
    TPoint Scroll() const;
    bool HeroPageShown() const;
    TPlayerRecord Record() const;
    int MissionInPlay() const;
    TCampaignLayout Layout() const;
    size_t MissionCount() const;

private:
    void FinishMissionNow(int mission, bool won);
    void ShowReward();
    void ShowNextNotice();
    void AfterComputerMove(int mission, const TDuel& duel);
    void ContinueDuel();
    void DropDuel();
    void OfferOrIntro();
    void Select(int mission);
    void ToggleHeroPage();
    void MouseDown();
    void MouseMoved();
    void ScrollBy(int dx, int dy);
    void UpdateControls();
    void PlaceControls();
    void SavePlayerNow();
    // The scroll kept in the record: the map point in the window's middle.
    void StoreScrollLocked();
    void CentreLocked(bool preferSaved);
    int AutoSelectionLocked(int previous) const;

    void DrawFrame(TDXPainter8& p, const TCampaignLayout& l, int screenWidth, int screenHeight);
    void DrawMap(TDXPainter8& p, const TCampaignLayout& l, int mouseX, int mouseY);
    void DrawPanel(TDXPainter8& p, const TCampaignLayout& l);
    void DrawHeroPage(TDXPainter8& p, const TCampaignLayout& l, int mouseX, int mouseY);
    TDxManagedTexture* Picture(const std::string& name);

    TCampaignLinks links_;

    // Guards everything below up to the pictures: the control thread's
    // handlers change it, the frame thread draws it. The UI lock may be taken
    // while it is held, never the other way round.
    mutable std::mutex lock_;
    TCampaignLayout layout_;
    int layoutMode_ = 0;
    TCampaign campaign_;
    TPlayerRecord record_;
    bool loaded_ = false;
    int selected_ = 0;
    TPoint scroll_;
    bool heroPage_ = false;
    bool dragging_ = false, dragMoved_ = false;
    TPoint dragMouse_, dragScroll_;
    int missionInPlay_ = 0;  // the mission whose duel the combat screen shows
    TUIScene* returnTo_ = nullptr;
    std::string rewardText_;            // shown on "UI\Campaign\ShowReward"
    std::vector<std::string> notices_;  // shown after the reward

    std::vector<TDxManagedTexture*> pictures_;
    std::unique_ptr<TLargeImage> map_;
    TDxManagedTexture *paper_ = nullptr, *hero_ = nullptr, *heroPaper_ = nullptr, *dot_ = nullptr,
                      *dotCompleted_ = nullptr, *dotSelected_ = nullptr, *borderTop_ = nullptr,
                      *corner_ = nullptr, *border_ = nullptr, *skills_ = nullptr,
                      *spells_ = nullptr, *item_ = nullptr;
};

// The intro window: the story's first lines over "images\CampaignStart\background"
// and an OK button; OK, Enter and Escape close it.
class TCampaignStartScene : public TWindowScene {
public:
    // The window (868 x 600, zOrder 25), its picture, the script and the
    // handler of "UI\CampaignStart" (queued to the calling thread). Frozen.
    TCampaignStartScene();
    ~TCampaignStartScene() override;

    // Centred 30 pixels above the middle of the screen, modal, fading in.
    void ShowIntro();
    void CloseIntro();
    bool Shown() const { return activated; }

    void Render() override;
    const char* ClassName() const override { return "TCampaignStartScene"; }

private:
    void OnEvent(const std::string& name, TEventTag tag);

    TDxManagedTexture* background_ = nullptr;
};

// The intro's four lines, centred 440 pixels from the window's left edge at
// 400, 430, 460 and 490 pixels from its top.
extern const char* const IntroLines[4];

// The factories start-up calls (scene table).
std::unique_ptr<TGameScene> MakeCampaignScene();
std::unique_ptr<TGameScene> MakeCampaignStartScene();
// The game's scenes (nullptr when there is none).
TCampaignScene* CampaignScene();
TCampaignStartScene* CampaignStartScene();
// Opens the game's campaign map for a hero (see ShowCampaign); false when
// there is no map or it could not open.
bool ShowCampaign(int heroSlot, TUIScene& from);

}  // namespace orv
