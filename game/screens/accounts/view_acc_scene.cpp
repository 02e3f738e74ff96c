/*
 * Shows a player's profile and lets its owner edit it. ShowProfile takes the client's player info
 * into info_, decides own_ from the ids and sets up the buttons and boxes to match; FillFields
 * then copies info_ into the controls. Queued events step the portrait, take in fresh info, close
 * the window or, on OK, have Save read the boxes back into info_ and pass the result to the
 * client. The UI lock guards this state, and the functions here let go of it before they call the
 * client.
 */
#include <atomic>
#include <climits>

#include "engine/core/clock.h"
#include "engine/core/exceptions.h"
#include "engine/core/log.h"
#include "engine/core/text_utils.h"
#include "engine/render/dx_painter.h"
#include "engine/render/fonts/font_slots.h"
#include "engine/render/text_align.h"
#include "engine/script/command_processor.h"
#include "engine/ui/control_tree.h"
#include "engine/ui/edit_box.h"
#include "engine/ui/show_window_effect.h"
#include "engine/ui/ui_draw.h"
#include "engine/ui/ui_lock.h"
#include "engine/ui/window.h"
#include "game/lobby/lobby_client.h"
#include "game/screens/accounts/account_fields.h"
#include "game/screens/accounts/account_scenes.h"
#include "game/screens/common/portraits.h"

