// The code page of texts and fonts and the conversions from the dictionary's UTF-8.
#include "engine/render/fonts/code_page.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(CodePage, MapsEveryDefinedCodeBothWays) {
    int undefined = 0;
    for (int c = 0; c < 256; ++c) {
        const char32_t u = CodePageToUnicode(static_cast<uint8_t>(c));
        if (u == 0 && c != 0) {
            ++undefined;
            continue;
        }
        EXPECT_EQ(UnicodeToCodePage(u), c) << c;
    }
    EXPECT_EQ(undefined, 5);  // 0x81, 0x8D, 0x8F, 0x90, 0x9D
    EXPECT_EQ(CodePageToUnicode(0x80), U'\u20AC');
    EXPECT_EQ(CodePageToUnicode(0x9F), U'\u0178');
    EXPECT_EQ(CodePageToUnicode(0xE9), U'\u00E9');
    EXPECT_EQ(UnicodeToCodePage(U'\u0100'), -1);
}

TEST(CodePage, ConvertsUtf8) {
    struct Case {
        const char* utf8;
        std::string page;
    };
    const Case cases[] = {
        {"plain", "plain"},
        {"\xC3\xA9t\xC3\xA9 \xE2\x82\xAC", "\xE9t\xE9 \x80"},
        {"\xE2\x80\x94\xE2\x80\x9C\xE2\x80\x9D", "\x97\x93\x94"},
        {"\xD0\x96", "?"},            // Cyrillic: not in the page
        {"\xF0\x9F\x99\x82!", "?!"},  // four bytes
        {"\xC3", "?"},                // cut short
        {"\xC0\xAF", "?"},            // an overlong form
        {"\xED\xA0\x80", "?"},        // a surrogate
        {"a\x80z", "a?z"},            // a lone continuation byte
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8ToCodePage(c.utf8), c.page) << c.utf8;
    EXPECT_EQ(CodePageToUtf8("\xE9\x80\x81"), "\xC3\xA9\xE2\x82\xAC\xEF\xBF\xBD");
    EXPECT_EQ(Utf8ToUtf16("a\xC3\xA9\xF0\x9F\x99\x82"),
              (std::u16string{u'a', u'\u00E9', 0xD83D, 0xDE42}));
}

}  // namespace
}  // namespace orv
