// The server's SQLite store: accounts unique without regard to case, texts
// kept exactly as given (parameters, never SQL), profiles, and duels with
// the level rule applied to rated ones only.
#include <gtest/gtest.h>

#include "server/account_store.h"
#include "server/level_rule.h"
#include "tests/support/test_folder.h"

namespace orv::test {
namespace {

// Pins the level rule as pure arithmetic, without a database: experience to level, the winner's
// gain, then both sides updated together.
TEST(LevelRule, ExperienceAndLevels) {
    struct Case {
        int32_t experience, level;
    };
    // Level n starts at 10 * (n - 1)^2 experience, so 1440 = 10 * 12^2 gives 13. The pairs 9/10
    // and 39/40 sit on either side of a threshold, and negative experience still gives level 1.
    for (Case c : {Case{0, 1}, Case{9, 1}, Case{10, 2}, Case{39, 2}, Case{40, 3}, Case{90, 4},
                   Case{160, 5}, Case{1440, 13}, Case{-5, 1}})
        EXPECT_EQ(LevelForExperience(c.experience), c.level) << c.experience;
    EXPECT_EQ(WinExperience(1, 1), 10);
    // The winner's level comes first: beating someone three levels higher pays 25, while beating a
    // lower one still pays the 10 of an even duel.
    EXPECT_EQ(WinExperience(2, 5), 25);
    EXPECT_EQ(WinExperience(5, 2), 10);
    TLevelState winner{1, 5}, loser{4, 100};
    ApplyRatedResult(winner, loser);
    EXPECT_EQ(winner.experience, 5 + 25);
    EXPECT_EQ(winner.level, 2);
    EXPECT_EQ(loser.experience, 102);
    EXPECT_EQ(loser.level, 4);  // levels never go down
}

TEST(AccountStore, AccountsProfilesAndDuels) {
    std::string path = TestFolder() + "/lobby.db";
    TAccountStore store(path);
    TProfile p;
    p.email = "o'brien@example.org";
    p.about = "'); DROP TABLE accounts; --";
    std::optional<int32_t> ann = store.CreateAccount("Ann", "$argon2id$hash", p);
    ASSERT_TRUE(ann);
    // A login differing only in case yields an empty optional and adds no row, hence the count of
    // 2 below.
    EXPECT_FALSE(store.CreateAccount("ANN", "$argon2id$other", TProfile{}));
    std::optional<int32_t> bob = store.CreateAccount("Bob", "$argon2id$bob", TProfile{});
    ASSERT_TRUE(bob);
    EXPECT_EQ(store.AccountCount(), 2);
    std::optional<TAccount> a = store.FindByLogin("aNn");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->login, "Ann");
    EXPECT_EQ(a->profile.about, p.about);
    EXPECT_EQ(a->profile.email, p.email);
    EXPECT_EQ(a->level, 1);
    // Pasted into the SQL text, this login would turn the condition true for every row; bound as a
    // parameter it matches none.
    EXPECT_FALSE(store.FindByLogin("Ann' OR '1'='1"));

    p.fullName = "Ann Smith";
    store.UpdateProfile(*ann, p);
    EXPECT_EQ(store.FindById(*ann)->profile.fullName, "Ann Smith");
    EXPECT_EQ(store.FindById(*bob)->profile.fullName, "");

    // The winner is an index into the players, so Bob wins here, yet a training duel leaves his
    // wins and experience at 0.
    TDuelResult training{5, {*ann, *bob}, 1, "surrender", "-1:0", 1, 100, 200};
    TLevelUpdate u = store.RecordDuel(training);
    EXPECT_EQ(u.experience[1], 0);
    EXPECT_EQ(store.FindById(*bob)->wins, 0);
    TDuelResult rated{0, {*ann, *bob}, 0, "win", "25:2 -1:0", 2, 300, 400};
    u = store.RecordDuel(rated);
    // Ann's 0 + 10 experience just reaches the threshold of level 2; Bob gets 2 for losing.
    EXPECT_EQ(u.level[0], 2);
    EXPECT_EQ(u.experience[0], 10);
    EXPECT_EQ(u.experience[1], 2);
    EXPECT_EQ(store.FindById(*ann)->wins, 1);
    EXPECT_EQ(store.FindById(*ann)->level, 2);
    EXPECT_EQ(store.FindById(*bob)->losses, 1);

    // Everything survives a reopening.
    TAccountStore again(path);
    std::vector<TDuelResult> duels = again.Duels();
    ASSERT_EQ(duels.size(), 2u);
    EXPECT_EQ(duels[1].moves, "25:2 -1:0");
    EXPECT_EQ(duels[1].winner, 0);
    EXPECT_EQ(duels[0].reason, "surrender");
    EXPECT_EQ(again.FindById(*ann)->experience, 10);
}

}  // namespace
}  // namespace orv::test
