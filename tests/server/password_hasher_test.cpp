// The password hasher's queue: urgent jobs go ahead of the others, and when
// the queue is full the newest ordinary job gives way to an urgent one and
// comes back as busy; an ordinary job finds no room.
#include "server/password_hasher.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/server/server_fixtures.h"

namespace orv::test {
namespace {

TEST(PasswordHasher, UrgentJobsGoAheadAndTakeTheRoomOfOrdinaryOnes) {
    THashSettings s = FastServerConfig().hash;
    s.maxPending = 4;
    TPasswordHasher hasher(s, /*workers=*/false);
    const std::string hash = TPasswordHasher::HashNow("secret1", s);
    std::vector<uint64_t> ordinary;
    for (int i = 0; i < 3; ++i)
        ordinary.push_back(*hasher.Verify("guess", hash));
    std::optional<uint64_t> urgent = hasher.Verify("secret1", hash, true);
    ASSERT_TRUE(urgent);
    // Full: an ordinary job finds no room, an urgent one takes the newest ordinary job's.
    EXPECT_FALSE(hasher.Verify("guess", hash));
    std::optional<uint64_t> second = hasher.Hash("new-pw", true);
    ASSERT_TRUE(second);
    std::vector<THashResult> gone = hasher.Take();
    ASSERT_EQ(gone.size(), 1u);
    EXPECT_EQ(gone[0].job, ordinary.back());
    EXPECT_TRUE(gone[0].busy);
    EXPECT_EQ(hasher.Pending(), 4u);
    // The urgent ones first, in their order, then the ordinary ones.
    while (hasher.RunOne()) {
    }
    std::vector<THashResult> done = hasher.Take();
    ASSERT_EQ(done.size(), 4u);
    EXPECT_EQ(done[0].job, *urgent);
    EXPECT_TRUE(done[0].ok);
    EXPECT_EQ(done[1].job, *second);
    EXPECT_EQ(done[1].hash.rfind("$argon2id$", 0), 0u);
    EXPECT_EQ(done[2].job, ordinary[0]);
    EXPECT_FALSE(done[2].ok);
    EXPECT_EQ(done[3].job, ordinary[1]);
    // Full of urgent jobs, nothing gives way.
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(hasher.Verify("x", hash, true));
    EXPECT_FALSE(hasher.Verify("x", hash, true));
}

}  // namespace
}  // namespace orv::test
