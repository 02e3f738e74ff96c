/*
 * Checks the file helpers against real folders on disk. The fixture lays out a small tree with
 * names in mixed case, and the tests reach it through paths with backslashes and other spellings,
 * which ResolvePath turns into the names that exist. Writing, copying and listing are then judged
 * by what is left in the folder, stray temporary files included. The last two tests need no
 * fixture and look at the process instead: its environment and its executable.
 */
#include "engine/core/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "engine/core/exceptions.h"
#include "tests/support/test_folder.h"

namespace fs = std::filesystem;

namespace orv {
namespace {

using test::ReadFile;
using test::WriteFile;

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = test::TestFolder();
        // The spellings differ on purpose: Face1.PNG and face2.png let a test tell a resolved name
        // from one passed through. The contents, 1 and 2 characters long, serve the size checks.
        fs::create_directories(dir + "/Images/Faces");
        WriteFile(dir + "/Images/Faces/Face1.PNG", "1");
        WriteFile(dir + "/Images/Faces/face2.png", "22");
    }
    std::string dir;
};

TEST_F(FilesTest, ResolvePathTakesBackslashesAndAnyCase) {
    struct Case {
        std::string path, resolved;
    };
    // Doubled separators collapse, while a trailing one and a .. part are kept.
    const Case cases[] = {
        {"\\images\\faces\\face1.png", "/Images/Faces/Face1.PNG"},
        {"/IMAGES/FACES/FACE2.PNG", "/Images/Faces/face2.png"},
        {"/Images/Faces/Face1.PNG", "/Images/Faces/Face1.PNG"},
        // A part that matches nothing is kept as written, so is all after it.
        {"\\images\\missing\\Face1.png", "/Images/missing/Face1.png"},
        {"\\images\\faces\\", "/Images/Faces/"},
        {"\\images\\\\faces\\face2.PNG", "/Images/Faces/face2.png"},
        {"\\images\\faces\\..\\faces\\FACE1.png", "/Images/Faces/../Faces/Face1.PNG"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolvePath(dir + c.path), dir + c.resolved) << c.path;
    EXPECT_TRUE(FileExists(dir + "\\IMAGES\\faces\\FACE1.png"));
    EXPECT_TRUE(DirectoryExists(dir + "\\images\\FACES"));
    EXPECT_FALSE(FileExists(dir + "\\images\\faces"));
    EXPECT_EQ(FileSize64(dir + "\\images\\faces\\FACE2.png"), 2);
    EXPECT_EQ(FileSize64(dir + "\\images\\faces\\face9.png"), -1);
}

TEST_F(FilesTest, NamesDifferingOnlyInCaseResolveTheSameWayEveryTime) {
    // Face2.png now matches two files but neither exactly. The expected one comes first in byte
    // order, where capitals precede small letters, so the choice does not hang on the order of the
    // directory.
    WriteFile(dir + "/Images/Faces/FACE2.png", "other");
    EXPECT_EQ(ResolvePath(dir + "/images/faces/Face2.png"), dir + "/Images/Faces/FACE2.png");
}

TEST_F(FilesTest, ListFilesMatchesPatternsWithoutCase) {
    WriteFile(dir + "/Images/Faces/face10.jpg", "");
    EXPECT_EQ(ListFiles(dir + "\\images\\faces", "face1*.*"),
              (std::vector<std::string>{"Face1.PNG", "face10.jpg"}));
    EXPECT_EQ(ListFiles(dir + "/Images/Faces", "face?.png"),
              (std::vector<std::string>{"Face1.PNG", "face2.png"}));
    EXPECT_TRUE(ListFiles(dir + "/nowhere", "*").empty());
}

TEST_F(FilesTest, WriteFileAtomicReplacesWholeAndLeavesNoTemporaryFile) {
    const std::string path = dir + "/game.ctl";
    WriteFileAtomic(path, "first");
    EXPECT_EQ(ReadFile(path), "first");
    // A mode that new files do not usually get, so the check below shows that the replacement took
    // over the old file's permissions.
    chmod(path.c_str(), 0600);
    WriteFileAtomic(dir + "\\GAME.CTL", "second, longer");  // resolves to the same file
    EXPECT_EQ(ReadFile(path), "second, longer");
    struct stat st {};
    stat(path.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    int files = 0;
    for (auto& e : fs::directory_iterator(dir))
        files += e.is_regular_file();
    // The pictures lie in subfolders, so the control file is the one regular file here.
    EXPECT_EQ(files, 1);
}

TEST_F(FilesTest, WriteFileAtomicFailsCleanly) {
    EXPECT_THROW(WriteFileAtomic(dir + "/missing/game.ctl", "x"), EError);
    // A folder with something in it cannot be replaced by a file, so the write fails at its target
    // and not for want of a parent folder.
    fs::create_directory(dir + "/taken");
    WriteFile(dir + "/taken/inside", "keep");
    EXPECT_THROW(WriteFileAtomic(dir + "/taken", "x"), EError);
    EXPECT_EQ(ReadFile(dir + "/taken/inside"), "keep");
    int entries = 0;
    for (auto& e : fs::directory_iterator(dir))
        entries += e.path().filename() != "Images";
    EXPECT_EQ(entries, 1);  // only "taken": no temporary file left behind
}

TEST_F(FilesTest, CopyNeverOverwrites) {
    WriteFile(dir + "/a", "new");
    EXPECT_TRUE(CopyFileNoOverwrite(dir + "/a", dir + "/b"));
    EXPECT_EQ(ReadFile(dir + "/b"), "new");
    WriteFile(dir + "/a", "newer");
    EXPECT_FALSE(CopyFileNoOverwrite(dir + "/a", dir + "/b"));
    EXPECT_EQ(ReadFile(dir + "/b"), "new");
}

TEST_F(FilesTest, ReadWholeFileAndMakeDirectories) {
    EXPECT_EQ(ReadWholeFile(dir + "\\images\\faces\\face2.PNG"), "22");
    EXPECT_THROW(ReadWholeFile(dir + "/none"), EError);
    EXPECT_TRUE(MakeDirectories(dir + "/Orvandel/Saves"));
    EXPECT_TRUE(fs::is_directory(dir + "/Orvandel/Saves"));
    EXPECT_EQ(JoinPath("", "game.ctl"), "game.ctl");
    EXPECT_EQ(JoinPath("a/", "b"), "a/b");
    EXPECT_EQ(JoinPath("a", "b"), "a/b");
}

TEST(UserDataHome, XdgThenHomeThenTheWorkingFolder) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* result;
    };
    // An empty variable counts as unset.
    const Case cases[] = {
        {"/x/data", "/h", "/x/data"},
        {nullptr, "/h", "/h/.local/share"},
        {"", "/h", "/h/.local/share"},
        {nullptr, nullptr, ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        // The environment belongs to the whole process: the last case leaves both variables set
        // but empty for whatever runs afterwards.
        c.xdg ? setenv("XDG_DATA_HOME", c.xdg, 1) : unsetenv("XDG_DATA_HOME");
        c.home ? setenv("HOME", c.home, 1) : unsetenv("HOME");
        EXPECT_EQ(UserDataHome(), c.result)
            << (c.xdg ? c.xdg : "unset") << " " << (c.home ? c.home : "unset");
    }
}

TEST(ExecutableFolder, IsTheFolderOfThisProgram) {
    std::string folder = ExecutableFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    // Ties the test to the program name core_tests; renaming the executable breaks it.
    EXPECT_EQ(fs::path(folder + "core_tests"), fs::read_symlink("/proc/self/exe"));
}

}  // namespace
}  // namespace orv
