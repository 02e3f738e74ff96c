/*
 * Joins the lobby client, the chat log and the surrounding program: events and menu choices come
 * in, and client calls, chat lines and requests to the output go out. A proposal's number ties the
 * parts together: it is written into the link of its chat line, FollowLink turns a click into an
 * event with that number, and HandleEvent passes it to the client and marks the line. Client data
 * is copied under the client's lock before a chat line is made from it. The private recipient has
 * a mutex of its own because two threads use it.
 */
#include "game/screens/lobby/lobby_logic.h"

#include "engine/core/clock.h"
#include "engine/core/exceptions.h"
#include "engine/core/log.h"
#include "engine/core/text_utils.h"
#include "game/lobby/lobby_client.h"
#include "game/screens/lobby/lobby_players.h"

namespace orv {
namespace {

constexpr int64_t SendGapMs = 1000;
constexpr int32_t ClearChatDelayMs = 400;  // once the transition to the menu is over
// Longest name, in bytes, put into the provisional player info of MenuViewProfile.
constexpr size_t MaxNameInInfo = 15;

}  // namespace

TLobbyLogic::TLobbyLogic(TLobbyClient& client, TLobbyChat& chat, TLobbyOutput& output,
                         std::function<int64_t()> clock)
    : client_(client), chat_(chat), output_(output), clock_(std::move(clock)) {}

int64_t TLobbyLogic::Now() const {
    return clock_ ? clock_() : TickCount();
}

std::string TLobbyLogic::PrivateRecipient() const {
    std::lock_guard<std::mutex> guard(recipientLock_);
    return recipient_;
}

void TLobbyLogic::AddChatLine(const std::string& text, int kind) {
    chat_.AddChatLine(text, kind, output_.ScreenWidth());
}

// Only flag and colour change; texts and widths stay, so no line has to be laid out again.
// MarkProposal no longer finds these items, which keeps a reused number from marking an old line.
void TLobbyLogic::RetireLinks() {
    TLockGuard guard(chat_.Lock());
    for (TLobbyChat::TTextItem& item : chat_.items) {
        if (!item.IsLink()) continue;
        item.flags &= ~ChatItemLink;
        item.color = ChatAnsweredColor;
    }
}

// Compares names in upper case and without a leading "UI\", so "UI\Lobby\Send\Click" and
// "LOBBY\SEND\CLICK" take the same branch; unknown names do nothing. An exception ends the event
// with a log line and does not reach the caller.
void TLobbyLogic::HandleEvent(const std::string& name, TEventTag tag) {
    try {
        std::string e = UpperCase(name);
        if (e.rfind("UI\\", 0) == 0) e = e.substr(3);
        const int n = static_cast<int>(tag);
        if (e == "LOBBY\\KEYDOWN") {
            // A key pressed while another screen is in use must not move the focus to the chat
            // box.
            if (output_.LobbyActive()) output_.FocusChatBox();
        } else if (e == "LOBBY\\LOGOUT\\CLICK") {
            Logout();
        } else if (e == "LOBBY\\SEARCH\\CLICK") {
            // One button switches the search on and off; the client's own flag decides which, so
            // no second copy of the state can drift from it.
            if (client_.AutoSearch()) {
                AddChatLine("Canceling autosearch...", ChatNotice);
                client_.SetAutoSearch(false);
            } else {
                AddChatLine("Autosearch enabled. Looking for an opponent...", ChatNotice);
                client_.SetAutoSearch(true);
            }
        } else if (e == "LOBBY\\SEND\\CLICK" || e == "LOBBY\\CHATBOX\\ENTER") {
            SendChatLine(true);
        } else if (e == "LOBBY\\CLEAR\\CLICK" || e == "LOBBY\\CHATBOX\\ESCAPE") {
            SendChatLine(false);
        } else if (e == "LOBBY\\OPTIONS\\CLICK") {
            output_.ShowOptions();
        } else if (e == "LOBBY\\PLAYERINFO") {
            output_.Signal("UI\\ViewAcc\\UpdatePlrInfo", 0, 0);
        } else if (e == "LOBBY\\CLEARCHAT") {
            chat_.Clear();
        } else if (e == "LOBBY\\ACCEPT") {
            // The client is told first: if that call throws, the line is left unmarked and its
            // links still work.
            client_.AcceptProposal(n);
            MarkProposal(n, MarkAccepted);
        } else if (e == "LOBBY\\REJECT") {
            client_.RejectProposal(n);
            MarkProposal(n, MarkRejected);
        } else if (e == "LOBBY\\CANCELED") {
            // A proposal withdrawn by its maker goes through the same client call as one the
            // player rejects; only the mark in the chat differs. "CANCELED" and "CANCEL" are
            // different events: the second is for the player's own proposals.
            client_.RejectProposal(n);
            MarkProposal(n, MarkCanceled);
        } else if (e == "LOBBY\\CANCEL") {
            client_.CancelProposal(n);
            MarkProposal(n, MarkOwnCanceled);
        } else if (e == "LOBBY\\REJECTED") {
            client_.CancelProposal(n);
            MarkProposal(n, MarkOwnRejected);
        } else if (e == "LOBBY\\STARTGAME") {
            output_.StartDuel();
        } else if (e == "NET\\CONN\\CONNECTIONBROKEN") {
            // The tag holds the id of the broken connection, so the end of any connection but the
            // client's current one is ignored.
            if (static_cast<TConnectionId>(tag) == client_.ConnectionId()) ConnectionLost();
        }
    } catch (const std::exception& ex) {
        LogLineAlways("ERROR! LOBBY1: " + ExceptionMessage(ex));
    }
}

void TLobbyLogic::OnChatNotice(const std::string& name, TEventTag tag) {
    try {
        const std::string e = UpperCase(name);
        if (e == "LOBBY\\ADDSTRING") {
            // Here the tag is the kind of chat line, which sets its colour.
            AddChatLine(client_.ChatText(), static_cast<int>(tag));
        } else if (e == "LOBBY\\USERENTERED" || e == "LOBBY\\USERLEFT") {
            std::string player;
            // When the client has no name to hand out, no line is added.
            if (client_.TakePlayerNotice(player))
                AddChatLine(player + (e == "LOBBY\\USERLEFT" ? " left the server."
                                                             : " entered the server."),
                            ChatPlayers);
        } else if (e == "LOBBY\\ADDPROPOSAL") {
            AddProposalLine(static_cast<int>(tag));
        }
    } catch (const std::exception& ex) {
        LogLineAlways("ERROR! LOBBY1: " + ExceptionMessage(ex));
    }
}

// Builds a line such as "Bob proposes you a duel (accept/reject)." The accept link, the "/" and
// the reject link must stay neighbours in this order, because TLobbyChat::MarkProposal counts from
// the first to the third.
void TLobbyLogic::AddProposalLine(int index) {
    const TProposalEntry entry = client_.IncomingProposal(index);
    std::string name = "[Noname]";
    {
        // The name is copied under the client's lock, which is released before the chat takes its
        // own. Player id 0 matches nobody, so such an entry keeps "[Noname]".
        TLockGuard guard(client_.Lock());
        for (const TChatPlayer& p : client_.Players())
            if (p.id == entry.playerId && entry.playerId != 0) {
                name = p.name;
                break;
            }
    }
    const std::string n = std::to_string(index);
    AddChatLine(
        name +
            (entry.kind != ProposeDuel ? " proposes you a training (" : " proposes you a duel (") +
            ChatLink("ACCEPT=" + n, "accept") + "/" + ChatLink("REJECT=" + n, "reject") + ").",
        ChatProposal);
}

void TLobbyLogic::MarkProposal(int index, TProposalMark mark) {
    const int32_t w = output_.ScreenWidth();
    // A repeated proposal to the same player gave a second line with the same link.
    while (chat_.MarkProposal(index, mark, w)) {
    }
}

// Serves both Send and Clear: both empty the box, drop the private recipient and start the waiting
// time, but only Send adds a line and passes the text to the client.
void TLobbyLogic::SendChatLine(bool send) {
    const int64_t now = Now();
    // A call that comes too early is dropped and the text stays in the box. After a send at 5000 a
    // call at 5999 does nothing, and one at 6000 goes through.
    if (now < nextSendTime_) return;
    const std::string text = output_.ChatBoxText();
    const std::string recipient = PrivateRecipient();
    if (send) {
        if (!recipient.empty())
            AddChatLine("To " + recipient + ": " + text, ChatPrivate);
        else
            AddChatLine(text, ChatOwn);
        client_.SendChat(text, recipient);
    }
    output_.ClearChatBox();
    {
        // A recipient counts for one line only; the next one is public unless the player is chosen
        // from the menu again.
        std::lock_guard<std::mutex> guard(recipientLock_);
        recipient_.clear();
    }
    nextSendTime_ = now + SendGapMs;
}

void TLobbyLogic::Logout() {
    client_.Logout();
    output_.ShowMainMenu();
    // The event comes back to HandleEvent as "LOBBY\CLEARCHAT"; the delay keeps the lines in place
    // while the lobby is still fading out.
    output_.Signal("Lobby\\ClearChat", 0, ClearChatDelayMs);
}

void TLobbyLogic::ConnectionLost() {
    // With another screen in use there is no notice, message or logout from here.
    if (!output_.LobbyActive()) return;
    AddChatLine("The connection to the server was lost.", ChatNotice);
    output_.ShowMessage("The connection to the server was lost.");
    Logout();
}

void TLobbyLogic::FollowLink(const std::string& link) {
    const size_t eq = link.find('=');
    if (eq == std::string::npos) return;
    int n = 0;
    try {
        // A number that is missing, not numeric or too large for an int makes stoi throw, and the
        // click then does nothing. "CANCEL=12" raises "LOBBY\CANCEL" with 12.
        n = std::stoi(link.substr(eq + 1));
    } catch (const std::exception&) {
        return;
    }
    output_.Signal("LOBBY\\" + link.substr(0, eq), n, 0);
}

void TLobbyLogic::PerformMenuItem(int code, int32_t playerId) {
    TChatPlayer p;
    int index;
    {
        // Position and entry are read under one lock so that they belong together; the work below
        // uses the copy and does not hold the lock.
        TLockGuard guard(client_.Lock());
        index = client_.PlayerIndex(playerId);
        if (index < 0) return;  // gone since the menu opened
        p = client_.Players()[index];
    }
    switch (code) {
        case MenuProposeDuel:
        case MenuProposeTraining: {
            // No proposal goes to the entry at position 0 of the list, nor to a player who already
            // has a partner.
            if (index <= 0 || p.partner != 0) return;
            const bool duel = code == MenuProposeDuel;
            // The number returned goes into the cancel link, and "LOBBY\CANCEL" or
            // "LOBBY\REJECTED" with the same number later finds this line again.
            const int n = client_.Propose(p.id, duel ? ProposeDuel : ProposeTraining);
            AddChatLine(std::string(duel ? "You have proposed a duel to "
                                         : "You have proposed a training to ") +
                            p.name + " (" + ChatLink("CANCEL=" + std::to_string(n), "cancel") +
                            ").",
                        ChatProposal);
            break;
        }
        case MenuViewProfile: {
            client_.RequestPlayerInfo(p.id);
            // Until the answer comes the window shows what the list knows.
            TPlayerInfo info;
            info.id = p.id;
            info.login = p.name.substr(0, MaxNameInInfo);
            info.level = p.level;
            info.portrait = 0;
            // Must come before ShowProfile, since the window shows the client's player info.
            // "LOBBY\PLAYERINFO" later asks the window to update.
            client_.SetPlayerInfo(info);
            output_.ShowProfile();
            break;
        }
        case MenuPrivateMessage: {
            // Only remembers the name; SendChatLine uses it for the next line sent.
            std::lock_guard<std::mutex> guard(recipientLock_);
            recipient_ = p.name;
            break;
        }
        default:
            break;
    }
}

}  // namespace orv
