/*
 * Runs the duel screen: it turns mouse, key and named events into calls on logic_, which holds the
 * duel's rules and state, and gives that logic its output. Calls into logic_ are made with lock_
 * held; what the logic wants done outside (events, boxes, lobby sends) goes into a queue through
 * Later and runs in Flush once the lock is released. Process drives one frame of this. The free
 * functions at the end build a TDuel and a TDuelSetup, choose the computer opponent and hand all
 * to Begin, or keep the duel in spareDuel when no screen exists.
 */
#include "game/screens/combat/combat_scene.h"

#include <algorithm>
#include <atomic>
#include <filesystem>

#include "engine/core/clock.h"
#include "engine/core/exceptions.h"
#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/core/text_utils.h"
#include "engine/events/event_manager.h"
#include "engine/host/basic_game.h"
#include "engine/render/image_loader.h"
#include "engine/render/texture_manager.h"
#include "engine/script/command_processor.h"
#include "engine/ui/button.h"
#include "engine/ui/control_tree.h"
#include "engine/ui/edit_box.h"
#include "engine/ui/transition_effect.h"
#include "engine/ui/ui_lock.h"
#include "engine/ui/ui_state.h"
#include "game/ai/brain.h"
#include "game/lobby/lobby_client.h"
#include "game/rules/card_info_file.h"
#include "game/screens/campaign/mission_rules.h"
#include "game/screens/campaign/player_file.h"
#include "game/screens/cards/card_drawing.h"
#include "game/screens/combat/combat_scene_impl.h"
#include "game/screens/common/portraits.h"
#include "game/startup/globals.h"
#ifdef ORV_COMBAT_HAS_MSGBOX
#include "game/screens/msgbox/message_scene.h"
#endif
#ifdef ORV_COMBAT_HAS_OPTIONS
#include "game/screens/options/options_scene.h"
#endif

