/*
 * Turns text with angle-bracket tags into positioned pieces, then draws or hit-tests them by page.
 * Create fills the text; Layout walks it one character at a time and hands plain runs to LayoutRun
 * and tag bodies to ApplyTag, which both move the same TState cursor. Draw and LinkAt work from
 * the finished items, so page size, default font and colour must be set before Layout, and a
 * change to them needs another Layout.
 */
#include "game/screens/help/formatted_text.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>

#include "engine/core/exceptions.h"
#include "engine/core/files.h"
#include "engine/core/text_utils.h"
#include "engine/render/dx_painter.h"
#include "engine/render/fonts/font_slots.h"
#include "engine/render/text_align.h"
#include "engine/ui/ui_draw.h"

namespace orv {
namespace {

// A decimal number, or 0 when the text is not one.
int32_t NumberOr0(const std::string& s) {
    int32_t v = 0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), v);
    // from_chars stops at the first character it can't use, so the end check turns "12px" into 0
    // instead of 12. "-40" is accepted, which lets a tab move backwards; a number too large for 32
    // bits gives 0.
    return error == std::errc() && end == s.data() + s.size() ? v : 0;
}

// RRGGBB, or RGB with each digit doubled; false for another length or a non-hex digit.
bool ParseColor(const std::string& s, TColor& out) {
    if (s.size() != 6 && s.size() != 3) return false;
    for (char c : s) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    }
    // "F80" becomes "FF8800", and with the opaque alpha added the colour is 0xFFFF8800.
    const std::string full = s.size() == 6 ? s : std::string{s[0], s[0], s[1], s[1], s[2], s[2]};
    out = 0xFF000000u + static_cast<TColor>(std::stoul(full, nullptr, 16));
    return true;
}

// A tab from a position, kept on the page (0..size): a book's numbers never
// move text off its page, however large they are.
int32_t MoveWithinPage(int32_t at, int32_t by, int32_t size) {
    // The sum is made in 64 bits because a huge tab could overflow 32. On a page 360 wide, 300 +
    // 400 ends at 360 and 300 - 500 at 0.
    const int64_t to = static_cast<int64_t>(at) + by;
    return static_cast<int32_t>(std::clamp<int64_t>(to, 0, std::max(size, 0)));
}

template <typename T>
void Remember(std::deque<T>& stack, T value) {
    stack.push_back(value);
    // A seventh nested tag drops the oldest value, so the seventh closing tag finds the stack
    // empty and gets the fallback.
    if (stack.size() > FormattedStackDepth) stack.pop_front();
}

template <typename T>
T Recall(std::deque<T>& stack, T fallback) {
    if (stack.empty()) return fallback;
    const T v = stack.back();
    stack.pop_back();
    return v;
}

std::vector<std::string> Words(const std::string& run) {
    // Starts with one empty word and opens another at each space, so " and " gives "", "and", "".
    // Joining them again with single spaces restores the spaces at both ends of the run.
    std::vector<std::string> words(1);
    for (char c : run) {
        if (c == ' ')
            words.emplace_back();
        else
            words.back() += c;
    }
    return words;
}

}  // namespace

TFormattedText::TFormattedText() : largeFont(LargeFont.font), mainFont(MainFont.font) {}

void TFormattedText::Create(const std::string& fileName) {
    const std::string path = ResolvePath(fileName);
    std::ifstream file(path, std::ios::binary);
    if (!file) throw EError("Cannot open file " + path);
    // Cleared after the file has opened, so a failed open leaves the former text in place.
    text.clear();
    std::string line;
    while (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        text += line;
        text += "<br>";
    }
    if (file.bad()) throw EError("Cannot read file " + path);
}

int TFormattedText::Width(const std::string& word, int wordFont) const {
    if (word.empty()) return 0;
    if (measure) return measure(word, wordFont);
    TDXPainter8* p = UIPainter();
    return p && wordFont > 0 ? p->TextWidth(word, wordFont) : 0;
}

void TFormattedText::NewLine(TState& s) const {
    const int32_t oldY = s.y;
    s.x = 0;
    s.y += FormattedLineStep;
    // Tests the top of the line just finished. With a page height of 400, a line at 360 is
    // followed by one at 380 (395 fits), but after the line at 380 the sum is 415 and a new page
    // begins at 0.
    if (oldY + FormattedPageMargin > pageHeight) {
        ++s.page;
        s.y = 0;
    }
}

