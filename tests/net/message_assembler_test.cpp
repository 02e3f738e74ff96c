/*
 * Checks how a byte stream of length-prefixed messages is rebuilt from payloads. Check judges a
 * payload and returns an empty text when it is acceptable; Feed then appends the finished messages
 * to a list and keeps the unfinished rest. Both depend on what was fed before, so payloads must
 * come in stream order, each checked before it is fed.
 */
#include "engine/net/message_assembler.h"

#include <gtest/gtest.h>

#include "engine/net/datagram.h"
#include "engine/net/net_types.h"

namespace orv {
namespace {

// A message starts with its length in four bytes; the length does not count the prefix itself.
std::vector<uint8_t> Prefix(uint32_t length) {
    std::vector<uint8_t> p(4);
    WriteU32(p.data(), length);
    return p;
}

std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST(MessageAssembler, RebuildsMessagesAcrossPayloads) {
    std::vector<uint8_t> big(3000);
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<uint8_t>(i * 7);
    // The stream is 3019 bytes long and the big message starts at offset 14. The cuts at 1400 and
    // 2800 therefore both fall inside it, and the last payload of 219 bytes also carries the final
    // message.
    std::vector<uint8_t> stream =
        Join({Prefix(2), {9, 8}, Prefix(0), Prefix(3000), big, Prefix(1), {5}});
    // Cut the stream where a sender would: prefixes whole, message bytes anywhere.
    std::vector<std::pair<size_t, size_t>> cuts = {
        {0, 1400}, {1400, 1400}, {2800, stream.size() - 2800}};
    TMessageAssembler a;
    std::vector<std::vector<uint8_t>> got;
    for (auto [at, n] : cuts) {
        ASSERT_EQ(a.Check(stream.data() + at, n), "");
        a.Feed(stream.data() + at, n, got);
    }
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0], (std::vector<uint8_t>{9, 8}));
    // A prefix of 0 still delivers a message, an empty one.
    EXPECT_TRUE(got[1].empty());
    EXPECT_EQ(got[2], big);
    EXPECT_EQ(got[3], (std::vector<uint8_t>{5}));
    EXPECT_EQ(a.PendingBytes(), 0u);
}

TEST(MessageAssembler, RefusesBrokenStreams) {
    struct Case {
        const char* what;
        std::vector<uint8_t> payload;
    } cases[] = {
        {"prefix cut after one message", Join({Prefix(1), {7}, {1, 0}})},
        {"prefix of three bytes", {1, 0, 0}},
        {"length over the limit", Prefix(MaxMessageSize + 1)},
        {"huge length", Prefix(0xFFFFFFFF)},
    };
    for (const Case& c : cases) {
        // A new assembler for each case makes the payload the start of a stream, so its first four
        // bytes are read as a prefix.
        TMessageAssembler a;
        EXPECT_NE(a.Check(c.payload.data(), c.payload.size()), "") << c.what;
    }
    TMessageAssembler a;
    std::vector<uint8_t> limit = Prefix(MaxMessageSize);
    // The limit itself is allowed, and a prefix may end the payload with its message still to
    // come.
    EXPECT_EQ(a.Check(limit.data(), limit.size()), "");
}

TEST(MessageAssembler, ContinuationIsCheckedAgainstWhatCameBefore) {
    TMessageAssembler a;
    std::vector<std::vector<uint8_t>> got;
    std::vector<uint8_t> first = Join({Prefix(5), {1, 2}});
    a.Feed(first.data(), first.size(), got);
    // Three more bytes finish the message; the two after them cannot be a prefix.
    std::vector<uint8_t> bad = {3, 4, 5, 0, 0};
    EXPECT_NE(a.Check(bad.data(), bad.size()), "");
    std::vector<uint8_t> good = Join({{3, 4, 5}, Prefix(0)});
    // The refused check left the pending message untouched: the same three bytes still complete
    // it.
    ASSERT_EQ(a.Check(good.data(), good.size()), "");
    a.Feed(good.data(), good.size(), got);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], (std::vector<uint8_t>{1, 2, 3, 4, 5}));
    a.Reset();
    EXPECT_EQ(a.PendingBytes(), 0u);
}

}  // namespace
}  // namespace orv
