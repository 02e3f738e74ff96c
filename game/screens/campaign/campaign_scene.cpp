/*
 * Runs the campaign map: it loads a hero with his campaign, lets the player scroll and pick a
 * mission, starts the duel and books the result. Queued events enter through HandleEvent; a
 * mission goes from StartMission through the duel's callbacks to FinishMissionNow, which opens a
 * chain of message boxes. The record, campaign, scroll and selection are guarded by lock_, which
 * is released before messages are shown, files saved or controls touched. Methods whose names end
 * in Locked expect the caller to hold it.
 */
#include <algorithm>
#include <atomic>

#include "engine/core/clock.h"
#include "engine/core/exceptions.h"
#include "engine/core/log.h"
#include "engine/core/text_utils.h"
#include "engine/host/basic_game.h"
#include "engine/render/dx_common.h"
#include "engine/render/large_image.h"
#include "engine/render/pixel_format.h"
#include "engine/render/texture_manager.h"
#include "engine/script/command_processor.h"
#include "engine/ui/button.h"
#include "engine/ui/control_tree.h"
#include "engine/ui/transition_effect.h"
#include "engine/ui/ui_lock.h"
#include "engine/ui/ui_state.h"
#include "game/rules/duel_records.h"
#include "game/rules/random.h"
#include "game/screens/campaign/campaign_map.h"
#include "game/screens/campaign/campaign_scenes.h"
#include "game/screens/campaign/mission_rules.h"
#include "game/screens/msgbox/message_scene.h"
#include "game/startup/globals.h"

