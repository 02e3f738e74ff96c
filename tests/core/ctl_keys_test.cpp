/*
 * Tests the functions that read, list, write and create keys by their full path, such as
 * game.ctl:\options\vidmode. The fixture loads one small game.ctl before each test and releases it
 * afterwards. Reads come in two kinds: without a default they convert between strings and integers
 * and raise EWarning for other types or a missing key; with a default they want the exact type and
 * otherwise return the default. Refusals are compared by their full message through WarningOf.
 */
#include "engine/core/ctl_keys.h"

#include <gtest/gtest.h>

#include "engine/core/ctl_store.h"
#include "engine/core/exceptions.h"
#include "tests/support/test_folder.h"

namespace orv {
namespace {

class CtlKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string path = test::TestFolder() + "/game.ctl";
        test::WriteFile(path,
                        "$Section options\n"
                        "  vidmode 2\n  FullScreen ON\n  Number \"12\"\n  Word abc\n  ratio 1.5\n"
                        "$EndOfSection\n"
                        "$Section fonts\n  fonts (main.fnt, \"big one.fnt\")\n  MainFont 1\n"
                        "  $Section extra\n  $EndOfSection\n$EndOfSection\n");
        handle = LoadControlFile(path);
    }
    // Releases the reference taken in SetUp, so that the next test loads its file anew and does
    // not see keys changed by a write test.
    void TearDown() override { UnloadControlFile(handle); }

    // The message of the EWarning the call raises, or "" when it raises none.
    template <typename F>
    static std::string WarningOf(F f) {
        try {
            f();
        } catch (const EWarning& e) {
            return e.Text();
        }
        return "";
    }
    int handle = 0;
};

// Has static storage, so the lambdas in the tables below can use it without a capture.
const std::string Opt = "game.ctl:\\options\\";

TEST_F(CtlKeysTest, KeyTypes) {
    struct Case {
        std::string key;
        int type;
    };
    // A file prefix alone counts as a section, and CtlNone stands both for a missing key and for a
    // file that is not loaded.
    const Case cases[] = {
        {Opt + "FullScreen", CtlBool},
        {Opt + "vidmode", CtlInt},
        {Opt + "ratio", CtlReal},
        {Opt + "Word", CtlString},
        {"game.ctl:\\fonts\\fonts", CtlList},
        {"game.ctl:\\fonts", CtlSection},
        {"game.ctl:", CtlSection},
        {Opt + "missing", CtlNone},
        {"other.ctl:\\x", CtlNone},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeyType(c.key), c.type) << c.key;
    EXPECT_TRUE(KeyExists(Opt + "VIDMODE"));
    EXPECT_FALSE(KeyExists(Opt + "nothing"));
}

TEST_F(CtlKeysTest, StrictReadsConvertBetweenStringsAndIntegers) {
    EXPECT_TRUE(KeyReadBool(Opt + "fullscreen"));
    EXPECT_EQ(KeyReadInt(Opt + "vidmode"), 2);
    EXPECT_EQ(KeyReadInt(Opt + "Number"), 12);
    EXPECT_EQ(KeyReadInt(Opt + "Word"), 0);  // not a number
    EXPECT_EQ(KeyReadString(Opt + "vidmode"), "2");
    EXPECT_EQ(KeyReadString(Opt + "Word"), "abc");
    struct Case {
        const char* what;
        std::function<void()> read;
        std::string key;
    };
    // A missing key and a key of the wrong type give the same message, so a caller cannot tell
    // them apart by it.
    const Case cases[] = {
        {"bool of int", [] { KeyReadBool(Opt + "vidmode"); }, Opt + "vidmode"},
        {"int of bool", [] { KeyReadInt(Opt + "FullScreen"); }, Opt + "FullScreen"},
        {"int of real", [] { KeyReadInt(Opt + "ratio"); }, Opt + "ratio"},
        {"string of list", [] { KeyReadString("game.ctl:\\fonts\\fonts"); },
         "game.ctl:\\fonts\\fonts"},
        {"missing", [] { KeyReadString(Opt + "none"); }, Opt + "none"},
        {"count of string", [] { KeyListCount(Opt + "Word"); }, Opt + "Word"},
        {"names of value", [] { KeyNames(Opt + "Word"); }, Opt + "Word"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WarningOf(c.read), "CTL2: key does not exists or has inproper type - " + c.key)
            << c.what;
    }
}

TEST_F(CtlKeysTest, TolerantReadsWantExactlyTheType) {
    EXPECT_EQ(KeyReadInt(Opt + "Number", -1), -1);  // a string is no integer here
    EXPECT_EQ(KeyReadInt(Opt + "vidmode", -1), 2);
    EXPECT_EQ(KeyReadString(Opt + "vidmode", "d"), "d");
    EXPECT_EQ(KeyReadString(Opt + "Word", "d"), "abc");
    // A value of another type is treated like a missing key: the default comes back and nothing is
    // raised.
    EXPECT_FALSE(KeyReadBool(Opt + "Word", false));
    EXPECT_TRUE(KeyReadBool(Opt + "none", true));
}

