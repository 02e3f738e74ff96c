// The lobby's chat log: lines split into time, sender and pieces, links and
// their marks once a proposal is answered, wrapping when a line is added or
// laid out again, clearing and trimming. Texts are measured at 7 pixels a
// character, on a 1024-pixel screen (lines wrap before x 744).
#include "game/screens/lobby/lobby_chat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orv {
namespace {

using TItem = TLobbyChat::TTextItem;
constexpr int32_t Width = 1024;

class LobbyChatTest : public ::testing::Test {
protected:
    TLobbyChat chat{[](const std::string& s) { return static_cast<int32_t>(7 * s.size()); },
                    [] { return std::string("9:05"); }};

    // Each line's pieces after the time, joined by "|".
    std::vector<std::string> Lines() {
        std::vector<std::string> lines;
        for (const TItem& item : chat.items) {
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
    const TItem* Find(const std::string& text) {
        for (const TItem& item : chat.items)
            if (item.text == text) return &item;
        return nullptr;
    }
};

std::string Received(int n) {
    const std::string k = std::to_string(n);
    return "Ann proposes you a duel (" + ChatLink("ACCEPT=" + k, "accept") + "/" +
           ChatLink("REJECT=" + k, "reject") + ").";
}

std::string Made(int n, const std::string& name = "Bob") {
    return "You have proposed a duel to " + name + " (" +
           ChatLink("CANCEL=" + std::to_string(n), "cancel") + ").";
}

TEST_F(LobbyChatTest, ALineIsTheTimeTheSenderAndTheText) {
    chat.AddChatLine(std::string("Ann\0hello", 9), ChatServer, Width);
    chat.AddChatLine("Bob entered the server.", ChatPlayers, Width);
    ASSERT_EQ(chat.items.size(), 5u);
    const TItem& time = chat.items[0];
    EXPECT_EQ(time.text, "9:05 ");
    EXPECT_EQ(time.x, 20);
    EXPECT_EQ(time.width, 40);
    EXPECT_EQ(time.flags, ChatItemStartsLine | ChatItemRightAligned);
    EXPECT_EQ(time.color, 0xFFFFFFFFu);
    const TItem& sender = chat.items[1];
    EXPECT_EQ(sender.text, "Ann:");
    EXPECT_EQ(sender.x, 64);
    EXPECT_EQ(sender.width, 28);
    EXPECT_TRUE(sender.flags & ChatItemRightAligned);
    // The text follows the sender after 8 pixels.
    EXPECT_EQ(chat.items[2].text, "hello");
    EXPECT_EQ(chat.items[2].x, 64 + 28 + 8);
    // Without a zero byte the whole text starts at x 64, a line lower.
    EXPECT_EQ(chat.items[4].text, "Bob entered the server.");
    EXPECT_EQ(chat.items[4].x, 64);
    EXPECT_EQ(chat.items[4].y, 18);
    EXPECT_EQ(chat.items[4].color, 0xFFB0B0B0u);
    EXPECT_EQ(chat.nextLineY, 36);
}

TEST_F(LobbyChatTest, EachKindHasItsColour) {
    struct Case {
        int kind;
        TColor color;
    } cases[] = {{ChatNotice, 0xFFF0E0A0u}, {ChatPlayers, 0xFFB0B0B0u},
                 {ChatProposal, 0xFFFFC0FFu}, {ChatServer, 0xFFFFFFFFu},
                 {ChatPrivate, 0xFFC0FFC0u}, {ChatOwn, 0xF0FFFFFFu},
                 {7, 0xF0FFFFFFu}};
    for (const Case& c : cases) EXPECT_EQ(ChatKindColor(c.kind), c.color) << c.kind;
}

TEST_F(LobbyChatTest, LinksAreTheirOwnItems) {
    chat.AddChatLine(Received(4), ChatProposal, Width);
    EXPECT_EQ(Lines(), std::vector<std::string>{"Ann proposes you a duel (|accept|/|reject|)."});
    const TItem* accept = Find("accept");
    ASSERT_NE(accept, nullptr);
    EXPECT_TRUE(accept->IsLink());
    EXPECT_EQ(accept->link, "ACCEPT=4");
    EXPECT_EQ(accept->color, ChatLinkColor);
    EXPECT_EQ(accept->x, 64 + 7 * 25);
    EXPECT_EQ(Find("reject")->link, "REJECT=4");
    EXPECT_FALSE(Find("/")->IsLink());
    EXPECT_EQ(Find("/")->color, 0xFFFFC0FFu);
}

TEST_F(LobbyChatTest, AnsweredProposalsAreMarked) {
    struct Case {
        bool own;
        TProposalMark mark;
        const char* shown;
    } cases[] = {
        {false, MarkAccepted, "Ann proposes you a duel (|accepted|)."},
        {false, MarkRejected, "Ann proposes you a duel (|rejected|)."},
        {false, MarkCanceled, "Ann proposes you a duel (|canceled|)."},
        {true, MarkOwnCanceled, "You have proposed a duel to Bob (|canceled|)."},
        {true, MarkOwnRejected, "You have proposed a duel to Bob (|rejected|)."},
    };
    for (const Case& c : cases) {
        chat.Clear();
        chat.AddChatLine(c.own ? Made(3) : Received(3), ChatProposal, Width);
        chat.AddChatLine("next", ChatOwn, Width);
        EXPECT_FALSE(chat.MarkProposal(4, c.mark, Width)) << c.shown;
        ASSERT_TRUE(chat.MarkProposal(3, c.mark, Width)) << c.shown;
        const std::vector<std::string> lines = Lines();
        EXPECT_EQ(lines.front(), c.shown);
        EXPECT_EQ(lines.back(), "next");
        // No link is left, and the answer is grey.
        for (const TItem& item : chat.items) EXPECT_FALSE(item.IsLink()) << c.shown;
        const std::string answer = std::string(c.shown).substr(std::string(c.shown).find("(|") + 2,
                                                                8);
        const TItem* marked = Find(answer);
        ASSERT_NE(marked, nullptr) << c.shown;
        EXPECT_EQ(marked->color, ChatAnsweredColor);
        EXPECT_EQ(marked->width, 56);
        // The closing text moved up to the answer.
        const TItem* close = Find(").");
        EXPECT_EQ(close->x, marked->x + marked->width) << c.shown;
        EXPECT_FALSE(chat.MarkProposal(3, c.mark, Width)) << "marked twice: " << c.shown;
    }
}

TEST_F(LobbyChatTest, ALineLaidOutAgainWrapsAtTheRightMargin) {
    // "(cancel)." ends at x 743, just inside the margin at 744; "canceled" is
    // two letters longer, and the ")." behind it goes to the next line.
    chat.AddChatLine(Made(1, std::string(59, 'x')), ChatProposal, Width);
    chat.AddChatLine("next", ChatOwn, Width);
    ASSERT_EQ(Find(").")->x + 14, 743);
    ASSERT_EQ(Find("next")->y, 18);
    ASSERT_TRUE(chat.MarkProposal(1, MarkOwnCanceled, Width));
    EXPECT_EQ(Find("canceled")->x + 56, 743);
    EXPECT_EQ(Find(").")->x, 60);
    EXPECT_EQ(Find(").")->y, 18);
    // The following line moved down with its layout, and new lines go below it.
    EXPECT_EQ(Find("next")->x, 64);
    EXPECT_EQ(Find("next")->y, 36);
    EXPECT_EQ(chat.nextLineY, 54);
    // Shorter again (the same line is found by its link no more): a line
    // that wrapped less moves the ones after it back up.
    chat.Clear();
    chat.nextLineY = 0;
    chat.AddChatLine(Received(2), ChatProposal, Width);
    chat.AddChatLine("after", ChatOwn, Width);
    TItem* accept = nullptr;
    for (TItem& item : chat.items)
        if (item.text == "accept") accept = &item;
    // Pretend "accept/reject)." had wrapped onto a second line.
    for (size_t i = accept - chat.items.data() + 1; i < chat.items.size(); ++i)
        chat.items[i].y += 18;
    chat.nextLineY += 18;
    ASSERT_TRUE(chat.MarkProposal(2, MarkAccepted, Width));
    EXPECT_EQ(Find("after")->y, 18);
    EXPECT_EQ(chat.nextLineY, 36);
}

TEST_F(LobbyChatTest, LongLinesWrapAtWordsWhenAdded) {
    std::string text;
    for (int i = 0; i < 30; ++i) text += "word" + std::to_string(i % 10) + " ";
    chat.AddChatLine(std::string("Ann\0", 4) + text, ChatServer, Width);
    int32_t lastY = -1;
    for (const TItem& item : chat.items) {
        EXPECT_LE(item.x + item.width - (item.text.back() == ' ' ? 7 : 0), Width - 280)
            << item.text;
        if (item.y != lastY && item.y > 0) {
            EXPECT_EQ(item.x, 60) << "continued at x 60";
        }
        lastY = item.y;
    }
    // 15 words on the first line (from x 100), 15 on the second.
    EXPECT_EQ(chat.items.back().y, 18);
    EXPECT_EQ(chat.nextLineY, 2 * 18);
    // A word longer than a line is cut where the line ends.
    chat.Clear();
    chat.AddChatLine(std::string(200, 'z'), ChatOwn, Width);
    ASSERT_EQ(chat.items.size(), 4u);
    EXPECT_EQ(chat.items[1].x, 64);
    EXPECT_EQ(chat.items[1].text.size(), 97u);  // 64 + 97 * 7 = 743
    EXPECT_EQ(chat.items[2].x, 60);
    EXPECT_EQ(chat.items[2].text.size(), 97u);
    EXPECT_EQ(chat.items[3].text.size(), 6u);
}

TEST_F(LobbyChatTest, ClearingKeepsTheNextLinesPlace) {
    chat.AddChatLine("one", ChatOwn, Width);
    chat.AddChatLine("two", ChatOwn, Width);
    chat.Clear();
    EXPECT_TRUE(chat.items.empty());
    chat.AddChatLine("three", ChatOwn, Width);
    EXPECT_EQ(chat.items.front().y, 36);
}

TEST_F(LobbyChatTest, OnlyTheNewestLinesAreKept) {
    for (int i = 0; i < 2 * ChatLinesKept; ++i)
        chat.AddChatLine("line " + std::to_string(i), ChatOwn, Width);
    const std::vector<std::string> lines = Lines();
    EXPECT_LE(static_cast<int>(lines.size()), ChatLinesKept + ChatLinesKept / 4);
    EXPECT_GE(static_cast<int>(lines.size()), ChatLinesKept);
    EXPECT_EQ(lines.back(), "line " + std::to_string(2 * ChatLinesKept - 1));
    EXPECT_EQ(chat.nextLineY, 2 * ChatLinesKept * 18);
}

TEST_F(LobbyChatTest, TheLinkUnderAPointCountsTheScrollOffset) {
    chat.AddChatLine(Received(2), ChatProposal, Width);
    const TItem* accept = Find("accept");
    const int index = static_cast<int>(accept - chat.items.data());
    chat.scrollOffset = 500;
    const int32_t top = accept->y + 500;
    struct Case {
        int32_t x, y;
        int link;
    } cases[] = {
        {accept->x, top + 10, index},
        {accept->x + accept->width - 1, top + 19, index},
        {accept->x + accept->width, top + 10, -1},  // the "/" behind it is no link
        {accept->x - 1, top + 10, -1},
        {accept->x + 5, top + 2, -1},
        {accept->x + 5, top + 20, -1},
        {accept->x + 5, accept->y + 10, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(chat.LinkAt(c.x, c.y), c.link) << c.x << "," << c.y;
}

}  // namespace
}  // namespace orv