namespace orv {
namespace {

constexpr int64_t VkEnter = 13, VkEscape = 27;
constexpr int64_t VkLeft = 37, VkUp = 38, VkRight = 39, VkDown = 40;
constexpr int32_t WheelStep = 48;  // pixels per notch of 120

// Events of the map's own chain of boxes (the story, the reward, the notices)
// and of the question about a duel left in the player file.
constexpr const char* ShowRewardEvent = "UI\\CAMPAIGN\\SHOWREWARD";
// HandleEvent compares upper-cased names, so the mixed-case constants here are upper-cased at the
// comparison too.
constexpr const char* NoticeEvent = "UI\\Campaign\\Notice";
constexpr const char* ContinueEvent = "UI\\Campaign\\ContinueDuel";
constexpr const char* DropEvent = "UI\\Campaign\\DropDuel";

// Does not own the scene. The constructor sets it and the destructor clears it; the free functions
// at the end of the file reach the map through it.
std::atomic<TCampaignScene*> theMap{nullptr};

// The map has no alpha: the device's true-colour format, else the one with alpha.
uint8_t MapFormat() {
    // A format of 0 counts as not available. Without a graphics layer, or with neither format
    // chosen, the fixed format at the end is used.
    const TDXCommon* layer = GraphicsLayer();
    if (layer && layer->Chosen().trueColor) return layer->Chosen().trueColor;
    if (layer && layer->Chosen().trueColorAlpha) return layer->Chosen().trueColorAlpha;
    return FmtA8R8G8B8;
}

// Compares without regard to case and skips scenes that are not UI scenes; null when there is no
// host or no match.
TUIScene* FindScreen(const std::string& name) {
    TBasicGame* host = GameHost();
    if (!host) return nullptr;
    for (TGameScene* s : host->Scenes()) {
        auto* ui = dynamic_cast<TUIScene*>(s);
        if (ui && SameText(ui->SceneName(), name)) return ui;
    }
    return nullptr;
}

uint32_t ReadUnlocked() {
    if (!GameControlFileOpen()) return 0;
    // The setting is stored as a signed number and cast back here, so the top bit survives the
    // round trip.
    return static_cast<uint32_t>(GameControlFile().ReadInt("Unlocked", 0));
}

// The ways out of the map to the rest of the game. The scene tests each link before it calls it,
// so a scene built with empty links still works, only without that step.
TCampaignLinks GameLinks() {
    TCampaignLinks links;
    links.startDuel = [](const TDuel& duel, const TCampaignDuel& campaign, TUIScene& from) {
        StartCampaignDuel(duel, campaign, &from);
    };
    links.finishedDuel = [] { return CurrentDuel(); };
    links.combatScene = [] { return FindScreen("Combat"); };
    links.showIntro = [] {
        if (TCampaignStartScene* intro = CampaignStartScene()) intro->ShowIntro();
    };
    return links;
}

}  // namespace

// ---------------------------------------------------------------- the root

TCampaignUIControl::TCampaignUIControl(int32_t width, int32_t height)
    : TUIControl(0, 0, width, height, nullptr) {
    // The control paths used below ("Campaign\Play") and the events in HandleEvent
    // ("UI\Campaign\...") begin with this name, so they have to change together.
    name = "Campaign";
    sendSignals = SignalsAll;
}

bool TCampaignUIControl::onKey(uint8_t scanCode, bool pressed, uint8_t shift) {
    // Only the press of Tab reaches the base class; other keys, and the release of Tab, stop here
    // with true.
    if (pressed && scanCode == 15) return TUIControl::onKey(scanCode, pressed, shift);  // Tab
    return true;
}

// Typed characters are dropped; the map takes its keys from the KeyDown event in HandleEvent.
void TCampaignUIControl::onChar(uint8_t, uint8_t) {}

void TCampaignUIControl::onMouseButtons(uint8_t button, bool pressed) {
    // Noted before the base class handles the press, because MouseDown runs later from the event
    // queue, when the mouse may already be elsewhere.
    if (button == MouseLeft && pressed) pressedAt = {UI().curMouseX, UI().curMouseY};
    TUIControl::onMouseButtons(button, pressed);
}

// ---------------------------------------------------------------- the scene

TCampaignScene::TCampaignScene(TCampaignLinks links)
    : TUIScene("Campaign", ""), links_(std::move(links)) {
    LogLine("Loading Campaign");
    transparent = false;
    {
        TUILock ui;
        SetRoot(NewControl<TCampaignUIControl>(UI().screenWidth, UI().screenHeight));
    }
    // The scene stays frozen until ShowCampaign has loaded a hero and a campaign.
    SetStatus(SceneFrozen);
    zOrder = CampaignZOrder;
    RunScriptFile("Scripts\\InitCampaign.txt");
    // The last argument names this scene as the owner, by which the destructor removes both
    // handlers.
    AddEventHandler(
        "UI\\Campaign", [this](const std::string& name, TEventTag tag) { HandleEvent(name, tag); },
        EventQueued, this);
    // A drag of the map ends wherever the button is let go (over a button too).
    AddEventHandler(
        "Mouse\\BtnUp",
        [this](const std::string&, TEventTag) {
            // This handler runs at once instead of from the queue, so it does no more than clear
            // the flag under the lock.
            std::lock_guard guard(lock_);
            dragging_ = false;
        },
        EventImmediate, this);
    // Without a texture manager map_ simply stays null.
    if (TDxTextureMan* manager = TextureManager()) {
        // 256-pixel tiles, the edge ones packed into 1024 x 1024 textures.
        map_ = std::make_unique<TLargeImage>(*manager, "images\\campaign\\map", MapFormat(), 256,
                                             1024, 1024, 0.0);
    }
    paper_ = Picture("images\\campaign\\paper");
    hero_ = Picture("images\\campaign\\hero");
    heroPaper_ = Picture("images\\campaign\\hero_paper");
    dot_ = Picture("images\\campaign\\dot");
    dotCompleted_ = Picture("images\\campaign\\dot_completed");
    dotSelected_ = Picture("images\\campaign\\dot_selected");
    borderTop_ = Picture("images\\campaign\\border_top");
    corner_ = Picture("images\\campaign\\corner");
    border_ = Picture("images\\campaign\\border");
    skills_ = Picture("images\\campaign\\skills");
    spells_ = Picture("images\\campaign\\spells");
    item_ = Picture("images\\campaign\\item");
    // Comes after the script and the pictures: it loads the layout for the current mode and places
    // the buttons that exist by now.
    onResize();
    // Published last, so that CampaignScene() never hands out a half-built map.
    theMap = this;
}

TCampaignScene::~TCampaignScene() {
    TCampaignScene* self = this;
    // Clears the pointer only if it still names this scene; a newer map that has taken its place
    // stays published.
    theMap.compare_exchange_strong(self, nullptr);
    // The handlers capture this, so they must go before the members they use.
    RemoveEventHandlers(this);
    for (TDxManagedTexture*& p : pictures_)
        FreeScreenPicture(p);
    map_.reset();
}

TDxManagedTexture* TCampaignScene::Picture(const std::string& name) {
    TDxManagedTexture* picture = LoadScreenPicture(name);
    // Loaded pictures are listed here so that the destructor can free them; one that did not load
    // stays null and off the list.
    if (picture) pictures_.push_back(picture);
    return picture;
}

void TCampaignScene::onResize() {
    {
        std::lock_guard guard(lock_);
        // The layout file is read only when the screen mode has changed, and other calls merely
        // place the controls again.
        if (layoutMode_ != VideoMode) {
            // The same map point stays in the window's middle.
            const TPoint middle{scroll_.x + layout_.mapView.Width() / 2,
                                scroll_.y + layout_.mapView.Height() / 2};
            layout_ = LoadCampaignLayout(VideoMode);
            layoutMode_ = VideoMode;
            scroll_ = CentreMapScroll(middle, layout_.mapView.Width(), layout_.mapView.Height());
        }
    }
    // Called after the lock is released, because PlaceControls takes it again through Layout().
    PlaceControls();
}

void TCampaignScene::PlaceControls() {
    // Copying the layout first means that lock_ and the UI lock are not held together.
    const TCampaignLayout l = Layout();
    TUILock ui;
    auto place = [](const char* name, const TRect& r) {
        // A button that does not exist is passed over.
        if (TUIControl* c = FindControl(name)) {
            c->x = r.left;
            c->y = r.top;
            c->width = r.Width();
            c->height = r.Height();
        }
    };
    place("Campaign\\LeftBtn", l.leftButton);
    place("Campaign\\Play", l.play);
    place("Campaign\\Exit", l.exit);
}

int32_t TCampaignScene::Process() {
    {
        TUILock ui;
        // Keeps the root as large as the screen before the base class does its work.
        if (root) root->Resize(UI().screenWidth, UI().screenHeight);
    }
    return TUIScene::Process();
}

// ---------------------------------------------------------------- showing

bool TCampaignScene::ShowCampaign(int heroSlot, TUIScene& from) {
    LogLine("Campaign: show, hero " + std::to_string(heroSlot));
    // The record and the campaign are loaded into locals and checked first, so a refusal leaves
    // the hero and campaign already on the map untouched.
    std::optional<TPlayerRecord> record = LoadPlayer(heroSlot);
    if (!record) {
        ShowMessage("The hero's file cannot be read.");
        return false;
    }
    // The number stored with the hero picks the campaign file; a record without one falls back to
    // the normal difficulty's number.
    const int number = record->Campaign() >= 1 ? record->Campaign() : NormalDifficulty;
    TCampaign campaign;
    try {
        campaign = LoadCampaign(CampaignFileName(number));
    } catch (const std::exception& e) {
        LogLineAlways("Campaign: " + ExceptionMessage(e));
        ShowMessage("The campaign cannot be loaded:~" + ExceptionMessage(e));
        return false;
    }
    if (campaign.Missions.empty()) {
        LogLineAlways("Campaign: " + CampaignFileName(number) + " holds no mission");
        ShowMessage("The campaign " + CampaignFileName(number) + " holds no mission.");
        return false;
    }
    // Must come before CentreLocked, which needs the window size of the current screen mode.
    onResize();
    {
        std::lock_guard guard(lock_);
        campaign_ = std::move(campaign);
        record_ = *record;
        loaded_ = true;
        heroPage_ = false;
        dragging_ = false;
        // With no mission in play, a late move from an earlier duel is ignored by
        // AfterComputerMove.
        missionInPlay_ = 0;
        rewardText_.clear();
        notices_.clear();
        // Only the address is kept, and Exit goes back to it, so that scene has to live as long as
        // the map may be left.
        returnTo_ = &from;
        CentreLocked(true);
        // With no previous choice, a mission is selected only when exactly one is available.
        selected_ = AutoSelectionLocked(0);
    }
    UpdateControls();
    // A transition needs another scene that is on screen; otherwise the map is switched on
    // directly.
    if (&from != this && from.status == SceneActive)
        StartTransition(*this, CampaignTransitionMs, from);
    else
        SetStatus(SceneActive);
    // Comes last because it may book a result at once, which works on the record and campaign set
    // above.
    OfferOrIntro();
    return true;
}

// Settles what to do about a duel left in the record. The facts are gathered under the lock and
// acted on after it, since the steps below show boxes or take the lock themselves.
void TCampaignScene::OfferOrIntro() {
    int pending = 0;
    bool introDue = false;
    TDuel stored;
    bool readable = false;
    std::string title;
    {
        std::lock_guard guard(lock_);
        pending = record_.DuelMission();
        const TMission* m = pending ? campaign_.Mission(pending) : nullptr;
        if (pending && (!m || !m->ParsedGoal.HasDuel())) {
            // A duel of a mission the campaign no longer has: nothing to continue.
            record_.SetDuelMission(0);
            pending = 0;
        }
        if (pending) {
            title = m->Title;
            try {
                LoadCompact(record_.DuelRecord(), CompactRecordSize, stored);
                readable = true;
            } catch (const std::exception& e) {
                LogLineAlways("Campaign: the duel in progress cannot be read: " +
                              ExceptionMessage(e));
            }
        }
        // The intro is due until mission 1 is completed, but only when no duel is pending.
        introDue = record_.MissionState(1) != MissionCompleted;
    }
    if (!pending) {
        if (introDue && links_.showIntro) links_.showIntro();
        return;
    }
    if (!readable) {
        // With no duel to go back to, the attempt is booked as lost.
        FinishMissionNow(pending, false);
        return;
    }
    // A negative Winner means the duel is undecided; 0 is a win for the hero, and other values are
    // a loss.
    if (stored.Winner >= 0) {
        // The duel ended before the game closed: its result stands.
        FinishMissionNow(pending, stored.Winner == 0);
        return;
    }
    LogLine("Campaign: duel of mission " + std::to_string(pending) + " in progress");
    AskYesNo("You did not finish the battle of the mission~\"" + title +
                 "\".~Do you want to continue it?",
             ContinueEvent, DropEvent);
}

void TCampaignScene::ContinueDuel() {
    TDuel duel;
    int mission = 0;
    {
        std::lock_guard guard(lock_);
        // The duel is read from the record again: the answer arrives as a later event, and the
        // copy OfferOrIntro read is gone by then.
        mission = record_.DuelMission();
        if (!mission) return;
        try {
            LoadCompact(record_.DuelRecord(), CompactRecordSize, duel);
        } catch (const std::exception& e) {
            LogLineAlways("Campaign: " + ExceptionMessage(e));
            // Nothing has been changed at this point, so the pending duel stays in the record.
            return;
        }
        // The duel plays with its own hero, as it was when the mission began.
        UseHeroCatalogue(duel, record_);
        missionInPlay_ = mission;
        // If the mission is no longer playable, the selection stays as it was.
        selected_ = MissionPlayable(record_.MissionState(mission)) ? mission : selected_;
        StoreScrollLocked();
    }
    LogLine("Campaign: the duel of mission " + std::to_string(mission) + " goes on");
    TCampaignDuel campaign;
    campaign.mission = mission;
    // The mission number travels with the callback, so that AfterComputerMove can tell moves of
    // this duel from those of another.
    campaign.afterComputerMove = [this, mission](const TDuel& d) { AfterComputerMove(mission, d); };
    campaign.leave = [this] { ReturnFromDuel(); };
    if (links_.startDuel) links_.startDuel(duel, campaign, *this);
}

void TCampaignScene::DropDuel() {
    int mission = 0;
    {
        std::lock_guard guard(lock_);
        // 0 means no duel is pending, and then nothing is booked. The lock is released first
        // because FinishMissionNow takes it.
        mission = record_.DuelMission();
    }
    // Not going on with it counts as a lost attempt.
    if (mission) FinishMissionNow(mission, false);
}

// ---------------------------------------------------------------- events

void TCampaignScene::HandleEvent(const std::string& name, TEventTag tag) {
    // Exceptions end here and are logged, so a failing action does not break the processing of
    // events.
    try {
        const std::string what = UpperCase(name);
        if (what == "UI\\CAMPAIGN\\MSBTNDOWN") {
            if (tag == MouseLeft) MouseDown();
        } else if (what == "UI\\CAMPAIGN\\MSMOVE") {
            MouseMoved();
        } else if (what == "UI\\CAMPAIGN\\MSBTNUP") {
            std::lock_guard guard(lock_);
            dragging_ = false;
        } else if (what == "UI\\CAMPAIGN\\PLAY\\CLICK") {
            StartMission(Selected());
        } else if (what == "UI\\CAMPAIGN\\EXIT\\CLICK") {
            Exit();
        } else if (what == "UI\\CAMPAIGN\\LEFTBTN\\CLICK") {
            // ShowRewardEvent is spelled in capitals already and can be compared as it is.
            ToggleHeroPage();
        } else if (what == ShowRewardEvent) {
            ShowReward();
        } else if (what == UpperCase(NoticeEvent)) {
            ShowNextNotice();
        } else if (what == UpperCase(ContinueEvent)) {
            ContinueDuel();
        } else if (what == UpperCase(DropEvent)) {
            DropDuel();
        } else if (what == "UI\\CAMPAIGN\\KEYDOWN") {
            // Keys are ignored while a message is up, so the Enter that answers a box does not
            // also start a mission.
            if (!activated || MessageShown()) return;
            if (tag == VkEscape) {
                // The first Escape closes the hero page, and only the next one leaves the map.
                if (HeroPageShown())
                    ToggleHeroPage();
                else
                    Exit();
            } else if (tag == VkEnter) {
                // With nothing selected Enter does nothing, where StartMission would show a
                // notice.
                if (Selected()) StartMission(Selected());
            } else if (tag == VkLeft) {
                ScrollBy(-MapKeyStep, 0);
            } else if (tag == VkRight) {
                ScrollBy(MapKeyStep, 0);
            } else if (tag == VkUp) {
                ScrollBy(0, -MapKeyStep);
            } else if (tag == VkDown) {
                ScrollBy(0, MapKeyStep);
            }
        }
    } catch (const std::exception& e) {
        LogLineAlways("Error in campaign: " + ExceptionMessage(e));
    }
}

void TCampaignScene::MouseDown() {
    int mx, my;
    {
        TUILock ui;
        auto* control = dynamic_cast<TCampaignUIControl*>(root);
        if (!control) return;
        // Uses the position noted at the press, not the current one.
        mx = control->pressedAt.x;
        my = control->pressedAt.y;
    }
    int hit = 0;
    {
        std::lock_guard guard(lock_);
        if (!loaded_ || heroPage_ || !layout_.mapView.Contains(mx, my)) return;
        // A press on a dot starts a drag as well; the threshold in MouseMoved keeps a plain click
        // from shifting the map.
        dragging_ = true;
        dragMoved_ = false;
        dragMouse_ = {mx, my};
        dragScroll_ = scroll_;
        // Screen to map: subtract the window's corner and add the scroll. With the window at 16
        // and a scroll of 300, a press at x = 116 hits map x = 400.
        hit = MissionAt(campaign_, record_, mx - layout_.mapView.left + scroll_.x,
                        my - layout_.mapView.top + scroll_.y);
        // Dots of completed or revealed missions are visible but cannot be selected.
        if (hit && !MissionPlayable(record_.MissionState(hit))) hit = 0;
    }
    if (hit) Select(hit);
}

void TCampaignScene::MouseMoved() {
    int mx, my;
    {
        TUILock ui;
        mx = UI().curMouseX;
        my = UI().curMouseY;
    }
    std::lock_guard guard(lock_);
    if (!dragging_) return;
    // Measured from the start of the drag, not from the last move, so a map pushed against its
    // edge is back in step when the mouse returns.
    const int dx = mx - dragMouse_.x, dy = my - dragMouse_.y;
    // Either axis can pass the threshold. Once it has, dragMoved_ keeps small distances valid
    // until the button is released.
    if (!dragMoved_ && std::abs(dx) < DragThreshold && std::abs(dy) < DragThreshold) return;
    dragMoved_ = true;
    // The minus makes the map follow the mouse: 30 pixels to the right takes the scroll from 300
    // to 270.
    scroll_ = ClampMapScroll({dragScroll_.x - dx, dragScroll_.y - dy}, layout_.mapView.Width(),
                             layout_.mapView.Height());
}

void TCampaignScene::ScrollBy(int dx, int dy) {
    std::lock_guard guard(lock_);
    if (heroPage_) return;
    scroll_ = ClampMapScroll({scroll_.x + dx, scroll_.y + dy}, layout_.mapView.Width(),
                             layout_.mapView.Height());
}

void TCampaignScene::onMouseWheel(int32_t delta) {
    // Multiplying first keeps partial notches: a delta of 60 gives -24, where dividing first would
    // give 0.
    ScrollBy(0, -delta * WheelStep / 120);
}

void TCampaignScene::Select(int mission) {
    bool changed;
    {
        std::lock_guard guard(lock_);
        changed = selected_ != mission;
        selected_ = mission;
    }
    // The sound plays only for a new choice, so repeated clicks on the same dot stay silent.
    if (changed) Signal("Sound\\Play\\ScenarioSelect", 0);
    UpdateControls();
}

void TCampaignScene::ToggleHeroPage() {
    {
        std::lock_guard guard(lock_);
        heroPage_ = !heroPage_;
        // A drag begun on the map must not go on beneath the hero page.
        dragging_ = false;
    }
    UpdateControls();
}

void TCampaignScene::UpdateControls() {
    bool selected, heroPage;
    {
        std::lock_guard guard(lock_);
        selected = selected_ != 0;
        heroPage = heroPage_;
    }
    // Taken only after lock_ is released; the two values needed were copied above.
    TUILock ui;
    if (TUIControl* play = FindControl("Campaign\\Play")) play->enabled = selected;
    // The caption names the page the button leads to, not the one being shown.
    if (auto* left = dynamic_cast<TUIButton*>(FindControl("Campaign\\LeftBtn")))
        left->caption = heroPage ? "Map" : "Hero";
}

// ---------------------------------------------------------------- missions

void TCampaignScene::StartMission(int m) {
    const TMission* mission = nullptr;
    {
        std::lock_guard guard(lock_);
        // The range is tested before the record is asked for the state. The state is checked here
        // again, whichever way the call came.
        if (loaded_ && m >= 1 && m <= MaxMissions && MissionPlayable(record_.MissionState(m)))
            mission = campaign_.Mission(m);
    }
    if (!mission) {
        ShowMessage(NoMissionText);
        return;
    }
    // A mission without a duel counts as won straight away and goes through the same booking as a
    // won duel.
    if (!mission->ParsedGoal.HasDuel()) {
        LogLine("Campaign: mission " + std::to_string(m) + " has no duel");
        FinishMissionNow(m, true);
        return;
    }
    TDuel duel;
    {
        std::lock_guard guard(lock_);
        try {
            // The mission is set up on a copy, so a failure leaves the hero as he was.
            TPlayerRecord record = record_;
            WithProcessRandom([&](TRandomGenerator& random) {
                SetupMissionDuel(duel, *mission, record, random);
            });
            // Reached only when the set-up did not throw.
            record_ = record;
        } catch (const std::exception& e) {
            LogLineAlways("Campaign: mission " + std::to_string(m) + ": " + ExceptionMessage(e));
            // Null now stands for the failure, so the message can be shown once the lock is
            // released.
            mission = nullptr;
        }
        if (mission) {
            // Set before the duel starts, otherwise AfterComputerMove would turn away its first
            // move.
            missionInPlay_ = m;
            StoreScrollLocked();
        }
    }
    if (!mission) {
        ShowMessage("This mission cannot be played.");
        return;
    }
    // Puts the changes made by the set-up on disk before the duel begins.
    SavePlayerNow();
    LogLine("Campaign: mission " + std::to_string(m) + " begins");
    TCampaignDuel campaign;
    campaign.mission = m;
    campaign.afterComputerMove = [this, m](const TDuel& d) { AfterComputerMove(m, d); };
    campaign.leave = [this] { ReturnFromDuel(); };
    if (links_.startDuel) links_.startDuel(duel, campaign, *this);
}

// Stores the duel in the hero's file after each computer move. If the game is closed during a
// duel, OfferOrIntro finds this state the next time the hero is shown.
void TCampaignScene::AfterComputerMove(int mission, const TDuel& duel) {
    {
        std::lock_guard guard(lock_);
        // A move that arrives after the duel was left changes nothing.
        if (missionInPlay_ != mission) return;
        // The buffer from StoreCompact is a temporary that lives until the end of this statement,
        // long enough for the call.
        record_.SetDuelRecord(StoreCompact(duel).data());
        record_.SetDuelMission(mission);
    }
    SavePlayerNow();
}

void TCampaignScene::ReturnFromDuel() {
    int mission;
    {
        std::lock_guard guard(lock_);
        mission = missionInPlay_;
    }
    const TDuel duel = links_.finishedDuel ? links_.finishedDuel() : TDuel{};
    TUIScene* combat = links_.combatScene ? links_.combatScene() : nullptr;
    // Fades over from the combat screen only if that is what is showing.
    if (combat && combat != this && combat->status == SceneActive)
        StartTransition(*this, CampaignTransitionMs, *combat);
    else
        SetStatus(SceneActive);
    // Both sounds are turned down, whichever of them the result has started, before the menu music
    // begins.
    Signal("Sound\\Change\\DuelWon,vol=0,slide=100", 0);
    Signal("Sound\\Change\\DuelLost,vol=0,slide=100", 0);
    Signal("Sound\\PlayMusic\\Menu", 3);
    // After Exit or a booked result the number is 0, so a result is not booked twice.
    if (mission) FinishMissionNow(mission, duel.Winner == 0);
}

// The single place where a mission's result is booked, for duels played, dropped or found finished
// and for missions without one. It changes the record under the lock, then saves, then starts the
// boxes.
void TCampaignScene::FinishMissionNow(int m, bool won) {
    const uint32_t before = ReadUnlocked();
    TMissionOutcome outcome;
    uint32_t unlocked = before;
    {
        std::lock_guard guard(lock_);
        const TMission* mission = campaign_.Mission(m);
        // A mission the campaign does not have leaves no result; only the traces of its duel are
        // cleared.
        if (!mission) {
            record_.SetDuelMission(0);
            missionInPlay_ = 0;
            return;
        }
        const int previous = selected_;
        outcome = FinishMission(record_, *mission, won, before);
        unlocked = outcome.Unlocked;
        missionInPlay_ = 0;
        // A win can open new missions, so the map moves to the available ones; after a loss the
        // view stays put.
        if (outcome.Won) CentreLocked(false);
        // Must follow FinishMission, because it looks at the new mission states. The old choice is
        // kept while it can still be played.
        selected_ = AutoSelectionLocked(previous);
        rewardText_ = outcome.RewardText;
        notices_ = outcome.Notices;
        // Comes after the centring, so the record saved below holds the new view.
        StoreScrollLocked();
    }
    LogLine("Campaign: mission " + std::to_string(m) + (outcome.Won ? " won" : " lost"));
    SavePlayerNow();
    // The settings file is written only when the mission really changed the value.
    if (unlocked != before) {
        WriteGameSetting("Unlocked", static_cast<int32_t>(unlocked));
        SaveGameSettings();
    }
    UpdateControls();
    // The boxes form a chain: the mission's closing text raises ShowRewardEvent, the reward raises
    // NoticeEvent, and the notices follow. Without a closing text a delayed signal starts the
    // chain at the reward.
    if (!outcome.MsgAfter.empty())
        ShowMessage(outcome.MsgAfter, ShowRewardEvent);
    else
        SignalDelayed(ShowRewardEvent, RewardDelayMs);
}

void TCampaignScene::ShowReward() {
    std::string text;
    {
        std::lock_guard guard(lock_);
        // Swapping empties the stored text, so a repeated event does not show the reward twice.
        text.swap(rewardText_);
    }
    if (!text.empty())
        ShowMessage("YOUR REWARD~" + text, NoticeEvent);
    else
        ShowNextNotice();
}

void TCampaignScene::ShowNextNotice() {
    std::string notice;
    {
        std::lock_guard guard(lock_);
        // Ends the chain. Each notice carries NoticeEvent, which leads back here for the next one
        // until the list is empty.
        if (notices_.empty()) return;
        notice = notices_.front();
        notices_.erase(notices_.begin());
    }
    ShowMessage(notice, NoticeEvent);
}

void TCampaignScene::Exit() {
    TUIScene* to;
    {
        std::lock_guard guard(lock_);
        if (!loaded_) return;
        // Written into the record before SavePlayerNow copies it, so the view is there when the
        // hero returns.
        StoreScrollLocked();
        to = returnTo_;
        // From here on, moves and results of a duel still running are ignored.
        missionInPlay_ = 0;
        heroPage_ = false;
    }
    LogLine("Campaign: exit");
    SavePlayerNow();
    // Without a scene to return to, the map just freezes.
    if (to && to != this)
        StartTransition(*to, CampaignTransitionMs, *this);
    else
        SetStatus(SceneFrozen);
}

void TCampaignScene::SavePlayerNow() {
    TPlayerRecord record;
    {
        std::lock_guard guard(lock_);
        // Before a hero is loaded there is only an empty record, which must not be written.
        if (!loaded_) return;
        // The copy lets the file be written without holding the lock.
        record = record_;
    }
    SavePlayer(record);
}

void TCampaignScene::StoreScrollLocked() {
    // The middle of the window is stored, not its corner, so the place survives a mode with
    // another window size. A scroll of 300 in a window 692 wide is stored as 646.
    record_.SetScroll(scroll_.x + layout_.mapView.Width() / 2,
                      scroll_.y + layout_.mapView.Height() / 2);
}

void TCampaignScene::CentreLocked(bool preferSaved) {
    TPoint centre = AvailableCentre(campaign_, record_);
    // 0,0 stands for "nothing saved". A stored middle cannot be mistaken for it, since it lies at
    // least half a window inside the map.
    if (preferSaved && (record_.ScrollX() != 0 || record_.ScrollY() != 0))
        centre = {record_.ScrollX(), record_.ScrollY()};
    scroll_ = CentreMapScroll(centre, layout_.mapView.Width(), layout_.mapView.Height());
}

int TCampaignScene::AutoSelectionLocked(int previous) const {
    // The state is asked only for a number other than 0, and the mission must also exist in the
    // loaded campaign.
    if (previous && MissionPlayable(record_.MissionState(previous)) && campaign_.Mission(previous))
        return previous;
    const std::vector<int> available = AvailableMissions(campaign_, record_);
    // With several missions to choose from, the player has to pick one himself.
    return available.size() == 1 ? available.front() : 0;
}

// ---------------------------------------------------------------- state

int TCampaignScene::Selected() const {
    // This getter and the ones below return copies taken under the lock, so callers hold nothing
    // that can change beneath them.
    std::lock_guard guard(lock_);
    return selected_;
}

TPoint TCampaignScene::Scroll() const {
    std::lock_guard guard(lock_);
    return scroll_;
}

bool TCampaignScene::HeroPageShown() const {
    std::lock_guard guard(lock_);
    return heroPage_;
}

TPlayerRecord TCampaignScene::Record() const {
    std::lock_guard guard(lock_);
    return record_;
}

int TCampaignScene::MissionInPlay() const {
    std::lock_guard guard(lock_);
    return missionInPlay_;
}

TCampaignLayout TCampaignScene::Layout() const {
    std::lock_guard guard(lock_);
    return layout_;
}

size_t TCampaignScene::MissionCount() const {
    std::lock_guard guard(lock_);
    return campaign_.Missions.size();
}

// ---------------------------------------------------------------- the game's

std::unique_ptr<TGameScene> MakeCampaignScene() {
    return std::make_unique<TCampaignScene>(GameLinks());
}

TCampaignScene* CampaignScene() {
    // Null before the scene has been built and after it has been destroyed, so callers have to
    // test it.
    return theMap.load();
}

bool ShowCampaign(int heroSlot, TUIScene& from) {
    TCampaignScene* map = theMap.load();
    if (!map) {
        LogLineAlways("Campaign: there is no campaign screen");
        return false;
    }
    return map->ShowCampaign(heroSlot, from);
}

}  // namespace orv