namespace orv {
namespace {

constexpr int32_t ControlWidth = 1680, ControlHeight = 1050;
// Passed as both reserve sizes for the fixed pictures; the three pictures of a numbered
// battlefield pass -1 instead.
constexpr int PictureReserve = 512;

// Scan codes of the keys the screen reads.
enum : uint8_t {
    ScanEscape = 0x01,
    ScanEnter = 0x1C,
    ScanPadEnter = 0x9C,
    ScanW = 0x11,
    ScanT = 0x14,
    ScanP = 0x19,
    ScanA = 0x1E,
    ScanZ = 0x2C,
};

// Doubles as the mark of a hint: HintBoxShown compares it with the event of the box's first
// button. OnEvent answers the same name.
const char* const HintEvent = "COMBAT\\AFTERHINT";

// Set as the last step of the constructor and cleared first in the destructor, so readers need no
// lock to ask whether a screen exists.
std::atomic<TCombatScene*> theScene{nullptr};
// The duel when there is no screen (tools, other screens' tests).
TDuel spareDuel;
// The computer opponent; the control thread makes and replaces it.
std::unique_ptr<TBrain> brain;
// The argument the current brain was made with. The start functions compare it with the kind they
// need and make a new brain on a mismatch.
bool brainIsCampaign = false;
// Tick count for the menu music, where 0 means that none is set; Leave fills it only while it is
// 0, so an earlier time stands.
std::atomic<int64_t> menuMusicDue{0};

// Null without a host or a match, so callers must allow for no scene. The cast passes over scenes
// that have no UI and therefore no scene name to compare.
TUIScene* FindUIScene(const std::string& name) {
    TBasicGame* host = GameHost();
    if (!host) return nullptr;
    for (TGameScene* s : host->Scenes()) {
        auto* ui = dynamic_cast<TUIScene*>(s);
        if (ui && SameText(ui->SceneName(), name)) return ui;
    }
    return nullptr;
}

// Makes the folder on the way, so the path can be written to even before anything was ever saved.
std::string AutosavePath() {
    MakeDirectories(SavesFolder);
    return JoinPath(SavesFolder, "Autosave.sav");
}

// The controller is either HumanController or the computer's level, and ContinueDuel later reads
// the level back from it. The name is cut to MaxNameLength before it is stored.
void SetSide(TDuelPlayer& p, const TDuelSide& side, int32_t controller) {
    p.PlayerName.Set(side.name.substr(0, MaxNameLength));
    p.Avatar = side.avatar;
    p.Controller = controller;
}

#ifdef ORV_COMBAT_HAS_MSGBOX
// The box at the end of a duel: New duel and Exit, or one OK button raising the exit event.
TMessageRequest EndBoxRequest(const std::string& text, const std::string& newDuel,
                              const std::string& exit) {
    TMessageRequest r;
    r.text = text;
    // An empty newDuel is the caller's way to ask for the box with one button: only event1 is
    // filled and the button captions keep their defaults.
    if (newDuel.empty()) {
        r.event1 = exit;
    } else {
        r.button1 = MsgNewDuel;
        r.button2 = MsgExit;
        r.event1 = newDuel;
        r.event2 = exit;
    }
    return r;
}
#endif

// Closes whatever message is up, not just a hint, because Leave must not take a box along to the
// next screen.
void CloseHintBox() {
#ifdef ORV_COMBAT_HAS_MSGBOX
    if (MessageShown()) CloseMessage();
#endif
}

#ifdef ORV_COMBAT_HAS_MSGBOX
// The box shows one of the tutorial's hints (and not some other message).
bool HintBoxShown() {
    TMessageScene* box = MessageScene();
    // The message box is shared, so being shown proves nothing; the event on its first button
    // tells a hint from other messages.
    return box && box->Shown() && SameText(box->ButtonEvent(1), HintEvent);
}

// Stores the choice for later duels, where StartCampaignDuel reads it. The running duel learns of
// it separately, through AfterHint(true).
void SaveTipsOff() {
    LogLine("Combat: tips switched off");
    WriteGameSetting("Options\\ShowTips", false);
    SaveGameSettings();
}
#endif

// A stand-in for the campaign's first mission, for developers and headless
// runs before the campaign screens exist: a new hero's books and Peasants
// against undead and a catapult; nearEnd: one weak Skeleton left to an
// opponent without power.
TDuel RehearsalMissionOne(bool nearEnd) {
    TMission mission;
    mission.Number = TutorialMission;
    mission.Goal = "KILLALL";
    mission.Conditions =
        nearEnd ? "SLOT03=137;SLOT04=137;SLOT09=70/3/2;MANA=0,0,0,0,0;MANAGROWTH=0,0,0,0,0"
                : "SLOT03=137;SLOT04=137;SLOT08=70;SLOT09=72;SLOT10=16/2";
    mission.Deck = "70,72";
    mission.Opponent = "Necromancer";
    // SetupMissionDuel gets the mission with its parsed fields filled, so both texts have to be
    // set before they are parsed here.
    mission.ParsedGoal = ParseGoal(mission.Goal);
    mission.ParsedConditions = ParseConditions(mission.Conditions);
    TPlayerRecord hero =
        NewHero(GameControlFileOpen() ? GameControlFile().ReadString("Player\\name", "Allister")
                                      : "Allister",
                1);
    // Seeded from the clock, so two rehearsals need not deal the same cards.
    TRandomGenerator random(static_cast<uint64_t>(TickCount()));
    TDuel duel;
    SetupMissionDuel(duel, mission, hero, random);
    return duel;
}

// The fallback serves twice: when no control file is open, and as the default given to ReadBool.
bool SettingOn(const char* key, bool fallback) {
    return GameControlFileOpen() ? GameControlFile().ReadBool(key, fallback) : fallback;
}

}  // namespace

// Null until the constructor has finished and again once destruction begins; callers have to test
// the result.
TCombatScene* CombatScene() {
    return theScene.load();
}

// Hands out the shared value itself, so that code outside can both read the time and reset it to
// 0.
std::atomic<int64_t>& MenuMusicDue() {
    return menuMusicDue;
}

// ---------------------------------------------------------------- the control

TCombatUIControl::TCombatUIControl(TCombatScene& scene)
    : TUIControl(0, 0, ControlWidth, ControlHeight, nullptr), scene_(scene) {
    name = "Combat";
    canHaveFocus = true;
    enabled = visible = false;
}

// The base class goes first, then the scene gets the cursor position that the UI keeps. The scene
// takes its own lock for it.
void TCombatUIControl::onMouseMove() {
    TUIControl::onMouseMove();
    scene_.MouseAt(UI().curMouseX, UI().curMouseY);
}

// Only presses reach the scene; a release ends with the base class, so a click acts when the
// button goes down.
void TCombatUIControl::onMouseButtons(uint8_t button, bool pressed) {
    TUIControl::onMouseButtons(button, pressed);
    if (button == MouseLeft && pressed) scene_.MouseDown(UI().curMouseX, UI().curMouseY);
    if (button == MouseRight && pressed) scene_.RightClick();
}

void TCombatUIControl::onMouseScroll(int32_t delta) {
    scene_.Wheel(UI().curMouseX, UI().curMouseY, delta);
}

// Packs both values into one tag, the shift state in the second byte and the scan code in the
// lowest: a shift byte of 2 with Z (0x2C, 44) gives 2 * 256 + 44 = 556. OnKey takes them apart
// again. Releases raise no event but return true as well.
bool TCombatUIControl::onKey(uint8_t scanCode, bool pressed, uint8_t shift) {
    if (pressed) orv::Signal("UI\\Combat\\KeyDown", shift * 256 + scanCode);
    return true;
}

// ---------------------------------------------------------------- the scene

TCombatScene::TCombatScene() : TUIScene("Combat", ""), logic_(*this, DuelOutput()) {
    LogLine("Loading Combat");
    transparent = false;
    zOrder = 10;
    {
        TUILock ui;
        control_ = NewControl<TCombatUIControl>(*this);
        SetRoot(control_);
        // The UI may free the root control on its own; the hook then clears the pointer, which is
        // why later uses of control_ test it for null first.
        freedHook_ = AddControlFreedHook([this](TUIControl* c) {
            if (c == control_) control_ = nullptr;
        });
    }
    // Handlers are registered with this as their owner, so the destructor can remove them in one
    // call. A key press also reaches the wider UI\Combat handler below, and OnEvent drops it
    // there.
    AddEventHandler(
        "UI\\Combat\\KeyDown", [this](const std::string&, TEventTag tag) { OnKey(tag); },
        EventQueued, this);
    AddEventHandler(
        "UI\\Combat", [this](const std::string& n, TEventTag tag) { OnEvent(n, tag); }, EventQueued,
        this);
    AddEventHandler(
        "Combat", [this](const std::string& n, TEventTag tag) { OnEvent(n, tag); }, EventQueued,
        this);
    LoadPictures();
    if (FileExists("Scripts\\InitCombat.txt")) {
        RunScriptFile("Scripts\\InitCombat.txt", false);
    } else {
        LogLineAlways("Combat: Scripts\\InitCombat.txt not found");
    }
    {
        TUILock ui;
        // The edit box stays hidden until OpenChat shows it. The lookup comes after the script
        // because the root control is still new and empty before that.
        if (TUIControl* chat = FindControl("Combat\\Chat")) chat->visible = false;
    }
    // Number 1 is also what the computer, hot-seat and online starts ask for, so Begin has nothing
    // to reload for them.
    LoadBattlefield(1);
    if (FileExists("cardinfo.dat")) LoadCardInfo("cardinfo.dat");
    LoadCardPictures();
    // Comes after LoadPictures and LoadBattlefield, since it can only prepare slots that are
    // already filled.
    PutPicturesOnline();
    PrepareCardPictures({MageTowerCard});
    UpdateLayout();
    // Published last, so that nobody gets a half-built scene from CombatScene().
    theScene = this;
}

TCombatScene::~TCombatScene() {
    // compare_exchange_strong overwrites its expected value on failure, hence the local copy. The
    // exchange clears theScene only if it still points here, so a newer scene stays registered.
    TCombatScene* self = this;
    theScene.compare_exchange_strong(self, nullptr);
    RemoveEventHandlers(this);
    {
        TLockGuard guard(lock_);
        // The brain belongs to this file's global and outlives the scene, so its search must end
        // before logic_ is destroyed.
        logic_.StopThinking();
    }
    {
        TUILock ui;
        // The hook's lambda holds this and would otherwise be called on a destroyed scene.
        RemoveControlFreedHook(freedHook_);
        control_ = nullptr;
    }
    FreePictures();
    FreeCardPictures();
}

// Fills a slot on first use and returns it unchanged from then on, so a slot must be nulled before
// another picture can go into it. A name that failed is kept in missing_ and not tried again,
// which spares repeated disk reads and log lines. Without a texture manager the result is null but
// nothing is remembered, so a later call can still succeed.
TDxManagedTexture* TCombatScene::Picture(TDxManagedTexture*& slot, const std::string& name,
                                         int reserve) {
    if (slot) return slot;
    TDxTextureMan* manager = TextureManager();
    if (!manager) return nullptr;
    if (std::find(missing_.begin(), missing_.end(), name) != missing_.end()) return nullptr;
    try {
        slot = LoadImageFromFile(*manager, name, reserve, reserve, false, 0);
    } catch (const std::exception& e) {
        LogLineAlways("Combat: " + ExceptionMessage(e));
        missing_.push_back(name);
    }
    return slot;
}

// Results are not looked at here: a picture that fails leaves its slot null, and the code that
// goes through the slots tests for that.
void TCombatScene::LoadPictures() {
    TLockGuard guard(lock_);
    TPictures& p = pictures_;
    Picture(p.spellbook, "images\\Combat\\spellbook", PictureReserve);
    Picture(p.spellbookOver, "images\\Combat\\spellbook_over", PictureReserve);
    Picture(p.enemyStat, "images\\Combat\\enemy_stat", PictureReserve);
    // Books are numbered from 1, so entry 0 is only a filler: b = 2 loads spellbook_ice.
    const char* const books[] = {"", "fire", "ice", "nature", "death", "craft"};
    for (int b = 1; b <= BookCount; ++b)
        Picture(p.books[b], std::string("images\\Combat\\spellbook_") + books[b], PictureReserve);
    // The pictures of the battlefield and of the duel's pointers come now too:
    // loaded on the first frame of a duel they stalled it.
    Picture(p.mana1, "images\\Combat\\mana1", PictureReserve);
    Picture(p.mana2, "images\\Combat\\mana2", PictureReserve);
    Picture(p.line1, "images\\Combat\\1st_line", PictureReserve);
    Picture(p.line2, "images\\Combat\\2nd_line", PictureReserve);
    Picture(p.battlefield, "images\\Combat\\battlefield", PictureReserve);
    Picture(p.attackLife, "images\\Combat\\attack_life", PictureReserve);
    Picture(p.cardGreen, "images\\Combat\\card_green", PictureReserve);
    Picture(p.cardRed, "images\\Combat\\card_red", PictureReserve);
    Picture(p.arrow, "images\\Combat\\arrow", PictureReserve);
    Picture(p.highlight, "images\\Combat\\highlight", PictureReserve);
    Picture(p.arrow2, "images\\Combat\\arrow2", PictureReserve);
}

// Needs the slots filled beforehand, and Begin calls it again after a change of battlefield. One
// picture that fails is logged and the others still go on.
void TCombatScene::PutPicturesOnline() {
    TDxTextureMan* manager = TextureManager();
    if (!manager) return;
    TLockGuard guard(lock_);
    TPictures& p = pictures_;
    TDxManagedTexture* all[] = {
        p.background, p.statusBack, p.statusFront, p.spellbook, p.spellbookOver, p.enemyStat,
        p.mana1,      p.mana2,      p.line1,       p.line2,     p.battlefield,   p.attackLife,
        p.cardGreen,  p.cardRed,    p.arrow,       p.highlight, p.arrow2,        p.books[1],
        p.books[2],   p.books[3],   p.books[4],    p.books[5]};
    // Off the frame thread the device copies the pixels now and uploads them
    // with the next frame, so the first frame of a duel finds them in place.
    for (TDxManagedTexture* picture : all) {
        if (!picture) continue;
        try {
            manager->MakeOnline(picture);
        } catch (const std::exception& e) {
            LogLineAlways("Combat: " + ExceptionMessage(e));
        }
    }
}

// Swaps the three pictures that depend on the battlefield's number. The old ones are freed and
// their slots nulled first, because Picture would otherwise return the old texture.
void TCombatScene::LoadBattlefield(int n) {
    TLockGuard guard(lock_);
    TDxTextureMan* manager = TextureManager();
    for (TDxManagedTexture** slot :
         {&pictures_.background, &pictures_.statusBack, &pictures_.statusFront}) {
        if (*slot && manager) manager->FreeImage(*slot);
        *slot = nullptr;
    }
    // Keeps the number as it was asked for, while the file number is at least 1. With n = 0
    // background1 is loaded and battlefield_ is 0, so another duel asking for 0 does not load it
    // again.
    battlefield_ = n;
    const std::string number = std::to_string(n < 1 ? 1 : n);
    Picture(pictures_.background, "images\\Combat\\background" + number, -1);
    Picture(pictures_.statusBack, "images\\Combat\\statusBack" + number, -1);
    Picture(pictures_.statusFront, "images\\Combat\\statusFront" + number, -1);
}

void TCombatScene::PrepareFirstFrame(const TDuel& duel) {
    // The units on the board and both portraits: loaded here, on the control
    // thread, their uploads go with the next frame instead of files being read
    // while the first frame is drawn.
    std::vector<int> units;
    // Slots count from 1 to SlotCount, and empty ones have no card picture to prepare.
    for (int s = 1; s <= SlotCount; ++s)
        if (duel.Slots[s].Occupied()) units.push_back(duel.Slots[s].Card);
    PrepareCardPictures(units);
    TDxTextureMan* manager = TextureManager();
    if (!manager) return;
    for (const TDuelPlayer& player : duel.Players) {
        TDxManagedTexture* face = Portrait(player.Avatar);
        // A portrait that is not there is passed over, and an upload that fails is only logged, so
        // neither keeps the duel from starting.
        if (!face) continue;
        try {
            manager->MakeOnline(face);
        } catch (const std::exception& e) {
            LogLineAlways("Combat: " + ExceptionMessage(e));
        }
    }
}

void TCombatScene::FreePictures() {
    TLockGuard guard(lock_);
    TDxTextureMan* manager = TextureManager();
    TPictures& p = pictures_;
    // Holds the addresses of the slots rather than the textures, because each slot must be nulled
    // too; a stale pointer would make Picture return a freed texture.
    TDxManagedTexture** all[] = {
        &p.background, &p.statusBack, &p.statusFront, &p.spellbook, &p.spellbookOver, &p.enemyStat,
        &p.mana1,      &p.mana2,      &p.line1,       &p.line2,     &p.battlefield,   &p.attackLife,
        &p.cardGreen,  &p.cardRed,    &p.arrow,       &p.highlight, &p.arrow2,        &p.books[1],
        &p.books[2],   &p.books[3],   &p.books[4],    &p.books[5]};
    for (TDxManagedTexture** slot : all) {
        if (*slot && manager) manager->FreeImage(*slot);
        *slot = nullptr;
    }
    SetCardFrame(nullptr);
}

// Loads the layout again only if the video mode differs from the one it was loaded for, or when
// forced. The logic keeps the screen width for itself, so it has to be told with every new layout.
void TCombatScene::UpdateLayout(bool force) {
    TLockGuard guard(lock_);
    if (force || layoutMode_ != VideoMode) {
        layout_ = LoadCombatLayout(VideoMode);
        layoutMode_ = VideoMode;
        logic_.SetScreenWidth(layout_.width);
        logRowsWidth_ = 0;  // wrapped again for the new panel
    }
}

// The order matters: PlaceChatBox reads the chat and button places out of the layout that
// UpdateLayout has just loaded.
void TCombatScene::onResize() {
    UpdateLayout(true);
    PlaceChatBox();
}

TPoint TCombatScene::EndBoxPlace(int height) const {
    constexpr int BoxWidth = 550;  // the message box's width
    // Centred on the log, which lies clear of both status panels; kept on the screen.
    const TRect log = layout_.log;
    // The left limit lies 4 pixels right of whichever status panel reaches further, so the box
    // does not cover them while there is room.
    const int left = std::max(layout_.own.panel.right, layout_.enemy.panel.right) + 4;
    const int maxX = std::max(0, layout_.width - BoxWidth);
    // With a log from 600 to 1000 the centred x is 800 - 275 = 525. On a layout 800 wide maxX is
    // 250; if the panels end at 300, left is 304, and min lowers the limit to 250, so x is 250.
    // Without that min the lower bound could exceed the upper one, which std::clamp does not
    // allow.
    const int x = std::clamp((log.left + log.right) / 2 - BoxWidth / 2, std::min(left, maxX), maxX);
    const int y = std::clamp((log.top + log.bottom) / 2 - height / 2, 0,
                             std::max(0, layout_.height - height));
    return {x, y};
}

// ---------------------------------------------------------------- output

void TCombatScene::Later(std::function<void()> action) {
    // Takes no lock itself: the caller must hold lock_, as is the case for output that comes out
    // of a call on logic_.
    pending_.push_back(std::move(action));
}

// Must be called without lock_ held, since the actions open windows, call the lobby or take the
// lock themselves. Swapping the queue out first means that an action may queue more work; that
// waits for the next Flush. An action that throws is logged and the ones after it still run.
void TCombatScene::Flush() {
    std::vector<std::function<void()>> actions;
    {
        TLockGuard guard(lock_);
        actions.swap(pending_);
    }
    for (auto& action : actions) {
        try {
            action();
        } catch (const std::exception& e) {
            LogLineAlways("Combat: " + ExceptionMessage(e));
        }
    }
}

// Name and tag are captured by value because the event is raised only in Flush. The orv:: prefix
// picks the free function; without it the call would come back to this method.
void TCombatScene::Signal(const std::string& name, TEventTag tag) {
    Later([name, tag] { orv::Signal(name, tag); });
}

void TCombatScene::AskNewDuel(const std::string& text, const std::string& newDuelEvent,
                              const std::string& exitEvent) {
#ifdef ORV_COMBAT_HAS_MSGBOX
    TMessageRequest r = EndBoxRequest(text, newDuelEvent, exitEvent);
    // The place is worked out now, while the caller still holds the lock on layout_; only the
    // opening is put off.
    const TPoint place = EndBoxPlace(MessageWindowHeight(r));
    r.x = place.x;
    r.y = place.y;
    Later([r] { OpenMessage(r); });
#else
    LogLine("Message: " + text + " (" + newDuelEvent + ", " + exitEvent + ")");
    // With no box there is no OK to press, so the exit event is raised by itself. When a new duel
    // is on offer, the log line is all that happens.
    if (newDuelEvent.empty()) Later([exitEvent] { orv::Signal(exitEvent, 0); });
#endif
}

// Like the other sends, this waits for Flush, so the lobby is not called while the duel is locked.
void TCombatScene::SendTurn(int card, int slot, int power) {
    Later([=] { LobbyClient().SendTurn(card, slot, power); });
}

void TCombatScene::SendSurrender() {
    Later([] { LobbyClient().SendSurrender(); });
}

void TCombatScene::SendChat(const std::string& text) {
    Later([text] { LobbyClient().SendChat(text, TLobbyClient::OpponentRecipient()); });
}

// Asked at once and not queued, because the logic needs the answer in the same call. Nullopt means
// that there is no move to take.
std::optional<TTurnData> TCombatScene::TakeOpponentMove() {
    return LobbyClient().TakeOpponentMove();
}

void TCombatScene::AfterComputerMove(const TDuel& duel) {
    if (!context_.afterComputerMove) return;
    // Hook and duel are both copied: by the time the action runs, a new duel may have replaced
    // context_, or the board may have moved on.
    auto hook = context_.afterComputerMove;
    Later([hook, copy = duel] { hook(copy); });
}

void TCombatScene::ShowHint(const std::string& text, const TTutorialTarget& target) {
#ifdef ORV_COMBAT_HAS_MSGBOX
    // Serves only to measure the box: the height needed for the place depends on the text and on
    // the box being a tips box.
    TMessageRequest size;
    size.text = text;
    size.tips = true;
    const TPoint place = HintPlace(TargetRect(target), MessageWindowHeight(size));
    Later([this, text, place] {
        // Looked at when the action runs, not when it was queued, since a box may have opened or
        // closed in between.
        const bool hintShown = HintBoxShown();
        if (MessageShown() && !hintShown) {
            // Another message holds the box: this hint is passed over.
            TLockGuard guard(lock_);
            logic_.HintNotShown();
            return;
        }
        if (hintShown && TipsBoxChecked()) {
            // Ticked on the hint that was there: no more hints, this one neither.
            SaveTipsOff();
            CloseMessage();
            TLockGuard guard(lock_);
            logic_.AfterHint(true);
            return;
        }
        ShowTip(text, place.x, place.y);
    });
#else
    (void)target;
    LogLine("Hint: " + text);
    // The logic must hear that no hint came up, and this needs lock_, so it is queued like the
    // other output instead of being called back from within the logic.
    Later([this] {
        TLockGuard guard(lock_);
        logic_.HintNotShown();
    });
#endif
}

void TCombatScene::CloseHint() {
#ifdef ORV_COMBAT_HAS_MSGBOX
    Later([this] {
        if (!HintBoxShown()) return;
        // The tick is read before the box goes. Without a tick the logic is told nothing more,
        // because the closing was its own request.
        const bool tipsOff = TipsBoxChecked();
        CloseMessage();
        if (!tipsOff) return;
        SaveTipsOff();
        TLockGuard guard(lock_);
        logic_.AfterHint(true);
    });
#endif
}

// Answers the button of the hint box. The tick is saved before lock_ is taken, so the settings are
// not written while the duel is locked.
void TCombatScene::OnAfterHint() {
    bool tipsOff = false;
#ifdef ORV_COMBAT_HAS_MSGBOX
    tipsOff = TipsBoxChecked();
    if (tipsOff) SaveTipsOff();
#endif
    TLockGuard guard(lock_);
    logic_.AfterHint(tipsOff);
}

// ---------------------------------------------------------------- duels

void TCombatScene::Begin(const TDuel& duel, const TDuelSetup& setup, TBrain* opponent,
                         TDuelContext context) {
    LogLine("Combat: show");
    // Both values are taken out first, because context is moved into context_ below and must not
    // be read afterwards.
    const int battlefield = context.battlefield;
    TUIScene* from = context.from;
    // Comes before StartDuel, so that the logic starts with the right screen width.
    UpdateLayout();
    {
        TLockGuard guard(lock_);
        context_ = std::move(context);
        logic_.StartDuel(duel, setup, opponent);
        chatOpen_ = false;
    }
    // StartDuel may already have queued output; it goes out before pictures are loaded and the
    // screen changes.
    Flush();
    if (battlefield != battlefield_) {
        LoadBattlefield(battlefield);
        PutPicturesOnline();
    }
    PrepareFirstFrame(duel);
    PlaceChatBox();
    // A transition needs an active screen to come from. Without one, or when the duel screen
    // itself is the source, the scene is simply made active.
    if (from && from != this && from->status == SceneActive) {
        StartTransition(*this, ScreenTransitionMs, *from);
    } else {
        SetStatus(SceneActive);
    }
    TUILock ui;
    if (control_) control_->SetFocus();
}

// Returns a copy because the duel may change as soon as the lock is released; LayoutCopy does the
// same for the layout.
TDuel TCombatScene::DuelCopy() {
    TLockGuard guard(lock_);
    return logic_.Duel();
}

TCombatLayout TCombatScene::LayoutCopy() {
    TLockGuard guard(lock_);
    return layout_;
}

int TCombatScene::SelectedCard() {
    TLockGuard guard(lock_);
    return logic_.SelectedCard();
}

// The old search is stopped before make runs, and the lock is held throughout, so no frame can use
// a brain that is being replaced. The caller must keep the old brain alive until this returns.
void TCombatScene::ReplaceBrain(const std::function<TBrain*()>& make) {
    TLockGuard guard(lock_);
    logic_.StopThinking();
    logic_.SetBrain(make());
}

// 0 stands for any duel outside the campaign, whatever its setup holds in mission.
int TCombatScene::Mission() {
    TLockGuard guard(lock_);
    return logic_.Setup().mode == dmCampaign ? logic_.Setup().mission : 0;
}

int32_t TCombatScene::Process() {
    const int32_t result = TUIScene::Process();
    // Hints wait while another screen (options, help) is over the duel; the
    // hint box itself does not count.
    bool hintsPaused = false;
    if (TBasicGame* host = GameHost()) {
        const TGameScene* top = host->TopScene();
#ifdef ORV_COMBAT_HAS_MSGBOX
        hintsPaused = top && top != this && top != MessageScene();
#else
        hintsPaused = top && top != this;
#endif
    }
    bool canSkip, canUndo, undoShown;
    {
        // The button states are copied out under lock_ and applied further down under the UI lock,
        // after Flush has run with neither held. A throwing Frame is logged, and the buttons are
        // still brought up to date.
        TLockGuard guard(lock_);
        logic_.SetHintsPaused(hintsPaused);
        try {
            logic_.Frame();
        } catch (const std::exception& e) {
            LogLineAlways("Combat: " + ExceptionMessage(e));
        }
        canSkip = logic_.CanSkip();
        canUndo = logic_.CanUndo();
        undoShown = logic_.Setup().undo;
    }
    Flush();
    TUILock ui;
    // A box that closed over the duel leaves the focus nowhere: the keys
    // (Escape, the chat, Ctrl+Z) come back to the duel.
    if (activated && !UI().focusedControl && !UI().modalControl && control_ && !chatOpen_)
        control_->SetFocus();
    // Looked up anew in each frame; a button that does not exist is passed over.
    if (auto* skip = dynamic_cast<TUIButton*>(FindControl("Combat\\Skip"))) skip->enabled = canSkip;
    if (auto* undo = dynamic_cast<TUIButton*>(FindControl("Combat\\Undo"))) {
        undo->visible = undoShown;
        undo->enabled = canUndo;
    }
    return result;
}

// ---------------------------------------------------------------- the mouse

int TCombatScene::ViewSlot(int slot) const {
    // Turns a slot of the duel into the place where it is drawn: with player 1 on the left the
    // board is mirrored. layout_.slots is indexed by the drawn place, so it needs this step first.
    return logic_.LeftPlayer() == 1 ? MirrorSlot(slot) : slot;
}

// Writes book and index only when it returns true. A card covers its left and top edge but not the
// right and bottom one: origin.x 100 and a card at x 20 give a hit from 120 up to, but not
// including, 120 + SmallCardWidth. Where cards overlap, the lower index wins.
bool TCombatScene::BookCardAt(int x, int y, int& book, int& index) const {
    const TDisplayPlayer& shown = logic_.Display().players[logic_.ShownPlayer()];
    for (int b = 1; b <= BookCount; ++b) {
        const TPoint origin = layout_.bookCards[b];
        if (y < origin.y || y >= origin.y + SmallCardHeight) continue;
        const auto& cards = shown.books[b];
        for (size_t i = 0; i < cards.size(); ++i) {
            const int left = origin.x + cards[i].x;
            if (x >= left && x < left + SmallCardWidth) {
                book = b;
                index = static_cast<int>(i);
                return true;
            }
        }
    }
    return false;
}

// Returns the duel's slot number, not the drawn place, and 0 when no slot is hit. MouseDown relies
// on 0 counting as false.
int TCombatScene::SlotAt(int x, int y) const {
    for (int s = 1; s <= SlotCount; ++s) {
        if (layout_.slots[ViewSlot(s)].Contains(x, y)) return s;
    }
    return 0;
}

void TCombatScene::MouseAt(int x, int y) {
    {
        TLockGuard guard(lock_);
        int book = 0, index = -1;
        if (!BookCardAt(x, y, book, index)) book = 0, index = -1;
        // Also called when nothing is hit, with book 0 and index -1, so that the logic learns that
        // the mouse has left a card. SlotAt's 0 does the same for slots.
        logic_.HoverBookCard(book, index);
        logic_.HoverSlot(SlotAt(x, y));
    }
    Flush();
}

void TCombatScene::MouseDown(int x, int y) {
    {
        TLockGuard guard(lock_);
        try {
            int book = 0, index = -1;
            bool onBooks = false;
            // A click on a book's panel that misses its cards must not drop the selection, so the
            // panels are tested as a whole. The battlefield between the slots is treated alike.
            for (int b = 1; b <= BookCount; ++b)
                onBooks = onBooks || layout_.books[b].Contains(x, y);
            if (BookCardAt(x, y, book, index)) {
                logic_.ClickBookCard(book, index);
            } else if (const int slot = SlotAt(x, y)) {
                logic_.ClickSlot(slot);
            } else if (!onBooks && !layout_.battlefield.Contains(x, y)) {
                // Beside the board and the books: the chosen card is put back.
                logic_.CancelSelection();
            }
        } catch (const std::exception& e) {
            LogLineAlways("Combat: " + ExceptionMessage(e));
        }
    }
    Flush();
}

void TCombatScene::RightClick() {
    {
        TLockGuard guard(lock_);
        logic_.CancelSelection();
    }
    Flush();
}

void TCombatScene::Wheel(int x, int y, int delta) {
    TLockGuard guard(lock_);
    // The log lies elsewhere in an online duel, so the area to test depends on the mode.
    const TRect log = logic_.Setup().mode == dmOnline ? layout_.logOnline : layout_.log;
    if (log.Contains(x, y)) logic_.ScrollLog(delta);
}

// ---------------------------------------------------------------- events

void TCombatScene::OnEvent(const std::string& eventName, TEventTag tag) {
    try {
        std::string n = UpperCase(eventName);
        // The prefix is 10 characters long, so UI\Combat\Skip\Click becomes SKIP\CLICK. Events
        // raised under plain Combat keep their first part, which is why both forms appear in the
        // names below.
        if (StartsWithText(n, "UI\\COMBAT\\")) n = n.substr(10);
        if (n == "KEYDOWN") return;  // the keyboard handler's
        if (n == "OPTIONS\\CLICK") {
#ifdef ORV_COMBAT_HAS_OPTIONS
            ShowOptions();
#else
            LogLine("Combat: the options window is not in this build");
#endif
        } else if (n == "HELP\\CLICK") {
            orv::Signal("UI\\Help\\Show", 1);
        } else if (n == "MENU\\CLICK") {
            // The menu button only asks; the Leave further down is reached through the event that
            // the question raises on a yes.
            AskLeave();
        } else if (n == "COMBAT\\LEAVE") {
            Leave();
        } else if (n == "SKIP\\CLICK") {
            {
                // The inner block ends the lock before Flush, which must run without it.
                TLockGuard guard(lock_);
                logic_.Skip();
            }
            Flush();
        } else if (n == "UNDO\\CLICK") {
            {
                TLockGuard guard(lock_);
                logic_.UndoMove();
            }
            Flush();
        } else if (n == "COMBAT\\AFTERHINT") {
            OnAfterHint();
        } else if (n == "CHAT\\ENTER") {
            CloseChat(true);
        } else if (n == "CHAT\\ESCAPE") {
            CloseChat(false);
        } else if (n == "COMBAT\\SURRENDERED") {
            TLockGuard guard(lock_);
            // No Flush follows here, nor after the chat message and the timeout: what they queue
            // goes out with the next Process.
            logic_.OpponentSurrendered();
        } else if (n == "COMBAT\\CHATMSG") {
            std::string text;
            // Prefers a text that is still to be taken and falls back to the last known one, so
            // that an event without a waiting text still has something to show.
            if (!LobbyClient().TakeChatText(text)) text = LobbyClient().ChatText();
            TLockGuard guard(lock_);
            logic_.ChatMessage(text, static_cast<int>(tag));
        } else if (n == "COMBAT\\TIMEOUT") {
            TLockGuard guard(lock_);
            logic_.Timeout(static_cast<int>(tag));
        } else if (n == "COMBAT\\GAMEOVER") {
            // The duel is over (or the server ended it): no question.
            Leave();
        } else if (n == "COMBAT\\NEWDUEL") {
            {
                TLockGuard guard(lock_);
                logic_.NewDuel();
            }
            Flush();
        } else if (n == "COMBAT\\DEBUG\\TUTORIAL") {
            if (!DebugMode) return;
            TCampaignDuel campaign;
            campaign.mission = TutorialMission;
            // A tag of 2 asks for the rehearsal that is nearly over, any other tag for the full
            // one.
            StartCampaignDuel(RehearsalMissionOne(tag == 2), campaign, FindUIScene("MainMenu"));
        } else if (n == "COMBAT\\DEBUG\\VSCOMPUTER" || n == "COMBAT\\DEBUG\\HOTSEAT") {
            // Developers (and headless runs) start a duel without the menus.
            if (!DebugMode) return;
            TControlFile& ctl = GameControlFile();
            const TDuelSide player{ctl.ReadString("Player\\name", "Player"),
                                   ctl.ReadInt("Player\\avatar", 1)};
            if (n == "COMBAT\\DEBUG\\HOTSEAT") {
                StartHotSeatDuel({ctl.ReadString("Player\\name1", "Player-1"),
                                  ctl.ReadInt("Player\\avatar1", 1)},
                                 {ctl.ReadString("Player\\name2", "Player-2"),
                                  ctl.ReadInt("Player\\avatar2", 2)},
                                 FindUIScene("MainMenu"));
            } else {
                // A tag outside 1 to MaxComputerLevel, such as 0, plays at level 1.
                StartComputerDuel(player, tag >= 1 && tag <= MaxComputerLevel ? tag : 1,
                                  FindUIScene("MainMenu"));
            }
        }
    } catch (const std::exception& e) {
        LogLineAlways("Error in CEH: " + ExceptionMessage(e));
    }
}

void TCombatScene::OnKey(TEventTag tag) {
    try {
        // The reverse of onKey's packing: 556 gives scan code 44 (556 & 0xFF) and shift state 2
        // (556 >> 8).
        const uint8_t scan = static_cast<uint8_t>(tag & 0xFF);
        const uint8_t shift = static_cast<uint8_t>((tag >> 8) & 0xFF);
        // A hint's box leaves the keys to the duel; Enter and Escape close it as OK does.
        bool hint = false;
#ifdef ORV_COMBAT_HAS_MSGBOX
        hint = HintBoxShown();
#endif
        TBasicGame* host = GameHost();
        // Without a host there is nothing that could lie on top, so the duel takes the key itself.
        const TGameScene* top = host ? host->TopScene() : this;
#ifdef ORV_COMBAT_HAS_MSGBOX
        if (hint && top == MessageScene()) top = this;
#endif
        // Keys are queued, so another screen may have come up since the press; the key is then
        // dropped.
        if (top != this) return;
        if (hint && !chatOpen_ && !(shift & CtrlBit) &&
            (scan == ScanEscape || scan == ScanEnter || scan == ScanPadEnter)) {
            // Goes through the box's own button event instead of closing the box here, so the way
            // a hint ends stays the same for mouse and keyboard.
            orv::Signal("UI\\MsgBox\\Btn1\\Click", 0);
            return;
        }
        bool remote;
        {
            TLockGuard guard(lock_);
            remote = logic_.Setup().mode == dmOnline;
        }
        // While the chat is open the keys belong to the edit box, and only Enter and Escape mean
        // something here. This test must come before the Escape and undo handling below.
        if (chatOpen_) {
            if (scan == ScanEnter || scan == ScanPadEnter) CloseChat(true);
            if (scan == ScanEscape) CloseChat(false);
            return;
        }
        if (scan == ScanEscape && !(shift & CtrlBit)) {
            // Escape puts a chosen card back; with none chosen it asks to leave.
            bool dropped;
            {
                TLockGuard guard(lock_);
                dropped = logic_.CancelSelection();
            }
            if (!dropped) AskLeave();
            Flush();
            return;
        }
        // In an online duel every key that gets this far opens the chat, so the Ctrl keys below,
        // undo among them, work in local duels only.
        if (remote) {
            OpenChat();
            return;
        }
        if (!(shift & CtrlBit)) return;
        TLockGuard guard(lock_);
        // Ctrl+Z is open to every player, while the other Ctrl keys need DebugMode. After the undo
        // the switch finds no case for Z and does nothing more.
        if (scan == ScanZ) {
            logic_.UndoMove();
        } else if (!DebugMode) {
            return;
        }
        switch (scan) {
            case ScanP:
                logic_.SetAllPowers(13);
                break;
            case ScanW:
                // Needs Alt together with Ctrl, so Ctrl+W alone does not give up the duel.
                if (shift & AltBit) logic_.Surrender();
                break;
            case ScanT:
                LogLine("Combat: the search-tree view is not available");
                break;
            case ScanA:
                logic_.Undo();
                break;
            default:
                break;
        }
    } catch (const std::exception& e) {
        LogLineAlways("Error in CEH: " + ExceptionMessage(e));
    }
    Flush();
}

void TCombatScene::AskLeave() {
    std::string question;
    {
        TLockGuard guard(lock_);
        question = logic_.LeaveQuestion();
    }
    // An empty question is the logic's way of saying that the duel can be left without asking.
    if (question.empty()) {
        Leave();
        return;
    }
#ifdef ORV_COMBAT_HAS_MSGBOX
    // A hint's box gives way to the question (the box takes the question's text).
    if (HintBoxShown()) {
        TLockGuard guard(lock_);
        logic_.HintNotShown();
    }
    // A yes raises Combat\Leave, which comes back through OnEvent to Leave; a no raises nothing
    // and the duel goes on.
    AskYesNo(question, "Combat\\Leave", "");
#else
    LogLine("Combat: " + question + " (yes)");
    Leave();
#endif
}

void TCombatScene::Leave() {
    TDuelContext context;
    TDuelMode mode;
    {
        TLockGuard guard(lock_);
        logic_.Leaving();
        // Copied under the lock and used without it: context.leave may start another duel, and
        // that would overwrite context_ while it is being run.
        context = context_;
        mode = logic_.Setup().mode;
    }
    // Sends out what Leaving has queued before the lobby is entered again and the screen goes.
    Flush();
    CloseHintBox();
    CloseChat(false);
    if (mode == dmOnline) LobbyClient().EnterLobby();
    // A leave hook takes over the whole change of screen, so the default way below, menu music
    // included, is skipped.
    if (context.leave) {
        context.leave();
        return;
    }
    // Goes back to the scene the duel came from, or else to the main menu. If neither is there,
    // the duel is only frozen.
    TUIScene* to = context.from ? context.from : FindUIScene("MainMenu");
    if (MenuMusicDue() == 0) MenuMusicDue() = TickCount();
    if (to && to != this)
        StartTransition(*to, ScreenTransitionMs, *this);
    else
        SetStatus(SceneFrozen);
}

// ---------------------------------------------------------------- the chat

void TCombatScene::PlaceChatBox() {
    TRect box;
    {
        TLockGuard guard(lock_);
        box = layout_.chatBox;
    }
    TUILock ui;
    if (TUIControl* chat = FindControl("Combat\\Chat")) {
        chat->x = box.left;
        chat->y = box.top;
        chat->Resize(box.Width(), box.Height());
        // Visibility follows chatOpen_, so callers have to set that flag before they call this.
        chat->visible = chatOpen_;
    }
    if (TUIControl* buttons = FindControl("Combat\\Buttons")) {
        TLockGuard guard(lock_);
        buttons->x = layout_.buttons.left;
        buttons->y = layout_.buttons.top;
        if (const TUIControl* skip = FindControl("Combat\\Skip")) {
            // The skip button's position is relative to its parent, so the two are added: buttons
            // at 700, 900 and skip at 10, 5 with size 80 by 30 give the rectangle 710, 905, 790,
            // 935.
            const int32_t x = buttons->x + skip->x, y = buttons->y + skip->y;
            skipButton_ = {x, y, x + skip->width, y + skip->height};
        }
    }
}

void TCombatScene::OpenChat() {
    // Set first, because PlaceChatBox shows or hides the edit box by this flag.
    chatOpen_ = true;
    PlaceChatBox();
    TUILock ui;
    if (auto* chat = dynamic_cast<TUIEditBox*>(FindControl("Combat\\Chat"))) {
        chat->visible = chat->enabled = true;
        chat->SetFocus();
    }
}

// Empties and hides the edit box in any case, which lets Leave call it without knowing whether the
// chat was open. A line is sent only if send is set, the chat was open and the text is more than
// blanks; it goes out untrimmed.
void TCombatScene::CloseChat(bool send) {
    std::string text;
    {
        TUILock ui;
        if (auto* chat = dynamic_cast<TUIEditBox*>(FindControl("Combat\\Chat"))) {
            text = chat->text;
            chat->SetText("");
            chat->visible = false;
        }
        // The focus moves back only if the chat had been open, so closing a chat that was not open
        // takes it from nobody.
        if (chatOpen_ && control_) control_->SetFocus();
    }
    const bool wasOpen = chatOpen_;
    chatOpen_ = false;
    if (!send || !wasOpen || TrimText(text).empty()) return;
    {
        TLockGuard guard(lock_);
        logic_.SendChatLine(text);
    }
    Flush();
}

// ---------------------------------------------------------------- duel_start.h

TDuel& CurrentDuel() {
    // Without a screen this is the duel that the start functions below have put into spareDuel.
    if (TCombatScene* s = CombatScene()) return s->CurrentDuelRef();
    return spareDuel;
}

TBrain& CreateComputerOpponent(bool campaign) {
    // The screen lets go of the old opponent (its search stopped) before it goes.
    std::unique_ptr<TBrain> fresh;
    // With a screen the new brain is made inside ReplaceBrain, so the old one is no longer
    // searching when its successor is built.
    if (TCombatScene* s = CombatScene()) {
        s->ReplaceBrain([&] {
            fresh = MakeBrain(campaign);
            return fresh.get();
        });
    } else {
        fresh = MakeBrain(campaign);
    }
    // The old brain is destroyed here, after the logic has been given the new one. If MakeBrain
    // throws, this line is not reached and brain keeps the old opponent.
    brain = std::move(fresh);
    brainIsCampaign = campaign;
    return *brain;
}

// Is content with any brain, a campaign one too; callers that need the ordinary kind also check
// brainIsCampaign.
void EnsureComputerOpponent() {
    if (!brain) CreateComputerOpponent(false);
}

// Null before the first opponent is made. The pointer holds only until the next
// CreateComputerOpponent, which destroys the brain behind it.
TBrain* ComputerOpponent() {
    return brain.get();
}

void ResetCombatMusic() {
    TCombatLogic::MusicTrack() = -1;
}

// Any level other than 1 to 3 gets the last name, so an unexpected value still shows something.
// ComputerLevelPortrait splits the levels the same way, which keeps name and face together.
std::string ComputerLevelName(int level) {
    switch (level) {
        case 1:
            return "Novice Mage";
        case 2:
            return "Master Mage";
        case 3:
            return "Archmage";
        default:
            return "Grand Master";
    }
}

int32_t ComputerLevelPortrait(int level) {
    switch (level) {
        case 1:
            return 37;
        case 2:
            return 3;
        case 3:
            return 38;
        default:
            return 23;
    }
}

void StartComputerDuel(const TDuelSide& player, int level, TUIScene* from, TLeaveDuel leave) {
    // Clamped before anything uses it, since the level also becomes the controller of player 1: a
    // level of 0 would be played as 1.
    level = std::clamp(level, 1, MaxComputerLevel);
    TDuel duel;
    duel.Create();
    SetSide(duel.Players[0], player, HumanController);
    SetSide(duel.Players[1], {ComputerLevelName(level), ComputerLevelPortrait(level)}, level);
    // Every duel against the computer gets a fresh brain, whereas the hot-seat and online starts
    // keep an ordinary one that is already there.
    TBrain& opponent = CreateComputerOpponent(false);
    TDuelSetup setup;
    setup.mode = dmComputer;
    setup.autosavePath = AutosavePath();
    setup.undo = true;
    LogLine("Duel against the computer, level " + std::to_string(level));
    if (TCombatScene* s = CombatScene()) {
        // The empty braces leave out the hook for computer moves, and 1 is the battlefield.
        s->Begin(duel, setup, &opponent, {from, std::move(leave), {}, 1});
    } else {
        spareDuel = duel;
    }
}

void StartHotSeatDuel(const TDuelSide& first, const TDuelSide& second, TUIScene* from,
                      TLeaveDuel leave) {
    TDuel duel;
    duel.Create();
    SetSide(duel.Players[0], first, HumanController);
    SetSide(duel.Players[1], second, HumanController);
    EnsureComputerOpponent();
    // EnsureComputerOpponent may have found a brain left from the campaign; it is replaced by the
    // ordinary kind.
    if (brainIsCampaign) CreateComputerOpponent(false);
    TDuelSetup setup;
    setup.mode = dmHotSeat;
    setup.autosavePath = AutosavePath();
    setup.undo = true;
    LogLine("Hot-seat duel");
    if (TCombatScene* s = CombatScene()) {
        s->Begin(duel, setup, brain.get(), {from, std::move(leave), {}, 1});
    } else {
        spareDuel = duel;
    }
}

bool StartOnlineDuel(TUIScene* from, TLeaveDuel leave) {
    const std::optional<TOnlineDuel> online = LobbyClient().OnlineDuel();
    // Without a duel from the lobby nothing is touched, neither the brain nor the screen, and the
    // caller learns of it through false.
    if (!online) return false;
    EnsureComputerOpponent();
    if (brainIsCampaign) CreateComputerOpponent(false);
    // Neither an autosave path nor undo is set here, unlike in the other starts; both stay at the
    // defaults of TDuelSetup.
    TDuelSetup setup;
    setup.mode = dmOnline;
    setup.localPlayer = online->localPlayer;
    LogLine("Online duel, this side is player " + std::to_string(online->localPlayer));
    if (TCombatScene* s = CombatScene()) {
        s->Begin(online->duel, setup, brain.get(), {from, std::move(leave), {}, 1});
    } else {
        spareDuel = online->duel;
    }
    return true;
}

void StartCampaignDuel(const TDuel& duel, const TCampaignDuel& campaign, TUIScene* from) {
    // A campaign brain from the mission before is used again; only a missing or an ordinary one is
    // replaced.
    if (!brain || !brainIsCampaign) CreateComputerOpponent(true);
    TDuelSetup setup;
    setup.mode = dmCampaign;
    setup.mission = campaign.mission;
    setup.autosavePath = AutosavePath();
    setup.undo = SettingOn("Options\\UndoInCampaign", false);
    // Both conditions must hold, the tutorial's own mission and the tips setting, which counts as
    // on when it was never stored.
    setup.tutorial = campaign.mission == TutorialMission && SettingOn("Options\\ShowTips", true);
    LogLine("Campaign duel, mission " + std::to_string(campaign.mission));
    if (TCombatScene* s = CombatScene()) {
        s->Begin(duel, setup, brain.get(),
                 {from, campaign.leave, campaign.afterComputerMove, campaign.battlefield});
    } else {
        spareDuel = duel;
    }
}

// 0 means either that there is no screen or that its duel is not a campaign one.
int CampaignMission() {
    if (TCombatScene* s = CombatScene()) return s->Mission();
    return 0;
}

namespace {

// A duel of the autosave file that may be taken up again: undecided, player 0
// at this computer, player 1 here too or the computer at one of its levels,
// and not a campaign duel (only the campaign puts its hero on the board or
// gives hero abilities).
bool Continuable(const TDuel& duel) {
    const int32_t other = duel.Players[1].Controller;
    // A hero shows itself by its flags or by its card in slot 6 or 12; one of these signs is
    // enough to rule the duel out.
    const bool campaign =
        duel.HeroFlags != 0 || duel.Slots[6].Card == HeroCard || duel.Slots[12].Card == HeroCard;
    // A negative Winner means undecided. The controller of player 1 may be anything from
    // HumanController up to MaxComputerLevel, so that ContinueDuel can use it as a level. The
    // check of the whole record comes last, after the cheap tests.
    return duel.Winner < 0 && !campaign && duel.Players[0].Controller == HumanController &&
           other >= HumanController && other <= MaxComputerLevel && DuelRecordError(duel).empty();
}

}  // namespace

std::optional<TDuel> UnfinishedDuel() {
    const std::string path = AutosavePath();
    if (!FileExists(path)) return std::nullopt;
    const int records = TAutosave(path).RecordCount();
    // The last record that reads whole (a write cut short by a crash leaves
    // the one before it).
    for (int i = records - 1; i >= 0; --i) {
        TDuel duel;
        // Records lie at fixed distances, so record 2 starts at 2 * AutosaveStride. One that does
        // not load is passed over in favour of the one before it; with no records the loop does
        // not run.
        if (!LoadRecord(duel, path, i * AutosaveStride)) continue;
        // The newest readable record decides. Going further back after a finished duel would offer
        // an earlier position of that same duel, although it has been won or lost.
        if (!Continuable(duel)) return std::nullopt;
        return duel;
    }
    return std::nullopt;
}

bool ContinueDuel(const TDuel& duel, TUIScene* from, TLeaveDuel leave) {
    // Tested again here, so a duel from any source can be passed in; on false neither the brain
    // nor the screen has been changed.
    if (!Continuable(duel)) return false;
    // The saved controller tells the two modes apart: HumanController means hot seat, anything
    // else is the computer's level.
    const int32_t level = duel.Players[1].Controller;
    TDuelSetup setup;
    setup.autosavePath = AutosavePath();
    setup.undo = true;  // as in the duels the new-game window starts
    TBrain* opponent = nullptr;
    if (level == HumanController) {
        setup.mode = dmHotSeat;
        EnsureComputerOpponent();
        if (brainIsCampaign) CreateComputerOpponent(false);
        opponent = brain.get();
        LogLine("Hot-seat duel continued");
    } else {
        setup.mode = dmComputer;
        opponent = &CreateComputerOpponent(false);
        LogLine("Duel against the computer continued, level " + std::to_string(level));
    }
    if (TCombatScene* s = CombatScene()) {
        s->Begin(duel, setup, opponent, {from, std::move(leave), {}, 1});
    } else {
        spareDuel = duel;
    }
    return true;
}

void ForgetUnfinishedDuel() {
    const std::string path = AutosavePath();
    std::error_code ec;
    // remove returns false without an error when there was no file, and that counts as done. Only
    // a real failure, with ec set, reaches the log line.
    if (std::filesystem::remove(ResolvePath(path), ec) || !ec) return;
    LogLine("Cannot delete " + path + ": " + ec.message());
}

// The constructor registers the scene for CombatScene() and the destructor takes it out again, so
// whoever owns the returned pointer decides how long the screen can be found.
std::unique_ptr<TGameScene> MakeCombatScene() {
    return std::make_unique<TCombatScene>();
}

}  // namespace orv
