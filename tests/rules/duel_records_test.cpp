// The save, compact and start records and the turn data, against bytes laid
// out by their offsets; round trips; the save file and the autosave rules.
#include "game/rules/duel_records.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/core/exceptions.h"
#include "engine/core/files.h"
#include "tests/rules/duel_checks.h"

namespace orv::test {
namespace {

// Writes the lowest byte first, whatever the byte order of the machine: 1000 is 0x3E8 and becomes
// E8 03 00 00. The buffer must already reach at + 4.
void Le32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A duel with a distinct value in every field.
TDuel Distinct() {
    // The fixed seed gives the same deal on each call, so tests that call Distinct more than once
    // work with equal duels.
    TRandomGenerator random(7);
    TDuel d;
    d.Create(random);
    TDuelPlayer& p = d.Players[1];
    p.Powers[3] = -2;  // kept as stored, even when the rules never make it
    // Stored as 04 03 0F 00: four different bytes, so a wrong byte order shows.
    p.Powers[5] = 0x000F0304;
    p.Growth[2] = 9;
    p.EnchantCount = 2;
    p.Enchantments[1] = 61;
    p.Enchantments[2] = 97;
    p.Controller = RemoteController;
    p.Avatar = 0x0A0B0C0D;
    p.PlayerName.Set("Morgana");
    p.MarkUsed(146);
    p.Playable[5][8] = 1;
    // The records keep small signed values in one byte: -1 becomes 0xFF here, and the attack of -3
    // below becomes 0xFD.
    d.Players[0].TopIndex[3] = -1;
    Put(d, 3, 110);
    d.Slots[3].HP = 33;
    d.Slots[3].Attack = -3;
    d.Slots[3].Control = 3;
    d.Slots[3].State = ssPlaced;
    d.CurPlayer = 1;
    d.Seed = 0xDEADBEEF;
    d.VitalSlots = 0x203F;
    d.Winner = -1;
    // The low half belongs to player 0 and the high half to player 1. They differ, so a swap can
    // be seen.
    d.HeroFlags = 0x00110005;
    return d;
}

// The 228 bytes of a player laid out by hand.
std::vector<uint8_t> PlayerBytes(const TDuelPlayer& p) {
    // Offsets are written as numbers, not taken from the struct, so a changed struct cannot move
    // both sides of the comparison together. Books take 5 * 9 = 45 bytes from 0, costs 45 from 45,
    // the top indexes 5 from 90, playable marks 45 from 95 and used cards 24 from 140. Books and
    // powers are numbered from 1, hence the - 1 in each offset.
    std::vector<uint8_t> b(228, 0);
    for (int book = 1; book <= 5; ++book)
        for (int i = 0; i < 9; ++i) {
            b[(book - 1) * 9 + i] = p.Books[book][i];
            b[45 + (book - 1) * 9 + i] = p.Costs[book][i];
            b[95 + (book - 1) * 9 + i] = p.Playable[book][i];
        }
    for (int book = 1; book <= 5; ++book) {
        b[90 + book - 1] = static_cast<uint8_t>(p.TopIndex[book]);
        Le32(b, 164 + 4 * (book - 1), static_cast<uint32_t>(p.Powers[book]));
        b[184 + book - 1] = p.Growth[book];
    }
    for (int i = 0; i < 24; ++i)
        b[140 + i] = p.UsedCards[i];
    b[189] = p.EnchantCount;
    // All six places are stored, whatever EnchantCount says.
    for (int i = 1; i <= 6; ++i)
        b[190 + i - 1] = p.Enchantments[i];
    Le32(b, 196, static_cast<uint32_t>(p.Controller));
    Le32(b, 200, static_cast<uint32_t>(p.Avatar));
    b[204] = p.PlayerName.Length;
    for (int i = 0; i < p.PlayerName.Length; ++i)
        b[205 + i] = static_cast<uint8_t>(p.PlayerName.Chars[i]);
    return b;
}

// Eight bytes for each of the 12 slots, 96 in all, in the order of the array below. Slot 0 is not
// part of a record.
std::vector<uint8_t> SlotBytes(const TDuel& d) {
    std::vector<uint8_t> b;
    for (int s = 1; s <= 12; ++s) {
        const TSlot& x = d.Slots[s];
        uint8_t v[8] = {x.State,
                        x.Owner,
                        x.Card,
                        static_cast<uint8_t>(x.Attack),
                        static_cast<uint8_t>(x.BaseAttack),
                        static_cast<uint8_t>(x.HP),
                        static_cast<uint8_t>(x.MaxHP),
                        x.Control};
        b.insert(b.end(), v, v + 8);
    }
    return b;
}

// Copies over existing bytes and does not grow the buffer, so it must already hold at +
// what.size() bytes.
void Paste(std::vector<uint8_t>& to, size_t at, const std::vector<uint8_t>& what) {
    std::memcpy(to.data() + at, what.data(), what.size());
}

// The parts follow without gaps: 4 bytes of magic, two players of 228 up to 460, the slots up to
// 556 and five numbers of 4 bytes up to 576.
TEST(DuelRecords, SaveRecordLayout) {
    TDuel d = Distinct();
    std::vector<uint8_t> want(576, 0);
    Le32(want, 0, 1000);
    Paste(want, 4, PlayerBytes(d.Players[0]));
    Paste(want, 232, PlayerBytes(d.Players[1]));
    Paste(want, 460, SlotBytes(d));
    Le32(want, 556, 1);
    Le32(want, 560, 0xDEADBEEF);
    Le32(want, 564, 0x203F);
    Le32(want, 568, 0xFFFFFFFF);
    Le32(want, 572, 0x00110005);
    auto got = BuildSaveRecord(d);
    EXPECT_EQ(std::vector<uint8_t>(got.begin(), got.end()), want);
    // The name sits in its short string, the rest of the 24 bytes zero.
    EXPECT_EQ(got[232 + 204], 7);
    EXPECT_EQ(got[232 + 205], 'M');
}

// Same order as the save record but 7 bytes shorter: there is no magic, and the player to move
// takes one byte instead of four. So 576 - 4 - 3 = 569, and the numbers after offset 552 are not
// aligned to 4.
TEST(DuelRecords, CompactRecordLayout) {
    TDuel d = Distinct();
    std::vector<uint8_t> want(569, 0);
    Paste(want, 0, PlayerBytes(d.Players[0]));
    Paste(want, 228, PlayerBytes(d.Players[1]));
    Paste(want, 456, SlotBytes(d));
    want[552] = 1;
    Le32(want, 553, 0xDEADBEEF);
    Le32(want, 557, 0x203F);
    Le32(want, 561, 0xFFFFFFFF);
    Le32(want, 565, 0x00110005);
    auto got = StoreCompact(d);
    EXPECT_EQ(std::vector<uint8_t>(got.begin(), got.end()), want);
}

// One player is sent in full, but of the other just powers, growth, name and avatar; the books
// stay out. The offsets add up as 228 + 20 + 5 = 253, slots to 349, one byte for the player to
// move, four numbers to 366, 24 bytes of name and 4 of avatar, 394 in all.
TEST(DuelRecords, StartRecordLayout) {
    TDuel d = Distinct();
    // Distinct leaves player 1 to move; here the move goes to player 0, which the record states as
    // 0 at offset 349.
    d.CurPlayer = 0;
    std::vector<uint8_t> want(394, 0);
    Paste(want, 0, PlayerBytes(d.Players[0]));
    for (int b = 1; b <= 5; ++b) {
        Le32(want, 228 + 4 * (b - 1), static_cast<uint32_t>(d.Players[1].Powers[b]));
        want[248 + b - 1] = d.Players[1].Growth[b];
    }
    Paste(want, 253, SlotBytes(d));
    want[349] = 0;
    Le32(want, 350, 0xDEADBEEF);
    Le32(want, 354, 0x203F);
    Le32(want, 358, 0xFFFFFFFF);
    Le32(want, 362, 0x00110005);
    want[366] = 7;
    std::memcpy(&want[367], "Morgana", 7);
    Le32(want, 390, 0x0A0B0C0D);
    auto got = BuildStartRecord(d, 0);
    EXPECT_EQ(std::vector<uint8_t>(got.begin(), got.end()), want);
}

TEST(DuelRecords, TurnDataLayout) {
    // A default TTurnData means a pass: its card is -1, hence the four FF bytes. Two numbers of 4
    // bytes and one single byte make nine, so eight bytes are refused further down.
    auto pass = EncodeTurnData(TTurnData{});
    EXPECT_EQ(std::vector<uint8_t>(pass.begin(), pass.end()),
              (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0}));
    auto move = EncodeTurnData({25, 9, 7});
    EXPECT_EQ(std::vector<uint8_t>(move.begin(), move.end()),
              (std::vector<uint8_t>{25, 0, 0, 0, 9, 0, 0, 0, 7}));
    TTurnData t;
    EXPECT_TRUE(DecodeTurnData(move.data(), move.size(), t));
    EXPECT_EQ(t, (TTurnData{25, 9, 7}));
    EXPECT_FALSE(DecodeTurnData(move.data(), 8, t));

