#include "engine/core/threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/core/clock.h"
#include "engine/core/exceptions.h"
#include "engine/core/log.h"
#include "tests/support/test_folder.h"

namespace orv {
namespace {

// prefix + number (built step by step: GCC 12 warns wrongly about "k" + std::to_string).
std::string Numbered(const char* prefix, int n) {
    std::string s(prefix);
    s += std::to_string(n);
    return s;
}

TEST(Threads, RegisteredNamesAndUnknownIds) {
    EXPECT_THROW(UnregisterThread(), EError);
    RegisterThread("ControlThread");
    EXPECT_EQ(CurrentThreadName(), "ControlThread");
    EXPECT_EQ(ThreadName(CurrentThreadId()), "ControlThread");
    EXPECT_EQ(ThreadName(424242), "unknown(424242)");
    EXPECT_EQ(RegisteredThreadCount(), 1);
    UnregisterThread();
    EXPECT_EQ(RegisteredThreadCount(), 0);
    try {
        UnregisterThread();
        ADD_FAILURE();
    } catch (const EError& e) {
        EXPECT_EQ(e.Text(), "No threads to unreg");
    }
}

TEST(Threads, TheTableHoldsAHundredEntries) {
    for (int i = 0; i < 100; ++i)
        RegisterThread(Numbered("T", i));
    try {
        RegisterThread("one too many");
        ADD_FAILURE();
    } catch (const EError& e) {
        EXPECT_EQ(e.Text(), "Threads array overflow");
    }
    for (int i = 0; i < 100; ++i)
        UnregisterThread();
    EXPECT_EQ(RegisteredThreadCount(), 0);
}

// A worker that ends by an exception, or forgets to unregister, leaves no entry
// that a later thread with the same id would inherit.
TEST(Threads, AnEntryEndsWithItsThread) {
    std::string log = test::TestFolder() + "/Game.log";
    StartLog(log);
    TThreadId ids[2] = {};
    std::thread guarded([&] {
        try {
            TThreadRegistration reg("RA_AI");
            ids[0] = CurrentThreadId();
            throw EError("search failed");
        } catch (const EError&) {
        }
    });
    guarded.join();
    std::thread forgetful([&] {
        RegisterThread("Forgetful");
        ids[1] = CurrentThreadId();
    });
    forgetful.join();
    EXPECT_EQ(RegisteredThreadCount(), 0);
    EXPECT_EQ(ThreadName(ids[0]), "unknown(" + std::to_string(ids[0]) + ")");
    EXPECT_EQ(ThreadName(ids[1]), "unknown(" + std::to_string(ids[1]) + ")");
    std::string text = test::ReadFile(log);
    EXPECT_NE(text.find("Thread ID:" + std::to_string(ids[0]) + " named RA_AI"), std::string::npos);
    EXPECT_NE(text.find("Thread RA_AI unregistered"), std::string::npos);
    EXPECT_NE(text.find("Thread Forgetful unregistered"), std::string::npos);
    StopLog();
}

class WatchdogTest : public ::testing::Test {
protected:
    void SetUp() override {
        log = test::TestFolder() + "/Game.log";
        StartLog(log);
        RegisterThread("ControlThread");
    }
    void TearDown() override {
        stop = true;
        if (worker.joinable()) worker.join();
        UnregisterThread();
        StopLog();
    }

    // A registered "Worker" thread that pings at the given times, then stays
    // registered and silent until the test ends.
    void StartWorker(std::vector<int64_t> pingTimes) {
        worker = std::thread([this, pingTimes] {
            TThreadRegistration reg("Worker");
            for (int64_t t : pingTimes) {
                clock.Set(t);
                ReportAlive();
            }
            pinged = true;
            while (!stop)
                std::this_thread::yield();
        });
        while (!pinged)
            std::this_thread::yield();
    }

    int Warnings() {
        std::string text = test::ReadFile(log);
        int n = 0;
        for (size_t at = text.find("Thread Worker does not respond for "); at != std::string::npos;
             at = text.find("Thread Worker does not respond for ", at + 1)) {
            ++n;
        }
        return n;
    }

    TManualClock clock{1000};
    std::string log;
    std::thread worker;
    std::atomic<bool> pinged{false}, stop{false};
};

TEST_F(WatchdogTest, ASilentThreadIsReportedAfterTwiceItsAverageAndAHundred) {
    // 11 pings: a first gap of 160 ms sets the average to 20, ten more of 20 keep it.
    std::vector<int64_t> times{1000, 1160};
    for (int i = 0; i < 9; ++i)
        times.push_back(times.back() + 20);
    StartWorker(times);
    const int64_t last = times.back();

    struct Step {
        int64_t silence;
        int warnings;  // in the log after the monitor's ping
    };
    const Step steps[] = {
        {140, 0},            // 2 x 20 + 100 is not yet more
        {141, 1},            // reported
        {300, 1},            // within 300 ms of that warning
        {441, 1}, {442, 2},  // more than 300 ms later
        {900, 3},
    };
    for (const Step& s : steps) {
        clock.Set(last + s.silence);
        ReportAlive();
        EXPECT_EQ(Warnings(), s.warnings) << "after " << s.silence << " ms";
    }
    std::string text = test::ReadFile(log);
    EXPECT_NE(text.find("Thread Worker does not respond for 141\r\n"), std::string::npos);
    EXPECT_EQ(text.find("CRITICAL SECTIONS:"), std::string::npos);
    clock.Set(last + 1500);
    ReportAlive();  // a silence past a second also dumps the locks
    EXPECT_NE(test::ReadFile(log).find("CRITICAL SECTIONS:"), std::string::npos);
}

// A thread parked while the program shuts down keeps its own heartbeat
// without reporting the others' long silences.
TEST_F(WatchdogTest, AQuietHeartbeatWatchesNoOne) {
    std::vector<int64_t> times{1000};
    for (int i = 0; i < 12; ++i) times.push_back(times.back() + 20);
    StartWorker(times);
    clock.Set(times.back() + 5000);
    ReportAliveQuietly();
    EXPECT_EQ(Warnings(), 0);
    ReportAlive();
    EXPECT_EQ(Warnings(), 1);
}

TEST_F(WatchdogTest, ThreadsWithTenPingsOrFewerAreNotWatched) {
    std::vector<int64_t> times;
    for (int i = 0; i < 10; ++i)
        times.push_back(1000 + 20 * i);
    StartWorker(times);
    clock.Set(100000);
    ReportAlive();
    EXPECT_EQ(Warnings(), 0);
}

}  // namespace
}  // namespace orv
