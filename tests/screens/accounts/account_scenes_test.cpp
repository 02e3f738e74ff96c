// The account windows on the real lobby client and a real lobby server on
// the in-memory network, driven by the events the host sends: the portrait
// arrows, the new-account window's checks and the account it creates, and
// the profile window for the player's own profile (saved) and another's
// (read-only).
#include "game/screens/accounts/account_scenes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "engine/ui/button.h"
#include "engine/ui/control_tree.h"
#include "engine/ui/edit_box.h"
#include "engine/ui/ui_lock.h"
#include "engine/ui/ui_state.h"
#include "engine/ui/window.h"
#include "game/lobby/lobby_client.h"
#include "tests/screens/lobby/lobby_screen_fixture.h"

namespace orv::test {
namespace {

constexpr int Portraits = 40;

class AccountScenesTest : public LobbyScreenTest {
protected:
    void TearDown() override {
        if (worker.joinable()) worker.join();
        newAcc.reset();
        viewAcc.reset();
        LobbyScreenTest::TearDown();
    }

    // The new-account window on a client of its own, shown; its task runs on
    // a thread of the test while the test moves the network.
    TClientSide& OpenNewAccount() {
        TClientSide& side = harness->AddClient();
        Screen(side);
        TTaskRunner runner = [this](const std::string& name, std::function<void()> task) {
            taskName = name;
            worker = std::thread(std::move(task));
        };
        newAcc = std::make_unique<TNewAccScene>(*side.client, runner, [] { return Portraits; });
        newAcc->UpdateRootOrder();
        newAcc->ShowNewAccount();
        RunEffect(*newAcc);
        return side;
    }
    // Moves the network until the account task has ended. The task waits in
    // real time (a pause after connecting, the polls of the answer) while the
    // network's clock moves 10 ms a pass, so the passes are paced to real time.
    void FinishTask() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (newAcc->Creating() && std::chrono::steady_clock::now() < end) {
            harness->Loop();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_FALSE(newAcc->Creating());
        if (worker.joinable()) worker.join();
        Queued();
        RunEffect(*newAcc);
        Queued();
    }
    void SetText(const std::string& name, const std::string& text) {
        TUILock lock;
        dynamic_cast<TUIEditBox*>(FindControl(name))->SetText(text);
    }
    std::string Text(const std::string& name) {
        TUILock lock;
        return dynamic_cast<TUIEditBox*>(FindControl(name))->text;
    }
    TUIControl* Control(const std::string& name) {
        TUILock lock;
        return FindControl(name);
    }
    // The profile window on this client, for the player of that id, as the
    // lobby's menu opens it; the server's answer is then waited for.
    void OpenProfile(TClientSide& side, int32_t id, const std::string& login) {
        if (!viewAcc) {
            viewAcc = std::make_unique<TViewAccScene>(*side.client, [] { return Portraits; });
            viewAcc->UpdateRootOrder();
        }
        side.client->RequestPlayerInfo(id);
        TPlayerInfo early;
        early.id = id;
        early.login = login;
        early.portrait = 0;
        side.client->SetPlayerInfo(early);
        viewAcc->ShowProfile();
        RunEffect(*viewAcc);
        const int before = side.Count("LOBBY\\PLAYERINFO");
        ASSERT_TRUE(harness->LoopUntil([&] { return side.Count("LOBBY\\PLAYERINFO") > before; }));
        Signal("UI\\ViewAcc\\UpdatePlrInfo", 0);  // what the lobby makes of it
        Queued();
    }
    int32_t IdOf(const std::string& login) {
        return harness->store.FindByLogin(login)->id;
    }

