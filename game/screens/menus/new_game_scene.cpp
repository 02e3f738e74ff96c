/*
 * Runs the new-game window, from its slide-in to the start of a campaign, duel or login.
 * ShowNewGame reads the settings and the hero files and presses the button of the last mode; after
 * that OnEvent receives the queued signals and passes them to the methods that change the state.
 * UpdateControls derives the visible and enabled controls from that state, and Render draws the
 * pictures around them. Questions to the player do not block: the answer returns as another
 * signal, and the pending fields carry the hero or file between the two. Lists and pending fields
 * are guarded by the UI lock, which is released before hero files are touched.
 */
#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <mutex>

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/core/text_utils.h"
#include "engine/events/event_manager.h"
#include "engine/host/basic_game.h"
#include "engine/render/dx_painter.h"
#include "engine/render/fonts/font_slots.h"
#include "engine/render/text_align.h"
#include "engine/script/command_processor.h"
#include "engine/ui/button.h"
#include "engine/ui/control_tree.h"
#include "engine/ui/edit_box.h"
#include "engine/ui/hint.h"
#include "engine/ui/ui_draw.h"
#include "engine/ui/ui_lock.h"
#include "engine/ui/ui_state.h"
#include "game/lobby/lobby_client.h"
#include "game/screens/common/portraits.h"
#include "game/screens/menus/menu_scenes.h"
#include "game/screens/menus/play_links.h"
#include "game/screens/msgbox/message_scene.h"
#include "game/startup/globals.h"

