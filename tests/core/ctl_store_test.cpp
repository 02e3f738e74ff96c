/*
 * Tests loading, sharing, saving and releasing control files by handle, with real files in a test
 * folder. Loading a path gives a handle and makes the file's keys readable under its name; loading
 * it again adds a reference, and the keys go when the last one is released. A failed load must
 * leave nothing loaded, and a failed save must leave the file on disk unchanged. The last test
 * runs readers on several threads while the main thread loads, writes and unloads.
 */
#include "engine/core/ctl_store.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "engine/core/ctl_binary.h"
#include "engine/core/ctl_keys.h"
#include "engine/core/exceptions.h"
#include "tests/support/test_folder.h"

namespace fs = std::filesystem;

namespace orv {
namespace {

using test::ReadFile;
using test::WriteFile;

// prefix + number (built step by step: GCC 12 warns wrongly about "k" + std::to_string).
std::string Numbered(const char* prefix, int n) {
    std::string s(prefix);
    s += std::to_string(n);
    return s;
}

class CtlStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = test::TestFolder();
        game = dir + "/game.ctl";
        WriteFile(game, "$Section options\n  vidmode 2\n  Name \"Joe\"\n$EndOfSection\n");
    }
    void TearDown() override {
        for (int h : LoadedControlFiles()) {
            // UnloadControlFile returns true for each reference it drops and false once the handle
            // is gone, so a file loaded twice takes two rounds.
            while (UnloadControlFile(h)) {
            }
        }
    }
    std::string dir, game;
};

TEST_F(CtlStoreTest, KeysAreCaseInsensitive) {
    int h = LoadControlFile(game);
    EXPECT_EQ(KeyReadInt("GAME.CTL:\\OPTIONS\\VIDMODE"), 2);
    EXPECT_EQ(KeyReadInt("game.ctl:\\options\\vidmode"), 2);
    EXPECT_EQ(KeyType("Game.Ctl:"), CtlSection);
    EXPECT_EQ(KeyType("game.ctl:\\options\\"), CtlSection);
    TCtlFileInfo info = ControlFileInfo(h);
    EXPECT_EQ(info.prefix, "game.ctl:");
    EXPECT_EQ(info.format, CtlText);
    EXPECT_EQ(info.fullPath, fs::path(game).lexically_normal().string());
}

TEST_F(CtlStoreTest, ASecondLoadSharesTheFileUntilBothAreReleased) {
    int a = LoadControlFile(game);
    int b = LoadControlFile(dir + "/./GAME.CTL");  // the same file, written otherwise
    EXPECT_EQ(a, b);
    EXPECT_EQ(ControlFileInfo(a).references, 2);
    EXPECT_TRUE(UnloadControlFile(a));
    EXPECT_TRUE(KeyExists("game.ctl:\\options\\vidmode"));
    EXPECT_TRUE(UnloadControlFile(a));
    EXPECT_FALSE(KeyExists("game.ctl:\\options\\vidmode"));
    EXPECT_FALSE(UnloadControlFile(a));
    EXPECT_GT(LoadControlFile(game), a);  // handles are not reused
}

TEST_F(CtlStoreTest, AFailedLoadNamesThePathAndTheCause) {
    try {
        LoadControlFile(dir + "/none.ctl");
        ADD_FAILURE();
    } catch (const EError& e) {
        EXPECT_EQ(e.Text(), "CTL2: Can't load control file: " + dir +
                                "/none.ctl, exception: Cannot open file " + dir + "/none.ctl");
    }
    WriteFile(dir + "/bad.ctl", "ok 1\n$Section\n");
    try {
        LoadControlFile(dir + "/bad.ctl");
        ADD_FAILURE();
    } catch (const EError& e) {
        EXPECT_NE(e.Text().find("unnamed section in " + dir + "/bad.ctl line: 2"),
                  std::string::npos)
            << e.Text();
    }
    EXPECT_FALSE(KeyExists("bad.ctl:\\ok"));
    EXPECT_TRUE(LoadedControlFiles().empty());
}

