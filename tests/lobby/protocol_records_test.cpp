// The lobby protocol's records at their offsets: short strings cut and
// clamped, the scrambled login record, the new-account record with its
// password block at 193, the player, player info and profile records.
#include <gtest/gtest.h>

#include <cstring>

#include "game/lobby/protocol_messages.h"
#include "game/lobby/protocol_records.h"

namespace orv::test {
namespace {

TEST(ProtocolRecords, ShortStringsAreCutAndClampedToTheirWidth) {
    // One length byte, 15 characters and one guard byte at index 16. The fill of 0xEE shows
    // whether the guard was overwritten.
    uint8_t buf[17];
    std::memset(buf, 0xEE, sizeof buf);
    PutShortString(buf, 15, "a-name-longer-than-fifteen");
    EXPECT_EQ(buf[0], 15);
    EXPECT_EQ(GetShortString(buf, 15), "a-name-longer-t");
    EXPECT_EQ(buf[16], 0xEE);  // nothing past the width
    // A length byte from outside beyond the width reads only the width.
    buf[0] = 200;
    // The length byte is clamped when reading too: 200 yields 15 characters, so a false length
    // cannot lead the reader beyond the field.
    EXPECT_EQ(GetShortString(buf, 15).size(), 15u);
}

// The scrambling is its own inverse, so running it over the encoded record gives the plain bytes
// whose offsets are checked here.
TEST(ProtocolRecords, LoginRecordLayoutUnderTheScrambling) {
    TLoginRecord r;
    r.login = "Ann";
    // Rising values make a shifted block visible: offset 60 must hold 1 and offset 91 must hold
    // 32.
    for (size_t i = 0; i < r.block.size(); ++i)
        r.block[i] = static_cast<uint8_t>(i + 1);
    r.lookupDigest.fill(0xAB);
    auto wire = EncodeLoginRecord(r);
    std::array<uint8_t, LoginRecordSize> plain = wire;
    ScrambleLoginRecord(plain.data());
    EXPECT_NE(plain, wire);
    struct Case {
        size_t offset;
        uint8_t value;
    };
    // Strings start with their length: 3 at offset 2 before "Ann", and 3 at offset 140 before
    // "0.9", the version a new record has by itself. The digest fills offsets 92 to 107, and the 0
    // at 108 shows that it ends there.
    for (Case c : {Case{0, 90}, Case{1, 220}, Case{2, 3}, Case{3, 'A'}, Case{18, 0}, Case{21, 0},
                   Case{54, 90}, Case{55, 0}, Case{60, 1}, Case{91, 32}, Case{92, 0xAB},
                   Case{107, 0xAB}, Case{108, 0}, Case{140, 3}, Case{141, '0'}, Case{143, '9'}}) {
        EXPECT_EQ(plain[c.offset], c.value) << "offset " << c.offset;
    }
    TLoginRecord back;
    ASSERT_TRUE(DecodeLoginRecord(wire.data(), back));
    EXPECT_EQ(back.login, "Ann");
    EXPECT_EQ(back.block, r.block);
    EXPECT_EQ(back.lookupDigest, r.lookupDigest);
    EXPECT_EQ(back.version, "0.9");
    // Unscrambled bytes are not a login record.
    EXPECT_FALSE(DecodeLoginRecord(plain.data(), back));
}

// The block takes 32 bytes, 193 to 224. The 0 at offset 192 shows that it does not begin a byte
// early, since each of its bytes is 0x5A.
TEST(ProtocolRecords, NewAccountRecordCarriesTheBlockAt193) {
    TNewAccountRecord r;
    r.login = "Bob";
    r.portrait = 4;
    r.email = "bob@example.org";
    r.fullName = "Bob";
    r.age = 33;
    r.location = "Here";
    r.block.fill(0x5A);
    auto bytes = EncodeNewAccountRecord(r);
    EXPECT_EQ(bytes[16], 0);
    EXPECT_EQ(bytes[20], 4);
    EXPECT_EQ(bytes[25], 15);  // e-mail length
    EXPECT_EQ(bytes[89], 33);
    EXPECT_EQ(bytes[93], 4);  // location length
    EXPECT_EQ(bytes[192], 0);
    EXPECT_EQ(bytes[193], 0x5A);
    EXPECT_EQ(bytes[224], 0x5A);
    TNewAccountRecord back = DecodeNewAccountRecord(bytes.data());
    EXPECT_EQ(back.login, "Bob");
    EXPECT_EQ(back.email, r.email);
    EXPECT_EQ(back.location, "Here");
    EXPECT_EQ(back.block, r.block);
}

// Besides the round trip, a few offsets are pinned, because an encoder and a decoder that were
// wrong in the same way would still agree with each other.
TEST(ProtocolRecords, PlayerInfoProfileAndPlayerRecordsRoundTrip) {
    TPlayerInfo info{42, "Ann", 3, "ann@example.org", "Ann Smith", 30, "North", "about me", 7, 5};
    auto bytes = EncodePlayerInfo(info);
    EXPECT_EQ(bytes[0], 42);
    EXPECT_EQ(bytes[197], 7);
    EXPECT_EQ(bytes[201], 5);
    EXPECT_EQ(bytes[125], 8);  // about length
    EXPECT_EQ(DecodePlayerInfo(bytes.data()), info);

    TProfile p{2, "x@y.z", "Full", 20, "Place", std::string(80, 'a')};
    TProfile back = DecodeProfile(EncodeProfile(p).data());
    // The about text has room for 63 characters, so 80 are cut without an error. Putting the long
    // text back lets one comparison cover the other fields.
    EXPECT_EQ(back.about.size(), 63u);
    back.about = p.about;
    EXPECT_EQ(back, p);

    uint8_t rec[PlayerRecordWireSize];
    // A negative id checks that the sign survives the wire; offset 24 is the flag for being in a
    // duel.
    EncodeWirePlayer({-5, "Cid", 12, true}, rec);
    EXPECT_EQ(rec[24], 1);
    EXPECT_EQ(DecodeWirePlayer(rec), (TWirePlayer{-5, "Cid", 12, true}));
}

// Lengths are tried at their edges: a login of 2 or 16 characters fails, a password of 30 passes,
// and 31 or 4 fail.
TEST(ProtocolRules, NamesLevelsAndChatText) {
    EXPECT_TRUE(IsValidLoginName("A-b_9"));
    EXPECT_FALSE(IsValidLoginName("ab"));
    EXPECT_FALSE(IsValidLoginName("a b c"));
    EXPECT_FALSE(IsValidLoginName("sixteen-chars-xx"));
    EXPECT_TRUE(IsValidPassword(std::string(30, 'x')));
    EXPECT_FALSE(IsValidPassword(std::string(31, 'x')));
    EXPECT_FALSE(IsValidPassword("abcd"));
    struct Case {
        int a, b;
        bool close;
    };
    // The gap allowed grows with the lower level: 2 accepts a gap of 3 but not 4, 8 accepts 8 but
    // not 9, and 10 accepts 10 but not 11.
    for (Case c : {Case{2, 5, true}, Case{2, 6, false}, Case{2, 13, false}, Case{8, 16, true},
                   Case{8, 17, false}, Case{10, 20, true}, Case{10, 21, false}, Case{5, 5, true}})
        EXPECT_EQ(LevelsClose(c.a, c.b), c.close) << c.a << " " << c.b;
    // The length 8 is passed because the text contains a zero byte, which would otherwise end it
    // after "a". The literal is split so that the c is not read as part of the hex escape before
    // it.
    EXPECT_EQ(CleanChatText(std::string("a\0b\x01"
                                        "c\x7F\r\n",
                                        8)),
              "abc");
    EXPECT_EQ(CleanChatText(std::string(400, 'z')).size(), MaxChatText);
}

}  // namespace
}  // namespace orv::test