    TDuel d = EmptyBoard();
    // Card 25 is put into a book and gets 2 as its second number; card 4 is in no book and gets 0.
    // The third number grows with the slot: 2 gives 7 and 3 gives 8. For SkipCard the slot is
    // ignored.
    d.Players[0].Books[2][1] = 25;
    EXPECT_EQ(TurnDataForMove(d, 25, 2), (TTurnData{25, 2, 7}));
    EXPECT_EQ(TurnDataForMove(d, 4, 3), (TTurnData{4, 0, 8}));
    EXPECT_EQ(TurnDataForMove(d, SkipCard, 5), TTurnData{});
}

// The layout tests above look at writing; this one also reads the bytes back and compares whole
// states.
TEST(DuelRecords, RoundTrips) {
    TDuel d = Distinct();
    auto save = BuildSaveRecord(d);
    TDuel a;
    ParseSaveRecord(save.data(), save.size(), a);
    a.TurnCount = d.TurnCount;
    EXPECT_TRUE(a.SameState(d));
    auto compact = StoreCompact(d);
    TDuel b;
    LoadCompact(compact.data(), compact.size(), b);
    b.TurnCount = d.TurnCount;
    EXPECT_TRUE(b.SameState(d));
}

// Each row changes one byte of a valid record, so the refusal can come from that value alone.
TEST(DuelRecords, DamagedRecordsAreRefused) {
    struct Case {
        const char* what;
        size_t at;
        uint8_t value;
    };
    // Offsets are built from the layout: 460 + 8 * 2 + 2 is the card byte of slot 3, and 4 + 4 * 9
    // + 3 is position 3 of book 5 of player 0. For the power, 232 + 164 + 3 is the highest byte of
    // player 1's first power, so 0x7F there makes it more than two billion.
    const Case cases[] = {
        {"magic", 0, 7},
        {"player to move", 556, 2},
        {"winner", 568, 5},
        {"slot card", 460 + 8 * 2 + 2, 200},
        {"slot state", 460 + 8 * 2, 3},
        {"slot owner", 460 + 8 * 5 + 1, 2},
        {"book card", 4 + 3, 147},
        {"card of another book", 4 + 4 * 9 + 3, 1},
        // Found by fuzzing: the growth of such a power overflowed.
        {"power", 232 + 164 + 3, 0x7F},
        {"visible part", 4 + 90, 9},
        {"enchantment count", 232 + 189, 7},
        {"enchantment id", 232 + 190, 0},
        {"controller", 4 + 196, 9},
        {"name length", 232 + 204, 30},
    };
    for (const Case& c : cases) {
        auto save = BuildSaveRecord(Distinct());
        save[c.at] = c.value;
        TDuel d = EmptyBoard();
        // A refused record must leave the duel as it was, so the parser may not write to it before
        // its checks are done. The comparison takes in all bytes, not just what SameState looks
        // at.
        TDuel before = d;
        EXPECT_THROW(ParseSaveRecord(save.data(), save.size(), d), EError) << c.what;
        EXPECT_EQ(std::memcmp(&before, &d, sizeof d), 0) << c.what;
    }
    auto save = BuildSaveRecord(Distinct());
    TDuel d;
    // One byte less than the full 576 and, below, than the full 569.
    EXPECT_THROW(ParseSaveRecord(save.data(), 575, d), EError);
    auto compact = StoreCompact(Distinct());
    EXPECT_THROW(LoadCompact(compact.data(), 568, d), EError);
}

// A Fire card in the Craft book (found by fuzzing): the moves offered for it
// would be refused as "not in the spell book". Every loader refuses the record,
// naming the place; once a record loads, every move offered is playable.
TEST(DuelRecords, ACardInABookNotItsOwnIsRefusedByEveryLoader) {
    TDuel dealt = Distinct();
    dealt.CurPlayer = 0;
    dealt.Players[1].Controller = HumanController;
    dealt.Players[0].Books[5][3] = 1;
    dealt.Players[0].TopIndex[5] = 3;
    auto save = BuildSaveRecord(dealt);
    TDuel d;
    // A try block instead of EXPECT_THROW, because the text is checked too. ADD_FAILURE lands in
    // the log if the parser does not throw.
    try {
        ParseSaveRecord(save.data(), save.size(), d);
        ADD_FAILURE() << "loaded";
    } catch (const EError& e) {
        EXPECT_EQ(e.Text(), "Damaged duel record: player 0: card 1 in book 5 position 3");
    }
    auto compact = StoreCompact(dealt);
    EXPECT_THROW(LoadCompact(compact.data(), compact.size(), d), EError);
    // The start record reports a refusal by returning false, not by throwing, and local must keep
    // its old value.
    auto start = BuildStartRecord(dealt, 0);
    int local = -1;
    EXPECT_FALSE(LoadStartRecord(d, start.data(), start.size(), local));
    EXPECT_EQ(local, -1);

    // The rest of the duel is the same as before, so the card was the one reason for the refusal.
    dealt.Players[0].Books[5][3] = 104;  // a Craft card in its place
    save = BuildSaveRecord(dealt);
    ParseSaveRecord(save.data(), save.size(), d);
    // MakeMove changes the duel, so each move is tried on its own copy of the loaded position.
    for (const TMove& m : d.LegalMoves()) {
        TDuel played = d;
        EXPECT_NO_THROW(played.MakeMove(m.Card, m.Slot)) << m.Card << " " << m.Slot;
    }
}

// Gives each test an empty folder below ORV_TEST_TMP, or below /tmp when that is not set. The
// folder is emptied before a test and not after it, so the files of the last test can still be
// looked at.
class DuelFiles : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tmp = std::getenv("ORV_TEST_TMP");
        folder_ = std::string(tmp ? tmp : "/tmp") + "/duel_files";
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    std::string Path(const std::string& name) const { return folder_ + "/" + name; }
    std::string folder_;
};

