// The lobby's chat log: lines of text pieces laid out on the screen, some of
// them links ("accept", "reject", "cancel" of a proposal) that a click turns
// into an event and that are marked once the proposal is answered. The lobby
// screen adds lines from its event handler (control thread) and draws them
// (frame thread); both hold Lock().
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/lock.h"

namespace orv {

// Bits of TLobbyChat::TTextItem::flags.
enum : int32_t {
    ChatItemStartsLine = 1,    // starts a line when the log is laid out again
    ChatItemRightAligned = 4,  // written right-aligned at x + width
    ChatItemLink = 32,         // clickable; link holds its target
};

// Kinds of chat line; each has its colour.
enum TChatKind : int {
    ChatNotice = 0,    // this screen's own notices
    ChatPlayers = 1,   // players entering and leaving
    ChatProposal = 2,  // proposals made and received
    ChatOwn = 20,      // own public lines (and any other kind)
    ChatServer = 23,   // chat from the server
    ChatPrivate = 25,  // private messages, received or sent
};
TColor ChatKindColor(int kind);

constexpr TColor ChatLinkColor = 0xFFC0D0FFu;
constexpr TColor ChatAnsweredColor = 0xFFC0C0C0u;
constexpr int32_t ChatLineHeight = 18;
constexpr int32_t ChatTimeX = 20;
constexpr int32_t ChatTextX = 64;
constexpr int32_t ChatWrapX = 60;
// Lines may reach the screen width less this (the player list lies beyond).
constexpr int32_t ChatRightMargin = 280;
// Lines kept: older ones have long scrolled off the top, where nobody can see them.
constexpr int ChatLinesKept = 300;

// A link piece of a chat text: shown as `shown`, raising "LOBBY\" + the part
// of `target` before "=" with the number after it when clicked.
std::string ChatLink(const std::string& target, const std::string& shown);

// How an answered proposal's line changes.
enum TProposalMark {
    MarkAccepted,     // a received proposal: "accepted"
    MarkRejected,     // a received proposal: "rejected"
    MarkCanceled,     // a received proposal withdrawn by its maker: "canceled"
    MarkOwnCanceled,  // an own proposal: "canceled"
    MarkOwnRejected,  // an own proposal: "rejected"
};

class TLobbyChat {
public:
    // One piece of the log.
    struct TTextItem {
        int32_t x = 0;
        int32_t y = 0;  // before the scroll offset is added
        int32_t width = 0;
        TColor color = 0;
        int32_t flags = 0;
        std::string text;
        std::string link;  // a link's target, such as "ACCEPT=4"
        bool IsLink() const { return (flags & ChatItemLink) != 0; }
    };

    // Width of a text in the chat font.
    using TMeasure = std::function<int32_t(const std::string& text)>;
    // The time stamp of a new line: the local hour, ":", two digits of the minute.
    using TClockText = std::function<std::string()>;

    TLobbyChat(TMeasure measure, TClockText clockText);

    // A line of the kind: the time, the sender (the part before a zero byte,
    // if any) and the content, whose pieces between bytes 1 alternate between
    // text, link target and link text (ChatLink). Text wraps at word breaks
    // before screenWidth - 280, continuing at x 60.
    void AddChatLine(const std::string& text, int kind, int32_t screenWidth);
    // Marks the line of the proposal whose link is "ACCEPT=" + n (received)
    // or "CANCEL=" + n (own); false when no such link is left.
    bool MarkProposal(int index, TProposalMark mark, int32_t screenWidth);
    // Lays the items after item k out again behind it, wrapping at
    // screenWidth - 280, up to the first item already in its place or the
    // next line, which moves up or down with everything after it.
    void LayOutFrom(size_t k, int32_t screenWidth);
    // Removes every item; the next line keeps its place, so new lines follow
    // below the old ones' positions.
    void Clear();

    // The link item at the screen point (the scroll offset applied), or -1.
    int LinkAt(int32_t x, int32_t y) const;

    TMyCriticalSection& Lock() const { return lock_; }
    // Guarded by Lock():
    std::vector<TTextItem> items;  // in order of addition
    int32_t nextLineY = 0;         // y of the next line
    int32_t scrollOffset = 0;      // added to every item's y when drawn

private:
    void AddPiece(const std::string& piece, TColor color, int32_t wrapAt, int32_t& x, int32_t& y);
    void Trim();

    TMeasure measure_;
    TClockText clockText_;
    mutable TMyCriticalSection lock_{"LobbyChat"};
};

// "9:05" for 9 hours and 5 minutes: the clock text of the local time.
std::string LocalClockText();

}  // namespace orv
