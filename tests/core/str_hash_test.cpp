#include "engine/core/str_hash.h"

#include <gtest/gtest.h>

#include <set>

namespace orv {
namespace {

using THash = TStrHash<int>;

// prefix + number (built step by step: GCC 12 warns wrongly about "k" + std::to_string).
std::string Numbered(const char* prefix, int n) {
    std::string s(prefix);
    s += std::to_string(n);
    return s;
}

TEST(StrHash, PutGetRemoveAndStatus) {
    THash h;
    int one = 1, two = 2;
    EXPECT_EQ(h.Get("A"), nullptr);
    EXPECT_EQ(h.Status(), THash::KeyNotFound);
    h.Put("A", &one);
    h.Put("a", &two);  // keys are exact
    EXPECT_EQ(h.Get("A"), &one);
    EXPECT_EQ(h.Status(), THash::Done);
    EXPECT_EQ(h.Get("a"), &two);
    h.Put("A", &two);  // replaces, keeping a single entry
    EXPECT_EQ(h.Get("A"), &two);
    EXPECT_EQ(h.Count(), 2);
    EXPECT_EQ(h.BucketSize(h.BucketOf("A")), 1);
    h.Remove("A");
    EXPECT_EQ(h.Status(), THash::Done);
    EXPECT_EQ(h.Get("A"), nullptr);
    h.Remove("A");
    EXPECT_EQ(h.Status(), THash::KeyNotFound);
}

TEST(StrHash, TheBucketIsTheSumOfTheCharacterCodes) {
    THash h;
    EXPECT_EQ(h.BucketOf("AAA="), 0);  // 65 * 3 + 61 = 256
    EXPECT_EQ(h.BucketOf("AB"), 131);
    EXPECT_EQ(h.BucketOf("\xFF\x02"), 1);  // codes are unsigned
    EXPECT_EQ(THash(7).BucketOf("AB"), 131 % 7);
}

TEST(StrHash, IterationVisitsBucketsInOrderFromBucketZero) {
    THash h;
    int x = 0;
    EXPECT_EQ(h.FirstKey(), "");
    EXPECT_EQ(h.Status(), THash::TableEmpty);
    for (const char* k : {"B", "AAA=", "A", "CC"})
        h.Put(k, &x);
    std::vector<std::string> keys;
    for (std::string k = h.FirstKey(); !k.empty(); k = h.NextKey())
        keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"AAA=", "A", "B", "CC"}));
    EXPECT_EQ(h.Status(), THash::IterationFinished);
}

TEST(StrHash, BucketCapacityGrowsAndShrinksByTheRule) {
    THash h(1);  // every key in bucket 0
    int x = 0;
    std::vector<int> grownAt;
    int capacity = h.BucketCapacity(0);
    EXPECT_EQ(capacity, 1);
    std::vector<int> seen{capacity};
    for (int i = 0; i < 20; ++i) {
        h.Put(Numbered("k", i), &x);
        if (h.BucketCapacity(0) != seen.back()) seen.push_back(h.BucketCapacity(0));
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 9, 19, 31}));

    // 31 with 19 entries has more than 8 free: one removal gives 8 back.
    h.Remove("k19");
    EXPECT_EQ(h.BucketCapacity(0), 23);
    for (int i = 19; i < 24; ++i)
        h.Put(Numbered("k", i), &x);  // 24 entries
    EXPECT_EQ(h.BucketCapacity(0), 36);
    h.Remove("k23");  // 23 entries, 13 free
    EXPECT_EQ(h.BucketCapacity(0), 28);
    for (int i : {22, 21, 20})
        h.Remove(Numbered("k", i));
    EXPECT_EQ(h.BucketSize(0), 20);
    EXPECT_EQ(h.BucketCapacity(0), 28);
    h.Remove("k0");  // 19 entries: 28 - 19 exceeds 8
    EXPECT_EQ(h.BucketSize(0), 19);
    EXPECT_EQ(h.BucketCapacity(0), 20);
    // The last entry took the removed one's place: all others are still found.
    for (int i = 1; i < 20; ++i)
        EXPECT_EQ(h.Get(Numbered("k", i)), &x) << i;
}

}  // namespace
}  // namespace orv