// The file functions return false where the parser throws: past the end, for a missing file, at an
// offset without the magic and for a folder that does not exist. A failed load leaves the duel
// unchanged.
TEST_F(DuelFiles, SaveAndLoadAtOffsets) {
    TDuel d = Distinct();
    ASSERT_TRUE(SaveRecord(d, Path("one.sav"), 0));
    EXPECT_EQ(FileSize64(Path("one.sav")), 576);
    TDuel e = EmptyBoard();
    e.TurnCount = 17;
    ASSERT_TRUE(LoadRecord(e, Path("one.sav"), 0));
    EXPECT_EQ(e.TurnCount, 17);  // not in the record
    e.TurnCount = d.TurnCount;
    EXPECT_TRUE(e.SameState(d));
    TDuel f = EmptyBoard();
    TDuel before = f;
    EXPECT_FALSE(LoadRecord(f, Path("one.sav"), 768));
    EXPECT_FALSE(LoadRecord(f, Path("none.sav"), 0));
    EXPECT_FALSE(LoadRecord(f, Path("one.sav"), 4));  // no magic there
    EXPECT_EQ(std::memcmp(&before, &f, sizeof f), 0);
    EXPECT_FALSE(SaveRecord(d, folder_ + "/missing/folder/x.sav", 0));
}

