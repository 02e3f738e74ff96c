// The lines a message box shows and the hero-name check.
#include <gtest/gtest.h>

#include "game/screens/msgbox/message_text.h"

namespace orv {
namespace {

using Lines = std::vector<std::string>;

// Checks how PrepareMessageLines turns a text into lines and which names IsValidHeroName accepts.
// Without a measure the wrapping goes by character counts; with one, lines are filled up to
// MessageTextWidth in pixels. A line broken at a space keeps that space at its end, so TrimmedEnd
// removes it from a copy before the width is checked.
std::string TrimmedEnd(std::string s) {
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

TEST(MessageText, BreaksAndWrapsLines) {
    const std::string sixty(60, 'w');
    const std::string spaced = std::string(39, 'a') + " " + std::string(20, 'b');  // space at 40
    struct Case {
        std::string text;
        Lines lines;
    } cases[] = {
        {"Error: can't find server:\rlobby.example.net",
         {"Error: can't find server:", "lobby.example.net"}},
        {"Sorry! You entered invalid character name.~Name can contain only letters.",
         {"Sorry! You entered invalid character name.", "Name can contain only letters."}},
        {"one\r\ntwo\nthree", {"one", "twothree"}},
        {spaced, {std::string(39, 'a') + " ", std::string(20, 'b')}},
        // No space: cut after 25; what is left fits in the box.
        {sixty, {std::string(25, 'w'), std::string(35, 'w')}},
        // A space before position 26 does not count.
        {"ab " + std::string(50, 'c'), {"ab " + std::string(22, 'c'), std::string(28, 'c')}},
        {std::string(44, 'x'), {std::string(44, 'x')}},
        {"", {""}},
    };
    // A carriage return or "~" breaks a line, while a line feed is just dropped, which joins "two"
    // and "three". An empty text still gives one empty line.
    for (const Case& c : cases)
        EXPECT_EQ(PrepareMessageLines(c.text), c.lines) << c.text;
}

TEST(MessageText, WithAFontLinesWrapAtTheBoxsWidth) {
    // 8 pixels a character: 57 characters fit in 460 pixels.
    const TMessageMeasure measure = [](const std::string& s) {
        // 57 characters take 456 pixels and fit; 58 take 464 and do not.
        return static_cast<int>(s.size()) * 8;
    };
    const std::string text =
        "Now select an empty slot for the Gremlin. Gremlins have \"ranged\" damage so it's "
        "better to have them in the second defense line.";
    const Lines lines = PrepareMessageLines(text, measure);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Now select an empty slot for the Gremlin. Gremlins have ");
    // 57 characters without the final space, so 456 pixels; with it the line would measure 464.
    // The space at a break is therefore not counted against the width.
    EXPECT_EQ(lines[1], "\"ranged\" damage so it's better to have them in the second ");
    EXPECT_EQ(lines[2], "defense line.");
    for (const std::string& l : lines)
        EXPECT_LE(measure(TrimmedEnd(l)), MessageTextWidth) << l;
    // Breaks still break; a word wider than the box is cut where it stops fitting.
    EXPECT_EQ(PrepareMessageLines("short~" + std::string(70, 'w'), measure),
              (Lines{"short", std::string(57, 'w'), std::string(13, 'w')}));
    EXPECT_EQ(PrepareMessageLines("", measure), (Lines{""}));
}

TEST(MessageText, KeepsTheFirstFifteenLines) {
    std::string text;
    // Every number ends with a break, so the text holds more lines than are kept; the surplus is
    // dropped from the end.
    for (int i = 1; i <= 20; ++i)
        text += std::to_string(i) + "~";
    const Lines lines = PrepareMessageLines(text);
    ASSERT_EQ(lines.size(), 15u);
    EXPECT_EQ(lines.front(), "1");
    EXPECT_EQ(lines.back(), "15");
}

TEST(MessageText, HeroNames) {
    struct Case {
        const char* name;
        bool valid;
    } cases[] = {
        {"Ann_Lee-2", true},
        {"Ann Lee", false},
        {"", false},
        {"A", true},
        {"abcdefghijklmnopqrs", true},  // 19
        {"abcdefghijklmnopqrst", false},
        {"Zoë", false},
        {"x.y", false},
        {"09", true},
    };
    // A name has 1 to 19 characters: ASCII letters, digits, "_" or "-", in any position, so digits
    // alone pass. A space, a dot or an accented letter fails.
    for (const Case& c : cases)
        EXPECT_EQ(IsValidHeroName(c.name), c.valid) << c.name;
}

}  // namespace
}  // namespace orv
