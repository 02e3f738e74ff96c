/*
 * Checks how dictionary text is parsed, how keys between carets are replaced inside a text, and
 * that the table can be swapped while another thread reads it. Parse builds a table and
 * SetDictionary makes it current; LoadDictionary does both from a file in the fixture's scratch
 * folder. TranslateText and Translate then read whichever table is current.
 */
#include "engine/script/dictionary.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "script_fixture.h"

namespace orv {
namespace {

class DictionaryTest : public ScriptTest {
protected:
    // The current table outlives a test and the base fixture does not reset it, so it is dropped
    // here to keep it out of the next test.
    void TearDown() override {
        SetDictionary(nullptr);
        ScriptTest::TearDown();
    }
};

TEST_F(DictionaryTest, EntriesAreReadFromLinesWithFourCarets) {
    SetDictionary(
        TDictionary::Parse("; a comment line without carets\r\n"
                           "menu ^MainMenu`Play^ = ^Spielen^ trailing text\r\n"
                           "^Quit^^Beenden^\n"
                           "^Only^three^carets\n"
                           "^Zebra^ ^Z^\n"
                           "^Apple^ ^A^\n"
                           "^Apple^ ^second Apple^\n"
                           "^^ ^empty key^\n"));
    // Of the eight lines, the one without carets and the one with three are skipped. Both Apple
    // lines count towards the size, though a lookup gives the first, "A".
    EXPECT_EQ(CurrentDictionary()->Size(), 6u);
    EXPECT_FALSE(CurrentDictionary()->Utf8());

    struct Case {
        std::string text;
        std::string shown;
        bool found;
    };
    const Case cases[] = {
        {"^MainMenu`Play^", "Spielen", true},
        {"Press ^Quit^ to leave, ^Apple^ or ^Zebra^.", "Press Beenden to leave, A or Z.", true},
        {"^Missing`Shown^", "Missing", false},  // cut at the backquote
        {"^Missing key^!", "Missing key!", false},
        {"no keys", "no keys", false},
        {"one ^caret", "one ^caret", false},
        {"^Quit^ and ^odd", "Beenden and ^odd", true},
        {"^^", "empty key", true},
        {"^mainmenu`play^", "mainmenu", false},  // keys are case-sensitive
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the expected value, so a call that never sets it fails the
        // check.
        bool found = !c.found;
        EXPECT_EQ(TranslateText(c.text, &found), c.shown) << c.text;
        EXPECT_EQ(found, c.found) << c.text;
    }
    bool found = false;
    // Translate takes the bare key, without the carets that TranslateText looks for.
    EXPECT_EQ(Translate("Quit", &found), "Beenden");
    EXPECT_TRUE(found);
}

TEST_F(DictionaryTest, ByteOrderMarkMakesItUtf8AndLongTextsAreCut) {
    const std::string longText(300, 'x');
    SetDictionary(
        TDictionary::Parse("\xEF\xBB\xBF^Key^ ^Schl\xC3\xBCssel^\n^Long^ ^" + longText + "^\n"));
    bool found = false, utf8 = false;
    EXPECT_EQ(TranslateText("^Key^", &found, &utf8), "Schl\xC3\xBCssel");
    EXPECT_TRUE(found);
    EXPECT_TRUE(utf8);
    // The entry is 300 characters long and comes back as its first 255.
    EXPECT_EQ(Translate("Long"), std::string(255, 'x'));
}

TEST_F(DictionaryTest, LoadReplacesTheTableAndAMissingFileEmptiesIt) {
    WriteFile("Language.DIC", "^Hello^ ^Hallo^\n");
    EXPECT_EQ(LoadDictionary("language.dic"), 1u);  // found in any case
    EXPECT_EQ(TranslateText("^Hello^"), "Hallo");
    EXPECT_EQ(LoadDictionary("nothing-here.dic"), 0u);
    // With the old table gone, the key itself is shown without its carets.
    EXPECT_EQ(TranslateText("^Hello^"), "Hello");
}

TEST_F(DictionaryTest, ReplacingWhileAnotherThreadTranslates) {
    // Each table translates both keys the same way, so a text that mixes
    // the two tables shows a table that was swapped in piece by piece.
    auto one = TDictionary::Parse("^A^ ^1^\n^B^ ^1^\n");
    auto two = TDictionary::Parse("^A^ ^2^\n^B^ ^2^\n");
    WriteFile("language.dic", "^A^ ^3^\n^B^ ^3^\n");
    // A table must be in place before the reader starts, or its first result would be "AB" and
    // count as mixed.
    SetDictionary(one);

    std::atomic<bool> stop{false};
    std::atomic<int> mixed{0}, translated{0};
    std::thread reader([&] {
        while (!stop) {
            // Both keys go through one call, which has to use the same table from start to end.
            std::string t = TranslateText("^A^^B^");
            if (t != "11" && t != "22" && t != "33") ++mixed;
            ++translated;
        }
    });
    for (int i = 0; i < 300; ++i) {
        if (i % 3 == 0)
            SetDictionary(two);
        else if (i % 3 == 1)
            LoadDictionary("language.dic");
        else
            SetDictionary(TDictionary::Parse("^A^ ^1^\n^B^ ^1^\n"));  // a fresh table each time
        // Waits for the reader to keep pace, so that swaps and translations really overlap. The
        // last round, i = 299, also guarantees the count checked at the end.
        while (translated < i)
            std::this_thread::yield();
    }
    stop = true;
    reader.join();
    EXPECT_EQ(mixed.load(), 0);
    EXPECT_GE(translated.load(), 299);
}

}  // namespace
}  // namespace orv
