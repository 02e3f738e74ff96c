/*
 * Turns each chat text into positioned pieces, so that finding the link under a point only has to
 * compare coordinates. AddChatLine cuts a text into time, sender, plain text and links and places
 * them below the last line; once a proposal is answered, MarkProposal rewrites its link pieces in
 * place and LayOutFrom moves what follows. Items stay in order of addition, and an item with
 * ChatItemStartsLine marks where a new line begins, which trimming and laying out again both rely
 * on. The public methods that touch the log take lock_ themselves, MarkProposal and LayOutFrom one
 * inside the other, so one thread must be able to take it twice.
 */
#include "game/screens/lobby/lobby_chat.h"

#include <ctime>

namespace orv {
namespace {

// Stands three times in each link: before the target, between target and shown text, and after the
// shown text. AddChatLine's counting of pieces by threes depends on exactly that.
constexpr char PieceBreak = '\x01';
constexpr int32_t TimeWidth = 40;
constexpr int32_t SenderGap = 8;

// The words of a text, each with the blanks after it.
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos) {
            words.push_back(text.substr(start));
            break;
        }
        // Blanks stay with the word before them, so the words joined together give the text back:
        // "a  b" becomes "a  " and "b". Blanks at the very start form a piece of their own.
        end = text.find_first_not_of(' ', end);
        if (end == std::string::npos) end = text.size();
        words.push_back(text.substr(start, end - start));
        start = end;
    }
    return words;
}

}  // namespace

TColor ChatKindColor(int kind) {
    switch (kind) {
        case ChatNotice:
            return 0xFFF0E0A0u;
        case ChatPlayers:
            return 0xFFB0B0B0u;
        case ChatProposal:
            return 0xFFFFC0FFu;
        case ChatServer:
            return 0xFFFFFFFFu;
        case ChatPrivate:
            return 0xFFC0FFC0u;
        default:
            return 0xF0FFFFFFu;
    }
}

std::string ChatLink(const std::string& target, const std::string& shown) {
    return std::string(1, PieceBreak) + target + PieceBreak + shown + PieceBreak;
}

std::string LocalClockText() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The minute is written digit by digit to keep two places: 7 gives "0" and "7". The hour is
    // not padded.
    return std::to_string(local.tm_hour) + ":" + std::to_string(local.tm_min / 10) +
           std::to_string(local.tm_min % 10);
}

TLobbyChat::TLobbyChat(TMeasure measure, TClockText clockText)
    : measure_(std::move(measure)), clockText_(std::move(clockText)) {}

// Places plain text at (x, y) and leaves both just behind it for the next piece; the caller holds
// the lock. Text that fits on the rest of the line stays one item, otherwise every word becomes an
// item of its own.
void TLobbyChat::AddPiece(const std::string& piece, TColor color, int32_t wrapAt, int32_t& x,
                          int32_t& y) {
    auto add = [&](const std::string& text, int32_t width) {
        // The second condition keeps an item that already stands at the start of a continuation
        // line from wrapping again, which would only leave an empty line above it.
        if (x + width > wrapAt && x > ChatWrapX) {
            x = ChatWrapX;
            y += ChatLineHeight;
        }
        items.push_back(TTextItem{x, y, width, color, 0, text, ""});
        x += width;
    };
    const int32_t whole = measure_(piece);
    if (x + whole <= wrapAt) {
        add(piece, whole);
        return;
    }
    for (const std::string& word : Words(piece)) {
        const int32_t width = measure_(word);
        // With a screen 1024 wide, wrapAt is 744 and a word up to 684 wide still fits on a line of
        // its own.
        if (width <= wrapAt - ChatWrapX) {
            add(word, width);
            continue;
        }
        // A word longer than a whole line goes in parts that fill each line.
        std::string part;
        for (char c : word) {
            // The part is written out before the character that would pass the limit. An empty
            // part takes its character unmeasured, so the loop moves on even where not one
            // character fits.
            if (!part.empty() && x + measure_(part + c) > wrapAt) {
                add(part, measure_(part));
                part.clear();
                if (x > ChatWrapX) {
                    x = ChatWrapX;
                    y += ChatLineHeight;
                }
            }
            part += c;
        }
        if (!part.empty()) add(part, measure_(part));
    }
}

