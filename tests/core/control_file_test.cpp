/*
 * Exercises TControlFile, an object that loads a control file when built, resolves keys against
 * that file and releases it when destroyed. The fixture writes a fresh Game.ctl for each test. The
 * tests read, write and save through the object and use LoadedControlFiles to see that nothing
 * stays loaded.
 */
#include "engine/core/control_file.h"

#include <gtest/gtest.h>

#include "engine/core/ctl_keys.h"
#include "engine/core/ctl_store.h"
#include "engine/core/exceptions.h"
#include "tests/support/test_folder.h"

namespace orv {
namespace {

class ControlFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = test::TestFolder() + "/Game.ctl";
        test::WriteFile(
            path, "$Section options\n  vidmode 2\n  Number \"12\"\n  Word abc\n$EndOfSection\n");
    }
    std::string path;
};

TEST_F(ControlFileTest, PathsAreRelativeToTheFile) {
    TControlFile f(path);
    EXPECT_EQ(f.Prefix(), "Game.ctl:");
    EXPECT_EQ(f.FullKey("options\\vidmode"), "Game.ctl:\\options\\vidmode");
    EXPECT_EQ(f.FullKey("sounds.ctl:\\x"), "sounds.ctl:\\x");
    // The leading .. steps out of the file's own prefix, so only \x is left.
    EXPECT_EQ(f.FullKey("..\\x"), "\\x");
    EXPECT_EQ(f.ReadInt("OPTIONS\\VIDMODE"), 2);
    EXPECT_TRUE(f.KeyExists("options"));
    EXPECT_EQ(f.KeyType("options\\Word"), CtlString);
    EXPECT_EQ(f.Names("options"), "vidmode Number Word");
}

TEST_F(ControlFileTest, TolerantReadsConvertLikeTheStrictOnes) {
    TControlFile f(path);
    EXPECT_EQ(f.ReadInt("options\\Number", -1), 12);  // converted, unlike KeyReadInt with a default
    EXPECT_EQ(KeyReadInt("game.ctl:\\options\\Number", -1), -1);
    // A string that is no number converts to 0; the default is for the missing key below.
    EXPECT_EQ(f.ReadInt("options\\Word", -1), 0);
    EXPECT_EQ(f.ReadInt("options\\missing", -1), -1);
    EXPECT_EQ(f.ReadString("options\\vidmode", "x"), "2");
    // An integer is not converted to a bool: with a default the default comes back, without one
    // the read raises EWarning.
    EXPECT_TRUE(f.ReadBool("options\\vidmode", true));
    EXPECT_THROW(f.ReadBool("options\\vidmode"), EWarning);
}

TEST_F(ControlFileTest, WritesAndSaveRoundTrip) {
    {
        // The braces destroy f before g is built, so the values read back come from the saved file
        // and not from memory.
        TControlFile f(path);
        f.WriteInt("options\\vidmode", 3);
        f.WriteBool("options\\FullScreen", true);
        f.WriteString("Lobby\\Server", "lobby.orvandel.invalid");
        f.Save();
    }
    EXPECT_TRUE(LoadedControlFiles().empty());  // the object held the only reference
    TControlFile g(path);
    EXPECT_EQ(g.ReadInt("options\\vidmode"), 3);
    EXPECT_TRUE(g.ReadBool("options\\FullScreen"));
    EXPECT_EQ(g.ReadString("lobby\\server"), "lobby.orvandel.invalid");
}

TEST_F(ControlFileTest, AFileThatCannotBeLoadedRaises) {
    EXPECT_THROW(TControlFile(path + ".missing"), EError);
    EXPECT_TRUE(LoadedControlFiles().empty());
}

}  // namespace
}  // namespace orv
