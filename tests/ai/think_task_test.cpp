// The worker task: a search on its own thread, polled to its result.
#include <gtest/gtest.h>

#include "engine/core/clock.h"
#include "engine/core/exceptions.h"
#include "game/ai/think_task.h"
#include "tests/ai/ai_fixtures.h"

namespace orv::test {
namespace {

void WaitUntilDone(const TThinkTask& task) {
    for (int i = 0; i < 60000 && !task.Done(); ++i)
        SleepMs(1);
}

TEST(ThinkTask, RunsThinkOnACopyAndGivesItsResult) {
    TDuel d = SeededPosition(31, 8);
    TBrain2 direct;
    direct.Level = 2;
    direct.SeedChoice(4);
    direct.Think(d);

    TBrain2 brain;
    brain.Level = 2;
    brain.SeedChoice(4);
    TThinkTask task;
    EXPECT_FALSE(task.Done());
    task.Start(brain, d);
    d = TDuel{};  // the caller's duel is free at once
    WaitUntilDone(task);
    ASSERT_TRUE(task.Done());
    TThinkResult r = task.Result();
    EXPECT_EQ(r.Card, direct.ResultCard);
    EXPECT_EQ(r.Slot, direct.ResultSlot);
    EXPECT_EQ(r.RootScore, direct.RootScore());
    EXPECT_EQ(r.TreeSize, direct.NodeCount + 1);
    EXPECT_FALSE(task.Done()) << "the result is taken";
    EXPECT_THROW(task.Result(), EError);
}

TEST(ThinkTask, TheSearchErrorComesBackWithTheResult) {
    TDuel d = Board();
    d.Winner = 0;
    TBrain brain;
    TThinkTask task;
    task.Start(brain, d);
    WaitUntilDone(task);
    EXPECT_THROW(task.Result(), EError);
    // The task can be used again.
    d.Winner = -1;
    task.Start(brain, d);
    EXPECT_THROW(task.Start(brain, d), EError) << "one search at a time";
    EXPECT_NO_THROW(task.Result());
}

TEST(ThinkTask, StopEndsALongSearchWithALegalMove) {
    TDuel d = SeededPosition(32, 10);
    TBrain2 brain;
    brain.Level = MasterLevel;
    brain.MasterBudgetMs = 0;  // without a stop it would fill the whole pool
    TThinkTask task;
    task.Start(brain, d);
    task.Stop();
    TThinkResult r = task.Result();
    EXPECT_EQ(d.MoveError(r.Card, r.Slot), "");
    EXPECT_LT(r.TreeSize, MaxSearchNodes);
}

}  // namespace
}  // namespace orv::test
