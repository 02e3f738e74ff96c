/*
 * Checks the log from outside: lines go in through its public calls and come back by reading the
 * file. The log is shared by the whole process, so the fixture starts it on a path before each
 * test and stops it afterwards, and a test sets mode, groups and caching before it writes.
 * SetLogMode itself adds a "LogMode:" line when the new mode is not 0, which is why the expected
 * lists begin with one.
 */
#include "engine/core/log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <regex>
#include <thread>

#include "engine/core/message_box.h"
#include "tests/support/test_folder.h"

namespace orv {
namespace {

using test::ReadFile;

// The log's lines without their time stamps (which are checked on their own).
std::vector<std::string> Texts(const std::string& log) {
    // Splits at each "\r\n". A last line without a line end is kept too: end then becomes the
    // log's size, and start moves past it and ends the loop.
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < log.size()) {
        size_t end = log.find("\r\n", start);
        if (end == std::string::npos) end = log.size();
        lines.push_back(log.substr(start, end - start));
        start = end + 2;
    }
    std::vector<std::string> texts;
    for (size_t i = 1; i < lines.size(); ++i) {
        // A stamp such as "09:05:03.042" takes 12 characters and two spaces follow, so the text
        // begins at 14. A shorter line is marked instead of cut, because substr throws when its
        // start lies past the end.
        texts.push_back(lines[i].size() >= 14 ? lines[i].substr(14) : "<short>" + lines[i]);
    }
    return texts;
}

class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = test::TestFolder() + "/Game.log";
        StartLog(path);
    }
    void TearDown() override { StopLog(); }
    std::vector<std::string> Lines() { return Texts(ReadFile(path)); }
    std::string path;
};

TEST_F(LogTest, LinesCarryUtcTimesTwoSpacesAndGroupPrefixes) {
    // POSIX zone strings count westward, so "-9" means east. With a zone this far from UTC, a
    // stamp made from local time would fall outside the window checked below.
    setenv("TZ", "XST-9", 1);  // nine hours east of UTC
    tzset();
    auto before = std::chrono::system_clock::now();
    SetLogMode(2, "3");
    LogLine("plain");
    LogLine("grouped", 3);
    LogLineAlways("forced");
    auto after = std::chrono::system_clock::now();

    std::string log = ReadFile(path);
    ASSERT_EQ(log.substr(log.size() - 2), "\r\n");
    EXPECT_EQ(Lines(),
              (std::vector<std::string>{"LogMode: 2 3", "plain", "[3] grouped", "forced"}));

    // Every stamp lies between the UTC times before and after (not local time).
    std::regex stamp(R"(\r\n(\d\d):(\d\d):(\d\d)\.(\d\d\d)  )");
    // A stamp holds no date, so the clock times are reduced to milliseconds since UTC midnight
    // (86,400,000 in a day).
    auto ms = [](auto t) {
        using namespace std::chrono;
        return duration_cast<milliseconds>(t.time_since_epoch()).count() % 86400000;
    };
    long long lo = ms(before), hi = ms(after);
    int count = 0;
    // The pattern starts with the line end before a stamp, so the date line cannot match. That
    // leaves four: the LogMode line and the three lines written here.
    for (std::sregex_iterator it(log.begin(), log.end(), stamp), end; it != end; ++it, ++count) {
        long long t =
            ((std::stoll((*it)[1]) * 60 + std::stoll((*it)[2])) * 60 + std::stoll((*it)[3])) *
                1000 +
            std::stoll((*it)[4]);
        if (hi >= lo) {
            EXPECT_TRUE(t >= lo && t <= hi) << (*it)[0];
        } else {  // midnight passed
            // With lo = 86399990 and hi = 5, a valid stamp is either at least lo or at most hi; no
            // value could be both.
            EXPECT_TRUE(t >= lo || t <= hi) << (*it)[0];
        }
    }
    EXPECT_EQ(count, 4);
}

