// TFormattedText: a text in the help book's small markup (<BR>, <FONT>,
// <COLOR>, <LINK>, <TAB>, <VTAB>), laid out into pages of positioned pieces
// of text with their fonts, colours and link targets, and drawn a page at a
// time. The help screen shows its rules and credits with it.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/color.h"

namespace orv {

class TPainter;

// One laid-out piece of text: one or more words on one line of one page.
struct TTextItem {
    int32_t x = 0, y = 0;  // on its page
    std::string text;
    TColor color = 0;
    int font = 0;
    int32_t width = 0;  // the page width: how far to the right a link answers the mouse
    uint16_t page = 1;  // from 1
    std::string link;   // target, empty for plain text
};

// The width of a text in a painter font.
using TTextMeasure = std::function<int(const std::string& text, int font)>;

constexpr int FormattedLineStep = 20;    // BR moves down this much
constexpr int FormattedPageMargin = 35;  // a line whose top + this passes the page height ends it
constexpr int FormattedSpaceWidth = 8;   // a space between words
constexpr int FormattedStackDepth = 6;   // remembered fonts and colours
constexpr int FormattedLinkHeight = 18;  // rows of a line that answer the mouse
constexpr TColor LinkColor = 0xE0000060;
constexpr TColor HoveredLinkColor = 0xE00000B0;

class TFormattedText {
public:
    // The large and main fonts of FONT tags start as the game's LargeFont and
    // MainFont slots.
    TFormattedText();

    // Reads the file (a game path, "\" and any case) line by line, each line
    // followed by "<br>". EError "Cannot open file " + path when it cannot be read.
    void Create(const std::string& fileName);
    // Lays out text with the page size, the default font and colour. Without
    // a measure, widths come from the interface's painter.
    void Layout();
    // Draws the items of one page at (x, y); a link item under the mouse is
    // drawn in the hovered colour and becomes hoveredLink.
    void Draw(TPainter& painter, int32_t x, int32_t y, int page, int32_t mouseX, int32_t mouseY);

    // The link item of the page drawn at (x, y) that answers the mouse there
    // (the last one when several do), or -1.
    int32_t LinkAt(int32_t x, int32_t y, int page, int32_t mouseX, int32_t mouseY) const;
    // The highest page that holds an item (0 when there is none).
    int PageCount() const;

    std::string text;  // the whole source
    std::vector<TTextItem> items;
    int32_t pageWidth = 0, pageHeight = 0;
    int font = 0;       // default font
    TColor color = 0;   // default colour
    int largeFont = 0;  // <FONT LARGE>
    int mainFont = 0;   // <FONT MAIN>
    int32_t hoveredLink = -1;  // index into items; set while drawing
    TTextMeasure measure;

private:
    struct TState {
        int32_t x = 0, y = 0;
        uint16_t page = 1;
        int font = 0;
        TColor color = 0;
        std::string link;
        std::deque<int> fonts;      // remembered, newest last
        std::deque<TColor> colors;  // remembered, newest last
    };
    void NewLine(TState& s) const;
    void LayoutRun(TState& s, const std::string& run);
    void ApplyTag(TState& s, const std::string& tag) const;
    int Width(const std::string& word, int wordFont) const;
    // A link item of the page under the mouse: from its left edge the page's width, 18 rows.
    static bool AnswersMouse(const TTextItem& item, int32_t x, int32_t y, int32_t mouseX,
                             int32_t mouseY);
};

}  // namespace orv
