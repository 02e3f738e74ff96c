// The font maker on the DejaVu fonts of the system: the code page, the widths
// against FreeType's advances, shared glyphs, monospaced fonts, and the tool's
// command line.
#include "tools/mkfont/font_maker.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/core/exceptions.h"
#include "engine/render/fonts/code_page.h"
#include "engine/render/fonts/source_font.h"

namespace orv {
namespace {

const std::string Dejavu = "/usr/share/fonts/truetype/dejavu/";

// Creates the directory before returning its name, so callers can open files in it at once.
// Without ORV_TEST_TMP the files go straight into /tmp.
std::string Tmp() {
    const char* t = std::getenv("ORV_TEST_TMP");
    std::filesystem::create_directories(t ? t : "/tmp");
    return t ? t : "/tmp";
}

// Cuts the raw bitmap of one code out of the font data. The glyphs follow the header back to back,
// each BytesPerGlyph() long, so index 2 starts two glyph lengths past the header. Codes that share
// an index give equal strings.
std::string Glyph(const TSourceFont& f, int code) {
    const int g = f.GlyphIndex(code);
    return f.Data().substr(SourceFontHeaderBytes + static_cast<size_t>(g) * f.BytesPerGlyph(),
                           f.BytesPerGlyph());
}

// Columns of a glyph holding ink, [first, last + 1); {0, 0} for none.
std::pair<int, int> Ink(const TSourceFont& f, int code) {
    // The first pixel with ink must replace both values, so first starts to the right of the cell
    // and last to the left of it. A blank glyph leaves last at -1.
    int first = 1000, last = -1;
    for (int y = 0; y < f.CellHeight(); ++y)
        for (int x = 0; x < f.CellWidth(); ++x)
            if (f.Pixel(f.GlyphIndex(code), y, x)) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    // The end is exclusive so that it compares directly with an advance: ink in columns 2 to 6
    // gives {2, 7}, which a width of 7 just covers.
    return last < 0 ? std::pair{0, 0} : std::pair{first, last + 1};
}

TEST(FontMaker, EveryCodeOfThePageGetsItsCharacter) {
    TFontMakerOptions o;
    o.input = Dejavu + "DejaVuSans.ttf";
    o.size = 12;
    TFontMakerReport report;
    const TSourceFont f(MakeSourceFont(o, &report));
    EXPECT_EQ(report.family, "DejaVu Sans Book");
    EXPECT_EQ(f.CellHeight(), report.cellHeight);
    EXPECT_EQ(f.CellWidth(), report.cellWidth);
    EXPECT_EQ(f.Border(), 0);
    EXPECT_EQ(report.missing, 5);  // the codes the page leaves undefined
    EXPECT_GE(f.CellHeight(), 14);
    EXPECT_LE(f.CellHeight(), 16);
    // Letters with and without accents differ; the no-break space is the space.
    for (auto [plain, accented] :
         {std::pair{'a', 0xE0}, {'e', 0xE9}, {'A', 0xC5}, {'o', 0xF6}, {'S', 0x8A}}) {
        EXPECT_NE(Glyph(f, plain), Glyph(f, accented)) << accented;
        EXPECT_NE(Ink(f, accented), std::pair(0, 0)) << accented;
    }
    EXPECT_EQ(f.GlyphIndex(0xA0), f.GlyphIndex(' '));
    EXPECT_EQ(Ink(f, ' '), std::pair(0, 0));
    EXPECT_EQ(f.GlyphIndex(0x81), f.GlyphIndex(0x9D));
    EXPECT_NE(Ink(f, 0x81), std::pair(0, 0));  // drawn as the replacement character
    EXPECT_EQ(Ink(f, 0x7F), std::pair(0, 0));
    // Identical glyphs are stored once.
    std::set<std::pair<int, std::string>> distinct;
    // The advance is part of the key: two codes with the same pixels but different advances need
    // two glyphs, while codes equal in both count as one.
    for (int c = 32; c <= 255; ++c)
        distinct.insert({f.Advance(c), Glyph(f, c)});
    EXPECT_EQ(static_cast<int>(distinct.size()), report.glyphs);
    // The data ends with the last stored glyph; a table or padding added after the glyphs would
    // break this sum.
    EXPECT_EQ(static_cast<int>(f.Data().size()),
              SourceFontHeaderBytes + report.glyphs * f.BytesPerGlyph());
}

// Loads the same characters through FreeType and derives the expected width from its advance. A
// rounded advance of 8 should give 7; a width of 8 is accepted only when the ink ends at exactly
// 8.
TEST(FontMaker, WidthsAreTheAdvancesLessOneUnlessTheInkNeedsMore) {
    FT_Library library;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face;
    ASSERT_EQ(FT_New_Face(library, (Dejavu + "DejaVuSans.ttf").c_str(), 0, &face), 0);
    // The pixel size has to equal o.size below, or the two sets of advances cannot be compared. A
    // width of 0 tells FreeType to use the height for both.
    FT_Set_Pixel_Sizes(face, 0, 13);
    TFontMakerOptions o;
    o.input = Dejavu + "DejaVuSans.ttf";
    o.size = 13;
    const TSourceFont f(MakeSourceFont(o));
    int widened = 0;
    for (int c = 33; c <= 255; ++c) {
        const char32_t u = CodePageToUnicode(static_cast<uint8_t>(c));
        // Codes without a Unicode character have no FreeType advance to compare with, and 0x7F is
        // drawn blank by the font maker.
        if (!u || c == 0x7F) continue;
        ASSERT_EQ(FT_Load_Char(face, u, FT_LOAD_TARGET_LIGHT), 0);
        // FreeType gives advances in 64ths of a pixel, and adding 32 before the shift rounds to
        // the nearest pixel: 500 becomes 532 >> 6 = 8.
        const int advance = static_cast<int>((face->glyph->advance.x + 32) >> 6);
        const int width = f.Advance(c);
        const auto [first, last] = Ink(f, c);
        EXPECT_LE(last, width) << c;  // the ink lies inside the drawn width
        if (width != advance - 1) {
            EXPECT_EQ(width, last) << c;  // wider only as far as the ink reaches
            ++widened;
        }
    }
    // The count is printed for the reader of the log; no expectation depends on it.
    std::printf("widened %d\n", widened);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

// The digit 0 serves as the reference width for the whole page, and the ink of each code has to
// fit within that shared advance.
TEST(FontMaker, MonospacedFontsAdvanceAlikeAndDoNotKern) {
    TFontMakerOptions o;
    o.input = Dejavu + "DejaVuSansMono.ttf";
    o.size = 12;
    o.monospaced = true;
    o.border = 1;
    const TSourceFont f(MakeSourceFont(o));
    for (int c = 32; c <= 255; ++c)
        ASSERT_EQ(f.Advance(c), f.Advance('0')) << c;
    for (int c = 32; c <= 255; ++c)
        ASSERT_LE(Ink(f, c).second, f.Advance(c)) << c;
    // The whole value is compared, so a further flag set by mistake fails here too.
    EXPECT_EQ(f.Flags(), 1 | SourceFontNoKerning);
    // The border: empty rows above and below.
    for (int c = 32; c <= 255; ++c) {
        // With a border of 1, the first and the last row of the cell have to stay blank in every
        // column.
        for (int x = 0; x < f.CellWidth(); ++x) {
            ASSERT_EQ(f.Pixel(f.GlyphIndex(c), 0, x), 0);
            ASSERT_EQ(f.Pixel(f.GlyphIndex(c), f.CellHeight() - 1, x), 0);
        }
    }
}

// Each case spoils one option and expects an EError with exactly the listed text. The size and
// gamma cases name a real font, so the message cannot come from the file. The last two tell a file
// that does not open from one that opens but holds no font.
TEST(FontMaker, BadOptionsSayWhatIsWrong) {
    struct Case {
        std::string input;
        int size;
        double gamma;
        const char* message;
    };
    const Case cases[] = {
        {Dejavu + "DejaVuSans.ttf", 3, 1, "the size must be 4..120 pixels, not 3"},
        {Dejavu + "DejaVuSans.ttf", 12, 9, "the gamma must be 0.25..4"},
        {"/nonexistent.ttf", 12, 1, "cannot read the font /nonexistent.ttf: cannot open the file"},
        {"/etc/hostname", 12, 1, "cannot read the font /etc/hostname: not a font file"},
    };
    for (const Case& c : cases) {
        TFontMakerOptions o;
        o.input = c.input;
        o.size = c.size;
        o.gamma = c.gamma;
        try {
            MakeSourceFont(o);
            // Reached only when MakeSourceFont accepted the bad option; without this line such a
            // case would pass unnoticed.
            ADD_FAILURE() << c.message;
        } catch (const EError& e) {
            EXPECT_EQ(e.Text(), c.message);
        }
    }
}

struct TRun {
    int status;
    std::string out, err;
};
// Runs the tool through the shell and collects its exit status and both output streams. The
// arguments are joined into the command as they are, so the shell splits them at spaces.
TRun RunTool(const std::string& args) {
    // Every run overwrites the same two files, so the texts are read into the result before
    // returning, and runs must not overlap.
    const std::string out = Tmp() + "/out.txt", err = Tmp() + "/err.txt";
    const int status =
        std::system((std::string(ORV_MKFONT) + " " + args + " >" + out + " 2>" + err).c_str());
    const auto read = [](const std::string& p) {
        std::ifstream f(p);
        std::ostringstream s;
        s << f.rdbuf();
        return s.str();
    };
    // A tool ended by a signal has no exit status; -1 keeps it apart from the 0 and 1 the tests
    // expect.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read(out), read(err)};
}

TEST(FontMakerTool, HelpSuccessAndOneLineErrors) {
    const TRun help = RunTool("--help");
    EXPECT_EQ(help.status, 0);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(help.out.rfind("usage: orvandel-mkfont", 0), 0u);

    const std::string made = Tmp() + "/serif.fnt";
    const TRun ok = RunTool("--border 2 " + Dejavu + "DejaVuSerif.ttf 15 " + made);
    EXPECT_EQ(ok.status, 0) << ok.err;
    EXPECT_NE(ok.out.find("DejaVu Serif Book at 15 px"), std::string::npos) << ok.out;
    std::ifstream file(made, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    // Parsing the written bytes again shows that the file is a loadable font and that --border
    // reached it.
    EXPECT_EQ(TSourceFont(bytes.str()).Border(), 2);

    struct Case {
        std::string args;
        const char* line;
    };
    // The option cases name a font "a" that is not meant to exist, yet expect a complaint about
    // the option: the command line is judged before the font is read.
    const Case cases[] = {
        {"", "orvandel-mkfont: needs FONT.ttf SIZE OUTPUT (see --help)\n"},
        {Dejavu + "DejaVuSans.ttf big " + made,
         "orvandel-mkfont: the size must be a number, not big\n"},
        {"--bold a 1 b", "orvandel-mkfont: unknown option --bold (see --help)\n"},
        {"--hinting full a 1 b",
         "orvandel-mkfont: --hinting needs light, normal or none, not full\n"},
        {"--border", "orvandel-mkfont: --border needs a number\n"},
        {"/nonexistent.ttf 12 " + made,
         "orvandel-mkfont: cannot read the font /nonexistent.ttf: cannot open the file\n"},
        {Dejavu + "DejaVuSans.ttf 12 /nonexistent/dir/x.fnt", "orvandel-mkfont: Cannot write file"},
    };
    for (const Case& c : cases) {
        const TRun r = RunTool(c.args);
        EXPECT_EQ(r.status, 1) << c.args;
        EXPECT_EQ(r.err.rfind(c.line, 0), 0u) << c.args << ": " << r.err;
        // The comparison above covers only the start of the text. Counting line ends also holds
        // the last case, whose listed text is incomplete, to a single line.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

}  // namespace
}  // namespace orv