TEST(LogTimeStamp, IsUtcWhateverTheLocalZone) {
    setenv("TZ", "XST-9", 1);
    tzset();
    struct Case {
        long long unixMs;
        const char* text;
    };
    // The last case has a zero to pad in every field: 32703042 = 9 x 3600000 + 5 x 60000 + 3 x
    // 1000 + 42.
    for (const Case& c :
         {Case{0, "00:00:00.000  "}, Case{86399999, "23:59:59.999  "},
          Case{1700000000123, "22:13:20.123  "}, Case{32703042, "09:05:03.042  "}}) {
        EXPECT_EQ(LogTimeStamp(c.unixMs), c.text) << c.unixMs;
    }
}

// The link /proc/self/exe leads stat to the running program. Its modification time is expected in
// local time, unlike the UTC stamps of the lines that follow, and the file must hold nothing else
// yet.
TEST_F(LogTest, FirstLineIsTheExecutablesDate) {
    struct stat st {};
    ASSERT_EQ(stat("/proc/self/exe", &st), 0);
    std::tm local{};
    localtime_r(&st.st_mtime, &local);
    char date[64];
    std::strftime(date, sizeof date, "%Y-%m-%d %H:%M", &local);
    EXPECT_EQ(ReadFile(path), std::string(date) + "\r\n");
}

TEST_F(LogTest, ModesAndGroupsDecideWhatIsWritten) {
    struct Case {
        int mode;
        const char* groups;
        int group;
        bool written;
    };
    // Each character of the group list is one upper-case hexadecimal digit, so "A" lets group 10
    // through and "a" does not; "*" admits every group tried. Group 0 passes in mode 2 whatever
    // the list says, but mode 1 holds back even that.
    const Case cases[] = {
        {2, "268", 3, false}, {2, "268", 2, true}, {2, "268", 0, true}, {1, "268", 0, false},
        {2, "*", 15, true},   {2, "*", 1, true},   {2, "a", 10, false}, {2, "A", 10, true},
        {2, "F", 15, true},   {0, "*", 0, false},  {2, "", 9, false},   {2, "9", 9, true},
    };
    for (const Case& c : cases) {
        // Starting the log again empties the file; otherwise a "probe" from an earlier case would
        // be found in a case that expects none.
        StartLog(path);
        SetLogMode(c.mode, c.groups);
        LogLine("probe", c.group);
        std::vector<std::string> lines = Lines();
        bool found = false;
        for (auto& l : lines)
            found = found || l.find("probe") != std::string::npos;
        EXPECT_EQ(found, c.written)
            << "mode " << c.mode << " groups " << c.groups << " group " << c.group;
    }
}

// The blank after "LogMode: 1" comes before the group list, which is empty here. Switching to mode
// 0 leaves no line of its own.
TEST_F(LogTest, ForcedLinesShowInModeOneButNotInModeZero) {
    SetLogMode(1, "");
    LogLineAlways("one");
    SetLogMode(0, "");
    LogLineAlways("zero");
    EXPECT_EQ(Lines(), (std::vector<std::string>{"LogMode: 1 ", "one"}));
}

TEST(LogStart, AFileThatCannotBeCreatedLeavesLoggingOff) {
    std::string dir = test::TestFolder();
    // The parent folder does not exist, so the file cannot be created. An empty LogFileName is how
    // the log shows that it is off, and the folder must not appear as a side effect.
    StartLog(dir + "/missing/Game.log");
    EXPECT_EQ(LogFileName(), "");
    LogLineAlways("nowhere");  // no file, no error
    EXPECT_FALSE(std::filesystem::exists(dir + "/missing"));
}

// An error handler that logs must never get an exception from the log.
TEST_F(LogTest, AFailingForcedLineGoesToStandardErrorInsteadOfThrowing) {
    SetLogMode(2, "");
    // The file has to go first, since a folder cannot be created under a name that is already
    // taken.
    std::filesystem::remove(path);
    std::filesystem::create_directory(path);  // appending now fails, even for root
    testing::internal::CaptureStderr();
    EXPECT_NO_THROW(LogLineAlways("Error in main loop: boom"));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Error in main loop: boom"),
              std::string::npos);
}

