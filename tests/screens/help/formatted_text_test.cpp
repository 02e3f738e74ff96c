// The help book's markup and layout, measured with a fixed-pitch stand-in:
// every character of font 1 is 6 pixels wide and of font 2 10 pixels.
#include "game/screens/help/formatted_text.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/exceptions.h"
#include "tests/support/test_folder.h"

namespace orv {
namespace {

constexpr int Main = 1, Large = 2;
constexpr TColor Default = 0xE0201010;

TFormattedText Laid(const std::string& text, int width = 350, int height = 410) {
    TFormattedText t;
    t.text = text;
    t.pageWidth = width;
    t.pageHeight = height;
    t.font = t.mainFont = Main;
    t.largeFont = Large;
    t.color = Default;
    t.measure = [](const std::string& s, int font) {
        return static_cast<int>(s.size()) * (font == Large ? 10 : 6);
    };
    t.Layout();
    return t;
}

// Items as "text@x,y" (page 1) or "text@x,y/p".
std::vector<std::string> Places(const TFormattedText& t) {
    std::vector<std::string> out;
    for (const TTextItem& i : t.items) {
        std::string s = i.text + "@" + std::to_string(i.x) + "," + std::to_string(i.y);
        if (i.page != 1) s += "/" + std::to_string(i.page);
        out.push_back(s);
    }
    return out;
}

using Strings = std::vector<std::string>;

TEST(FormattedText, EachLineOfAFileEndsInALineBreak) {
    const std::string path = test::TestFolder() + "/three.help";
    std::ofstream(path, std::ios::binary) << "a\r\nb\nc\n";
    TFormattedText t;
    t.Create(path);
    EXPECT_EQ(t.text, "a<br>b<br>c<br>");
    TFormattedText laid = Laid(t.text);
    EXPECT_EQ(Places(laid), (Strings{"a@0,0", "b@0,20", "c@0,40"}));
    for (const TTextItem& i : laid.items) {
        EXPECT_EQ(i.width, 350);
        EXPECT_EQ(i.color, Default);
        EXPECT_EQ(i.font, Main);
        EXPECT_TRUE(i.link.empty());
    }
}

TEST(FormattedText, AMissingFileIsAnError) {
    TFormattedText t;
    EXPECT_THROW(t.Create(test::TestFolder() + "/none.help"), EError);
}

TEST(FormattedText, RunsAndTagsFollowEachOtherOnTheLine) {
    struct Case {
        const char* text;
        Strings places;
    } cases[] = {
        // A tag does not add a space; a space in the text is 8 pixels.
        {"<COLOR F80>x</COLOR>y", {"x@0,0", "y@6,0"}},
        {"one two", {"one two@0,0"}},
        {"one <br>two", {"one @0,0", "two@0,20"}},
        {"a  b", {"a  b@0,0"}},
        {"<BR><br><Br>x", {"x@0,60"}},
        {"x<TAB 30>y", {"x@0,0", "y@36,0"}},
        // What follows a run starts where its drawing ends: its spaces as the font draws them.
        {"<COLOR F00>Death</COLOR> and <COLOR 00F>Craft", {"Death@0,0", " and @30,0", "Craft@60,0"}},
        {"x<TAB -4>y<TAB many>z", {"x@0,0", "y@2,0", "z@8,0"}},
        {"x<VTAB 7>y<br>z", {"x@0,0", "y@6,7", "z@0,27"}},
        // Tabs keep to the page, however large (found by fuzzing: they overflowed).
        {"<TAB 2147483647><TAB 2147483647>x", {"x@0,20"}},
        {"<TAB -2147483648>x<VTAB -2147483648>y", {"x@0,0", "y@6,0"}},
        {"<VTAB 2147483647><br>x", {"x@0,0/2"}},
        {"<VTAB 2147483647>x", {"x@0,410"}},
        {"<unknown tag=1>x<>y", {"x@0,0", "y@6,0"}},
        // Text after an unfinished tag belongs to the tag.
        {"a<b c", {"a@0,0"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Places(Laid(c.text)), c.places) << c.text;
}

TEST(FormattedText, ColoursAreFullHexOrDoubledDigitsAndAreRemembered) {
    struct Case {
        const char* text;
        std::vector<TColor> colors;
    } cases[] = {
        {"<COLOR F80>x</COLOR>y", {0xFFFF8800, Default}},
        {"<color 123456>x<COLOR ABC>y</COLOR>z</COLOR>w",
         {0xFF123456, 0xFFAABBCC, 0xFF123456, Default}},
        // Another length or a non-hex digit keeps the colour, but it is still remembered.
        {"<COLOR 12345>x<COLOR GGG>y</COLOR>z</COLOR>w", {Default, Default, Default, Default}},
        {"<COLOR \"F00\">x</COLOR></COLOR>y", {0xFFFF0000, Default}},
        // Six are kept: after seven more the oldest, F00, is forgotten.
        {"<COLOR F00><COLOR 001><COLOR 002><COLOR 003><COLOR 004><COLOR 005><COLOR 006>"
         "<COLOR 007>a</COLOR>b</COLOR></COLOR></COLOR></COLOR></COLOR>c</COLOR>d",
         {0xFF000077, 0xFF000066, 0xFF000011, Default}},
    };
    for (const Case& c : cases) {
        const TFormattedText t = Laid(c.text);
        std::vector<TColor> got;
        for (const TTextItem& i : t.items)
            got.push_back(i.color);
        EXPECT_EQ(got, c.colors) << c.text;
    }
}

TEST(FormattedText, FontsSwitchBetweenLargeAndMainAndAreRemembered) {
    struct Case {
        const char* text;
        std::vector<int> fonts;
    } cases[] = {
        {"<FONT LARGE>a</FONT>b", {Large, Main}},
        {"<font large>a<FONT main>b</FONT>c</FONT>d", {Large, Main, Large, Main}},
        // A key=value word is no value: the font stays, but is remembered.
        {"<FONT LARGE><FONT large=1>a</FONT>b</FONT>c", {Large, Large, Main}},
        {"<FONT huge>a</FONT></FONT>b", {Main, Main}},
        {"<FONT size=2 LARGE>a", {Large}},
        // Six are kept: after seven more the large font remembered first is forgotten.
        {"<FONT LARGE><FONT MAIN><FONT MAIN><FONT MAIN><FONT MAIN><FONT MAIN><FONT MAIN>"
         "<FONT MAIN>a</FONT></FONT></FONT></FONT></FONT></FONT>b</FONT>c",
         {Main, Main, Main}},
    };
    for (const Case& c : cases) {
        const TFormattedText t = Laid(c.text);
        std::vector<int> got;
        for (const TTextItem& i : t.items)
            got.push_back(i.font);
        EXPECT_EQ(got, c.fonts) << c.text;
    }
    // The large font measures wider: the next run starts after the wide one.
    EXPECT_EQ(Places(Laid("<FONT LARGE>ab</FONT>c")), (Strings{"ab@0,0", "c@20,0"}));
}

TEST(FormattedText, LinksMarkTheTextUpToTheirEnd) {
    const TFormattedText t =
        Laid("see <LINK FIRE>Fire cards</LINK> or <link \"Credits\">them</link><br>plain");
    std::vector<std::string> links;
    for (const TTextItem& i : t.items)
        links.push_back(i.text + ">" + i.link);
    EXPECT_EQ(links, (Strings{"see >", "Fire cards>FIRE", " or >", "them>Credits", "plain>"}));
}

TEST(FormattedText, WordsWrapAtThePageWidth) {
    struct Case {
        const char* text;
        int width;
        Strings places;
    } cases[] = {
        // 6 pixels a letter, 8 a space: "aaaa bbbb" is 56 wide.
        {"aaaa bbbb cccc", 80, {"aaaa bbbb@0,0", "cccc@0,20"}},
        {"aaaa bbbb cccc", 90, {"aaaa bbbb cccc@0,0"}},
        // The next word needs room for itself and its space, else it starts a line.
        {"aaaa bbbb", 55, {"aaaa@0,0", "bbbb@0,20"}},
        {"aaaa bbbb", 56, {"aaaa@0,0", "bbbb@0,20"}},
        {"aaaa bbbb", 57, {"aaaa bbbb@0,0"}},
        // A run that does not fit after the text before it goes to the next line.
        {"aaaa<COLOR F00>bbbbbbbbb", 60, {"aaaa@0,0", "bbbbbbbbb@0,20"}},
        {"aaaa<COLOR F00>bbbbbb", 60, {"aaaa@0,0", "bbbbbb@24,0"}},
        // A word wider than the page stands on a line of its own.
        {"wwwwwwwwwwwwwwwwwwww", 60, {"wwwwwwwwwwwwwwwwwwww@0,0"}},
        {"a wwwwwwwwwwwwwwwwwwww b", 60, {"a@0,0", "wwwwwwwwwwwwwwwwwwww@0,20", "b@0,40"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Places(Laid(c.text, c.width)), c.places) << c.text;
}

TEST(FormattedText, APageEndsWhenTheNextLineWouldPassItsBottom) {
    struct Case {
        int height, lastY, linesOnFirstPage;
    } cases[] = {
        {410, 380, 20},  // the rules: 380 + 35 passes 410
        {440, 420, 22},  // the credits
    };
    for (const Case& c : cases) {
        std::string text;
        for (int i = 0; i < 2 * c.linesOnFirstPage + 1; ++i)
            text += "x" + std::to_string(i) + "<br>";
        const TFormattedText t = Laid(text, 350, c.height);
        ASSERT_EQ(t.items.size(), static_cast<size_t>(2 * c.linesOnFirstPage + 1));
        const TTextItem& last = t.items[c.linesOnFirstPage - 1];
        EXPECT_EQ(last.page, 1);
        EXPECT_EQ(last.y, c.lastY);
        const TTextItem& next = t.items[c.linesOnFirstPage];
        EXPECT_EQ(next.page, 2);
        EXPECT_EQ(next.y, 0);
        EXPECT_EQ(t.items.back().page, 3);
        EXPECT_EQ(t.PageCount(), 3);
    }
}

}  // namespace
}  // namespace orv
