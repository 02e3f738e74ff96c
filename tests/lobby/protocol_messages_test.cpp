// What the server makes of chat and profile texts: control bytes stripped,
// cut to their length on a whole character of UTF-8, byte by byte otherwise.
#include "game/lobby/protocol_messages.h"

#include <gtest/gtest.h>

namespace orv::test {
namespace {

TEST(ProtocolMessages, TextsAreCutOnAWholeCharacter) {
    const std::string e = "\xC3\xA9";              // é in UTF-8
    const std::string sword = "\xF0\x9F\x97\xA1";  // a character of four bytes
    struct Case {
        std::string text;
        size_t most;
        std::string cut;
    } cases[] = {
        {"abcdef", 4, "abcd"},
        {"ab" + e + "cd", 3, "ab"},  // é would be split: it goes whole
        {"ab" + e + "cd", 4, "ab" + e},
        {"a" + sword + "b", 4, "a"},
        {"a" + sword + "b", 5, "a" + sword},
        // Not UTF-8 (one byte a character, as the game's own texts): cut anywhere.
        {"ab\xE9\xE9\xE9", 3, "ab\xE9"},
        {"ab\xC3", 2, "ab"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CutText(c.text, c.most), c.cut) << c.text << " " << c.most;
    std::string longLine;
    while (longLine.size() < 300)
        longLine += "x" + e;
    std::string chat = CleanChatText("\x01\x1b" + longLine + "\x7f");
    EXPECT_LE(chat.size(), MaxChatText);
    EXPECT_EQ(chat.size(), 255u);  // 85 times x and é
    EXPECT_EQ(chat.substr(0, 3), "x" + e);
    EXPECT_EQ(chat.substr(chat.size() - 2), e);
}

}  // namespace
}  // namespace orv::test