void TFormattedText::LayoutRun(TState& s, const std::string& run) {
    if (run.empty()) return;
    const std::vector<std::string> words = Words(run);
    for (size_t i = 0; i < words.size(); ++i) {
        int32_t d = Width(words[i], s.font);
        // A run goes on right after what stands before it; a piece after the
        // first one of a run stopped at the end of a line, so it starts the next.
        // A line that is still empty takes even a word wider than the page.
        if (s.x > 0 && (i > 0 || s.x + d > pageWidth)) NewLine(s);
        std::string piece = words[i];
        // Adds words while the line stays narrower than the page; reaching the width exactly
        // breaks it. At x 0 on a page 200 wide, a first word of 100 takes a second of 91 (199 with
        // the space) but not one of 92.
        while (i + 1 < words.size() && s.x + d < pageWidth) {
            const int32_t e = Width(words[i + 1], s.font);
            if (s.x + d + e + FormattedSpaceWidth >= pageWidth) break;
            piece += ' ';
            piece += words[i + 1];
            d += e + FormattedSpaceWidth;
            ++i;
        }
        // The next piece on this line starts where this one's drawing ends: a
        // space is drawn as wide as the font makes it, not the 8 pixels the
        // line breaking counts (" and " between two others would look like two spaces).
        if (const int32_t drawn = Width(piece, s.font); drawn > 0) d = drawn;
        // An empty piece makes no item, though it may already have moved the cursor to a new line.
        if (!piece.empty()) {
            TTextItem item;
            item.x = s.x;
            item.y = s.y;
            item.text = std::move(piece);
            item.color = s.color;
            item.font = s.font;
            item.width = pageWidth;
            item.page = s.page;
            item.link = s.link;
            items.push_back(std::move(item));
        }
        // The cursor stays at the end of the piece, so a run after a font or colour tag continues
        // on the same line.
        s.x += d;
    }
}

void TFormattedText::ApplyTag(TState& s, const std::string& tag) const {
    const std::vector<TSplitItem> parts = SplitTextItems(' ', tag);
    if (parts.empty()) return;
    const std::string name = UpperCase(parts[0].text);
    // One value at most; key=value words are ignored.
    std::string value;
    for (size_t i = 1; i < parts.size(); ++i) {
        // An unquoted word with "=" is skipped, while a quoted part counts as the value even if it
        // contains one.
        if (parts[i].quoted || parts[i].text.find('=') == std::string::npos) {
            value = parts[i].text;
            break;
        }
    }
    if (name == "BR") {
        NewLine(s);
    } else if (name == "FONT") {
        // Remembered even when the value names no known font, so the matching closing tag still
        // has its own entry to take back.
        Remember(s.fonts, s.font);
        const std::string which = UpperCase(value);
        if (which == "LARGE") s.font = largeFont;
        if (which == "MAIN") s.font = mainFont;
    } else if (name == "/FONT") {
        s.font = Recall(s.fonts, font);
    } else if (name == "COLOR") {
        Remember(s.colors, s.color);
        // A value that can't be parsed leaves the current colour as it is.
        ParseColor(value, s.color);
    } else if (name == "/COLOR") {
        s.color = Recall(s.colors, color);
    } else if (name == "LINK") {
        // Links have no stack: a second LINK replaces the first, and /LINK ends whichever is
        // current.
        s.link = value;
    } else if (name == "/LINK") {
        s.link.clear();
    } else if (name == "TAB") {
        s.x = MoveWithinPage(s.x, NumberOr0(value), pageWidth);
    } else if (name == "VTAB") {
        s.y = MoveWithinPage(s.y, NumberOr0(value), pageHeight);
    }
}

void TFormattedText::Layout() {
    items.clear();
    hoveredLink = -1;
    TState s;
    s.font = font;
    s.color = color;
    std::string run, tag;
    bool inTag = false;
    for (char c : text) {
        if (!inTag) {
            if (c == '<') {
                // The text before a tag is laid out first, so it still gets the font, colour and
                // link that held before the tag.
                LayoutRun(s, run);
                run.clear();
                tag.clear();
                inTag = true;
            } else {
                run += c;
            }
        } else if (c == '>') {
            ApplyTag(s, tag);
            inTag = false;
        } else {
            // A "<" in here is ordinary tag text, so an unclosed tag swallows everything up to the
            // next ">".
            tag += c;
        }
    }
    if (inTag)
        ApplyTag(s, tag);
    else
        LayoutRun(s, run);
}

bool TFormattedText::AnswersMouse(const TTextItem& item, int32_t x, int32_t y, int32_t mouseX,
                                  int32_t mouseY) {
    const int32_t left = x + item.x, top = y + item.y;
    return !item.link.empty() && mouseX >= left && mouseX < left + item.width && mouseY >= top &&
           mouseY < top + FormattedLinkHeight;
}

void TFormattedText::Draw(TPainter& painter, int32_t x, int32_t y, int page, int32_t mouseX,
                          int32_t mouseY) {
    for (size_t i = 0; i < items.size(); ++i) {
        const TTextItem& item = items[i];
        if (item.page != page) continue;
        if (item.font > 0) painter.SetFont(item.font);
        TColor c = item.color;
        if (!item.link.empty()) {
            const bool over = AnswersMouse(item, x, y, mouseX, mouseY);
            c = over ? HoveredLinkColor : LinkColor;
            // Set on a hit but never cleared here, so two pages drawn in turn share one result;
            // the caller resets it to -1 before the first.
            if (over) hoveredLink = static_cast<int32_t>(i);
        }
        painter.TextOut(x + item.x, y + item.y, c, item.text, AlignLeft, 0);
    }
}

int32_t TFormattedText::LinkAt(int32_t x, int32_t y, int page, int32_t mouseX,
                               int32_t mouseY) const {
    int32_t found = -1;
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].page == page && AnswersMouse(items[i], x, y, mouseX, mouseY))
            found = static_cast<int32_t>(i);
    }
    return found;
}

int TFormattedText::PageCount() const {
    int pages = 0;
    for (const TTextItem& item : items)
        pages = std::max<int>(pages, item.page);
    return pages;
}

}  // namespace orv
