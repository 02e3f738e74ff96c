// The lobby screen's logic without a window, on the real lobby client and a
// real lobby server on the in-memory network: the options window and the
// start of a duel reach the program, the chat line goes out at most once a
// second, the menu's items act on the player they were opened for, a logout
// and a lost connection lead back to the main menu.
#include "game/screens/lobby/lobby_logic.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/lobby/lobby_client.h"
#include "game/screens/lobby/lobby_players.h"
#include "tests/server/lobby_harness.h"

namespace orv::test {
namespace {

// What the logic asks of the program, written down.
class TRecorder : public TLobbyOutput {
public:
    struct TSignal {
        std::string name;
        TEventTag tag;
        int32_t delayMs;
    };
    void ShowMessage(const std::string& text) override { boxes.push_back(text); }
    void ShowOptions() override { ++options; }
    void ShowProfile() override { ++profiles; }
    void StartDuel() override { ++duels; }
    void ShowMainMenu() override { ++mainMenus; }
    void Signal(const std::string& name, TEventTag tag, int32_t delayMs) override {
        signals.push_back({name, tag, delayMs});
    }
    std::string ChatBoxText() override { return chatBox; }
    void ClearChatBox() override {
        chatBox.clear();
        ++cleared;
    }
    void FocusChatBox() override { ++focused; }
    int32_t ScreenWidth() override { return 1024; }
    bool LobbyActive() override { return active; }

    std::vector<std::string> boxes;
    int options = 0, profiles = 0, duels = 0, mainMenus = 0, cleared = 0, focused = 0;
    std::vector<TSignal> signals;
    std::string chatBox;
    bool active = true;
};

// One player's lobby: his client, the chat log and the logic. The client's
// events reach the logic as the screen's handlers pass them on.
struct TLobbySide {
    TLobbySide(TLobbyHarness& harness, const std::string& login, const int64_t& now)
        : side(harness.Player(login)),
          chat([](const std::string& text) { return 7 * static_cast<int32_t>(text.size()); },
               [] { return std::string("9:05"); }),
          logic(*side.client, chat, out, [&now] { return now; }) {
        TLobbyHooks hooks;
        hooks.signal = [this](const std::string& name, TEventTag tag) {
            side.events.push_back({name, tag});
            logic.OnChatNotice(name, tag);
            logic.HandleEvent(name, tag);
        };
        side.client->SetHooks(hooks);
    }
    // Each line's pieces after the time, joined by "|".
    std::vector<std::string> Lines() {
        TLockGuard guard(chat.Lock());
        std::vector<std::string> lines;
        for (const auto& item : chat.items) {
            if (item.flags & ChatItemStartsLine) {
                lines.emplace_back();
            } else if (!item.text.empty()) {
                if (!lines.back().empty()) lines.back() += "|";
                lines.back() += item.text;
            }
        }
        return lines;
    }
    std::string LastLine() {
        std::vector<std::string> lines = Lines();
        return lines.empty() ? "" : lines.back();
    }
    // The logic of a click on the newest link shown as text.
    void Click(const std::string& text) {
        std::string link;
        {
            TLockGuard guard(chat.Lock());
            for (const auto& item : chat.items)
                if (item.IsLink() && item.text == text) link = item.link;
        }
        ASSERT_FALSE(link.empty()) << text;
        out.signals.clear();
        logic.FollowLink(link);
        ASSERT_EQ(out.signals.size(), 1u);
        logic.HandleEvent(out.signals[0].name, out.signals[0].tag);
    }

    TClientSide& side;
    TRecorder out;
    TLobbyChat chat;
    TLobbyLogic logic;
};

class LobbyLogicTest : public ::testing::Test {
protected:
    std::unique_ptr<TLobbySide> Enter(const std::string& login) {
        auto s = std::make_unique<TLobbySide>(harness, login, clock);
        harness.Loop(30);
        return s;
    }