    std::unique_ptr<TNewAccScene> newAcc;
    std::unique_ptr<TViewAccScene> viewAcc;
    std::thread worker;
    std::string taskName;
};

TEST_F(AccountScenesTest, ThePortraitArrowsWrapAround) {
    OpenNewAccount();
    EXPECT_EQ(newAcc->Portrait(), 1);
    ClickOn("NewAcc\\Left");
    Queued();
    EXPECT_EQ(newAcc->Portrait(), Portraits);
    ClickOn("NewAcc\\Right");
    Queued();
    EXPECT_EQ(newAcc->Portrait(), 1);
    ClickOn("NewAcc\\Right");
    Queued();
    EXPECT_EQ(newAcc->Portrait(), 2);
    // Showing the window again starts from the first portrait.
    ClickOn("NewAcc\\Cancel");
    Queued();
    RunEffect(*newAcc);
    EXPECT_EQ(newAcc->status, SceneFrozen);
    newAcc->ShowNewAccount();
    RunEffect(*newAcc);
    EXPECT_EQ(newAcc->Portrait(), 1);

    EXPECT_EQ(StepPortrait(1, -1, 3), 3);
    EXPECT_EQ(StepPortrait(3, +1, 3), 1);
    EXPECT_EQ(StepPortrait(2, +1, 3), 3);
    EXPECT_EQ(StepPortrait(5, +1, 0), 1);  // no portraits at all
}

TEST_F(AccountScenesTest, FieldsThatFailTheChecksKeepTheWindowOpen) {
    TClientSide& side = OpenNewAccount();
    {
        TUILock lock;
        EXPECT_EQ(UI().focusedControl, FindControl("NewAcc\\Login"));
        EXPECT_EQ(UI().modalControl, newAcc->Window());
    }
    struct Case {
        const char* login;
        const char* password;
        const char* confirm;
        const char* box;
    } cases[] = {
        {"ab", "secret", "secret", "Error: login should contain 3-25 characters."},
        {"a b", "secret", "secret", "Error: login contains unallowed character(s)."},
        {"Dora", "sec ret", "sec ret", "Error: password contains unallowed character(s)."},
        {"Dora", "abcd", "abcd", "Error: password should contain 5-30 characters."},
        {"Dora", "secret", "secreT", "Error: password confirmation does not match."},
    };
    for (const Case& c : cases) {
        SetText("NewAcc\\Login", c.login);
        SetText("NewAcc\\Password", c.password);
        SetText("NewAcc\\Confirm", c.confirm);
        side.boxes.clear();
        Signal("UI\\NewAcc\\KeyDown", 13);  // Enter
        Queued();
        FinishTask();
        EXPECT_EQ(taskName, "newaccproc");
        EXPECT_EQ(side.boxes, std::vector<std::string>{c.box}) << c.login;
        EXPECT_EQ(newAcc->status, SceneActive) << c.login;
        EXPECT_EQ(Text("NewAcc\\Login"), c.login);
    }
    // Nothing reached the server.
    EXPECT_EQ(harness->server->Stats().sessions, 0u);
    EXPECT_EQ(harness->store.AccountCount(), 0);
    // Escape closes the window.
    Signal("UI\\NewAcc\\KeyDown", 27);
    Queued();
    RunEffect(*newAcc);
    EXPECT_EQ(newAcc->status, SceneFrozen);
}

TEST_F(AccountScenesTest, AnAccountIsCreatedWithTheChosenPortraitAndTheWindowCloses) {
    TClientSide& side = OpenNewAccount();
    for (int i = 0; i < 6; ++i) {
        ClickOn("NewAcc\\Right");
        Queued();
    }
    ASSERT_EQ(newAcc->Portrait(), 7);
    SetText("NewAcc\\Login", "Dora");
    SetText("NewAcc\\Password", "Secret-1");
    SetText("NewAcc\\Confirm", "Secret-1");
    SetText("NewAcc\\Realname", "Dora Quill");
    SetText("NewAcc\\email", "dora@example.org");
    SetText("NewAcc\\location", "Orvandel");
    SetText("NewAcc\\age", "abc");
    ClickOn("NewAcc\\OK");
    Queued();
    EXPECT_TRUE(newAcc->Creating());
    ClickOn("NewAcc\\OK");  // a second press while the first is under way does nothing
    Queued();
    FinishTask();
    ASSERT_FALSE(side.boxes.empty());
    EXPECT_EQ(side.boxes.back(), "Account created!");
    EXPECT_EQ(newAcc->status, SceneFrozen);
    const std::optional<TAccount> dora = harness->store.FindByLogin("Dora");
    ASSERT_TRUE(dora.has_value());
    EXPECT_EQ(dora->profile.portrait, 7);
    EXPECT_EQ(dora->profile.fullName, "Dora Quill");
    EXPECT_EQ(dora->profile.location, "Orvandel");
    EXPECT_EQ(dora->profile.age, 0);
    EXPECT_EQ(harness->store.AccountCount(), 1);
    // The account logs in.
    TClientSide& again = harness->AddClient();
    EXPECT_TRUE(harness->Login(again, "Dora", "Secret-1"));
}

TEST_F(AccountScenesTest, TheOwnProfileIsShownEditedAndSaved) {
    TClientSide& ann = Screened("Ann");
    const int32_t id = ann.client->OwnPlayerId();
    ASSERT_EQ(id, IdOf("Ann"));
    OpenProfile(ann, id, "Ann");
    EXPECT_TRUE(viewAcc->OwnProfile());
    EXPECT_TRUE(Control("ViewAcc\\Left")->visible);
    EXPECT_TRUE(Control("ViewAcc\\Right")->visible);
    EXPECT_EQ(Control("ViewAcc\\Ok")->x, 80);
    EXPECT_EQ(Control("ViewAcc\\Cancel")->x, 276);
    EXPECT_TRUE(Control("ViewAcc\\Cancel")->visible);
    EXPECT_EQ(viewAcc->Info().email, "Ann@example.org");  // the owner sees his address
    EXPECT_EQ(Text("ViewAcc\\Age"), "0");
    EXPECT_EQ(viewAcc->Portrait(), 1);

    ClickOn("ViewAcc\\Left");
    Queued();
    EXPECT_EQ(viewAcc->Portrait(), Portraits);
    SetText("ViewAcc\\Name", "Ann Lee");
    SetText("ViewAcc\\Age", "31");
    SetText("ViewAcc\\Location", "The north tower");
    SetText("ViewAcc\\Info", "Fire mage");
    Signal("UI\\ViewAcc\\KeyDown", 13);  // Enter saves
    Queued();
    RunEffect(*viewAcc);
    EXPECT_EQ(viewAcc->status, SceneFrozen);
    harness->Loop(30);
    TProfile p = harness->store.FindByLogin("Ann")->profile;
    EXPECT_EQ(p.portrait, Portraits);
    EXPECT_EQ(p.fullName, "Ann Lee");
    EXPECT_EQ(p.age, 31);
    EXPECT_EQ(p.location, "The north tower");
    EXPECT_EQ(p.about, "Fire mage");
    EXPECT_EQ(p.email, "Ann@example.org");  // sent back as received

    // Shown again it is the saved profile; an age that is no number goes as 0,
    // and saving sends the profile even when nothing changed.
    OpenProfile(ann, id, "Ann");
    EXPECT_EQ(Text("ViewAcc\\Name"), "Ann Lee");
    EXPECT_EQ(viewAcc->Portrait(), Portraits);
    SetText("ViewAcc\\Age", "abc");
    const uint64_t before = harness->server->Stats().messagesIn;
    ClickOn("ViewAcc\\Ok");
    Queued();
    harness->Loop(30);
    EXPECT_GT(harness->server->Stats().messagesIn, before);
    EXPECT_EQ(harness->store.FindByLogin("Ann")->profile.age, 0);
    // Cancel closes without saving.
    OpenProfile(ann, id, "Ann");
    SetText("ViewAcc\\Name", "Nobody");
    ClickOn("ViewAcc\\Cancel");
    Queued();
    harness->Loop(30);
    EXPECT_EQ(harness->store.FindByLogin("Ann")->profile.fullName, "Ann Lee");
}

TEST_F(AccountScenesTest, AnotherPlayersProfileIsReadOnly) {
    TClientSide& bob = harness->Player("Bob");
    {
        TProfile p;
        p.fullName = "Bob Stone";
        p.age = 40;
        p.location = "Ice fields";
        p.about = "Slow but sure";
        p.portrait = 12;
        p.email = "Bob@example.org";
        bob.client->UpdateProfile(p);
        harness->Loop(30);
    }
    TClientSide& ann = Screened("Ann");
    OpenProfile(ann, IdOf("Bob"), "Bob");
    EXPECT_FALSE(viewAcc->OwnProfile());
    EXPECT_FALSE(Control("ViewAcc\\Left")->visible);
    EXPECT_FALSE(Control("ViewAcc\\Right")->visible);
    EXPECT_FALSE(Control("ViewAcc\\Cancel")->visible);
    EXPECT_EQ(Control("ViewAcc\\Ok")->x, 180);
    EXPECT_EQ(Text("ViewAcc\\Name"), "Bob Stone");
    EXPECT_EQ(Text("ViewAcc\\Age"), "40");
    EXPECT_EQ(Text("ViewAcc\\Location"), "Ice fields");
    EXPECT_EQ(Text("ViewAcc\\Info"), "Slow but sure");
    EXPECT_EQ(viewAcc->Portrait(), 12);
    EXPECT_EQ(viewAcc->Info().email, "");
    // The boxes take no focus; OK closes and sends nothing.
    ClickOn("ViewAcc\\Name");
    {
        TUILock lock;
        EXPECT_EQ(UI().focusedControl, nullptr);
    }
    harness->Loop(30);
    const uint64_t before = harness->server->Stats().messagesIn;
    ClickOn("ViewAcc\\Ok");
    Queued();
    RunEffect(*viewAcc);
    EXPECT_EQ(viewAcc->status, SceneFrozen);
    harness->Loop(30);
    EXPECT_EQ(harness->server->Stats().messagesIn, before);
    EXPECT_EQ(harness->store.FindByLogin("Bob")->profile.fullName, "Bob Stone");

    // An answer for another player than the one shown changes nothing.
    viewAcc->ShowProfile();
    RunEffect(*viewAcc);
    TPlayerInfo other = ann.client->PlayerInfo();
    other.id = IdOf("Ann");
    other.fullName = "Somebody else";
    ann.client->SetPlayerInfo(other);
    Signal("UI\\ViewAcc\\UpdatePlrInfo", 0);
    Queued();
    EXPECT_EQ(Text("ViewAcc\\Name"), "Bob Stone");
}

}  // namespace
}  // namespace orv::test
