// Source fonts: the layout checks that keep every read inside the file, and the table.
#include "engine/render/fonts/source_font.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/exceptions.h"
#include "engine/core/message_box.h"
#include "tests/fonts/font_test_support.h"

namespace orv {
namespace {

// Builds a tiny valid font and checks how source fonts are parsed, refused, registered and loaded
// from files. Its cell is 5 by 4, with an empty glyph 0 and a glyph 1 holding value 9 in columns 1
// to 3 of rows 1 and 2; only 'x' maps to glyph 1. The tests use it whole, with single bytes
// changed or cut short. The table of registered fonts is global, so the fixture empties it around
// each test.
std::string TwoGlyphFont() {
    TSourceFontBuilder b(5, 4);
    const int empty = b.AddGlyph(std::vector<uint8_t>(20, 0));
    const int box = b.AddGlyph(test::BlockGlyph(5, 4, 1, 4, 1, 3, 9));
    for (int c = 32; c <= 255; ++c)
        b.Map(c, c == 'x' ? box : empty, c == 'x' ? 5 : 2);
    return b.Build();
}

class SourceFontTest : public ::testing::Test {
protected:
    void SetUp() override { ResetSourceFonts(); }
    void TearDown() override { ResetSourceFonts(); }
};

TEST_F(SourceFontTest, ReadsTheLayoutItWasBuiltWith) {
    const TSourceFont f(TwoGlyphFont());
    EXPECT_EQ(f.CellWidth(), 5);
    EXPECT_EQ(f.CellHeight(), 4);
    // Pixels take four bits, so 5 of them need 2.5 bytes, rounded up to 3; four such rows make the
    // 12 bytes of a glyph.
    EXPECT_EQ(f.RowBytes(), 3);
    EXPECT_EQ(f.BytesPerGlyph(), 12);
    EXPECT_EQ(f.GlyphIndex('x'), 1);
    EXPECT_EQ(f.Advance('x'), 5);
    EXPECT_EQ(f.Advance(' '), 2);
    EXPECT_EQ(f.Pixel(1, 1, 1), 9);  // odd and even pixels of a byte
    EXPECT_EQ(f.Pixel(1, 1, 2), 9);
    EXPECT_EQ(f.Pixel(1, 0, 1), 0);
    EXPECT_EQ(f.Pixel(1, 1, 5), 0);  // the padding nibble and beyond read as empty
    EXPECT_EQ(f.Pixel(1, 1, 200), 0);
    EXPECT_TRUE(f.RowEmpty(1, 0, 3));
    EXPECT_FALSE(f.RowEmpty(1, 1, 99));
}

TEST_F(SourceFontTest, DamagedDataIsRefusedWithTheReason) {
    const std::string good = TwoGlyphFont();
    struct Case {
        const char* what;
        std::string data;
        const char* message;
    };
    std::string noCell = good;
    noCell[20] = 0;
    std::string fewBytes = good;
    fewBytes[24] = 5;  // 5 bytes per glyph for a cell of 12
    std::string pastEnd = good;
    // The glyph indices are addressed by character code from the start of the data, so byte 113
    // belongs to 'q'.
    pastEnd['q'] = 7;  // glyph 7 does not exist
    std::string hugeStep = good;
    // Sets the top byte of the glyph step, making it 0x7F00000C. Twice that exceeds a signed
    // 32-bit integer, so the bounds check must not wrap round.
    hugeStep[27] = 0x7F;
    const Case cases[] = {
        {"header cut", good.substr(0, 479),
         "Damaged font data: only 479 bytes, shorter than the header"},
        {"no cell", noCell, "Damaged font data: empty glyph cell"},
        {"glyph step", fewBytes, "Damaged font data: 5 bytes per glyph for a cell of 12"},
        {"index past end", pastEnd, "Damaged font data: glyph 7 of code 113 lies past the end"},
        {"huge step", hugeStep, "lies past the end"},
        {"last glyph cut", good.substr(0, good.size() - 1),
         "glyph 1 of code 120 lies past the end"},
    };
    for (const Case& c : cases) {
        try {
            TSourceFont f(c.data);
            ADD_FAILURE() << c.what;
        } catch (const EError& e) {
            // Messages are matched as fragments, which lets some cases give only the end of the
            // text.
            EXPECT_NE(e.Text().find(c.message), std::string::npos) << c.what << ": " << e.Text();
        }
    }
}

TEST_F(SourceFontTest, TableHoldsTwentyFontsFromHandle101) {
    // The refused null takes no slot, as the first font below still gets handle 101.
    EXPECT_THROW(RegisterSourceFont(nullptr), EError);
    for (int i = 1; i <= MaxSourceFonts; ++i) {
        EXPECT_EQ(RegisterSourceFont(std::make_unique<std::string>(TwoGlyphFont())), 100 + i);
        EXPECT_EQ(LastSourceFont(), i);
    }
    // A full table is reported by handle 0, not by an exception, and the count stays at 20.
    EXPECT_EQ(RegisterSourceFont(std::make_unique<std::string>(TwoGlyphFont())), 0);
    EXPECT_EQ(LastSourceFont(), 20);
    EXPECT_NE(SourceFont(105), nullptr);
    // A font can be looked up by its handle or by its plain slot number.
    EXPECT_EQ(SourceFont(105), SourceFont(5));
    EXPECT_EQ(SourceFont(121), nullptr);
    EXPECT_EQ(SourceFont(0), nullptr);
}

TEST_F(SourceFontTest, FilesLoadByEitherSlashAndDamagedOnesNameThemselves) {
    namespace fs = std::filesystem;
    const std::string dir = test::TestTmp() + "/source_fonts";
    fs::create_directories(dir + "/Fonts");
    {
        // Each stream is a temporary that closes at the end of its statement, so the files are
        // complete before they are loaded.
        std::ofstream(dir + "/Fonts/Good.fnt", std::ios::binary) << TwoGlyphFont();
        std::ofstream(dir + "/Fonts/bad.fnt", std::ios::binary) << TwoGlyphFont().substr(0, 300);
    }
    // The letter case differs from the names on disk too, so the lookup must ignore case even
    // where the file system does not.
    EXPECT_EQ(LoadSourceFont(dir + "\\fonts\\good.fnt"), 101);
    EXPECT_EQ(LoadSourceFont(dir + "/fonts/missing.fnt"), 0);
    try {
        LoadSourceFont(dir + "/Fonts/bad.fnt");
        ADD_FAILURE() << "a damaged file loaded";
    } catch (const EError& e) {
        EXPECT_EQ(e.Text(), "Damaged font file " + dir +
                                "/Fonts/bad.fnt: only 300 bytes, shorter than the header");
    }
    // Neither the missing file nor the damaged one used up a slot.
    EXPECT_EQ(LastSourceFont(), 1);
}

}  // namespace
}  // namespace orv
