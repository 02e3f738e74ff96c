// State blocks: recorded between Begin and End, numbered, found and deleted.
#include "engine/render/state_blocks.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

// Covers the one-recording-at-a-time rule and the life of a block's number. End fails unless a
// Begin came before it, and a second Begin fails without ending the recording in progress.
TEST(StateBlocks, RecordFindAndDelete) {
    TStateBlocks blocks;
    TStateBlock first = 0, second = 0;
    EXPECT_EQ(blocks.End(first), DevErrInvalidCall);
    ASSERT_EQ(blocks.Begin(), DevOk);
    EXPECT_TRUE(blocks.Recording());
    EXPECT_EQ(blocks.Begin(), DevErrInvalidCall);
    blocks.Record({TRecordedState::Render, RsLighting, 0, 0, nullptr});
    blocks.Record({TRecordedState::Stage, TssColorOp, TopDisable, 1, nullptr});
    ASSERT_EQ(blocks.End(first), DevOk);
    EXPECT_FALSE(blocks.Recording());
    // A recording with no states still yields a block with a number of its own, so Find returns an
    // empty list for it, not null.
    ASSERT_EQ(blocks.Begin(), DevOk);
    ASSERT_EQ(blocks.End(second), DevOk);
    EXPECT_NE(first, second);

    const std::vector<TRecordedState>* states = blocks.Find(first);
    ASSERT_NE(states, nullptr);
    ASSERT_EQ(states->size(), 2u);
    EXPECT_EQ((*states)[1].kind, TRecordedState::Stage);
    EXPECT_EQ((*states)[1].stage, 1);
    ASSERT_NE(blocks.Find(second), nullptr);
    EXPECT_TRUE(blocks.Find(second)->empty());

    // The list behind states is read only before this call, since Find no longer knows the number
    // afterwards. A second Delete of it is an error, and 0 finds no block.
    EXPECT_EQ(blocks.Delete(first), DevOk);
    EXPECT_EQ(blocks.Find(first), nullptr);
    EXPECT_EQ(blocks.Delete(first), DevErrInvalidCall);
    EXPECT_EQ(blocks.Find(0), nullptr);
}

}  // namespace
}  // namespace orv