TEST_F(CtlKeysTest, ListsAndNames) {
    EXPECT_EQ(KeyListCount("game.ctl:\\fonts\\fonts"), 2);
    EXPECT_EQ(KeyListItem("game.ctl:\\fonts\\fonts", 1), "big one.fnt");
    EXPECT_EQ(KeyReadList("game.ctl:\\fonts\\fonts"),
              (std::vector<std::string>{"main.fnt", "big one.fnt"}));
    // Indexes run from 0, so with two items 2 is the first one past the end.
    for (int bad : {-1, 2}) {
        EXPECT_EQ(WarningOf([&] { KeyListItem("game.ctl:\\fonts\\fonts", bad); }),
                  "CTL2: string index out of bounds");
    }
    EXPECT_EQ(KeyNames("game.ctl:\\fonts"), "fonts MainFont extra");
    EXPECT_EQ(KeyNames("game.ctl:"), "options fonts");
    EXPECT_EQ(KeyNames("game.ctl:\\fonts\\extra"), "");
    // Only the item with a space is quoted, and the gap after the comma is padding, so this
    // differs from the line in the file.
    EXPECT_EQ(KeyValueText("game.ctl:\\fonts\\fonts"), "(main.fnt,       \"big one.fnt\")");
}

TEST_F(CtlKeysTest, WritesSetCreateOrRefuse) {
    KeyWriteInt(Opt + "VIDMODE", 3);
    EXPECT_EQ(KeyReadInt(Opt + "vidmode"), 3);
    // Neither New nor Deeper exists yet: the write creates the sections on the way.
    KeyWriteBool("game.ctl:\\New\\Deeper\\Flag", true);
    EXPECT_TRUE(KeyReadBool("GAME.CTL:\\NEW\\DEEPER\\FLAG"));
    EXPECT_EQ(KeyNames("game.ctl:\\New"), "Deeper");  // case kept as written
    KeyWriteString(Opt + "Word", "x y");
    EXPECT_EQ(KeyReadString(Opt + "Word"), "x y");

    struct Case {
        const char* what;
        std::function<void()> write;
        std::string message;
    };
    // These writes keep to the type a key has, and they neither load a file nor put keys inside a
    // value. In the "no name" case the trailing backslash leads to the section options itself, so
    // the refusal is about the type and not about creating a key.
    const Case cases[] = {
        {"int over string", [] { KeyWriteInt(Opt + "Word", 1); },
         "CTL2: operation requires another type of key - " + Opt + "Word"},
        {"string over section", [] { KeyWriteString("game.ctl:\\fonts", "x"); },
         "CTL2: operation requires another type of key - game.ctl:\\fonts"},
        {"file not loaded", [] { KeyWriteInt("other.ctl:\\a\\b", 1); },
         "CTL2: cannot create key - other.ctl:\\a\\b"},
        {"through a value", [] { KeyWriteInt(Opt + "Word\\inner", 1); },
         "CTL2: cannot create key - " + Opt + "Word\\inner"},
        {"no name", [] { KeyWriteInt("game.ctl:\\options\\", 1); },
         "CTL2: operation requires another type of key - game.ctl:\\options\\"},
        {"no path", [] { KeyWriteInt("nothing", 1); }, "CTL2: cannot create key - nothing"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WarningOf(c.write), c.message) << c.what;
}

TEST_F(CtlKeysTest, CreateSection) {
    KeyCreateSection("game.ctl:\\a\\b\\c");
    EXPECT_EQ(KeyType("game.ctl:\\a\\b\\c"), CtlSection);
    KeyCreateSection("game.ctl:\\a\\b");  // already there
    EXPECT_EQ(KeyNames("game.ctl:\\a"), "b");
    // vidmode is a value and blocks the way, but the message names the whole path that was asked
    // for.
    EXPECT_EQ(WarningOf([] { KeyCreateSection(Opt + "vidmode\\x"); }),
              "CTL2: Cannot create section - key already exists: " + Opt + "vidmode\\x");
    EXPECT_EQ(WarningOf([] { KeyCreateSection("sounds.ctl:\\x"); }),
              "CTL2: Cannot create section - file sounds.ctl was not loaded.");
}

TEST_F(CtlKeysTest, WriteTextTypesAsAFileLineWouldAndKeepsThePlace) {
    // Unlike KeyWriteInt over a string, this may change the type: the text ON turns the integer
    // vidmode into a bool.
    EXPECT_EQ(KeyWriteText(Opt + "vidmode", "ON"), CtlBool);
    EXPECT_TRUE(KeyReadBool(Opt + "vidmode"));
    EXPECT_EQ(KeyWriteText(Opt + "Word", "(x, \"y z\")"), CtlList);
    EXPECT_EQ(KeyReadList(Opt + "Word"), (std::vector<std::string>{"x", "y z"}));
    // The quotes decide the type: 80 in quotes is a string.
    EXPECT_EQ(KeyWriteText(Opt + "brand new", "\"80\""), CtlString);
    // Keys that changed their type keep their place, and the new key goes to the end. Names are
    // joined by spaces, so the last two words are one key.
    EXPECT_EQ(KeyNames("game.ctl:\\options"), "vidmode FullScreen Number Word ratio brand new");
    EXPECT_EQ(WarningOf([] { KeyWriteText("game.ctl:\\fonts", "1"); }),
              "CTL2: operation requires another type of key - game.ctl:\\fonts");
}

}  // namespace
}  // namespace orv