TEST_F(CtlStoreTest, IncludesLiveBesideTheIncludingFileAndGoWithIt) {
    fs::create_directory(dir + "/sub");
    // The line names Sounds.ctl while the file on disk is sounds.ctl, so the include must be found
    // whatever its letter case, in the folder of the including file.
    WriteFile(dir + "/sub/main.ctl", "$Include Sounds.ctl\nown 1\n");
    WriteFile(dir + "/sub/sounds.ctl", "volume 80\n");
    int h = LoadControlFile(dir + "/sub/main.ctl");
    EXPECT_EQ(KeyReadInt("sounds.ctl:\\volume"), 80);
    EXPECT_EQ(ControlFileInfo(h).includes.size(), 1u);
    UnloadControlFile(h);
    EXPECT_FALSE(KeyExists("sounds.ctl:\\volume"));
    EXPECT_TRUE(LoadedControlFiles().empty());
}

TEST_F(CtlStoreTest, AFailingIncludeFailsTheLoadAndReleasesTheOthers) {
    WriteFile(dir + "/inc.ctl", "x 1\n");
    // inc.ctl comes first and can be loaded, so its reference has to be given back when
    // missing.ctl fails.
    WriteFile(dir + "/main.ctl", "$Include inc.ctl\n$Include missing.ctl\n");
    EXPECT_THROW(LoadControlFile(dir + "/main.ctl"), EError);
    EXPECT_TRUE(LoadedControlFiles().empty());
}

TEST_F(CtlStoreTest, FilesThatIncludeEachOtherAreRefused) {
    WriteFile(dir + "/a.ctl", "$Include b.ctl\n");
    WriteFile(dir + "/b.ctl", "$Include a.ctl\n");
    WriteFile(dir + "/self.ctl", "$Include self.ctl\n");
    // One cycle runs over two files and the other is a file naming itself; both must end in an
    // error instead of loading without end.
    for (const char* name : {"/a.ctl", "/self.ctl"}) {
        try {
            LoadControlFile(dir + name);
            ADD_FAILURE() << name;
        } catch (const EError& e) {
            EXPECT_NE(e.Text().find("includes itself"), std::string::npos) << e.Text();
        }
    }
    EXPECT_TRUE(LoadedControlFiles().empty());
}

TEST_F(CtlStoreTest, ANewKeyUnderAMissingSectionIsSavedWithItsSections) {
    int h = LoadControlFile(game);
    KeyWriteInt("game.ctl:\\Lobby\\Server\\Port", 4996);
    SaveControlFile(h);
    // Lines that were read go back as they stood, such as vidmode 2 with its single space. The new
    // value is indented by its depth and padded after its name.
    EXPECT_EQ(ReadFile(game),
              "$Section options\n  vidmode 2\n  Name \"Joe\"\n$EndOfSection\n"
              "$Section Lobby\n  $Section Server\n    Port        4996\n  $EndOfSection\n"
              "$EndOfSection\n");
    int files = 0;
    for (auto& e : fs::directory_iterator(dir))
        files += e.is_regular_file();
    EXPECT_EQ(files, 1);  // no temporary file left
}

TEST_F(CtlStoreTest, AFailedSaveLeavesTheFileAsItWas) {
    int h = LoadControlFile(game);
    const std::string before = ReadFile(game);
    // The line break makes the text save fail, with the changed value still in memory.
    KeyWriteString("game.ctl:\\options\\Name", "two\nlines");
    try {
        SaveControlFile(h);
        ADD_FAILURE();
    } catch (const EWarning& e) {
        EXPECT_EQ(
            e.Text().rfind(
                "CTL2: Can't save control file: " + fs::path(game).string() + ", exception: ", 0),
            0u)
            << e.Text();
    }
    EXPECT_EQ(ReadFile(game), before);
    try {
        SaveControlFile(12345);
        ADD_FAILURE();
    } catch (const EWarning& e) {
        EXPECT_EQ(e.Text(),
                  "CTL2: Can't save control file: unknown, exception: invalid handle passed");
    }
}