// Records start 768 bytes apart and fill 576 of them, so the file is 576, 1344, 2112 and 2880
// bytes long after moves 0 to 3.
TEST_F(DuelFiles, AutosaveGrowsAndTakesBack) {
    TAutosave autosave(Path("Autosave.sav"));
    // The old content is over 1000 bytes long, more than one record, so the size check after move
    // 0 fails unless the first save cuts it off.
    std::FILE* old = std::fopen(Path("Autosave.sav").c_str(), "wb");
    std::fputs("an old file from the last duel, longer than one record would be... ", old);
    for (int i = 0; i < 40; ++i)
        std::fputs("padding padding padding ", old);
    std::fclose(old);
    TRandomGenerator random(3);
    TDuel d;
    d.Create(random);
    std::vector<TDuel> history;
    for (int move = 0; move < 4; ++move) {
        // The copy is taken before the move, like the record, so history[n] is what record n must
        // give back.
        history.push_back(d);
        ASSERT_TRUE(autosave.SaveBeforeMove(d, move));
        EXPECT_EQ(FileSize64(autosave.Path()), move * 768 + 576) << move;
        TMove m = RandomMove(d, random);
        d.MakeMove(m.Card, m.Slot);
    }
    EXPECT_EQ(autosave.RecordCount(), 4);
    // Taking back loads the record before the last move and cuts the file.
    TDuel back = d;
    EXPECT_EQ(autosave.TakeBack(back), 3);
    back.TurnCount = history[3].TurnCount;
    EXPECT_TRUE(back.SameState(history[3]));
    // Record 3 began at 2304, and the cut at 2303 removes it together with the last byte of the
    // gap before it. Record 2 ends at 2112 and stays whole for the next TakeBack.
    EXPECT_EQ(FileSize64(autosave.Path()), 3 * 768 - 1);
    EXPECT_EQ(autosave.TakeBack(back), 2);
    back.TurnCount = history[2].TurnCount;
    EXPECT_TRUE(back.SameState(history[2]));
    // Saving goes on after a take back: record 2 is written at 1536 and the file ends at 2112
    // again.
    ASSERT_TRUE(autosave.SaveBeforeMove(back, 2));
    EXPECT_EQ(FileSize64(autosave.Path()), 2 * 768 + 576);
}

