// The scene contract: status, the key ring, effects, and the cursor table.
#include "engine/host/game_scene.h"

#include <gtest/gtest.h>

#include "engine/host/cursor_table.h"
#include "tests/host/host_fakes.h"

namespace orv {
namespace {

// A new scene starts frozen and not activated; only SceneActive switches the flag on, and going to
// the background clears it again.
TEST(GameScene, StatusAndActivatedMoveTogether) {
    test::TCountingScene s;
    EXPECT_EQ(s.status, SceneFrozen);
    EXPECT_FALSE(s.activated);
    s.SetStatus(SceneActive);
    EXPECT_TRUE(s.activated);
    s.SetStatus(SceneBackground);
    EXPECT_FALSE(s.activated);
    EXPECT_EQ(SceneStatusName(SceneBackground), "background");
    EXPECT_EQ(s.frequency, 75);
}

TEST(GameScene, TheKeyRingHolds63KeysAndTheNextOverwritesTheOldest) {
    test::TCountingScene s;
    EXPECT_FALSE(s.KeyPressed());
    // An empty ring yields 0 rather than waiting, so callers ask KeyPressed first.
    EXPECT_EQ(s.ReadKey(), 0);
    // Writing 64 keys pushes key 1 out, which leaves 2 to 64: 63 keys, read oldest first.
    for (uint16_t k = 1; k <= 64; ++k)
        s.WriteKey(k);
    std::vector<uint16_t> read;
    while (s.KeyPressed())
        read.push_back(s.ReadKey());
    ASSERT_EQ(read.size(), 63u);
    EXPECT_EQ(read.front(), 2);  // key 1 was lost
    EXPECT_EQ(read.back(), 64);
    s.WriteKey(7);
    s.ClearKeyBuffer();
    EXPECT_FALSE(s.KeyPressed());
}

TEST(GameScene, AnEffectIsClearedOnlyWhileItIsTheScenesOwn) {
    struct TEffect : TSceneEffect {
        using TSceneEffect::TSceneEffect;
        void DrawScene() override {}
    };
    test::TCountingScene s;
    auto first = StartEffect<TEffect>(s, 100);
    EXPECT_EQ(&first->Scene(), &s);
    auto second = StartEffect<TEffect>(s, 200);  // replaces the first
    // The replaced effect is still held by the test, so a late clear through it must leave the
    // second one in place.
    s.ClearEffect(first.get());
    EXPECT_EQ(s.Effect(), second);
    s.ClearEffect(second.get());
    EXPECT_EQ(s.Effect(), nullptr);
}

TEST(CursorTable, TheVisibleCursorOfTheHighestPriorityIsChosen) {
    TCursorTable t;
    ASSERT_TRUE(t.Register(1, 1, 11));
    ASSERT_TRUE(t.Register(2, 5, 12));
    // Priority 6 is the highest here, yet this cursor is never shown, so it must never be chosen.
    ASSERT_TRUE(t.Register(11, 6, 13));
    EXPECT_EQ(t.Chosen(), nullptr);
    EXPECT_EQ(t.ShowDefault(), 1);  // the smallest positive priority is always on
    EXPECT_EQ(t.Chosen()->id, 1);
    t.Toggle(2, true);
    EXPECT_EQ(t.Chosen()->id, 2);
    t.Toggle(2, false);
    EXPECT_EQ(t.Chosen()->id, 1);
    t.HideAll();
    EXPECT_EQ(t.Chosen(), nullptr);
    // The fillers get priority 2, above cursor 1's priority 1, so cursor 1 stays the default.
    for (int i = t.Count(); i < CursorSlots; ++i)
        EXPECT_TRUE(t.Register(100 + i, 2, 0));
    EXPECT_FALSE(t.Register(999, 9, 0));  // all 32 slots used: ignored
    // Had 999 been stored, its priority 9 would win over cursor 1 below.
    t.Toggle(999, true);
    t.ShowDefault();
    EXPECT_EQ(t.Chosen()->id, 1);
}

}  // namespace
}  // namespace orv
