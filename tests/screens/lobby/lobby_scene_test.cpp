// The lobby screen on the real lobby client, talking to a real lobby server
// on the in-memory network, driven by the events the host and the client
// raise: the player list and the chat as players come and go, chat lines
// sent and received, the menu of a player, proposals made, answered and
// started as a duel, the automatic search, and leaving the lobby.
#include "game/screens/lobby/lobby_scene.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/ui/control_tree.h"
#include "engine/ui/edit_box.h"
#include "engine/ui/scan_codes.h"
#include "engine/ui/ui_lock.h"
#include "engine/ui/ui_state.h"
#include "game/lobby/lobby_client.h"
#include "tests/screens/lobby/lobby_screen_fixture.h"

namespace orv::test {
namespace {

class LobbySceneTest : public LobbyScreenTest {
protected:
    // The other screens, written down.
    class TLinks : public TLobbyLinks {
    public:
        explicit TLinks(LobbySceneTest& test) : test_(test) {}
        void ShowMessage(const std::string& text) override { test_.boxes.push_back(text); }
        void ShowOptions() override { ++test_.optionsShown; }
        void ShowProfile() override { ++test_.profilesShown; }
        void StartDuel(TLobbyScene&) override { ++test_.duelsStarted; }
        TUIScene* MainMenu() override { return test_.menu.get(); }

    private:
        LobbySceneTest& test_;
    };

    void TearDown() override {
        lobby.reset();
        menu.reset();
        LobbyScreenTest::TearDown();
    }

    // The lobby of this player on the screen, shown from a main menu.
    TClientSide& Enter(const std::string& login) {
        TClientSide& me = Screened(login);
        menu = std::make_unique<TUIScene>("MainMenu", "");
        lobby = std::make_unique<TLobbyScene>(*me.client, std::make_unique<TLinks>(*this));
        lobby->Load();
        lobby->ShowLobby(*menu);
        RunEffect(*lobby);
        lobby->UpdateRootOrder();
        Frame();
        return me;
    }
    // One frame of the lobby: processing and drawing (which follows the mouse).
    void Frame() {
        lobby->Process();
        lobby->Render();
    }
    // The network moves on, the screen's queued handlers run, and frames are
    // drawn until the new lines have scrolled into view.
    void Settle(int loops = 30) {
        for (int i = 0; i < loops; ++i) {
            harness->Loop();
            Queued();
        }
        for (int i = 0; i < 1000; ++i) {
            Frame();
            TLockGuard guard(lobby->Chat().Lock());
            if (lobby->Chat().nextLineY + lobby->Chat().scrollOffset <= 768 - 50) break;
        }
    }
    // Each chat line's pieces after the time, joined by "|".
    std::vector<std::string> Lines() {
        TLockGuard guard(lobby->Chat().Lock());
        std::vector<std::string> lines;
        for (const auto& item : lobby->Chat().items) {
            if (item.flags & ChatItemStartsLine) {
                lines.emplace_back();
                continue;
            }
            if (item.text.empty()) continue;
            if (!lines.back().empty()) lines.back() += "|";
            lines.back() += item.text;
        }
        return lines;
    }
    std::string LastLine() {
        const std::vector<std::string> lines = Lines();
        return lines.empty() ? "" : lines.back();
    }
    bool HasLine(const std::string& line) {
        for (const std::string& l : Lines())
            if (l == line) return true;
        return false;
    }
    // The mouse over the middle of list entry `index` (a free player's row).
    void MouseOnPlayer(int index) {
        Move(782 + 100, 94 + 30 * index + 12);
        Frame();
    }
    // The mouse over menu item k (1-based) of the menu as it is open.
    void MouseOnMenuItem(int k) {
        const TLobbyScene::TMenuState m = lobby->Menu();
        ASSERT_TRUE(m.open);
        Move(1024 - 464 + 100, m.top + 42 * (k - 1) + 18);
        Frame();
    }
    // A click on the link shown as `text` in the newest line that has one.
    void ClickLink(const std::string& text) {
        int32_t x = -1, y = 0;
        {
            TLockGuard guard(lobby->Chat().Lock());
            for (const auto& item : lobby->Chat().items)
                if (item.IsLink() && item.text == text) {
                    x = item.x + item.width / 2;
                    y = item.y + lobby->Chat().scrollOffset + 10;
                }
        }
        ASSERT_GE(x, 0) << "no link " << text;
        Move(x, y);
        Frame();
        Press();
        Release();
        Queued();
    }
    void Type(const std::string& text) {
        for (char c : text)
            Char(c);
    }
    void FocusChat() {
        TUILock lock;
        FindControl("Lobby\\Chatbox")->SetFocus();
    }
    std::string ChatBoxText() {
        TUILock lock;
        return dynamic_cast<TUIEditBox*>(FindControl("Lobby\\Chatbox"))->text;
    }
    void PressEnter() { Char('\r', ScanEnter); }

