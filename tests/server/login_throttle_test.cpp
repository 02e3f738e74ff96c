// The guards of logins and new accounts: free failures, then waits that
// double up to a minute, forgotten after a quarter of an hour, cleared by a
// success; the hourly quota of an address; both bounded in size.
#include "server/login_throttle.h"

#include <gtest/gtest.h>

#include <string>

namespace orv::test {
namespace {

TEST(LoginThrottle, FailuresPastTheFreeOnesDoubleTheWait) {
    TLoginThrottle t;
    const int64_t start = 1000000;
    int64_t now = start;
    std::vector<int64_t> waits;
    for (int i = 0; i < 10; ++i) {
        ASSERT_EQ(t.WaitMs("ANN", now), 0) << i;
        t.Failed("ANN", now);
        waits.push_back(t.WaitMs("ANN", now));
        now += waits.back();
    }
    EXPECT_EQ(waits, (std::vector<int64_t>{0, 0, 0, 1000, 2000, 4000, 8000, 16000, 32000, 60000}));
    EXPECT_EQ(t.WaitMs("BOB", now), 0);  // others are not held back
    // A success clears the account; a quarter of an hour without failures forgets it.
    t.Succeeded("ANN");
    EXPECT_EQ(t.WaitMs("ANN", now), 0);
    for (int i = 0; i < 5; ++i)
        t.Failed("EVE", now);
    EXPECT_GT(t.WaitMs("EVE", now), 0);
    EXPECT_EQ(t.WaitMs("EVE", now + 15 * 60000 + 1), 0);
    t.Failed("EVE", now + 15 * 60000 + 2);
    EXPECT_EQ(t.WaitMs("EVE", now + 15 * 60000 + 2), 0);  // the count began again
}

TEST(LoginThrottle, EntriesAreBounded) {
    TLoginThrottle t({}, 100);
    for (int i = 0; i < 10000; ++i)
        t.Failed("key" + std::to_string(i), 1000 + i);
    EXPECT_LE(t.Size(), 100u);
    // The newest are the ones kept.
    for (int k = 0; k < 3; ++k)
        t.Failed("key9999", 20000);
    EXPECT_GT(t.WaitMs("key9999", 20000), 0);
}

TEST(HourlyQuota, CountsTheLastHourAndStaysBounded) {
    THourlyQuota q(3);
    const int64_t hour = 3600 * 1000;
    for (int i = 0; i < 5; ++i)
        q.Add("10.0.0.1", 1000 + i);
    EXPECT_EQ(q.Count("10.0.0.1", 2000), 5);
    EXPECT_EQ(q.Count("10.0.0.1", 1000 + hour + 2), 2);
    EXPECT_EQ(q.Count("10.0.0.1", 1000 + hour + 10), 0);
    // Full of addresses active this hour, a new one counts as over any quota.
    for (const char* a : {"a", "b", "c"})
        q.Add(a, 5000);
    EXPECT_GT(q.Count("d", 6000), 1000000);
    EXPECT_EQ(q.Count("d", 5000 + hour), 0);  // the others are gone by then
}

}  // namespace
}  // namespace orv::test
