/*
 * Runs the window for making a lobby account, from button and key events to a request made in the
 * background. Events reach OnEvent, which steps the portrait, closes the window or calls Create;
 * Create copies the boxes under the UI lock and hands the copy to the task runner, so the task
 * needs nothing from the window but a shared flag. That flag allows one request at a time. The
 * constructor publishes the window in theWindow, where the free functions find it, and the
 * destructor withdraws it.
 */
#include <atomic>

#include "engine/core/clock.h"
#include "engine/core/exceptions.h"
#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/core/text_utils.h"
#include "engine/host/basic_game.h"
#include "engine/render/dx_painter.h"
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

constexpr int32_t WindowWidth = 560, WindowHeight = 510;
constexpr int32_t AccountsZOrder = 40;
constexpr int32_t ShowMs = 450, HideMs = 400;
constexpr double TaskLimitSeconds = 15;
constexpr TEventTag VkEnter = 13, VkEscape = 27;

std::atomic<TNewAccScene*> theWindow{nullptr};

int32_t RunTask(intptr_t parameter, const TAsyncStop&) {
    // Takes ownership of the task whose address came through the integer parameter; the unique_ptr
    // frees it even when the task throws.
    std::unique_ptr<std::function<void()>> task(
        reinterpret_cast<std::function<void()>*>(parameter));
    (*task)();
    return 1;
}

}  // namespace

TTaskRunner HostTaskRunner() {
    return [](const std::string& name, std::function<void()> task) {
        TBasicGame* host = GameHost();
        // Without a host the task runs on the calling thread, so the caller blocks until it ends.
        if (!host) {
            task();
            return;
        }
        // RunAsync carries a single integer, so the task goes to the heap and RunTask deletes it.
        // If RunAsync throws, the catch below deletes it instead.
        auto* held = new std::function<void()>(std::move(task));
        try {
            host->RunAsync(RunTask, reinterpret_cast<intptr_t>(held), name, TaskLimitSeconds);
        } catch (...) {
            delete held;
            throw;
        }
    };
}

TNewAccScene::TNewAccScene(TLobbyClient& client, TTaskRunner runner, TPortraitCount portraits)
    : TWindowScene("NewAcc", WindowWidth, WindowHeight, AccountsZOrder),
      client_(client),
      runner_(std::move(runner)),
      portraits_(std::move(portraits)) {
    LogLine("Loading NewAcc");
    SetMouseMask(ResolvePath("images\\newacc\\mask.bmp"), 1);
    AddEventHandler(
        "UI\\NewAcc", [this](const std::string& name, TEventTag tag) { OnEvent(name, tag); },
        EventQueued, this);
    base_ = LoadPicture("images\\NewAcc\\base");
    frame_ = LoadPicture("images\\NewAcc\\portr_add");
    RunScriptFile("Scripts\\InitNewAcc.txt");
    // Published last, once pictures, handler and script are in place, so NewAccScene() does not
    // hand out a half-built window.
    theWindow = this;
}

TNewAccScene::~TNewAccScene() {
    TNewAccScene* self = this;
    // Clears the pointer only if it still names this window; a later window that has replaced it
    // stays published.
    theWindow.compare_exchange_strong(self, nullptr);
    RemoveEventHandlers(this);
}

int TNewAccScene::Portrait() const {
    TUILock lock;
    return portrait_;
}

void TNewAccScene::ShowNewAccount() {
    {
        TUILock lock;
        PlaceWindow((ScreenWidth() - WindowWidth) / 2, (ScreenHeight() - WindowHeight) / 2);
        portrait_ = 1;
        slide_.Stop();
    }
    StartShowWindowEffect(*this, EffectFade, ShowWindowModal, ShowMs);
    Signal("Sound\\Play\\WndShow", 0);
    TUILock lock;
    if (TUIControl* login = FindControl("NewAcc\\Login")) login->SetFocus();
}

void TNewAccScene::CloseNewAccount() {
    StartShowWindowEffect(*this, EffectFade, HideWindow, HideMs);
    Signal("Sound\\Play\\WndClose", 0);
}

void TNewAccScene::StepPortrait(int step) {
    TUILock lock;
    // The left arrow slides the old portrait out to the right.
    slide_.Start(-step, portrait_, TickCount());
    // Comes after Start, which needs the old number. The orv:: prefix is required because the
    // member of the same name hides the free function. Without portraits the count is 0 and the
    // result is 1.
    portrait_ = orv::StepPortrait(portrait_, step, portraits_ ? portraits_() : 0);
}