    TLobbyHarness harness;
    int64_t clock = 100000;
};

TEST_F(LobbyLogicTest, TheOptionsButtonAndAnAcceptedProposalReachTheOtherScreens) {
    auto ann = Enter("Ann");
    auto bob = Enter("Bob");
    ann->logic.HandleEvent("UI\\Lobby\\Options\\Click", 0);
    EXPECT_EQ(ann->out.options, 1);

    ann->logic.PerformMenuItem(MenuProposeDuel, ann->side.IdOf("Bob"));
    EXPECT_EQ(ann->LastLine(), "You have proposed a duel to Bob (|cancel|).");
    harness.Loop(30);
    EXPECT_EQ(bob->LastLine(), "Ann proposes you a duel (|accept|/|reject|).");
    bob->Click("accept");
    EXPECT_EQ(bob->LastLine(), "Ann proposes you a duel (|accepted|).");
    harness.Loop(30);
    // Both sides hand over to the combat screen, each once.
    EXPECT_EQ(ann->out.duels, 1);
    EXPECT_EQ(bob->out.duels, 1);
    EXPECT_TRUE(bob->side.client->OnlineDuel().has_value());
}

TEST_F(LobbyLogicTest, TheChatLineGoesOutAtMostOnceASecondAndPrivatelyWhenChosen) {
    auto ann = Enter("Ann");
    auto bob = Enter("Bob");
    ann->out.chatBox = "hello";
    ann->logic.HandleEvent("UI\\Lobby\\ChatBox\\Enter", 0);
    EXPECT_EQ(ann->LastLine(), "hello");
    EXPECT_EQ(ann->out.chatBox, "");
    // Within the second neither Send nor Clear does anything.
    ann->out.chatBox = "again";
    for (const char* e : {"UI\\Lobby\\Send\\Click", "UI\\Lobby\\Clear\\Click"})
        ann->logic.HandleEvent(e, 0);
    EXPECT_EQ(ann->out.chatBox, "again");
    EXPECT_EQ(ann->out.cleared, 1);
    clock += 1000;
    ann->logic.HandleEvent("UI\\Lobby\\ChatBox\\Escape", 0);
    EXPECT_EQ(ann->out.chatBox, "");
    EXPECT_EQ(ann->LastLine(), "hello");  // cleared, not sent
    // A private message to the player of the menu, then back to everybody.
    clock += 1000;
    ann->logic.PerformMenuItem(MenuPrivateMessage, ann->side.IdOf("Bob"));
    EXPECT_EQ(ann->logic.PrivateRecipient(), "Bob");
    ann->out.chatBox = "psst";
    ann->logic.HandleEvent("UI\\Lobby\\Send\\Click", 0);
    EXPECT_EQ(ann->LastLine(), "To Bob: psst");
    EXPECT_EQ(ann->logic.PrivateRecipient(), "");
    harness.Loop(30);
    EXPECT_EQ(bob->LastLine(), "Ann:|psst");
    EXPECT_EQ(bob->side.LastTag("LOBBY\\ADDSTRING"), 25);
    EXPECT_EQ(bob->Lines(), (std::vector<std::string>{"Ann:|hello", "Ann:|psst"}));
}

TEST_F(LobbyLogicTest, MenuItemsActOnThePlayerTheyWereOpenedFor) {
    auto ann = Enter("Ann");
    auto bob = Enter("Bob");
    const int32_t bobId = ann->side.IdOf("Bob");
    ann->logic.PerformMenuItem(MenuViewProfile, bobId);
    EXPECT_EQ(ann->out.profiles, 1);
    EXPECT_EQ(ann->side.client->PlayerInfo().login, "Bob");
    harness.Loop(30);
    // The answer asks the profile window to show it.
    ASSERT_FALSE(ann->out.signals.empty());
    EXPECT_EQ(ann->out.signals.back().name, "UI\\ViewAcc\\UpdatePlrInfo");
    // Nobody proposes to himself, and a player who has left gets nothing.
    ann->logic.PerformMenuItem(MenuProposeTraining, ann->side.client->OwnPlayerId());
    bob->side.client->Logout();
    harness.Loop(30);
    EXPECT_EQ(ann->LastLine(), "Bob left the server.");
    const size_t lines = ann->Lines().size();
    for (int code : {MenuProposeDuel, MenuProposeTraining, MenuViewProfile, MenuPrivateMessage})
        ann->logic.PerformMenuItem(code, bobId);
    EXPECT_EQ(ann->Lines().size(), lines);
    EXPECT_EQ(ann->out.profiles, 1);
    EXPECT_EQ(ann->logic.PrivateRecipient(), "");
    EXPECT_TRUE(ann->side.client->OwnProposal(1).Free());
}

TEST_F(LobbyLogicTest, ALogoutOrALostConnectionLeadsBackToTheMainMenu) {
    auto ann = Enter("Ann");
    // A key gives the chat box the focus only while the lobby is in use, and
    // a broken link of another connection, or while the lobby is not in
    // use, is none of its business.
    ann->out.active = false;
    ann->logic.HandleEvent("UI\\Lobby\\KeyDown", 65);
    const TConnectionId conn = ann->side.client->ConnectionId();
    ann->logic.HandleEvent("NET\\Conn\\ConnectionBroken", conn);
    ann->out.active = true;
    ann->logic.HandleEvent("NET\\Conn\\ConnectionBroken", conn + 1);
    EXPECT_EQ(ann->out.focused, 0);
    EXPECT_EQ(ann->out.mainMenus, 0);
    ann->logic.HandleEvent("UI\\Lobby\\KeyDown", 65);
    EXPECT_EQ(ann->out.focused, 1);

    ann->logic.HandleEvent("NET\\Conn\\ConnectionBroken", conn);
    EXPECT_EQ(ann->out.boxes, std::vector<std::string>{"The connection to the server was lost."});
    EXPECT_EQ(ann->LastLine(), "The connection to the server was lost.");
    EXPECT_EQ(ann->out.mainMenus, 1);
    EXPECT_FALSE(ann->side.client->LoggedIn());
    // The chat is emptied once the transition is over.
    ASSERT_FALSE(ann->out.signals.empty());
    EXPECT_EQ(ann->out.signals.back().name, "Lobby\\ClearChat");
    EXPECT_EQ(ann->out.signals.back().delayMs, 400);
    ann->logic.HandleEvent("Lobby\\ClearChat", 0);
    EXPECT_TRUE(ann->Lines().empty());

    auto bob = Enter("Bob");
    bob->logic.HandleEvent("UI\\Lobby\\Logout\\Click", 0);
    EXPECT_EQ(bob->out.mainMenus, 1);
    EXPECT_FALSE(bob->side.client->LoggedIn());
}

}  // namespace
}  // namespace orv::test
