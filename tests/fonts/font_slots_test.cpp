// The game's fonts: data/game.ctl and data/fonts load through the start-up path
// into the seven slots, and the fonts are what the README promises.
#include "engine/render/fonts/font_slots.h"

#include <gtest/gtest.h>

#include "engine/core/control_file.h"
#include "engine/core/exceptions.h"
#include "tests/fonts/font_test_support.h"

namespace orv {
namespace {

class GameFontsTest : public test::FontPainterTest {
protected:
    void TearDown() override {
        for (int i = 0; i < FontSlotCount; ++i)
            FontSlotAt(i) = {};
        FontPainterTest::TearDown();
    }
    std::string Ctl(const std::string& name, const std::string& fontsSection) {
        const std::string path = test::TestTmp() + "/" + name;
        std::filesystem::create_directories(test::TestTmp());
        std::ofstream(path) << "$Section fonts\n" << fontsSection << "$EndOfSection\n";
        return path;
    }
};

TEST_F(GameFontsTest, TheSevenSlotsLoadFromGameCtl) {
    TControlFile ctl(test::SourceDir() + "/data/game.ctl");
    LoadGameFonts(ctl, *painter, test::SourceDir() + "/data");
    struct Case {
        TFontSlot& slot;
        int height;  // FontHeight: the line height screens lay text out with
    };
    const Case cases[] = {{MainFont, 15},    {LargeFont, 20},   {HugeFont, 34},  {SmallFont, 13},
                          {NumericFont, 20}, {ConsoleFont, 15}, {MediumFont, 18}};
    for (int i = 0; i < FontSlotCount; ++i) {
        const TFontSlot& slot = cases[i].slot;
        EXPECT_EQ(slot.sourceFont, 101 + i) << FontSlotNames[i];
        EXPECT_EQ(slot.font, 1 + i) << FontSlotNames[i];
        painter->SetFont(slot.font);
        EXPECT_EQ(painter->FontHeight(), cases[i].height) << FontSlotNames[i];
        EXPECT_GT(painter->TextWidth("Orvandel", 0), 0);
    }
    // All seven share one glyph texture.
    for (int i = 1; i < FontSlotCount; ++i)
        EXPECT_EQ(fonts->Font(1 + i)->texture, fonts->Font(1)->texture);
    // The console font is monospaced: letters, digits and signs advance alike,
    // and nothing kerns.
    const TFont& console = *fonts->Font(ConsoleFont.font);
    for (int c = 33; c < 127; ++c)
        EXPECT_EQ(console.glyphs[c].width, console.glyphs['0'].width) << c;
    painter->SetFont(ConsoleFont.font);
    EXPECT_EQ(painter->TextWidth("0123456789", 0), 80);
    // Every letter of the code page has a glyph of its own in the main font.
    const TFont& main = *fonts->Font(MainFont.font);
    EXPECT_TRUE(main.glyphs[0xE9].HasPicture());
    EXPECT_NE(main.glyphs[0xE9].texY1 * 256 + main.glyphs[0xE9].texX1,
              main.glyphs['e'].texY1 * 256 + main.glyphs['e'].texX1);
    EXPECT_FALSE(main.glyphs[0xA0].HasPicture());  // the no-break space
    EXPECT_EQ(main.glyphs[0xA0].width, main.glyphs[' '].width);
}

TEST_F(GameFontsTest, SlotsSharingAFontPrepareItOnce) {
    const std::string path = Ctl("shared.ctl",
                                 "  fonts (dejavu-sans-12.fnt, dejavu-sans-14.fnt)\n"
                                 "  LargeFont 2\n  MediumFont 2\n");
    TControlFile ctl(path);
    LoadGameFonts(ctl, *painter, test::SourceDir() + "/data");
    EXPECT_EQ(MainFont.font, 1);  // missing slots take the first font
    EXPECT_EQ(ConsoleFont.font, 1);
    EXPECT_EQ(LargeFont.font, 2);
    EXPECT_EQ(MediumFont.font, 2);
    EXPECT_EQ(fonts->Font(3), nullptr);
}

TEST_F(GameFontsTest, BadFontSectionsSayWhatIsWrong) {
    struct Case {
        const char* section;
        const char* message;
    };
    const Case cases[] = {
        {"  fonts (dejavu-sans-12.fnt, nowhere.fnt)\n", "Font not found: fonts\\nowhere.fnt"},
        {"  fonts (dejavu-sans-12.fnt)\n  HugeFont 2\n",
         "Font slot HugeFont: font 2 is not in the font list"},
        {"  fonts (dejavu-sans-12.fnt)\n  SmallFont 0\n",
         "Font slot SmallFont: font 0 is not in the font list"},
        {"  fonts (a,b,c,d,e,f,g,h,i,j,k,l,m,n,o,p,q,r,s,t,u)\n",
         "Font list: 21 files, at most 20"},
    };
    int n = 0;
    for (const Case& c : cases) {
        ResetSourceFonts();
        TControlFile ctl(Ctl("bad" + std::to_string(++n) + ".ctl", c.section));
        try {
            LoadGameFonts(ctl, *painter, test::SourceDir() + "/data");
            ADD_FAILURE() << c.message;
        } catch (const EError& e) {
            EXPECT_EQ(e.Text(), c.message);
        }
    }
}

}  // namespace
}  // namespace orv
