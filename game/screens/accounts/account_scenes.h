// The two windows of lobby accounts. TNewAccScene ("NewAcc", opened from the
// new-game window) collects a login, the password twice, a full name, an
// e-mail address, a location, an age and a portrait, and creates the account
// on the lobby server in the background ("newaccproc"), which checks the
// fields and shows its own messages. TViewAccScene ("ViewAcc", opened from
// the lobby's menu) shows a player's profile and, for the player's own, lets
// him change the portrait and the text fields and sends them to the server.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/events/event_manager.h"
#include "game/lobby/protocol_records.h"
#include "game/screens/accounts/portrait_slide.h"
#include "game/screens/msgbox/window_scene.h"

namespace orv {

class TDxManagedTexture;
class TGameScene;
class TLobbyClient;

// Runs a blocking task away from the calling thread. The game's: a worker of
// the host named `name` with a limit of 15 seconds.
using TTaskRunner = std::function<void(const std::string& name, std::function<void()> task)>;
TTaskRunner HostTaskRunner();

// How many portraits there are to choose from (the game's: PortraitCount).
using TPortraitCount = std::function<int()>;

class TNewAccScene : public TWindowScene {
public:
    // The window "NewAcc" (560 x 510, taking the mouse where its mask is
    // solid, zOrder 40, frozen), its pictures and script, and the handler of
    // "UI\NewAcc" events (queued to the calling thread).
    TNewAccScene(TLobbyClient& client, TTaskRunner runner, TPortraitCount portraits);
    ~TNewAccScene() override;

    // Centred, portrait 1, opened modally with the login box focused.
    void ShowNewAccount();
    void CloseNewAccount();
    void Render() override;
    const char* ClassName() const override { return "TNewAccScene"; }

    int Portrait() const;
    // An account is being created (OK does nothing meanwhile).
    bool Creating() const { return creating_->load(); }

private:
    void OnEvent(const std::string& name, TEventTag tag);
    void StepPortrait(int step);
    void Create();

    TLobbyClient& client_;
    TTaskRunner runner_;
    TPortraitCount portraits_;
    TDxManagedTexture* base_ = nullptr;
    TDxManagedTexture* frame_ = nullptr;
    // The UI lock guards these two.
    int portrait_ = 1;
    TPortraitSlide slide_;
    // Shared with the task, which may end after the window has gone.
    std::shared_ptr<std::atomic<bool>> creating_ = std::make_shared<std::atomic<bool>>(false);
};

class TViewAccScene : public TWindowScene {
public:
    // The window "ViewAcc" (522 x 485, opaque to the mouse, sending all its
    // events, zOrder 40, frozen), its pictures and script, and the handler of
    // "UI\ViewAcc" events (queued to the calling thread).
    TViewAccScene(TLobbyClient& client, TPortraitCount portraits);
    ~TViewAccScene() override;

    // Shows the client's player info: editable, with the portrait arrows and
    // a Cancel button, when it is the player's own profile.
    void ShowProfile();
    void CloseProfile();
    void Render() override;
    const char* ClassName() const override { return "TViewAccScene"; }

    int Portrait() const;
    bool OwnProfile() const;
    TPlayerInfo Info() const;

private:
    void OnEvent(const std::string& name, TEventTag tag);
    void FillFields();
    void Save();

    TLobbyClient& client_;
    TPortraitCount portraits_;
    TDxManagedTexture* base_ = nullptr;
    TDxManagedTexture* layer1_ = nullptr;
    TDxManagedTexture* frameOther_ = nullptr;
    TDxManagedTexture* frameOwn_ = nullptr;
    // The UI lock guards these.
    TPlayerInfo info_;
    bool own_ = false;
    int portrait_ = 1;
    TPortraitSlide slide_;
};

// The scenes start-up adds to the host, on the game's lobby client; they
// become the windows the functions below open.
std::unique_ptr<TGameScene> MakeNewAccScene();
std::unique_ptr<TGameScene> MakeViewAccScene();
// The game's windows, or nullptr.
TNewAccScene* NewAccScene();
TViewAccScene* ViewAccScene();

// From the new-game window.
void ShowNewAccount();
void CloseNewAccount();
// From the lobby's menu, after the client was asked for the player's info.
void ShowProfile();
void CloseProfile();

}  // namespace orv