void TNewAccScene::Create() {
    // exchange sets the flag and reads its old value in one step, so two calls cannot both get
    // past this line.
    if (creating_->exchange(true)) return;  // the last request is still under way
    TNewAccountFields fields;
    {
        TUILock lock;
        fields.login = EditBoxText("NewAcc\\Login");
        fields.password = EditBoxText("NewAcc\\Password");
        fields.confirm = EditBoxText("NewAcc\\Confirm");
        fields.fullName = EditBoxText("NewAcc\\Realname");
        fields.email = EditBoxText("NewAcc\\email");
        fields.location = EditBoxText("NewAcc\\location");
        fields.age = EditBoxText("NewAcc\\age");
        fields.portrait = portrait_;
    }
    // The task gets the client pointer, a copy of the fields and a share of the flag, but not
    // this, so it may finish after the window is destroyed. The client must outlive it.
    std::shared_ptr<std::atomic<bool>> creating = creating_;
    TLobbyClient* client = &client_;
    try {
        runner_("newaccproc", [client, fields, creating] {
            try {
                client->CreateAccount(fields);
            } catch (const std::exception& e) {
                LogLineAlways("Account creation: " + ExceptionMessage(e));
            }
            *creating = false;
        });
    } catch (...) {
        *creating = false;
        // When the runner fails, the flag has to be cleared here or OK would do nothing from then
        // on. OnEvent logs a std::exception passed on this way.
        throw;
    }
}

void TNewAccScene::OnEvent(const std::string& name, TEventTag tag) {
    try {
        const std::string e = UpperCase(name);
        if (e == "UI\\NEWACC\\LEFT\\CLICK") {
            StepPortrait(-1);
        } else if (e == "UI\\NEWACC\\RIGHT\\CLICK") {
            StepPortrait(+1);
        } else if (e == "UI\\NEWACC\\OK\\CLICK" || (e == "UI\\NEWACC\\KEYDOWN" && tag == VkEnter)) {
            Create();
        } else if (e == "UI\\NEWACC\\CANCEL\\CLICK" ||
                   (e == "UI\\NEWACC\\KEYDOWN" && tag == VkEscape)) {
            CloseNewAccount();
        }
    } catch (const std::exception& ex) {
        LogLineAlways("NewAcc: " + ExceptionMessage(ex));
    }
}

void TNewAccScene::Render() {
    TDXPainter8* p = UIPainter();
    if (p) {
        const TRect r = WindowRect();
        DrawPicture(*p, base_, r.left, r.top);
        {
            TUILock lock;
            // The clip is 150 x 170 pixels. The frame picture is drawn afterwards and so lies on
            // top of the portrait.
            slide_.Draw(*p, portrait_, TRect{r.left + 203, r.top + 43, r.left + 353, r.top + 213},
                        r.left + 203, r.top + 43, TickCount());
        }
        DrawPicture(*p, frame_, r.left + 170, r.top + 34);
    }
    TUIScene::Render();
}

// ---------------------------------------------------------------------------

std::unique_ptr<TGameScene> MakeNewAccScene() {
    TLobbyClient& client = LobbyClient();
    // After the account was made the new-game window offers it for the login.
    TLobbyHooks hooks;
    // Captures nothing and looks the boxes up when it runs, so it changes nothing if those
    // controls do not exist at that moment.
    hooks.accountCreated = [](const std::string& login) {
        TUILock lock;
        if (auto* box = dynamic_cast<TUIEditBox*>(FindControl("NewGame\\Login")))
            box->SetText(login);
        if (TUIControl* password = FindControl("NewGame\\password")) password->SetFocus();
    };
    client.SetHooks(hooks);
    return std::make_unique<TNewAccScene>(client, HostTaskRunner(), PortraitCount);
}

TNewAccScene* NewAccScene() {
    return theWindow.load();
}

void ShowNewAccount() {
    if (TNewAccScene* w = NewAccScene()) w->ShowNewAccount();
}

void CloseNewAccount() {
    if (TNewAccScene* w = NewAccScene()) w->CloseNewAccount();
}

}  // namespace orv