TEST_F(CtlStoreTest, SavingKeepsTheFormAndAKeyUnlocksBinaryFiles) {
    // The file is still text here, but the key is kept with it: the binary save uses it, and the
    // file then does not open without it.
    int h = LoadControlFile(game, "secret");
    SaveControlFile(h, CtlBinary);
    EXPECT_TRUE(IsBinaryCtl(ReadFile(game)));
    KeyWriteInt("game.ctl:\\options\\vidmode", 3);
    SaveControlFile(h);  // as loaded now means binary
    EXPECT_TRUE(IsBinaryCtl(ReadFile(game)));
    UnloadControlFile(h);

    EXPECT_THROW(LoadControlFile(game), EError);  // no key
    h = LoadControlFile(game, "secret");
    EXPECT_EQ(ControlFileInfo(h).format, CtlBinary);
    EXPECT_EQ(KeyReadInt("game.ctl:\\options\\vidmode"), 3);
    EXPECT_EQ(KeyReadString("game.ctl:\\options\\Name"), "Joe");
    // A form passed explicitly overrides the one the file was loaded in.
    SaveControlFile(h, CtlText);
    EXPECT_EQ(ReadFile(game).rfind("$Section options\n", 0), 0u);
}

TEST_F(CtlStoreTest, OfTwoFilesWithOneNameTheLastLoadedIsFound) {
    fs::create_directory(dir + "/other");
    WriteFile(dir + "/other/game.ctl", "$Section options\n  vidmode 1\n  only 5\n$EndOfSection\n");
    int first = LoadControlFile(game);
    // Both files answer to the prefix game.ctl:, which comes from the name and not the folder. The
    // newer one is looked up first, and releasing it uncovers the older one's values.
    int second = LoadControlFile(dir + "/other/game.ctl");
    EXPECT_NE(first, second);
    EXPECT_EQ(KeyReadInt("game.ctl:\\options\\vidmode"), 1);
    UnloadControlFile(second);
    EXPECT_EQ(KeyReadInt("game.ctl:\\options\\vidmode"), 2);  // the first file's keys are back
    EXPECT_FALSE(KeyExists("game.ctl:\\options\\only"));
}

TEST_F(CtlStoreTest, EntriesListSectionsAndValuesInFileOrder) {
    int h = LoadControlFile(game);
    std::vector<TCtlEntry> entries = ControlFileEntries(h);
    // The section counts as an entry ahead of its two values, and paths leave out the file prefix.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].path, "options");
    EXPECT_EQ(entries[0].type, CtlSection);
    EXPECT_EQ(entries[1].path, "options\\vidmode");
    EXPECT_EQ(entries[1].value, "2");
    // Strings are listed with their quotes, unlike the plain Joe that KeyReadString gives.
    EXPECT_EQ(entries[2].value, "\"Joe\"");
}

// Readers on several threads go on while other files load, change and go.
TEST_F(CtlStoreTest, ReadersAreSafeWhileFilesLoad) {
    // game.ctl stays loaded while the readers run and its vidmode is not written, so they must get
    // 2 at all times, even while Name beside it changes.
    int h = LoadControlFile(game);
    std::string big;
    for (int i = 0; i < 200; ++i)
        big += "$Section s" + std::to_string(i) + "\n  v 1\n  w (a, b)\n$EndOfSection\n";
    WriteFile(dir + "/big.ctl", big);
    std::atomic<bool> stop{false};
    // Readers only count wrong values; the check waits until they have joined.
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 4; ++r) {
        readers.emplace_back([&] {
            while (!stop) {
                if (KeyReadInt("game.ctl:\\options\\vidmode", -1) != 2) ++wrong;
                // big.ctl comes and goes, so the results of these reads are not checked: the calls
                // only have to return.
                KeyReadInt("big.ctl:\\s7\\v", 0);
                KeyExists("big.ctl:\\s199\\w");
                // KeyReadList is called without a default and raises when the file is gone. An
                // exception leaving a thread's function ends the whole program, so it is caught
                // inside the loop.
                try {
                    KeyReadList("big.ctl:\\s3\\w");
                } catch (const EWarning&) {  // not loaded at the moment
                }
            }
        });
    }
    for (int i = 0; i < 30; ++i) {
        int b = LoadControlFile(dir + "/big.ctl");
        KeyWriteInt("big.ctl:\\s7\\v", i);
        KeyWriteString("game.ctl:\\options\\Name", Numbered("n", i));
        UnloadControlFile(b);
    }
    // Must come before the joins, since the readers loop until it is set.
    stop = true;
    for (auto& t : readers)
        t.join();
    EXPECT_EQ(wrong, 0);
    UnloadControlFile(h);
}

}  // namespace
}  // namespace orv
