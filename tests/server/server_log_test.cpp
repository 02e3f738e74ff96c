// The lobby server's log: lines of one kind past their budget are counted
// and summed up, the log as a whole has a budget too, the file rotates by
// size and is its owner's only, and outside bytes never reach it raw.
#include "server/server_log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "server/log_limiter.h"
#include "tests/support/test_folder.h"

namespace orv::test {
namespace {

TEST(LogLimiter, KindsPastTheirBudgetAreSummedUp) {
    TLogLimits limits;
    limits.kindBurst = 3;
    limits.kindPerSecond = 1;
    limits.totalBurst = 100;
    limits.totalPerSecond = 100;
    TLogLimiter l(limits);
    std::vector<std::string> summaries;
    int written = 0;
    for (int i = 0; i < 50; ++i)
        written +=
            l.Admit("NET: conn " + std::to_string(i) + " (1.2.3.4:5) broken", 1000, summaries);
    EXPECT_EQ(written, 3);
    EXPECT_TRUE(summaries.empty());
    // Another kind has a budget of its own; a quoted part does not make a kind.
    EXPECT_TRUE(l.Admit("Login refused: \"mallory\"", 1000, summaries));
    EXPECT_TRUE(l.Admit("Login refused: \"eve\"", 1000, summaries));
    // A second later the kind may write again; the counts are summed up
    // when asked for (every minute), a line a kind.
    EXPECT_TRUE(l.Admit("NET: conn 99 (1.2.3.4:5) broken", 2000, summaries));
    EXPECT_TRUE(summaries.empty());
    EXPECT_EQ(l.Suppressed(), 47u);
    for (int i = 0; i < 5; ++i)
        l.Admit("Login refused: \"x" + std::to_string(i) + "\"", 2000, summaries);
    EXPECT_EQ(l.Summaries(), (std::vector<std::string>{
                                 "3 similar lines suppressed: Login refused: ",
                                 "47 similar lines suppressed: NET: conn # (#.#.#.#:#) broken"}));
    EXPECT_TRUE(l.Summaries().empty());
}

TEST(LogLimiter, TheWholeLogHasABudget) {
    TLogLimits limits;
    limits.totalBurst = 10;
    limits.totalPerSecond = 5;
    TLogLimiter l(limits);
    std::vector<std::string> summaries;
    int written = 0;
    // Every line of a kind of its own: only the log's own budget holds them.
    for (int i = 0; i < 2000; ++i) {
        std::string kind(1, static_cast<char>('a' + i % 26));
        kind += static_cast<char>('a' + i / 26 % 26);
        kind += static_cast<char>('a' + i / 676);
        written += l.Admit(kind + " happened", 1000 + i, summaries);  // 2 s in all
    }
    EXPECT_LE(written, 10 + 5 * 2 + 1);
    EXPECT_GE(written, 10);
    // Past the kinds it follows (1024), the counts were summed up and begun again.
    EXPECT_FALSE(summaries.empty());
}

// The program's log through the server's for the test's span.
struct TServerLogRun {
    explicit TServerLogRun(const TServerLogSettings& s) {
        StartServerLog(s);
        SetLogMode(1, "");
    }
    ~TServerLogRun() { StopServerLog(); }
};

TEST(ServerLog, TheFileRotatesBySizeIsTheOwnersAndHoldsNoRawBytes) {
    std::string dir = TestFolder();
    TServerLogSettings s;
    s.path = dir + "/lobbyd.log";
    s.maxBytes = 4096;
    s.keep = 2;
    s.toStderr = false;
    s.limits.kindBurst = s.limits.totalBurst = 1e9;
    WriteFile(s.path, "the last run\n");
    {
        TServerLogRun run(s);
        // A name from outside with a newline, an escape sequence and a quote.
        ServerLog("Login refused: " + LogText("eve\n12:00:00.000  Login: \"admin\"\x1b[2J"));
        for (int i = 0; i < 100; ++i)
            ServerLog("line " + std::to_string(i) + " " + std::string(40, 'x'));
        LogLineAlways("a line of the engine\r\x7f\xc3\xa9");
    }
    // The last run's log moved aside at the start, then on when the first
    // file of this run reached its size.
    struct stat st {};
    for (const std::string& f : {s.path, s.path + ".1"}) {
        ASSERT_EQ(stat(f.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_LE(st.st_size, 4096);
    }
    EXPECT_EQ(stat((s.path + ".3").c_str(), &st), -1);  // two kept, no more
    EXPECT_EQ(ReadFile(s.path + ".2"), "the last run\n");
    std::string all = ReadFile(s.path + ".1") + ReadFile(s.path);
    EXPECT_NE(all.find("line 99 "), std::string::npos);
    // Every line is one line; nothing raw from outside.
    EXPECT_EQ(all.find('\r'), std::string::npos);
    EXPECT_EQ(all.find('\x1b'), std::string::npos);
    EXPECT_EQ(all.find('\x7f'), std::string::npos);
    EXPECT_EQ(all.find("\n12:00:00.000  Login: "), std::string::npos);
    std::string first = ReadFile(s.path + ".1");
    EXPECT_NE(first.find("Login refused: \"eve\\x0A12:00:00.000  Login: \\x22admin\\x22\\x1B[2J\""),
              std::string::npos)
        << first.substr(0, 200);
    EXPECT_NE(ReadFile(s.path).find("a line of the engine\\x0D\\x7F\\xC3\\xA9"), std::string::npos);
}

TEST(ServerLog, AFloodOfOneKindGrowsTheLogByItsBudgetOnly) {
    std::string dir = TestFolder();
    TServerLogSettings s;
    s.path = dir + "/lobbyd.log";
    s.toStderr = false;
    {
        TServerLogRun run(s);
        for (int i = 0; i < 20000; ++i)
            LogLineAlways("NET: conn " + std::to_string(i % 4096) + " (10.0.0." +
                          std::to_string(i % 250) + ":" + std::to_string(1000 + i) +
                          ") broken: send queue over 262144 bytes");
    }
    std::string text = ReadFile(s.path);
    // The kind's burst of 100 in well under a second, then its summary at the end.
    EXPECT_LT(text.size(), 150u * 200);
    EXPECT_NE(text.find("similar lines suppressed: NET: conn # (#.#.#.#:#) broken: se"),
              std::string::npos);
}

}  // namespace
}  // namespace orv::test
