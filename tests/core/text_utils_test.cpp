/*
 * Checks the text helpers with small tables of input and expected output. Where two helpers undo
 * each other, as with quoting or scrambling, a round trip is tested as well, so a change to one
 * side has to be matched on the other. The dump, number and 6-bit tests fix exact layouts and bit
 * orders.
 */
#include "engine/core/text_utils.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

using Strings = std::vector<std::string>;

TEST(QuoteText, QuotesOnlyWhatNeedsItUnlessAlways) {
    struct Case {
        std::string in;
        bool always;
        char q;
        std::string out;
    };
    // A blank, a tab, an empty text or a quote at the very start calls for quotes; a quote further
    // in does not, so a"b stays bare. Quotes inside are doubled only when the text is wrapped.
    const Case cases[] = {
        {"a b", false, '"', "\"a b\""},    {"ab", false, '"', "ab"},
        {"", false, '"', "\"\""},          {"\"ab", false, '"', "\"\"\"ab\""},
        {"a\tb", false, '"', "\"a\tb\""},  {"a\"b", false, '"', "a\"b"},
        {"a\"b", true, '"', "\"a\"\"b\""}, {"it's", true, '\'', "'it''s'"},
        {"a b", false, '\'', "'a b'"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QuoteText(c.in, c.always, c.q), c.out) << c.in;
}

TEST(UnquoteText, DropsTheQuotesAndUndoublesInside) {
    struct Case {
        std::string in, out;
    };
    // Text that does not begin with a quote comes back unchanged, even with quotes further in. A
    // missing closing quote is tolerated, and four quotes in a row mean one.
    const Case cases[] = {
        {"\"a b\"", "a b"}, {"\"a\"\"b\"", "a\"b"}, {"ab", "ab"},         {"\"open", "open"},
        {"\"", ""},         {"\"\"", ""},           {"x\"y\"", "x\"y\""}, {"\"\"\"\"", "\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UnquoteText(c.in, '"'), c.out) << c.in;
    // Quoting and unquoting restore any text.
    for (std::string s : {"", "a", "a b", "\"", "\"\"x\"", " lead", "trail "}) {
        EXPECT_EQ(UnquoteText(QuoteText(s, true, '"'), '"'), s) << s;
    }
}

TEST(SplitText, ItemsQuotedOrSeparated) {
    struct Case {
        std::string in;
        Strings out;
    };
    // Unquoted items lose the blanks before them but keep those after, so "  a , b" gives "a " and
    // "b". A separator at the very end adds no empty item, though two in a row do. A lone quote
    // counts as plain text.
    const Case cases[] = {
        {"a,'b,c',d", {"a", "b,c", "d"}},
        // The character after the closing quote is taken as the separator.
        {"a,'b,c' ,d", {"a", "b,c", "", "d"}},
        {"  a , b", {"a ", "b"}},
        {"", {}},
        {"   ", {}},
        {"a,,b", {"a", "", "b"}},
        {"a,", {"a"}},
        {"'it''s',x", {"it's", "x"}},
        {"''", {""}},
        {"'", {"'"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitText(',', c.in, '\''), c.out) << c.in;
}

TEST(SplitText, AnUnterminatedQuoteDropsTheRest) {
    EXPECT_EQ(SplitText(',', "a,'b,c", '\''), Strings{"a"});
    // The items also record whether they were quoted, which their text alone no longer shows.
    std::vector<TSplitItem> items = SplitTextItems(',', "x,'y'", '\'');
    ASSERT_EQ(items.size(), 2u);
    EXPECT_FALSE(items[0].quoted);
    EXPECT_TRUE(items[1].quoted);
}

TEST(TextHelpers, TrimSlashesAndCase) {
    EXPECT_EQ(TrimText("\x01 \tab c\r\n "), "ab c");
    // The length is given because a string built from the bare literal would end at its first zero
    // byte.
    EXPECT_EQ(TrimText(std::string("\0x\0", 3)), "x");
    EXPECT_EQ(TrimText("  "), "");
    EXPECT_EQ(SlashesToBackslashes("images/faces/face1"), "images\\faces\\face1");
    EXPECT_EQ(UpperCase("Game.ctl:\\options"), "GAME.CTL:\\OPTIONS");
    EXPECT_TRUE(SameText("VidMode", "vidmode"));
    EXPECT_FALSE(SameText("vidmode", "vidmod"));
    EXPECT_TRUE(StartsWithText("$sectionX", "$SECTION"));
}

TEST(Dumps, HexAndDecimalLayout) {
    std::vector<uint8_t> bytes(17);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 17);
    // A second blank follows the eighth byte and a line end the sixteenth. The last byte is 16 x
    // 17 = 272, which wraps to 16, hex 10.
    EXPECT_EQ(HexDump(bytes.data(), 17),
              "00 11 22 33 44 55 66 77  88 99 AA BB CC DD EE FF \r\n10 ");
    EXPECT_EQ(DecimalDump(bytes.data(), 9), "000 017 034 051 068 085 102 119  136 ");
    EXPECT_EQ(HexDump(bytes.data(), 0), "");
}

TEST(ParseHex64, ReadsFromTheRight) {
    struct Case {
        std::string in;
        int64_t out;
    };
    // Blanks, "$" and other characters that are not digits are passed over. Sixteen F digits fill
    // all 64 bits, which reads as -1 in a signed number.
    const Case cases[] = {
        {"ff", 255},   {"DeadBeef", 0xDEADBEEF}, {"$1F", 31}, {"1 2", 0x12}, {"-10", -16},
        {"5-10", -16},  // the "-" ends the scan
        {"", 0},       {"FFFFFFFFFFFFFFFF", -1}, {"zz", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseHex64(c.in), c.out) << c.in;
}

TEST(Checksum, WeightsBytesByPositionModulo256) {
    EXPECT_EQ(Checksum(nullptr, 0), 0u);
    const uint8_t three[] = {1, 2, 3};
    EXPECT_EQ(Checksum(three, 3), 1u * 1 + 2 * 2 + 3 * 3);
    std::vector<uint8_t> many(257, 1);
    // Weights 1..255, then 0 at index 255, then 1 at index 256.
    EXPECT_EQ(Checksum(many.data(), many.size()), 255u * 256 / 2 + 0 + 1);
}

TEST(ScrambleBuffer, TwiceWithTheSameSeedRestores) {
    std::vector<uint8_t> data(300);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i);
    // Seed 0 is included because it too has to change the data.
    for (uint32_t seed : {0u, 1u, 0xDEADBEEFu}) {
        std::vector<uint8_t> copy = data;
        ScrambleBuffer(copy.data(), copy.size(), seed);
        EXPECT_NE(copy, data) << seed;
        ScrambleBuffer(copy.data(), copy.size(), seed);
        EXPECT_EQ(copy, data) << seed;
    }
}

// A character's value is its code less 64, sent highest bit first. A byte that is only partly
// filled is kept with zeros above, so one character gives one byte and two characters, 12 bits,
// give two.
TEST(Decode6Bit, SixBitsPerCharacterIntoBytesFromTheLowestBit) {
    // "@" is 0; "A" is 1 = 000001: bit stream 0,0,0,0,0,1 fills bits 0..5.
    EXPECT_EQ(Decode6Bit("A"), std::vector<uint8_t>{0x20});
    EXPECT_EQ(Decode6Bit("@"), std::vector<uint8_t>{0x00});
    // "\x7F" is 63: all ones; four of them are 24 bits, three bytes of 0xFF.
    EXPECT_EQ(Decode6Bit("\x7F\x7F\x7F\x7F"), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF}));
    // 100000 then 000001: bits 0 and 11 set.
    EXPECT_EQ(Decode6Bit("`A"), (std::vector<uint8_t>{0x01, 0x08}));
    EXPECT_TRUE(Decode6Bit("").empty());
}

}  // namespace
}  // namespace orv