namespace orv {
namespace {

constexpr int32_t Width = 1024, Height = 550, NewGameZOrder = 20;
constexpr int32_t RaisedBy = 80;  // the window stands this much above the middle
constexpr TColor SelectedColor = 0x50401000, NameColor = 0xF0201000, HoverColor = 0xF0800000;
// The level's name stands on the dark name plate of the portrait frame, in
// the colour of the name boxes beside it.
constexpr TColor LevelNameColor = 0xFFF0E6C8;
// Rows count from 1, so hero k is written at 281 + 22k below the window's top: 303 for the first,
// 325 for the second. MouseMoved inverts the same formula, so drawing and hit test must change
// together.
constexpr int32_t HeroRow = 22, HeroTop = 281;
constexpr int64_t VkEscape = 27;
constexpr int64_t LoginTimeLimitSeconds = 15;

std::atomic<TNewGameScene*> theWindow{nullptr};

struct TModeButton {
    int mode;
    const char* name;   // the control
    const char* event;  // its click, after "UI\NewGame\" in upper case
    const char* cover;  // the control over it that shows the hint while it is locked
};
// PressModeButton indexes this table with mode - 1, so the rows must stay in the order of
// TPlayMode. The campaign is never locked and therefore has no cover.
constexpr TModeButton ModeButtons[] = {
    {PlayCampaign, "NewGame\\Scenario", "SCENARIO\\CLICK", ""},
    {PlayInternet, "NewGame\\Internet", "INTERNET\\CLICK", "NewGame\\InternetLock"},
    {PlayComputer, "NewGame\\AI", "AI\\CLICK", "NewGame\\AILock"},
    {PlayHotSeat, "NewGame\\HotSeat", "HOTSEAT\\CLICK", "NewGame\\HotSeatLock"},
};

// Takes the result of UnlockedModes, not the raw "Unlocked" setting. Mode 3 tests bit 1 << 2,
// which is 4, the bit given there for the computer mode.
bool ModeOpen(int mode, int unlocked) {
    return mode == PlayCampaign || (unlocked & (1 << (mode - 1))) != 0;
}

// Null when the control is missing or is no edit box. Callers hold the UI lock while they use the
// pointer.
TUIEditBox* Edit(const char* name) {
    return dynamic_cast<TUIEditBox*>(FindControl(name));
}

std::string EditText(const char* name) {
    TUILock lock;
    TUIEditBox* e = Edit(name);
    return e ? e->text : "";
}

void SetEditText(const char* name, const std::string& text) {
    TUILock lock;
    if (TUIEditBox* e = Edit(name)) e->SetText(text);
}

// Takes no lock itself; UpdateControls holds the UI lock around its calls.
void ShowControl(const char* name, bool visible) {
    if (TUIControl* c = FindControl(name)) c->visible = visible;
}

// Steps around a list numbered from 1: with 10 portraits, 0 becomes 10 and 11 becomes 1. Stored
// values far out of range also land on an end. With a count of 0 the value is returned as it came.
int Wrap(int value, int count) {
    if (count <= 0) return value;
    return value < 1 ? count : value > count ? 1 : value;
}

// Null while the control file is not open; ShowNewGame then falls back to its defaults.
TControlFile* Settings() {
    return GameControlFileOpen() ? &GameControlFile() : nullptr;
}

// The login of the Internet mode, on the worker "loginproc".
std::mutex loginLock;  // guards loginName, loginPassword
std::string loginName, loginPassword;
// Set by Play before the task starts and cleared at the task's end, so a second Enter or click
// cannot start another login or overwrite the strings in use.
std::atomic<bool> loggingIn{false};

int32_t LoginTask(intptr_t, const TAsyncStop&) {
    std::string name, password;
    {
        std::lock_guard guard(loginLock);
        name = loginName;
        // The swap leaves the shared password empty once the task has taken it; the name stays
        // until the next login.
        password.swap(loginPassword);
    }
    try {
        LobbyClient().Login(name, password);
    } catch (const std::exception& e) {
        LogLineAlways("Login: " + ExceptionMessage(e));
        ShowMessage(ExceptionMessage(e));
    }
    // Reached after success and after a reported failure alike. If it stayed set, Play would
    // ignore later logins. The window itself leaves on the "Logged" signal, not here.
    loggingIn = false;
    return 0;
}

}  // namespace

// One matching bit is enough to open a mode. For example 0x104 gives 2 | 4 = 6: Internet and
// computer are open, hot seat is not.
int UnlockedModes(int32_t unlocked) {
    int modes = 0;
    if (unlocked & InternetUnlockBits) modes |= 2;
    if (unlocked & ComputerUnlockBits) modes |= 4;
    if (unlocked & HotSeatUnlockBits) modes |= 8;
    return modes;
}

TNewGameScene::TNewGameScene() : TWindowScene("NewGame", Width, Height, NewGameZOrder) {
    SetMouseMask("images\\NewGame\\mask.bmp", 1);
    {
        TUILock lock;
        // OnEvent handles the window's own key, mouse move and mouse button signals, so the window
        // is set to send them all.
        Window()->sendSignals = SignalsAll;
    }
    AddEventHandler(
        "UI\\NewGame", [this](const std::string& name, TEventTag tag) { OnEvent(name, tag); },
        EventQueued, this);
    base_ = LoadPicture("images\\NewGame\\base");
    overlay_ = LoadPicture("images\\NewGame\\overlay2");
    portraitBase_ = LoadPicture("images\\NewGame\\p_base");
    portraitOver_ = LoadPicture("images\\NewGame\\p_ovr");
    versus_ = LoadPicture("images\\NewGame\\vs");
    inputField_ = LoadPicture("images\\NewGame\\inputField");
    loginLabels_ = LoadPicture("images\\NewGame\\LoginPwd_label");
    heroList_ = LoadPicture("images\\NewGame\\hero_list");
    newHero_ = LoadPicture("images\\NewGame\\new_hero");
    lock_ = LoadPicture("images\\NewGame\\lock");
    // The end box of a duel was answered: its autosave is no duel to take up again.
    auto over = [](const std::string&, TEventTag) { newgame::DuelOver(); };
    AddEventHandler("COMBAT\\GAMEOVER", over, EventQueued, this);
    AddEventHandler("COMBAT\\NEWDUEL", over, EventQueued, this);
    // The lookups by name below need the controls this script makes, so they must come after it.
    RunScriptFile("Scripts\\InitNewGame2.txt");
    TUILock lock;
    // The first edit box the script made took the focus; the window is hidden.
    if (UI().focusedControl && GetRoot(UI().focusedControl) == Window()) SetFocusedControl(nullptr);
    for (const char* name :
         {"NewGame\\PlrName", "NewGame\\Name", "NewGame\\Name1", "NewGame\\Name2"}) {
        if (TUIEditBox* e = Edit(name)) e->maxLength = NewGameNameLength;
    }
    // The password box raises no key or change events of its own (they would
    // carry what is typed); Enter still logs in.
    if (TUIEditBox* e = Edit("NewGame\\Password")) {
        e->password = true;
        e->sendSignals = SignalsMajor;
    }
    // A disabled button shows no hint; while a mode is locked, a control of
    // the same place over it (drawing nothing) shows the hint instead.
    for (const TModeButton& m : ModeButtons) {
        TUIControl* button = FindControl(m.name);
        if (!button) continue;
        // UpdateControls overwrites the hint of a locked button. This copy is what it puts back
        // when the mode is open.
        scriptHints_.emplace_back(m.name, button->hint);
        if (!*m.cover) continue;
        auto* cover =
            NewControl<TUIControl>(button->x, button->y, button->width, button->height, Window());
        cover->name = m.cover;
        cover->hint = LockedModeHint;
        cover->order = button->order + 1;
        cover->visible = false;
    }
    // Set last, so NewGameScene and ShowNewGame never reach a window that is still being built.
    theWindow = this;
}

TNewGameScene::~TNewGameScene() {
    TNewGameScene* self = this;
    // Clears the pointer only if it still names this object, so a newer window stays registered.
    theWindow.compare_exchange_strong(self, nullptr);
    RemoveEventHandlers(this);
}

std::vector<THeroEntry> TNewGameScene::Heroes() const {
    TUILock lock;
    // A copy, so callers can walk the list without holding the lock.
    return heroes_;
}

void TNewGameScene::ShowNewGame() {
    if (slide_ != 0 || activated) return;
    Signal("Sound\\Play\\WndShow", 0);
    LogLine("NewGame: show");
    PlaceWindow((ScreenWidth() - Width) / 2, -Height);
    // The start time is stored before the direction. The frame thread tests slide_ first, and with
    // the order reversed it could measure the new slide from an old start.
    slideStart_ = TickCount();
    slide_ = 1;
    SetStatus(SceneActive);
    UpdateSlide(TickCount());
    const TControlFile* ctl = Settings();
    // Must be set before the mode is checked below and before UpdateControls, since both ask
    // ModeOpen about it.
    unlocked_ = UnlockedModes(ctl ? ctl->ReadInt("Unlocked", 0) : 0);
    LoadHeroes();
    const int count = PortraitCount();
    avatar_ = Wrap(ctl ? ctl->ReadInt("Player\\avatar", 1) : 1, count);
    avatar1_ = Wrap(ctl ? ctl->ReadInt("Player\\avatar1", 1) : 1, count);
    avatar2_ = Wrap(ctl ? ctl->ReadInt("Player\\avatar2", 2) : 2, count);
    aiLevel_ = std::clamp(ctl ? ctl->ReadInt("Player\\aiLevel", 1) : 1, 1, ComputerLevels);
    // Drops a portrait slide left from the last time the window was open.
    sides_[0] = sides_[1] = {};
    SetEditText("NewGame\\Name", ctl ? ctl->ReadString("Player\\name", "Player") : "Player");
    SetEditText("NewGame\\Name1", ctl ? ctl->ReadString("Player\\name1", "Player-1") : "Player-1");
    SetEditText("NewGame\\Name2", ctl ? ctl->ReadString("Player\\name2", "Player-2") : "Player-2");
    SetEditText("NewGame\\Login", ctl ? ctl->ReadString("Player\\LastLogin", "") : "");
    int mode = ctl ? ctl->ReadInt("Player\\GameMode", PlayCampaign) : PlayCampaign;
    // A way to play that is not (or no longer) open starts on the campaign.
    if (mode < PlayCampaign || mode > PlayHotSeat || !ModeOpen(mode, unlocked_))
        mode = PlayCampaign;
    // The click returns through the queued handler, and SetMode then takes the mode.
    // UpdateControls is still called here, so the locks and the hero list just read take effect
    // without waiting for it.
    PressModeButton(mode);
    UpdateControls();
    OfferUnfinishedDuel();
}

void TNewGameScene::OfferUnfinishedDuel() {
    if (continueOffered_) return;
    const std::optional<newgame::TUnfinishedDuel> duel = newgame::FindUnfinishedDuel();
    if (!duel || !ModeOpen(duel->hotSeat ? PlayHotSeat : PlayComputer, unlocked_)) return;
    // Set only when the question is really put. With no duel found, or with its mode locked, the
    // next opening of the window looks again.
    continueOffered_ = true;
    AskYesNo("Your last duel was not finished:~" + duel->player + " against " + duel->opponent +
                 "~Continue it?",
             "UI\\NewGame\\ContinueDuel", "UI\\NewGame\\DropDuel");
}

void TNewGameScene::LoadHeroes() {
    // The files are read before the lock is taken, so drawing does not wait for the disk.
    std::vector<THeroEntry> heroes = newgame::LoadHeroList();
    TUILock lock;
    heroes_ = std::move(heroes);
    // selected_ is a position counted from 1, with 0 for none. An earlier choice is kept while the
    // list is still long enough.
    if (selected_ > static_cast<int>(heroes_.size())) selected_ = 0;
    hovered_ = 0;
}

// The mode must be 1 to 4, as it indexes the table. The lock ends before the signal is raised. For
// the computer mode the signal is "UI\NewGame\AI\Click", which OnEvent cuts to "AI\CLICK" and
// finds in the table.
void TNewGameScene::PressModeButton(int mode, bool click) {
    const TModeButton& m = ModeButtons[mode - 1];
    {
        TUILock lock;
        for (const TModeButton& other : ModeButtons) {
            if (auto* b = dynamic_cast<TUIButton*>(FindControl(other.name)))
                b->pressed = &other == &m;
        }
    }
    // As a click of the button: the handler takes the mode.
    if (click) Signal(std::string("UI\\") + m.name + "\\Click", 1);
}

void TNewGameScene::SetMode(int mode) {
    // A locked way to play is not taken, whoever raised its click.
    if (!ModeOpen(mode, unlocked_)) {
        // Gives the pressed look back to the current mode's button. Passing false raises no click,
        // so this does not lead back into SetMode.
        PressModeButton(mode_, false);
        return;
    }
    mode_ = mode;
    UpdateControls();
    WriteGameSetting("Player\\GameMode", mode);
    SaveGameSettings();
    if (mode == PlayInternet) {
        TUILock lock;
        TUIEditBox* login = Edit("NewGame\\Login");
        TUIEditBox* password = Edit("NewGame\\Password");
        // With a login already filled in, the password is what remains to be typed; otherwise the
        // login box comes first.
        if (login && !login->text.empty() && password)
            password->SetFocus();
        else if (login)
            login->SetFocus();
    }
}

// Works everything out anew from mode_, selected_, aiLevel_ and unlocked_, so it can be called at
// any time. Code that changes one of these has to call it, or the controls keep showing the old
// state.
void TNewGameScene::UpdateControls() {
    TUILock lock;
    const int mode = mode_;
    const bool computer = mode == PlayComputer, hotSeat = mode == PlayHotSeat;
    ShowControl("NewGame\\CreateHero", mode == PlayCampaign);
    ShowControl("NewGame\\PlrName", mode == PlayCampaign);
    if (TUIControl* del = FindControl("NewGame\\DeleteHero")) {
        del->visible = mode == PlayCampaign && selected_ > 0;
        // Keeps the delete button beside the selected row: 301 for the first hero and 323 for the
        // second, with the same 22 per row as the list.
        del->y = selected_ * HeroRow + 279;
    }
    for (const char* name : {"NewGame\\CreateAccount", "NewGame\\Login", "NewGame\\Password"})
        ShowControl(name, mode == PlayInternet);
    for (const char* name :
         {"NewGame\\Left1", "NewGame\\Left2", "NewGame\\Right1", "NewGame\\Right2"})
        ShowControl(name, computer || hotSeat);
    // The computer's level stops at its ends: the arrow that would pass one is off.
    const int level = aiLevel_;
    if (TUIControl* left = FindControl("NewGame\\Left2")) left->enabled = !computer || level > 1;
    if (TUIControl* right = FindControl("NewGame\\Right2"))
        right->enabled = !computer || level < ComputerLevels;
    ShowControl("NewGame\\Name", computer);
    ShowControl("NewGame\\Name1", hotSeat);
    ShowControl("NewGame\\Name2", hotSeat);
    const int unlocked = unlocked_;
    for (const TModeButton& m : ModeButtons) {
        TUIControl* button = FindControl(m.name);
        if (!button) continue;
        const bool open = ModeOpen(m.mode, unlocked);
        button->enabled = open;
        std::string own;
        for (const auto& [name, hint] : scriptHints_) {
            if (name == m.name) own = hint;
        }
        button->hint = open ? own : LockedModeHint;
        if (*m.cover) ShowControl(m.cover, !open);
    }
}

void TNewGameScene::OnEvent(const std::string& name, int64_t tag) {
    // "UI\NewGame\" is 11 characters, and the min keeps substr from throwing on a shorter name.
    // The combat signals have handlers of their own and do not pass through here.
    const std::string what = UpperCase(name.substr(std::min<size_t>(name.size(), 11)));
    if (what == "KEYDOWN") {
        if (tag == VkEscape) Close();
    } else if (what == "MSMOVE") {
        MouseMoved();
    } else if (what == "MSBTNDOWN") {
        MouseDown();
    } else if (what == "LEFT1\\CLICK") {
        LeftSide(-1);
    } else if (what == "RIGHT1\\CLICK") {
        LeftSide(1);
    } else if (what == "LEFT2\\CLICK") {
        RightSide(-1);
    } else if (what == "RIGHT2\\CLICK") {
        RightSide(1);
    } else if (what == "CREATEHERO\\CLICK" || what == "PLRNAME\\ENTER") {
        CreateHero();
    } else if (what == "REPLACEHERO") {
        AskDifficulty();
    } else if (what == "CREATEHERO2") {
        // The tag carries the chosen difficulty.
        FinishHero(static_cast<int>(tag));
    } else if (what == "DELETEHERO\\CLICK") {
        AskDeleteHero();
    } else if (what == "DELETEHERO2") {
        DeleteHero();
    } else if (what == "CONTINUEDUEL") {
        ContinueDuel();
    } else if (what == "DROPDUEL") {
        newgame::ForgetUnfinishedDuel();
    } else if (what == "CREATEACCOUNT\\CLICK") {
        newgame::ShowNewAccount();
    } else if (what == "CLOSE\\CLICK") {
        Close();
    } else if (what == "PLAY\\CLICK" || what == "PASSWORD\\ENTER") {
        Play();
    } else if (what == "LOGGED") {
        // The password is wiped from its box before the window slides away, so it is not there
        // when the window opens again.
        SetEditText("NewGame\\Password", "");
        StartSlideOut();
        newgame::ShowLobbyFromMenu();
    } else {
        for (const TModeButton& m : ModeButtons) {
            if (what == m.event) SetMode(m.mode);
        }
    }
}

void TNewGameScene::MouseMoved() {
    TUILock lock;
    const TRect r = WindowRect();
    const int mx = UI().curMouseX, my = UI().curMouseY;
    int hovered = 0;
    if (mx >= r.left + 375 && mx <= r.left + 620 && my >= r.top + 300 && my <= r.top + 450) {
        // At 303 below the top, 22 / 22 gives row 1; at 324, 43 / 22 is still 1; at 325 it is 2.
        // From 300 to 302 the result is 0, and below the last hero k exceeds the list, so neither
        // hovers anything.
        const int k = (my - r.top - HeroTop) / HeroRow;
        if (k >= 1 && k <= static_cast<int>(heroes_.size())) hovered = k;
    }
    hovered_ = hovered;
}

void TNewGameScene::MouseDown() {
    // The hovered row is computed again from the present mouse position, so the click does not act
    // on an older one. A click outside the rows keeps the selection.
    MouseMoved();
    const int hero = hovered_;
    if (hero > 0) {
        const int64_t now = TickCount();
        // Both clicks must hit the hero that is already selected. A quick click on a second hero
        // only selects it.
        if (hero == selected_ && now - lastClick_ < HeroDoubleClickMs)
            Signal("UI\\NewGame\\Play\\Click", 0);  // a double click plays
        selected_ = hero;
        lastClick_ = now;
    }
    UpdateControls();
}

void TNewGameScene::StartSideSlide(int side, int direction, int previous) {
    TUILock lock;
    sides_[side] = {direction, previous, TickCount()};
}

// The arrows change avatar1_ in the hot seat mode and avatar_ otherwise. The slide is started
// first because it needs the old portrait. Its direction is -step: a step forward moves the old
// face left and brings the new one in from the right.
void TNewGameScene::LeftSide(int step) {
    const int count = PortraitCount();
    std::atomic<int>& portrait = mode_ == PlayHotSeat ? avatar1_ : avatar_;
    StartSideSlide(0, -step, portrait);
    portrait = Wrap(portrait + step, count);
    WriteGameSetting("Player\\avatar", static_cast<int32_t>(avatar_));
    WriteGameSetting("Player\\avatar1", static_cast<int32_t>(avatar1_));
}

void TNewGameScene::RightSide(int step) {
    if (mode_ == PlayComputer) {
        const int level = aiLevel_ + step;
        if (level < 1 || level > ComputerLevels) return;  // nothing at the ends
        // Slides from the face of the old level, so this must come before aiLevel_ changes.
        StartSideSlide(1, -step, ComputerLevelFace(aiLevel_));
        aiLevel_ = level;
        UpdateControls();
    } else {
        StartSideSlide(1, -step, avatar2_);
        avatar2_ = Wrap(avatar2_ + step, PortraitCount());
    }
    WriteGameSetting("Player\\AIlevel", static_cast<int32_t>(aiLevel_));
    WriteGameSetting("Player\\avatar2", static_cast<int32_t>(avatar2_));
}

// Checks the limit and the name, then leaves the hero in pendingHero_ while the questions are
// open. Nothing is written to disk until FinishHero receives a difficulty.
void TNewGameScene::CreateHero() {
    if (Heroes().size() >= MaxNewGameHeroes) {
        ShowMessage(
            "Sorry! You can create up to 6 characters. Please delete an old character before "
            "creating new one.");
        return;
    }
    const std::string name = EditText("NewGame\\PlrName").substr(0, 23);
    if (!IsValidHeroName(name)) {
        ShowMessage(
            "Sorry! You entered invalid character name.~Name can contain only letters, digits, "
            "dash or underscore symbols.");
        return;
    }
    {
        TUILock lock;
        pendingHero_ = name;
        // Clears what an abandoned attempt left, so an earlier consent to replace a file cannot
        // carry over to this hero.
        pendingFile_ = replaceFile_ = 0;
        difficultyAsked_ = false;
    }
    if (newgame::FreeHeroFile() > 0) {
        AskDifficulty();
        return;
    }
    // Fewer than six heroes load, yet all six files exist: one is damaged. Its
    // number is given to the new hero only when the player agrees.
    const int damaged = newgame::DamagedHeroFile();
    if (damaged == 0) {
        ShowMessage("Sorry! The character could not be saved.");
        return;
    }
    {
        TUILock lock;
        // Only an offer so far. AskDifficulty moves it to pendingFile_ when the player says yes,
        // and FinishHero looks at pendingFile_ alone.
        replaceFile_ = damaged;
    }
    LogLine("NewGame: hero file " + std::to_string(damaged) + " does not load");
    AskYesNo("A character file is damaged and unreadable.~Replace it with " + name + "?",
             "UI\\NewGame\\ReplaceHero", "");
}

void TNewGameScene::AskDifficulty() {
    {
        TUILock lock;
        // An answer with no hero waiting is dropped, for instance a repeated one after the hero
        // was made.
        if (pendingHero_.empty()) return;
        // After the question about a damaged file: the player agreed to give it up.
        pendingFile_ = replaceFile_;
        replaceFile_ = 0;
        difficultyAsked_ = true;
    }
    SetEditText("NewGame\\PlrName", "");
    ShowDifficulty();
}

void TNewGameScene::FinishHero(int difficulty) {
    std::string name;
    int file = 0;
    bool asked = false;
    {
        TUILock lock;
        // The swap empties pendingHero_, so one answer makes at most one hero. Everything is taken
        // in one locked step, and the file work below runs without the lock.
        name.swap(pendingHero_);
        file = pendingFile_;
        asked = difficultyAsked_;
        pendingFile_ = replaceFile_ = 0;
        difficultyAsked_ = false;
    }
    // Only the answer of the difficulty window asked for this hero makes it;
    // difficulty 0: the window was left without a choice.
    if (name.empty() || !asked || (difficulty != 1 && difficulty != 2)) return;
    // The first free file now; the damaged file only when the player agreed
    // to give it up, and only while it still does not load.
    int slot = newgame::FreeHeroFile();
    if (slot == 0 && file > 0 && newgame::DamagedHeroFile() == file) slot = file;
    const std::optional<THeroEntry> hero =
        slot > 0 ? newgame::CreateHeroFile(name, difficulty, slot) : std::nullopt;
    if (!hero) {
        ShowMessage("Sorry! The character could not be saved.");
        return;
    }
    {
        TUILock lock;
        heroes_.push_back(*hero);
        // The new hero stands last in the list, so the list's size is its position and it becomes
        // the selected one.
        selected_ = static_cast<int>(heroes_.size());
    }
    UpdateControls();
}

void TNewGameScene::AskDeleteHero() {
    THeroEntry hero;
    {
        TUILock lock;
        if (selected_ < 1 || selected_ > static_cast<int>(heroes_.size())) return;
        hero = heroes_[selected_ - 1];
        // The file number is remembered, not the list position: the selection may change while the
        // question is open.
        pendingDelete_ = hero.slot;
    }
    AskYesNo("Delete the character " + hero.name + "?~All progress in the campaign will be lost.",
             "UI\\NewGame\\DeleteHero2", "");
}

void TNewGameScene::DeleteHero() {
    int slot = 0;
    {
        TUILock lock;
        // Takes the number and leaves 0, so a second answer deletes nothing.
        std::swap(slot, pendingDelete_);
        auto it = std::find_if(heroes_.begin(), heroes_.end(),
                               [slot](const THeroEntry& h) { return h.slot == slot; });
        if (slot == 0 || it == heroes_.end()) return;
    }
    newgame::DeleteHeroFile(slot);
    {
        TUILock lock;
        // The list may have changed while the lock was released for the file, so the hero is
        // looked up again by file number instead of through the old iterator.
        std::erase_if(heroes_, [slot](const THeroEntry& h) { return h.slot == slot; });
        // With three heroes, deleting the third selects the second. Deleting the first leaves
        // position 1, now the next hero. Deleting the only one gives 0, no selection.
        if (selected_ > static_cast<int>(heroes_.size()))
            selected_ = static_cast<int>(heroes_.size());
        hovered_ = 0;
    }
    UpdateControls();
}

void TNewGameScene::ContinueDuel() {
    if (!activated) return;
    // The window slides out only once the duel has been taken up; after a failure it stays, so
    // another way to play can be chosen.
    if (!newgame::ContinueUnfinishedDuel()) {
        ShowMessage("Sorry! The duel can no longer be continued.");
        return;
    }
    StartSlideOut();
}

void TNewGameScene::Close() {
    if (slide_ != 0 || !activated) return;
    StartSlideOut();
    SaveGameSettings();
}

// The scene stays active during the slide; UpdateSlide freezes it at the end. As in ShowNewGame,
// the start time is stored before the direction.
void TNewGameScene::StartSlideOut() {
    if (!activated) return;
    Signal("Sound\\Play\\WndClose", 0);
    slideStart_ = TickCount();
    slide_ = -1;
}

void TNewGameScene::SaveSettings() {
    WriteGameSetting("Player\\name", EditText("NewGame\\Name"));
    WriteGameSetting("Player\\name1", EditText("NewGame\\Name1"));
    WriteGameSetting("Player\\name2", EditText("NewGame\\Name2"));
    SaveGameSettings();
}

void TNewGameScene::Play() {
    // The names are saved even when the rest is skipped because the window is sliding or closed.
    SaveSettings();
    if (slide_ != 0 || !activated) return;
    switch (mode_) {
        case PlayCampaign: {
            THeroEntry hero;
            {
                TUILock lock;
                if (selected_ >= 1 && selected_ <= static_cast<int>(heroes_.size()))
                    hero = heroes_[selected_ - 1];
            }
            // An entry left at its default has slot 0, which means that no hero is selected.
            if (hero.slot == 0) {
                ShowMessage("Please select a character!");
                return;
            }
            StartSlideOut();
            newgame::StartCampaignGame(hero.slot);
            break;
        }
        case PlayInternet: {
            if (loggingIn.exchange(true)) return;  // a login is on its way
            newgame::CreateStandardOpponent();
            {
                // The task is started with 0 as its argument, so the texts travel through these
                // guarded strings. EditText takes the UI lock while loginLock is held; code
                // needing both must keep this order to avoid a deadlock.
                std::lock_guard guard(loginLock);
                loginName = EditText("NewGame\\Login");
                loginPassword = EditText("NewGame\\Password");
            }
            TBasicGame* host = GameHost();
            if (!host) {
                // No task will run to clear the flag, so it is released here.
                loggingIn = false;
                LogLineAlways("NewGame: no game host to log in from");
                return;
            }
            host->RunAsync(LoginTask, 0, "loginproc", LoginTimeLimitSeconds);
            break;
        }
        case PlayComputer:
            StartSlideOut();
            newgame::StartComputerGame({EditText("NewGame\\Name").substr(0, 23), avatar_},
                                       aiLevel_);
            break;
        case PlayHotSeat:
            StartSlideOut();
            newgame::StartHotSeatGame({EditText("NewGame\\Name1").substr(0, 23), avatar1_},
                                      {EditText("NewGame\\Name2").substr(0, 23), avatar2_});
            break;
    }
}

// The position follows from the time alone, so calling this from both Process and Render does no
// harm. a is the distance above the resting place. On a screen 768 high the window rests at 109 -
// 80 = 29.
void TNewGameScene::UpdateSlide(int64_t now) {
    const int state = slide_;
    const int64_t elapsed = now - slideStart_;
    int32_t a = 0;
    if (state == 1) {
        if (elapsed >= NewGameSlideInMs) {
            slide_ = 0;
        } else {
            const double t = (NewGameSlideInMs - elapsed) / static_cast<double>(NewGameSlideInMs);
            // At the start t is 1 and a is 480. It passes 0 at t = 0.2, reaches -6 at t = 0.1, a
            // little below the resting place, and settles back to 0.
            a = static_cast<int32_t>(std::lround(((t - 0.1) * (t - 0.1) - 0.01) * 600));
        }
    } else if (state == -1) {
        if (elapsed >= NewGameSlideOutMs) {
            slide_ = 0;
            a = 0;
            SetStatus(SceneFrozen);
        } else {
            const double t = elapsed / static_cast<double>(NewGameSlideOutMs);
            // Speeds up on the way out: 150 after 250 ms, nearly 600 at the end.
            a = static_cast<int32_t>(std::lround(t * t * 600));
        }
    }
    // a is 0 here, so going on would put the window back in its resting place just as it is
    // frozen.
    if (state == -1 && slide_ == 0) return;  // frozen where it was
    const TRect r = WindowRect();
    PlaceWindow(r.left, (ScreenHeight() - Height) / 2 - a - RaisedBy);
}

int32_t TNewGameScene::Process() {
    if (slide_ != 0) UpdateSlide(TickCount());
    return TWindowScene::Process();
}

void TNewGameScene::Render() {
    if (slide_ != 0) UpdateSlide(TickCount());
    TDXPainter8* p = UIPainter();
    if (!p) {
        TWindowScene::Render();
        return;
    }
    const TRect r = WindowRect();
    const int32_t x = r.left, y = r.top;
    const int mode = mode_;
    DrawPicture(*p, base_, x, y);
    if (mode == PlayCampaign) {
        DrawPicture(*p, newHero_, x + 257, y + 232);
        DrawPicture(*p, heroList_, x + 362, y + 286);
        std::vector<THeroEntry> heroes = Heroes();
        const int selected = selected_, hovered = hovered_;
        if (selected > 0) {
            // The bar covers 21 of the 22 pixels of a row; for the first hero it runs from 304 to
            // 325.
            p->FillRect(x + 371, y + selected * HeroRow + 282, x + 655,
                        y + selected * HeroRow + 303, SelectedColor);
        }
        if (MediumFont.font > 0) {
            p->SetClipping({x + 380, y + 300, x + 654, y + 520});
            p->SetFont(MediumFont.font);
            for (int i = 1; i <= static_cast<int>(heroes.size()); ++i) {
                p->TextOut(x + 385, y + i * HeroRow + HeroTop,
                           i == hovered ? HoverColor : NameColor, heroes[i - 1].name, AlignLeft, 0);
            }
            p->RestoreClipping();
        }
    }
    if (mode == PlayComputer || mode == PlayHotSeat) {
        // Copied under the lock, so the direction, previous face and start time belong to the same
        // slide.
        TSideSlide sides[2];
        {
            TUILock lock;
            sides[0] = sides_[0];
            sides[1] = sides_[1];
        }
        const int left = mode == PlayComputer ? avatar_.load() : avatar1_.load();
        const int right = mode == PlayComputer ? ComputerLevelFace(aiLevel_) : avatar2_.load();
        const int64_t now = TickCount();
        for (int side = 0; side < 2; ++side) {
            const int32_t bx = x + (side == 0 ? 187 : 561), cx = x + (side == 0 ? 250 : 624);
            DrawPicture(*p, portraitBase_, bx, y + 217);
            // The moving faces are cut to an opening of 150 by 170. The frame is drawn after the
            // clipping is lifted and goes over them.
            p->SetClipping({cx, y + 238, cx + 150, y + 408});
            const TSideSlide& s = sides[side];
            // Share of the slide done, from 0 to 1 within 100 ms. Without a slide it is 1, so only
            // the current face is drawn, unshifted and opaque.
            const double f = s.direction == 0
                                 ? 1.0
                                 : std::min(1.0, (now - s.start) / double(NewGamePortraitSlideMs));
            const int current = side == 0 ? left : right;
            if (f < 1.0) {
                if (TDxManagedTexture* old = Portrait(s.previous)) {
                    // The two faces cross-fade between 255 and 100. Halfway both have alpha 178,
                    // and for direction -1 the old one is shifted 50 to the left and the new one
                    // 50 to the right.
                    const int alpha = static_cast<int>(std::lround((1.0 - f) * 155 + 100));
                    p->DrawImage(cx - 1 + static_cast<int32_t>(std::lround(s.direction * f * 100)),
                                 y + 232, old, TColor(alpha) << 24 | 0x808080);
                }
            }
            if (TDxManagedTexture* face = Portrait(current)) {
                const int alpha = static_cast<int>(std::lround(f * 155 + 100));
                const int32_t dx =
                    static_cast<int32_t>(std::lround(-s.direction * (1.0 - f) * 100));
                p->DrawImage(cx - 1 + dx, y + 232, face, TColor(alpha) << 24 | 0x808080);
            }
            p->RestoreClipping();
            DrawPicture(*p, portraitOver_, bx, y + 217);
        }
        DrawPicture(*p, versus_, x + 453, y + 313);
        if (mode == PlayComputer && MediumFont.font > 0) {
            p->SetFont(MediumFont.font);
            p->TextOut(x + 700, y + 419, LevelNameColor, ComputerLevelTitle(aiLevel_), AlignCenter,
                       0);
        }
    }
    if (mode == PlayInternet) {
        DrawPicture(*p, loginLabels_, x + 280, y + 335);
        DrawPicture(*p, inputField_, x + 408, y + 330);
        DrawPicture(*p, inputField_, x + 408, y + 380);
    }
    // The locks and the frame's rim go over the controls, but the window's
    // hint stays on top of everything: it is drawn last.
    TUILock lock;
    TUIHint* hint = UI().currentHint;
    // Only a live, visible hint belonging to this window is held back; the others are left alone.
    if (!hint || hint->Released() || !hint->visible || GetRoot(hint) != Window()) hint = nullptr;
    struct THiddenHint {
        TUIHint* hint;
        // Makes the hint visible again even if drawing the controls throws.
        ~THiddenHint() {
            if (hint) hint->visible = true;
        }
    } hidden{hint};
    if (hint) hint->visible = false;
    TWindowScene::Render();
    const int unlocked = unlocked_;
    if (!ModeOpen(PlayComputer, unlocked)) DrawPicture(*p, lock_, x + 480, y + 70);
    if (!ModeOpen(PlayHotSeat, unlocked)) DrawPicture(*p, lock_, x + 638, y + 70);
    DrawPicture(*p, overlay_, x, y);
    if (hint) {
        hint->visible = true;
        DrawControl(*hint);
    }
}

std::unique_ptr<TGameScene> MakeNewGameScene() {
    return std::make_unique<TNewGameScene>();
}

TNewGameScene* NewGameScene() {
    return theWindow.load();
}

void ShowNewGame() {
    // Does nothing when the scene has not been made.
    if (TNewGameScene* w = theWindow.load()) w->ShowNewGame();
}

void PutAccountLogin(const std::string& login) {
    TUILock lock;
    if (TUIEditBox* e = Edit("NewGame\\Login")) e->SetText(login);
    // The login is already filled in, so typing goes on with the password.
    if (TUIEditBox* e = Edit("NewGame\\Password")) e->SetFocus();
}

}  // namespace orv