// One deal goes out as two records, each written from its receiver's side. Both loaders must turn
// it back, so that the peers agree on slots, seed and player numbers and differ in what they know
// of the books.
TEST(DuelOnline, MirroredStartRecordKeepsTheDealtOrientation) {
    TDuel dealt = Distinct();
    dealt.CurPlayer = 0;
    dealt.HeroFlags = 0;
    // Both bytes are 0x20, so the value reads the same from either side.
    dealt.VitalSlots = 0x2020;
    auto toFirst = BuildStartRecord(dealt, 0);
    auto toSecond = BuildStartRecord(dealt, 1);
    EXPECT_EQ(toSecond[349], 1);  // the second player sees the other move first
    TDuel a, b;
    int localA = -1, localB = -1;
    ASSERT_TRUE(LoadStartRecord(a, toFirst.data(), toFirst.size(), localA));
    ASSERT_TRUE(LoadStartRecord(b, toSecond.data(), toSecond.size(), localB));
    EXPECT_EQ(localA, 0);
    EXPECT_EQ(localB, 1);
    for (const TDuel* peer : {&a, &b}) {
        EXPECT_EQ(peer->CurPlayer, 0);
        EXPECT_TRUE(peer->UsesCompiledCatalogue());
        for (int s = 1; s <= 12; ++s)
            EXPECT_EQ(peer->Slots[s], dealt.Slots[s]) << s;
        for (int pl = 0; pl < 2; ++pl)
            for (int bk = 1; bk <= 5; ++bk) {
                EXPECT_EQ(peer->Players[pl].Powers[bk], dealt.Players[pl].Powers[bk]);
                EXPECT_EQ(peer->Players[pl].Growth[bk], dealt.Players[pl].Growth[bk]);
            }
        EXPECT_EQ(peer->Seed, dealt.Seed);
        EXPECT_EQ(peer->VitalSlots, 0x2020u);
    }
    // Each peer gets its own books complete, including the unused entry 0 of the array.
    EXPECT_EQ(std::memcmp(a.Players[0].Books, dealt.Players[0].Books, sizeof a.Players[0].Books),
              0);
    EXPECT_EQ(std::memcmp(b.Players[1].Books, dealt.Players[1].Books, sizeof b.Players[1].Books),
              0);
    EXPECT_EQ(a.Players[1].Books[1][1], 0);  // the other's books stay unknown
    EXPECT_EQ(a.Players[1].Controller, RemoteController);
    EXPECT_EQ(b.Players[0].Controller, RemoteController);
    EXPECT_EQ(b.Players[1].Controller, HumanController);
    EXPECT_EQ(a.Players[1].TopIndex[3], 4);
    EXPECT_EQ(b.Players[0].PlayerName.Str(), dealt.Players[0].PlayerName.Str());

    TDuel c;
    int local = -1;
    // One byte short of 394. The next case has a player to move of 2, where 0 and 1 are valid;
    // neither may touch local.
    EXPECT_FALSE(LoadStartRecord(c, toFirst.data(), 393, local));
    toFirst[349] = 2;
    EXPECT_FALSE(LoadStartRecord(c, toFirst.data(), toFirst.size(), local));
    EXPECT_EQ(local, -1);
}

