/*
 * Checks the generic tree's child order, ownership and moving of subtrees. Each probe adds its id
 * to a shared list when it is freed, so a test can read off what was freed and in which order.
 * That list is declared before the trees, because their destructors still write to it.
 */
#include "engine/core/generic_tree.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

// Data that records when it is freed.
struct TProbe {
    TProbe(int id, std::vector<int>* freed) : id(id), freed(freed) {}
    ~TProbe() { freed->push_back(id); }
    int id;
    std::vector<int>* freed;
};

using TTree = TGenericTree<TProbe>;

TEST(GenericTree, FreeingAMiddleChildRenumbersTheLaterOnes) {
    std::vector<int> freed;
    TTree root(true, true);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(root.AddChild(new TProbe(i, &freed)), i);
    root.DeleteChild(1);
    ASSERT_EQ(root.ChildCount(), 2);
    EXPECT_EQ(root.Child(0)->Data()->id, 0);
    EXPECT_EQ(root.Child(1)->Data()->id, 2);
    EXPECT_EQ(root.Child(1)->Index(), 1);
    EXPECT_EQ(freed, std::vector<int>{1});
    EXPECT_THROW(root.Child(2), ERangeError);
}

TEST(GenericTree, WithoutKeepOrderTheLastChildTakesThePlace) {
    std::vector<int> freed;
    TTree root(true, false);
    for (int i = 0; i < 4; ++i)
        root.AddChild(new TProbe(i, &freed));
    // Child 3 fills the gap at index 1 and child 2 stays put, so an index held across a deletion
    // may now mean another node.
    root.DeleteChild(1);
    EXPECT_EQ(root.Child(1)->Data()->id, 3);
    EXPECT_EQ(root.Child(1)->Index(), 1);
    EXPECT_EQ(root.Child(2)->Data()->id, 2);
}

TEST(GenericTree, ANodeFreesItsChildrenLastFirstThenItsOwnData) {
    std::vector<int> freed;
    {
        TTree root(true, true, new TProbe(100, &freed));
        int a = root.AddChild(new TProbe(0, &freed));
        root.AddChild(new TProbe(1, &freed));
        root.Child(a)->AddChild(new TProbe(10, &freed));
        EXPECT_TRUE(root.Child(a)->Child(0)->OwnsData());  // children take the flags
        EXPECT_EQ(root.Child(a)->Child(0)->Parent(), root.Child(a));
    }
    // The last child, 1, goes first; then child 0 frees its own child 10 before itself, and the
    // root's data, 100, comes last.
    EXPECT_EQ(freed, (std::vector<int>{1, 10, 0, 100}));
}

TEST(GenericTree, DataNotOwnedIsLeftAlive) {
    std::vector<int> freed;
    TProbe kept(7, &freed);
    {
        TTree root(false, true);
        root.AddChild(&kept);
        EXPECT_FALSE(root.Child(0)->OwnsData());
    }
    EXPECT_TRUE(freed.empty());
}

TEST(GenericTree, DetachedAndAdoptedSubtrees) {
    std::vector<int> freed;
    TTree left, right;
    left.AddChild(new TProbe(1, &freed));
    left.Child(0)->AddChild(new TProbe(2, &freed));
    std::unique_ptr<TTree> moved = left.DetachChild(0);
    EXPECT_EQ(left.ChildCount(), 0);
    EXPECT_EQ(moved->Parent(), nullptr);
    EXPECT_EQ(right.AdoptChild(std::move(moved)), 0);
    EXPECT_EQ(right.Child(0)->Child(0)->Data()->id, 2);
    // Frees the old data, 1, at once but leaves the node's children alone, so 2 is not in the
    // list.
    right.Child(0)->ReplaceData(std::make_unique<TProbe>(3, &freed));
    EXPECT_EQ(freed, std::vector<int>{1});
}

}  // namespace
}  // namespace orv