void TLobbyChat::AddChatLine(const std::string& text, int kind, int32_t screenWidth) {
    TLockGuard guard(lock_);
    const TColor color = ChatKindColor(kind);
    const int32_t wrapAt = screenWidth - ChatRightMargin;
    int32_t y = nextLineY;
    items.push_back(TTextItem{ChatTimeX, y, TimeWidth, color,
                              ChatItemStartsLine | ChatItemRightAligned, clockText_() + " ", ""});
    int32_t x = ChatTextX;
    std::string content = text;
    // For "Bob", a zero byte and "hi", the sender item reads "Bob:" at x 64; if that is 30 wide,
    // "hi" starts at 64 + 30 + 8 = 102.
    if (size_t zero = text.find('\0'); zero != std::string::npos) {
        const std::string sender = text.substr(0, zero) + ":";
        const int32_t width = measure_(sender);
        // Right-aligned at its own right edge; not a line start, so a line laid
        // out again never breaks between the time and the sender.
        items.push_back(TTextItem{ChatTextX, y, width, color, ChatItemRightAligned, sender, ""});
        x = ChatTextX + width + SenderGap;
        content = text.substr(zero + 1);
    }
    std::vector<std::string> pieces;
    size_t start = 0;
    for (;;) {
        const size_t end = content.find(PieceBreak, start);
        pieces.push_back(content.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    // The place of a piece modulo 3 tells its role: 0 is text, 1 a target, 2 the shown text of the
    // target before it. "(" + link + "/" + link + ")" gives seven pieces, with targets at 1 and 4
    // and link texts at 2 and 5. Empty text pieces, as between two adjoining links, add no item.
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (i % 3 == 1) continue;  // a link's target
        if (pieces[i].empty()) continue;
        if (i % 3 == 2) {
            // A link moves to the next line whole and is not split, since clicking and marking
            // treat it as one item.
            const int32_t width = measure_(pieces[i]);
            if (x + width > wrapAt && x > ChatWrapX) {
                x = ChatWrapX;
                y += ChatLineHeight;
            }
            items.push_back(
                TTextItem{x, y, width, ChatLinkColor, ChatItemLink, pieces[i], pieces[i - 1]});
            x += width;
        } else {
            AddPiece(pieces[i], color, wrapAt, x, y);
        }
    }
    nextLineY = y + ChatLineHeight;
    Trim();
}

// Drops the oldest lines once there are more than 375 and keeps 300, so the costly erase at the
// front comes only now and then. The remaining items keep their y, but their indices shift, so an
// index from LinkAt holds only as long as the lock is kept.
void TLobbyChat::Trim() {
    int lines = 0;
    for (const TTextItem& item : items)
        lines += (item.flags & ChatItemStartsLine) ? 1 : 0;
    if (lines <= ChatLinesKept + ChatLinesKept / 4) return;
    int drop = lines - ChatLinesKept;
    size_t k = 0;
    for (; k < items.size(); ++k) {
        // Stops at the start of the first line to keep: with 376 lines drop is 76, and the 77th
        // line start ends the loop.
        if ((items[k].flags & ChatItemStartsLine) && drop-- == 0) break;
    }
    items.erase(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(k));
}

bool TLobbyChat::MarkProposal(int index, TProposalMark mark, int32_t screenWidth) {
    TLockGuard guard(lock_);
    const bool own = mark == MarkOwnCanceled || mark == MarkOwnRejected;
    // A received proposal is found by its accept link even when it was rejected or canceled,
    // because the items to change are counted from there: k is "accept", k + 1 the "/" and k + 2
    // "reject".
    const std::string target = (own ? "CANCEL=" : "ACCEPT=") + std::to_string(index);
    size_t k = 0;
    while (k < items.size() && !(items[k].IsLink() && items[k].link == target))
        ++k;
    if (k == items.size()) return false;
    auto answer = [&](size_t i, const char* text) {
        if (i >= items.size()) return;
        TTextItem& item = items[i];
        item.text = text;
        item.width = measure_(item.text);
        // Without the link flag the item is neither clickable nor found by a later search for the
        // same target.
        item.flags = 0;
        item.color = ChatAnsweredColor;
    };
    // The item stays in the list with no text and no width, so the indices around it hold and it
    // takes no room when the line is laid out again.
    auto blank = [&](size_t i) {
        if (i >= items.size()) return;
        items[i].text.clear();
        items[i].width = 0;
        items[i].flags &= ~ChatItemLink;
    };
    switch (mark) {
        case MarkAccepted:
            answer(k, "accepted");
            blank(k + 1);
            blank(k + 2);
            break;
        case MarkRejected:
        case MarkCanceled:
            blank(k);
            blank(k + 1);
            answer(k + 2, mark == MarkRejected ? "rejected" : "canceled");
            break;
        case MarkOwnCanceled:
            answer(k, "canceled");
            break;
        case MarkOwnRejected:
            answer(k, "rejected");
            break;
    }
    LayOutFrom(k, screenWidth);
    return true;
}

// Item k keeps its place, and the items behind it are set one after another from its right edge.
void TLobbyChat::LayOutFrom(size_t k, int32_t screenWidth) {
    TLockGuard guard(lock_);
    if (k >= items.size()) return;
    const int32_t wrapAt = screenWidth - ChatRightMargin;
    int32_t x = items[k].x + items[k].width;
    int32_t y = items[k].y;
    for (size_t i = k + 1; i < items.size(); ++i) {
        TTextItem& item = items[i];
        if ((item.flags & ChatItemStartsLine) && x > ChatTimeX) {
            // The next line: it and all after it keep their layout and only
            // follow this line up or down.
            const int32_t dy = y + ChatLineHeight - item.y;
            // The line still takes as many rows as before, so nothing below has to move. Had it
            // shrunk from two rows to one, dy would be -18 for every later item and for nextLineY.
            if (dy == 0) return;
            for (size_t j = i; j < items.size(); ++j)
                items[j].y += dy;
            nextLineY += dy;
            return;
        }
        if (x + item.width > wrapAt && x > ChatWrapX) {
            x = ChatWrapX;
            y += ChatLineHeight;
        }
        if (item.x == x && item.y == y) return;
        item.x = x;
        item.y = y;
        x += item.width;
    }
    // The marked line is the last one.
    nextLineY = y + ChatLineHeight;
}

void TLobbyChat::Clear() {
    TLockGuard guard(lock_);
    items.clear();
}

int TLobbyChat::LinkAt(int32_t x, int32_t y) const {
    TLockGuard guard(lock_);
    for (size_t i = 0; i < items.size(); ++i) {
        const TTextItem& item = items[i];
        if (!item.IsLink() || item.text.empty()) continue;
        // Leaves a gap between rows: a line with its top at 100 answers to y 103 to 119, the next
        // one, at 118, to 121 to 137.
        const int32_t top = item.y + scrollOffset;
        if (item.x <= x && x < item.x + item.width && top + 2 < y && y < top + 20)
            return static_cast<int>(i);
    }
    return -1;
}

}  // namespace orv
