// The help book's own files laid out with the game's fonts: every page that
// holds text is one the book shows, no line runs past its page, and every
// link leads somewhere the book can open. ORV_HELP_DUMP=1 prints the pages.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <set>

#include "engine/core/control_file.h"
#include "engine/core/rect.h"
#include "engine/render/fonts/font_slots.h"
#include "engine/render/png_reader.h"
#include "game/screens/help/formatted_text.h"
#include "game/screens/help/help_scene.h"
#include "tests/fonts/font_test_support.h"

namespace orv {
namespace {

// Lays out a help file with real font metrics and then checks the resulting items one by one. The
// fixture loads the game's fonts into the shared slots, Book turns a file into positioned items,
// and ExpectFits compares those items with the page size and the arrow pictures. The fonts must be
// loaded before Book runs, because both the line widths and the font number come from them.
class HelpBookTest : public test::FontPainterTest {
protected:
    void SetUp() override {
        FontPainterTest::SetUp();
        TControlFile ctl(test::SourceDir() + "/data/game.ctl");
        LoadGameFonts(ctl, *painter, test::SourceDir() + "/data");
    }
    void TearDown() override {
        // The slots are not members of the fixture, so they would keep this test's fonts for
        // whatever runs next.
        for (int i = 0; i < FontSlotCount; ++i) FontSlotAt(i) = {};
        FontPainterTest::TearDown();
    }
    // Size, font and measure are set before Layout, which works from them. The measure callback
    // captures this fixture, so the returned text must not be laid out again after the test ends.
    TFormattedText Book(const char* file, int width, int height) {
        TFormattedText t;
        t.Create(test::SourceDir() + "/data/" + file);
        t.pageWidth = width;
        t.pageHeight = height;
        t.font = MainFont.font;
        t.color = HelpTextColor;
        t.measure = [this](const std::string& s, int font) { return painter->TextWidth(s, font); };
        t.Layout();
        if (std::getenv("ORV_HELP_DUMP")) Dump(file, t);
        return t;
    }
    // Leaves the painter set to the given font, since FontHeight takes no font of its own.
    int Height(int font) {
        painter->SetFont(font);
        return painter->FontHeight();
    }
    void Dump(const char* file, const TFormattedText& t) {
        std::cout << "== " << file << "\n";
        for (const TTextItem& i : t.items) {
            std::cout << "p" << i.page << " " << i.x << "," << i.y << " w"
                      << painter->TextWidth(i.text, i.font) << " f" << i.font
                      << (i.link.empty() ? "" : " ->" + i.link) << " [" << i.text << "]\n";
        }
    }
    // Every item inside its page, on a page the book shows, clear of the arrows.
    void ExpectFits(const char* file, const TFormattedText& t, int pages) {
        const bool credits = std::string(file) == CreditsFile;
        std::vector<TRect> arrows;
        for (const auto& [place, picture] : {std::pair{LeftArrowPlace, "arrowLeft"},
                                             std::pair{RightArrowPlace, "arrowRight"}}) {
            const std::string png =
                test::ReadFile(test::SourceDir() + "/data/images/help/" + picture + ".png");
            // The arrow's extent comes from its picture, so a redrawn arrow of another size is
            // checked without a change here.
            const auto size = DecodePNG(reinterpret_cast<const uint8_t*>(png.data()), png.size());
            arrows.push_back({place.x, place.y, place.x + size->width, place.y + size->height});
        }
        for (const TTextItem& i : t.items) {
            const std::string where = std::string(file) + " page " + std::to_string(i.page) +
                                      " at " + std::to_string(i.y) + ": " + i.text;
            EXPECT_LE(i.page, pages) << where;
            EXPECT_GE(i.x, 0) << where;
            const int width = painter->TextWidth(i.text, i.font);
            EXPECT_LE(i.x + width, t.pageWidth) << where;
            EXPECT_GE(i.y, 0) << where;
            EXPECT_LE(i.y + Height(i.font), t.pageHeight) << where;
            // Item positions count from their page's corner and the arrows' from the window's, so
            // the page's place is added before comparing.
            const THelpPage page = HelpPagePlace(credits, i.page);
            const TRect box{page.x + i.x, page.y + i.y, page.x + i.x + width,
                            page.y + i.y + Height(i.font)};
            for (const TRect& a : arrows) {
                // Two boxes are apart when one ends at or before the other's start on either axis.
                // Touching is allowed: a text ending at x 100 passes beside an arrow starting at
                // 100.
                EXPECT_TRUE(box.right <= a.left || box.left >= a.right || box.bottom <= a.top ||
                            box.top >= a.bottom)
                    << where << " lies over an arrow";
            }
            EXPECT_LE(i.text.size(), 120u) << where;  // longer texts are not drawn
            // Without the cast, a byte such as 0xE9 would be -23 where char is signed and fail,
            // instead of counting as 233.
            for (char c : i.text) EXPECT_GE(static_cast<unsigned char>(c), 32) << where;
        }
    }
};

TEST_F(HelpBookTest, TheRulesFillTheirFourPagesAndLinkEveryBook) {
    const TFormattedText rules = Book(RulesFile, RulesPageWidth, RulesPageHeight);
    ExpectFits(RulesFile, rules, 4);
    // ExpectFits only sets an upper limit, so a text that shrank to three pages is caught here.
    EXPECT_EQ(rules.PageCount(), 4);
    std::set<int> opened;
    for (const TTextItem& i : rules.items) {
        if (i.link.empty()) continue;
        EXPECT_NE(HelpLinkSpread(i.link), 0) << i.link;
        // Links are followed on the first spread only.
        EXPECT_LE(i.page, 2) << i.link;
        opened.insert(HelpLinkSpread(i.link));
    }
    // The set merges repeated links, so several may lead to one spread, but a missing target or an
    // extra one such as 2 fails.
    EXPECT_EQ(opened, (std::set<int>{3, 4, 5, 6, 7, 8}));
}

TEST_F(HelpBookTest, TheCreditsFitTheirTwoPages) {
    const TFormattedText credits = Book(CreditsFile, CreditsPageWidth, CreditsPageHeight);
    ExpectFits(CreditsFile, credits, 2);
    EXPECT_EQ(credits.PageCount(), 2);
    for (const TTextItem& i : credits.items) EXPECT_TRUE(i.link.empty()) << i.text;
}

}  // namespace
}  // namespace orv