// Mirroring swaps slots 1 to 6 with 7 to 12 and flips the owner and the player to move. VitalSlots
// swaps its two bytes, 0x203F to 0x3F20, and HeroFlags its 16-bit halves.
TEST(DuelOnline, MirrorTwiceIsTheSameDuel) {
    TDuel d = Distinct();
    d.Slots[3].Control = 3;
    TDuel m = d;
    MirrorDuel(m);
    EXPECT_EQ(m.Slots[9].Card, 110);
    EXPECT_EQ(m.Slots[9].Owner, 1);
    EXPECT_EQ(m.Slots[9].Control, 2);
    EXPECT_EQ(m.VitalSlots, 0x3F20u);
    EXPECT_EQ(m.HeroFlags, 0x00050011u);
    EXPECT_EQ(m.CurPlayer, 0);
    // A function that did nothing would pass this step as well, which is why the single mirror is
    // checked first.
    MirrorDuel(m);
    EXPECT_TRUE(m.SameState(d));
    // Slots move by 6 in either direction, and 0, which stands for no slot, stays 0.
    EXPECT_EQ(MirrorSlot(3), 9);
    EXPECT_EQ(MirrorSlot(12), 6);
    EXPECT_EQ(MirrorSlot(0), 0);
}

}  // namespace
}  // namespace orv::test