    std::unique_ptr<TUIScene> menu;
    std::unique_ptr<TLobbyScene> lobby;
    std::vector<std::string> boxes;
    int optionsShown = 0, profilesShown = 0, duelsStarted = 0;
};

TEST_F(LobbySceneTest, PlayersComingAndGoingShowInTheListAndTheChat) {
    Enter("Ann");
    TClientSide& bob = harness->Player("Bob");
    Settle();
    EXPECT_EQ(LastLine(), "Bob entered the server.");
    MouseOnPlayer(1);
    EXPECT_EQ(lobby->Menu().hoveredPlayer, 1);
    MouseOnPlayer(0);
    EXPECT_EQ(lobby->Menu().hoveredPlayer, 0);
    harness->Player("Cat");
    Settle();
    bob.client->Logout();
    Settle();
    EXPECT_EQ(Lines(),
              (std::vector<std::string>{"Bob entered the server.", "Cat entered the server.",
                                        "Bob left the server."}));
    // Cat moved up into Bob's row.
    MouseOnPlayer(1);
    const TLobbyScene::TMenuState m = lobby->Menu();
    ASSERT_EQ(m.hoveredPlayer, 1);
    TLockGuard guard(lobby->Client().Lock());
    EXPECT_EQ(lobby->Client().Players()[1].name, "Cat");
    // The line colours: players entering and leaving are grey.
    for (const auto& item : lobby->Chat().items)
        EXPECT_EQ(item.color, 0xFFB0B0B0u) << item.text;
}

TEST_F(LobbySceneTest, ChatLinesComeInAndGoOutAtMostOncePerSecond) {
    Enter("Ann");
    TClientSide& bob = harness->Player("Bob");
    Settle();
    bob.client->SendChat("hello all", "");
    Settle();
    EXPECT_EQ(LastLine(), "Bob:|hello all");

    FocusChat();
    Type("hi Bob");
    PressEnter();
    Settle();
    EXPECT_EQ(LastLine(), "hi Bob");
    EXPECT_EQ(ChatBoxText(), "");
    {
        TUILock lock;
        EXPECT_EQ(UI().focusedControl, nullptr);
    }
    EXPECT_EQ(bob.client->ChatText(), std::string("Ann\0hi Bob", 10));

    // Within the second nothing is sent and the text stays.
    FocusChat();
    Type("again");
    ClickOn("Lobby\\Send");
    Settle();
    EXPECT_EQ(LastLine(), "hi Bob");
    EXPECT_EQ(ChatBoxText(), "again");
    clock.Advance(1000);
    ClickOn("Lobby\\Send");
    Settle();
    EXPECT_EQ(LastLine(), "again");
    EXPECT_EQ(bob.client->ChatText(), std::string("Ann\0again", 9));
    // Clear empties the box without sending.
    clock.Advance(1000);
    FocusChat();
    Type("never mind");
    ClickOn("Lobby\\Clear");
    Settle();
    EXPECT_EQ(ChatBoxText(), "");
    EXPECT_EQ(LastLine(), "again");
}

TEST_F(LobbySceneTest, APrivateMessageThroughThePlayersMenu) {
    Enter("Ann");
    TClientSide& bob = harness->Player("Bob");
    Settle();
    MouseOnPlayer(1);
    Press();
    Release();
    Frame();
    TLobbyScene::TMenuState m = lobby->Menu();
    ASSERT_TRUE(m.open);
    EXPECT_EQ(m.items, (TMenuItems{MenuProposeDuel, MenuProposeTraining, MenuViewProfile,
                                   MenuPrivateMessage}));
    MouseOnMenuItem(4);
    ASSERT_EQ(lobby->Menu().hoveredItem, 4);
    Press();
    Release();
    EXPECT_EQ(lobby->PrivateRecipient(), "Bob");
    Frame();
    {
        TUILock lock;
        TUIControl* box = FindControl("Lobby\\Chatbox");
        EXPECT_EQ(box->x, 182);
        EXPECT_EQ(box->width, 1024 - 480 - 150);
    }
    bob.events.clear();
    FocusChat();
    Type("psst");
    PressEnter();
    Settle();
    EXPECT_EQ(LastLine(), "To Bob: psst");
    EXPECT_EQ(lobby->PrivateRecipient(), "");
    EXPECT_EQ(bob.LastTag("LOBBY\\ADDSTRING"), 25);
    EXPECT_EQ(bob.client->ChatText(), std::string("Ann\0psst", 8));
    // And Bob's answer shows as a private line.
    bob.client->SendChat("yes?", "Ann");
    Settle();
    EXPECT_EQ(LastLine(), "Bob:|yes?");
    TLockGuard guard(lobby->Chat().Lock());
    EXPECT_EQ(lobby->Chat().items.back().color, 0xFFC0FFC0u);
}

TEST_F(LobbySceneTest, AClickThatComesWithItsMoveActsOnWhatIsUnderTheMouse) {
    Enter("Ann");
    harness->Player("Bob");
    Settle();
    // No frame between moving and pressing: the press itself finds the
    // player, then the menu item.
    Move(782 + 100, 94 + 30 + 12);
    Press();
    Release();
    ASSERT_TRUE(lobby->Menu().open);
    const TLobbyScene::TMenuState m = lobby->Menu();
    Move(1024 - 464 + 100, m.top + 42 * 3 + 18);
    Press();
    Release();
    EXPECT_EQ(lobby->PrivateRecipient(), "Bob");
}

TEST_F(LobbySceneTest, TheMenuOpensWhenTheMouseRestsOnAPlayerAndClosesWhenItLeaves) {
    Enter("Ann");
    harness->Player("Bob");
    Settle();
    MouseOnPlayer(0);
    clock.Advance(900);
    Frame();
    EXPECT_FALSE(lobby->Menu().open);
    clock.Advance(200);
    Frame();
    TLobbyScene::TMenuState m = lobby->Menu();
    ASSERT_TRUE(m.open);
    EXPECT_EQ(m.player, 0);
    EXPECT_EQ(m.top, 95);
    EXPECT_EQ(m.items, (TMenuItems{MenuViewProfile}));
    // On the menu item the menu stays; off both it closes after a second.
    MouseOnMenuItem(1);
    clock.Advance(1500);
    Frame();
    EXPECT_TRUE(lobby->Menu().open);
    Move(300, 300);
    Frame();
    clock.Advance(1100);
    Frame();
    EXPECT_FALSE(lobby->Menu().open);
    // Viewing the profile asks the server and opens the window at once.
    MouseOnPlayer(1);
    Press();
    Release();
    Frame();
    MouseOnMenuItem(3);
    Press();
    Release();
    EXPECT_EQ(profilesShown, 1);
    const TPlayerInfo early = lobby->Client().PlayerInfo();
    EXPECT_EQ(early.login, "Bob");
    EXPECT_EQ(early.fullName, "");
    Settle();
    EXPECT_EQ(lobby->Client().PlayerInfo().email, "");  // another player's address stays hidden
}

TEST_F(LobbySceneTest, AProposalIsAcceptedFromItsLinkAndStartsTheDuel) {
    TClientSide& ann = harness->Player("Ann");
    TClientSide& cat = harness->Player("Cat");
    TClientSide& bob = Enter("Bob");
    ann.client->Propose(bob.client->OwnPlayerId(), ProposeDuel);
    Settle();
    cat.client->Propose(bob.client->OwnPlayerId(), ProposeTraining);
    Settle();
    EXPECT_EQ(Lines()[0], "Ann proposes you a duel (|accept|/|reject|).");
    EXPECT_EQ(Lines()[1], "Cat proposes you a training (|accept|/|reject|).");
    EXPECT_EQ(bob.Count("SOUND\\PLAY\\CHALLENGED"), 2);
    // Accepting Ann's (the first line's) link.
    int32_t x = 0, y = 0;
    {
        TLockGuard guard(lobby->Chat().Lock());
        for (const auto& item : lobby->Chat().items)
            if (item.link == "ACCEPT=1") {
                x = item.x + 5;
                y = item.y + lobby->Chat().scrollOffset + 10;
            }
    }
    Move(x, y);
    Frame();
    Press();
    Release();
    Settle();
    EXPECT_EQ(Lines()[0], "Ann proposes you a duel (|accepted|).");
    EXPECT_EQ(duelsStarted, 1);
    ASSERT_TRUE(bob.client->OnlineDuel().has_value());
    EXPECT_EQ(bob.client->OnlineDuel()->opponentId, ann.client->OwnPlayerId());
    EXPECT_EQ(ann.Count("LOBBY\\STARTGAME"), 1);
    // Back in the lobby after the duel, the old training proposal's links are
    // gone: the table they named was emptied.
    bob.client->EnterLobby();
    lobby->ShowLobby(*menu);
    RunEffect(*lobby);
    TLockGuard guard(lobby->Chat().Lock());
    for (const auto& item : lobby->Chat().items)
        EXPECT_FALSE(item.IsLink()) << item.text;
}

TEST_F(LobbySceneTest, ReceivedProposalsRejectedHereOrCanceledByTheirMaker) {
    TClientSide& ann = harness->Player("Ann");
    TClientSide& bob = Enter("Bob");
    const int32_t bobId = bob.client->OwnPlayerId();
    ann.client->Propose(bobId, ProposeTraining);
    Settle();
    ClickLink("reject");
    Settle();
    EXPECT_EQ(LastLine(), "Ann proposes you a training (|rejected|).");
    EXPECT_EQ(ann.Count("LOBBY\\REJECTED"), 1);
    EXPECT_TRUE(bob.client->IncomingProposal(1).Free());

    const int own = ann.client->Propose(bobId, ProposeDuel);
    Settle();
    ann.client->CancelProposal(own);
    Settle();
    EXPECT_EQ(LastLine(), "Ann proposes you a duel (|canceled|).");
    EXPECT_TRUE(bob.client->IncomingProposal(1).Free());

    // A proposer the list does not know.
    const uint8_t unknown[] = {lobby_msg::Propose, ProposeDuel, 0x39, 0x30, 0, 0};
    bob.client->Dispatch(unknown, sizeof unknown);
    Queued();
    EXPECT_EQ(LastLine(), "[Noname] proposes you a duel (|accept|/|reject|).");
}

TEST_F(LobbySceneTest, OwnProposalsFromTheMenuCanceledHereOrRejected) {
    TClientSide& ann = Enter("Ann");
    TClientSide& bob = harness->Player("Bob");
    Settle();
    auto propose = [&](int item) {
        MouseOnPlayer(1);
        Press();
        Release();
        Frame();
        MouseOnMenuItem(item);
        Press();
        Release();
        Settle();
    };
    propose(2);
    EXPECT_EQ(LastLine(), "You have proposed a training to Bob (|cancel|).");
    EXPECT_EQ(bob.Count("LOBBY\\ADDPROPOSAL"), 1);
    ClickLink("cancel");
    Settle();
    EXPECT_EQ(LastLine(), "You have proposed a training to Bob (|canceled|).");
    EXPECT_EQ(bob.Count("LOBBY\\CANCELED"), 1);
    EXPECT_TRUE(ann.client->OwnProposal(1).Free());

    propose(1);
    EXPECT_EQ(LastLine(), "You have proposed a duel to Bob (|cancel|).");
    bob.client->RejectProposal(static_cast<int>(bob.LastTag("LOBBY\\ADDPROPOSAL")));
    Settle();
    EXPECT_EQ(LastLine(), "You have proposed a duel to Bob (|rejected|).");
    EXPECT_TRUE(ann.client->OwnProposal(1).Free());
}

TEST_F(LobbySceneTest, TheAutomaticSearchFindsAnOpponent) {
    TClientSide& ann = Enter("Ann");
    TClientSide& bob = harness->Player("Bob");
    Settle();
    ClickOn("Lobby\\Search");
    Settle();
    EXPECT_EQ(LastLine(), "Autosearch enabled. Looking for an opponent...");
    EXPECT_TRUE(ann.client->AutoSearch());
    ClickOn("Lobby\\Search");
    Settle();
    EXPECT_EQ(LastLine(), "Canceling autosearch...");
    EXPECT_FALSE(ann.client->AutoSearch());
    bob.client->SetAutoSearch(true);
    Settle();
    EXPECT_EQ(duelsStarted, 0);
    ClickOn("Lobby\\Search");
    Settle();
    EXPECT_EQ(duelsStarted, 1);
    EXPECT_EQ(bob.Count("LOBBY\\STARTGAME"), 1);
    ClickOn("Lobby\\Options");
    Queued();
    EXPECT_EQ(optionsShown, 1);
}

TEST_F(LobbySceneTest, LoggingOutReturnsToTheMenuAndEmptiesTheChatLater) {
    TClientSide& ann = Enter("Ann");
    harness->Player("Bob");
    Settle();
    ASSERT_FALSE(Lines().empty());
    ClickOn("Lobby\\Logout");
    Queued();
    EXPECT_FALSE(ann.client->LoggedIn());
    RunEffect(*menu);
    EXPECT_EQ(menu->status, SceneActive);
    EXPECT_EQ(lobby->status, SceneFrozen);
    EXPECT_FALSE(Lines().empty());
    clock.Advance(400);
    Queued();
    EXPECT_TRUE(Lines().empty());
    // The next session's lines come below the old ones' places, and showing
    // the lobby brings them into view.
    const int32_t next = lobby->Chat().nextLineY;
    EXPECT_GT(next, 0);
    lobby->ShowLobby(*menu);
    RunEffect(*lobby);
    EXPECT_EQ(lobby->Chat().scrollOffset, 768 - next - 50);
}

TEST_F(LobbySceneTest, ALostConnectionIsToldAndLeadsBackToTheMenu) {
    TClientSide& ann = Enter("Ann");
    Signal("NET\\CONN\\CONNECTIONBROKEN", ann.client->ConnectionId() + 1);  // another connection
    Queued();
    EXPECT_TRUE(boxes.empty());
    Signal("NET\\CONN\\CONNECTIONBROKEN", ann.client->ConnectionId());
    Queued();
    EXPECT_EQ(boxes, std::vector<std::string>{"The connection to the server was lost."});
    EXPECT_EQ(LastLine(), "The connection to the server was lost.");
    RunEffect(*menu);
    EXPECT_EQ(menu->status, SceneActive);
}

}  // namespace
}  // namespace orv::test
