/*
 * Checks the lock registry, its text dump and the timeout check on waiting threads. The fixture
 * registers the test thread as Tester, starts a log and puts in a manual clock, so deadlines pass
 * when a test moves the clock and not with real time. TWaiter supplies a second thread that blocks
 * on a lock the test holds. That lock must be released before the waiter is destroyed, or joining
 * its thread would never end.
 */
#include "engine/core/lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <regex>
#include <thread>

#include "engine/core/clock.h"
#include "engine/core/exceptions.h"
#include "engine/core/log.h"
#include "engine/core/threads.h"
#include "tests/support/test_folder.h"

namespace orv {
namespace {

// The dump line of one lock.
std::string DumpLineOf(const std::string& name) {
    std::string dump = LockDumpText();
    std::regex line("\r\n (\\d+)\\) " + name + " ([^\r]*)");
    std::smatch m;
    return std::regex_search(dump, m, line) ? m[2].str() : "<absent>";
}

// A second thread, registered as "Waiter", that blocks on a held lock.
class TWaiter {
public:
    // The lock must already be held by the caller. The constructor returns once a wait deadline
    // shows, so the thread is known to be waiting; on a free lock it might spin for ever.
    explicit TWaiter(TMyCriticalSection& lock)
        : thread_([&] {
              TThreadRegistration reg("Waiter");
              TLockGuard guard(lock);
              entered = true;
          }) {
        while (lock.waitDeadline.load() == 0)
            std::this_thread::yield();
    }
    ~TWaiter() { thread_.join(); }
    std::atomic<bool> entered{false};

private:
    // Declared after entered, so the flag exists before the thread that sets it starts.
    std::thread thread_;
};

class LockTest : public ::testing::Test {
protected:
    void SetUp() override {
        log = test::TestFolder() + "/Game.log";
        StartLog(log);
        RegisterThread("Tester");
    }
    void TearDown() override {
        UnregisterThread();
        StopLog();
    }
    TManualClock clock{1000};
    std::string log;
};

TEST_F(LockTest, TheDumpShowsFreeAndHeldLocksWithTheirOwners) {
    TMyCriticalSection alpha("Alpha"), beta("Beta");
    EXPECT_EQ(DumpLineOf("Alpha"), "FREE");
    alpha.Enter();
    alpha.Enter();  // re-entrant
    EXPECT_TRUE(std::regex_match(DumpLineOf("Alpha"),
                                 std::regex("LOCKED 2 AT: [0-9A-F]{8} OWNED BY Tester")))
        << DumpLineOf("Alpha");
    EXPECT_EQ(DumpLineOf("Beta"), "FREE");
    alpha.Leave();
    alpha.Leave();
    EXPECT_EQ(DumpLineOf("Alpha"), "FREE");
    EXPECT_EQ(LockDumpText().rfind("CRITICAL SECTIONS:", 0), 0u);
}

TEST_F(LockTest, ADeletedLockLeavesTheRegistry) {
    {
        TMyCriticalSection gone("Ephemeral");
        EXPECT_EQ(DumpLineOf("Ephemeral"), "FREE");
    }
    EXPECT_EQ(DumpLineOf("Ephemeral"), "<absent>");
}

TEST_F(LockTest, AWaitSetsADeadlineThatTheDumpShows) {
    TMyCriticalSection alpha("Alpha");
    TLockGuard held(alpha);
    TWaiter waiter(alpha);
    EXPECT_EQ(alpha.waitDeadline.load(), 1000 + LockWaitLimit);
    // The time is the clock less the deadline: 1000 - 2500 = -1500, negative while there is still
    // time left.
    EXPECT_TRUE(std::regex_match(DumpLineOf("Alpha"),
                                 std::regex("LOCKED 1 AT: [0-9A-F]{8} OWNED BY Tester PENDING FROM "
                                            "Waiter AT:[0-9A-F]{8} time -1500")))
        << DumpLineOf("Alpha");
    alpha.Leave();  // let the waiter in, then hold again for the guard
    while (!waiter.entered)
        std::this_thread::yield();
    // Balances the early Leave, as the guard will leave once more at the end of the scope.
    alpha.Enter();
    EXPECT_EQ(alpha.waitDeadline.load(), 0);
}

TEST_F(LockTest, CheckLockTimeoutsRaisesOnceAWaitPassesItsDeadline) {
    SetLogMode(1, "");
    TMyCriticalSection alpha("Alpha");
    alpha.Enter();
    TWaiter waiter(alpha);
    clock.Advance(LockWaitLimit);  // at the deadline: not yet past it
    EXPECT_NO_THROW(CheckLockTimeouts());
    clock.Advance(1);
    try {
        CheckLockTimeouts();
        ADD_FAILURE() << "no timeout";
    } catch (const EFatalError& e) {
        EXPECT_EQ(e.Text(), "Critical section timeout occured, see log");
    }
    alpha.Leave();
    std::string text = test::ReadFile(log);
    EXPECT_NE(text.find("Timeout for: Alpha thread: Tester\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("CRITICAL SECTIONS:"), std::string::npos);
}

TEST_F(LockTest, DeadlinesOlderThanAMillionMillisecondsAreIgnored) {
    TMyCriticalSection alpha("Alpha");
    alpha.Enter();
    TWaiter waiter(alpha);
    // Exactly 1000000 past the deadline is ignored; one millisecond less, set below, still raises.
    clock.Set(1000 + LockWaitLimit + 1000000);
    EXPECT_NO_THROW(CheckLockTimeouts());
    clock.Set(1000 + LockWaitLimit + 999999);
    EXPECT_THROW(CheckLockTimeouts(), EFatalError);
    alpha.Leave();
}

}  // namespace
}  // namespace orv