TEST_F(LogTest, AFailingNormalLineIsShownAndSwallowedEvenWhenTheBoxThrows) {
    SetLogMode(2, "");
    std::filesystem::remove(path);
    std::filesystem::create_directory(path);
    std::string shown;
    // The text is stored before the throw, so the test can check both that the box was asked for
    // and that its exception did not get out of LogLine.
    SetMessageBoxHandler([&](const std::string& text, const std::string& caption, unsigned) -> int {
        shown = caption + ": " + text;
        throw std::runtime_error("no window");
    });
    testing::internal::CaptureStderr();
    EXPECT_NO_THROW(LogLine("lost line"));
    // Fetching the text also ends the capture; googletest allows only one at a time, so a later
    // test could not start its own.
    testing::internal::GetCapturedStderr();
    // The handler refers to the local variable "shown" and must be removed before this test
    // returns.
    SetMessageBoxHandler(nullptr);
    EXPECT_NE(shown.find("Error: Cannot write to log file"), std::string::npos) << shown;
}

TEST_F(LogTest, CachedLinesWaitForAFlushAndKeepTheirOrder) {
    SetLogMode(2, "");
    // The three flags turn caching on, cache forced lines as well, and let the log thread flush.
    SetLogCaching(true, false, false);
    LogLine("cached");
    EXPECT_EQ(Lines(), (std::vector<std::string>{"LogMode: 2 "}));
    LogLineAlways("forced");  // forced lines are not cached: the cache goes first
    EXPECT_EQ(Lines(), (std::vector<std::string>{"LogMode: 2 ", "cached", "forced"}));
    LogLine("second");
    FlushLog();
    EXPECT_EQ(Lines().back(), "second");
    LogLine("third");
    SetLogCaching(false, false, false);  // turning caching off flushes
    EXPECT_EQ(Lines().back(), "third");
}

// A line takes about 1008 bytes: 14 for the stamp, 992 of text and 2 for the line end. Eighty of
// them need some 80,600 bytes, well over 64 KB, so the last ones cannot fit. The extra 64 bytes in
// the limit cover the date and LogMode lines, 45 bytes written before caching began.
TEST_F(LogTest, AFullCacheTakesOverflowMarkersWhenForcedLinesAreCached) {
    SetLogMode(2, "");
    SetLogCaching(true, true, false);
    const std::string big(990, 'x');
    for (int i = 0; i < 80; ++i)
        LogLine(big + std::to_string(i));
    FlushLog();
    std::string log = ReadFile(path);
    size_t markers = 0;
    for (size_t at = log.find("Cache overflow!\r\n"); at != std::string::npos;
         at = log.find("Cache overflow!\r\n", at + 1)) {
        ++markers;
    }
    EXPECT_GT(markers, 0u);
    // The cache stays within 64 KB; lines past it are lost.
    EXPECT_LT(log.size(), 65536u + 64);
    EXPECT_EQ(log.find(big + "79"), std::string::npos);
}

// The same 80 lines as in the test above, but now none may be lost: what the cache cannot hold has
// to reach the file, and no marker is written.
TEST_F(LogTest, AFullCacheWritesNormalLinesThroughWhenForcedLinesAreNot) {
    SetLogMode(2, "");
    SetLogCaching(true, false, false);
    const std::string big(990, 'x');
    for (int i = 0; i < 80; ++i)
        LogLine(big + std::to_string(i));
    FlushLog();
    std::string log = ReadFile(path);
    EXPECT_EQ(log.find("Cache overflow!"), std::string::npos);
    for (int i = 0; i < 80; ++i)
        EXPECT_NE(log.find(big + std::to_string(i) + "\r\n"), std::string::npos) << i;
}

// Nothing here calls FlushLog, so the file can only grow through the log thread. The 25 lines make
// 25,400 bytes, and the loop waits up to 500 x 10 ms, five seconds, for them instead of relying on
// one fixed delay.
TEST_F(LogTest, TheLogThreadFlushesAFillingCache) {
    SetLogMode(2, "");
    SetLogCaching(true, false, true);
    const std::string big(1000, 'y');
    for (int i = 0; i < 25; ++i)
        LogLine(big);  // more than 20,000 bytes waiting
    for (int i = 0; i < 500 && ReadFile(path).size() < 20000; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_GT(ReadFile(path).size(), 20000u);
}

}  // namespace
}  // namespace orv