namespace orv {
namespace {

constexpr int32_t WindowWidth = 522, WindowHeight = 485;
constexpr int32_t AccountsZOrder = 40;
constexpr int32_t ShowMs = 300, HideMs = 250;
constexpr TEventTag VkEnter = 13, VkEscape = 27;
constexpr TColor FigureColor = 0xF0F0E0C0u, LoginShadow = 0x80202020u;
const char* const TextBoxes[] = {"ViewAcc\\Name", "ViewAcc\\Age", "ViewAcc\\Location",
                                 "ViewAcc\\Info"};

std::atomic<TViewAccScene*> theWindow{nullptr};

// The age box's text as a number; 0 when it is not one.
int32_t AgeOf(const std::string& text) {
    const std::string t = TrimText(text);
    try {
        size_t used = 0;
        const long long v = std::stoll(t, &used);
        // stoll stops at the first character that is not part of the number, so "25a" uses 2 of 3
        // characters and gives 0.
        if (used != t.size()) return 0;
        // 99999999999 fits a long long and is clamped to 2147483647. A number too long even for
        // that, or an empty text, makes stoll throw and gives 0. Negative numbers pass through.
        return static_cast<int32_t>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
    } catch (const std::exception&) {
        return 0;
    }
}

void Show(const char* name, bool visible) {
    if (TUIControl* c = FindControl(name)) c->visible = visible;
}

void MoveX(const char* name, int32_t x) {
    if (TUIControl* c = FindControl(name)) c->x = x;
}

}  // namespace

TViewAccScene::TViewAccScene(TLobbyClient& client, TPortraitCount portraits)
    : TWindowScene("ViewAcc", WindowWidth, WindowHeight, AccountsZOrder),
      client_(client),
      portraits_(std::move(portraits)) {
    LogLine("Loading ViewAcc");
    {
        TUILock lock;
        if (TUISkinnedWindow* w = Window()) {
            w->transpMode = TranspOpaque;
            w->sendSignals = SignalsAll;
        }
    }
    AddEventHandler(
        "UI\\ViewAcc", [this](const std::string& name, TEventTag tag) { OnEvent(name, tag); },
        EventQueued, this);
    base_ = LoadPicture("images\\ViewAcc\\base");
    layer1_ = LoadPicture("images\\ViewAcc\\layer1");
    frameOther_ = LoadPicture("images\\ViewAcc\\layer2");
    frameOwn_ = LoadPicture("images\\ViewAcc\\layer2a");
    RunScriptFile("Scripts\\InitViewAcc.txt");
    // Set only after the script has run, since from here on ShowProfile() and CloseProfile() can
    // reach the window.
    theWindow = this;
}

TViewAccScene::~TViewAccScene() {
    TViewAccScene* self = this;
    theWindow.compare_exchange_strong(self, nullptr);
    RemoveEventHandlers(this);
}

int TViewAccScene::Portrait() const {
    TUILock lock;
    return portrait_;
}

bool TViewAccScene::OwnProfile() const {
    TUILock lock;
    return own_;
}

TPlayerInfo TViewAccScene::Info() const {
    TUILock lock;
    return info_;
}

void TViewAccScene::FillFields() {
    TUILock lock;
    // Resets the portrait choice together with the texts, so a choice not yet saved is dropped.
    portrait_ = info_.portrait;
    SetEditBoxText("ViewAcc\\Name", info_.fullName);
    SetEditBoxText("ViewAcc\\Age", std::to_string(info_.age));
    SetEditBoxText("ViewAcc\\Location", info_.location);
    SetEditBoxText("ViewAcc\\Info", info_.about);
}

void TViewAccScene::ShowProfile() {
    // Both values are fetched before the UI lock is taken, so it is not held here during calls
    // into the client.
    const TPlayerInfo info = client_.PlayerInfo();
    const int32_t ownId = client_.OwnPlayerId();
    {
        TUILock lock;
        PlaceWindow((ScreenWidth() - WindowWidth) / 2, (ScreenHeight() - WindowHeight) / 2);
        info_ = info;
        // An id of 0 does not count as the player's own: when both ids are 0 the profile stays
        // read-only.
        own_ = info.id != 0 && info.id == ownId;
        slide_.Stop();
        Show("ViewAcc\\Left", own_);
        Show("ViewAcc\\Right", own_);
        // OK stands at 80 beside Cancel and at 180 when Cancel is hidden. Positions, visibility
        // and focus are set on each showing because one window serves both kinds of profile.
        MoveX("ViewAcc\\Ok", own_ ? 80 : 180);
        MoveX("ViewAcc\\Cancel", 276);
        Show("ViewAcc\\Cancel", own_);
        // Another player's profile is read-only.
        for (const char* name : TextBoxes)
            if (TUIControl* box = FindControl(name)) box->canHaveFocus = own_;
    }
    FillFields();
    StartShowWindowEffect(*this, EffectOpenFromLine, ShowWindow, ShowMs);
    Signal("Sound\\Play\\WndShow", 0);
    TUILock lock;
    // No box starts with the focus, even if one still had it from the last showing.
    SetFocusedControl(nullptr);
}

void TViewAccScene::CloseProfile() {
    StartShowWindowEffect(*this, EffectOpenFromLine, HideWindow, HideMs);
    Signal("Sound\\Play\\WndClose", 0);
}

void TViewAccScene::Save() {
    TProfile profile;
    {
        TUILock lock;
        // OK and Enter also close another player's profile; nothing is written back then.
        if (!own_) return;
        info_.portrait = portrait_;
        // Name and location are cut to 31 chars and the info text to 63; a shorter text stays
        // whole. The cut texts go into both info_ and the profile, so the two agree.
        info_.fullName = EditBoxText("ViewAcc\\Name").substr(0, 31);
        info_.age = AgeOf(EditBoxText("ViewAcc\\Age"));
        info_.location = EditBoxText("ViewAcc\\Location").substr(0, 31);
        info_.about = EditBoxText("ViewAcc\\Info").substr(0, 63);
        profile.portrait = info_.portrait;
        // No box for the e-mail address is read here, so the one already in info_ is sent along
        // unchanged.
        profile.email = info_.email;
        profile.fullName = info_.fullName;
        profile.age = info_.age;
        profile.location = info_.location;
        profile.about = info_.about;
    }
    // Save leaves the id, login and level in info_ as they came, so the client gets a whole record
    // and not just the edited fields.
    client_.SetPlayerInfo(Info());
    client_.UpdateProfile(profile);
}

void TViewAccScene::OnEvent(const std::string& name, TEventTag tag) {
    try {
        const std::string e = UpperCase(name);
        if (e == "UI\\VIEWACC\\MSBTNDOWN") {
            TUILock lock;
            SetFocusedControl(nullptr);
        } else if (e == "UI\\VIEWACC\\UPDATEPLRINFO") {
            const TPlayerInfo info = client_.PlayerInfo();
            {
                TUILock lock;
                // Only the answer for the player shown; the window keeps what was typed otherwise.
                if (info.id != info_.id) return;
                // On a match the refill below also overwrites text typed and a portrait chosen
                // since the window opened.
                info_ = info;
            }
            FillFields();
        } else if (e == "UI\\VIEWACC\\CANCEL\\CLICK" ||
                   (e == "UI\\VIEWACC\\KEYDOWN" && tag == VkEscape)) {
            CloseProfile();
        } else if (e == "UI\\VIEWACC\\OK\\CLICK" ||
                   (e == "UI\\VIEWACC\\KEYDOWN" && tag == VkEnter)) {
            // Closing comes first, so the window still goes away when Save throws; the exception
            // is then only logged.
            CloseProfile();
            Save();
        } else if (e == "UI\\VIEWACC\\LEFT\\CLICK" || e == "UI\\VIEWACC\\RIGHT\\CLICK") {
            const int step = e == "UI\\VIEWACC\\LEFT\\CLICK" ? -1 : +1;
            TUILock lock;
            // Start must see portrait_ before the step changes it. With 5 portraits, the left
            // arrow on 1 slides 1 out to the right while 5 comes in from the left.
            slide_.Start(-step, portrait_, TickCount());
            portrait_ = orv::StepPortrait(portrait_, step, portraits_ ? portraits_() : 0);
        }
    } catch (const std::exception& ex) {
        LogLineAlways("ViewAcc: " + ExceptionMessage(ex));
    }
}

void TViewAccScene::Render() {
    if (TDXPainter8* p = UIPainter()) {
        const TRect r = WindowRect();
        const int32_t x = r.left, y = r.top;
        DrawPicture(*p, base_, x, y);
        TPlayerInfo info;
        bool own;
        {
            TUILock lock;
            const int count = portraits_ ? portraits_() : 0;
            // The number comes from the player's info and may lie outside the portraits there are.
            // It then becomes 1 in portrait_ itself, so a later Save stores 1 too.
            if (portrait_ < 1 || portrait_ > count) portrait_ = 1;
            if (own_) {
                // The portrait is placed at y + 15 but clipped from y + 35, which hides its top 20
                // rows.
                slide_.Draw(*p, portrait_, TRect{x + 47, y + 35, x + 199, y + 207}, x + 47, y + 15,
                            TickCount());
            } else {
                // Another player's portrait has no arrows, so it is drawn without a slide.
                slide_.Stop();
                slide_.Draw(*p, portrait_, TRect{x + 48, y + 35, x + 200, y + 207}, x + 48, y + 15,
                            TickCount());
            }
            // Copied so that the frame and texts below can be drawn after the lock is released.
            info = info_;
            own = own_;
        }
        if (own)
            DrawPicture(*p, frameOwn_, x + 19, y + 30);
        else
            DrawPicture(*p, frameOther_, x + 34, y + 21);
        if (MediumFont.font > 0) {
            p->SetFont(MediumFont.font);
            // The shadow is drawn first, one pixel to the right and down, so the login lies over
            // it.
            p->TextOut(x + 369, y + 51, LoginShadow, info.login, AlignCenter, 0);
            p->TextOut(x + 368, y + 50, FigureColor, info.login, AlignCenter, 0);
            p->TextOut(x + 300, y + 106, FigureColor, std::to_string(info.level), AlignCenter, 0);
            p->TextOut(x + 435, y + 106, FigureColor, std::to_string(info.secondFigure),
                       AlignCenter, 0);
        }
    }
    // Comes after the pictures and texts above, and runs even when there is no painter.
    TUIScene::Render();
}

// ---------------------------------------------------------------------------

std::unique_ptr<TGameScene> MakeViewAccScene() {
    return std::make_unique<TViewAccScene>(LobbyClient(), PortraitCount);
}

TViewAccScene* ViewAccScene() {
    return theWindow.load();
}

void ShowProfile() {
    if (TViewAccScene* w = ViewAccScene()) w->ShowProfile();
}

void CloseProfile() {
    if (TViewAccScene* w = ViewAccScene()) w->CloseProfile();
}

}  // namespace orv
