// The hero's player file: what is saved comes back, the checksum and the
// scrambler of the file bytes, files that are refused, and a save that fails
// half-way leaving the old file whole.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>

#include "engine/core/text_utils.h"
#include "game/rules/duel_records.h"
#include "game/screens/campaign/player_file.h"
#include "tests/support/test_folder.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

// A hero with something in every field.
TPlayerRecord FullHero() {
    TPlayerRecord r = NewHero("Ann_Lee-2", HardDifficulty);
    r.SetSlot(2);
    r.SetHPBonus(7);
    r.SetEarnedHP(3);
    r.SetPowerBonus(1, 1);
    r.SetPowerBonus(5, 2);
    r.SetMissionState(2, MissionCompleted);
    r.SetMissionState(120, MissionRevealed);
    r.SetOwnsCard(146, true);
    r.SetOwnsCard(240, true);
    r.SetOwnsReward(18, true);
    r.SetScroll(1024, 768);
    uint8_t duel[CompactRecordSize];
    for (size_t i = 0; i < CompactRecordSize; ++i)
        duel[i] = static_cast<uint8_t>(i * 7);
    r.SetDuelRecord(duel);
    r.SetDuelMission(5);
    r.MutableBytes()[600] = 0xAB;  // reserved bytes are kept as they are
    return r;
}

// The record's bytes without the checksum, which only the file holds.
std::vector<uint8_t> Body(const TPlayerRecord& r) {
    return {r.Bytes().begin() + 4, r.Bytes().end()};
}

std::string FileBytes(const TPlayerRecord& r) {
    const auto bytes = EncodePlayerFile(r);
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

class PlayerFileTest : public ::testing::Test {
protected:
    void SetUp() override { folder = test::TestFolder() + "/saves"; }
    std::string folder;
};

TEST_F(PlayerFileTest, WhatIsSavedComesBack) {
    const TPlayerRecord hero = FullHero();
    ASSERT_TRUE(SavePlayer(folder, hero));  // the folder is made
    EXPECT_EQ(fs::file_size(PlayerFilePath(folder, 2)), PlayerFileSize);
    const std::optional<TPlayerRecord> back = LoadPlayer(folder, 2);
    ASSERT_TRUE(back);
    EXPECT_EQ(Body(*back), Body(hero));
    EXPECT_EQ(back->Name(), "Ann_Lee-2");
    EXPECT_EQ(back->Campaign(), HardDifficulty);
    EXPECT_EQ(back->DuelMission(), 5);
    EXPECT_EQ(back->ScrollX(), 1024);
    EXPECT_TRUE(back->OwnsCard(240));
    // The slot is the file's: a file copied to slot 4 loads as hero 4.
    fs::copy_file(PlayerFilePath(folder, 2), PlayerFilePath(folder, 4));
    EXPECT_EQ(LoadPlayer(folder, 4)->Slot(), 4);
    EXPECT_FALSE(LoadPlayer(folder, 3));  // no file
    EXPECT_FALSE(LoadPlayer(folder, 7));  // no such slot
}

TEST_F(PlayerFileTest, TheFileIsScrambledAndCarriesItsChecksum) {
    const TPlayerRecord hero = FullHero();
    std::string bytes = FileBytes(hero);
    EXPECT_EQ(bytes.find("Ann_Lee-2"), std::string::npos);
    // Unscrambled, the file is the record with its checksum in front.
    ScrambleBuffer(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size(), PlayerFileSeed);
    uint32_t sum = 0;
    for (size_t i = 4; i < bytes.size(); ++i)
        sum += static_cast<uint8_t>(bytes[i]) * static_cast<uint32_t>((i + 1) & 255);
    uint32_t stored = 0;
    for (int i = 3; i >= 0; --i)
        stored = stored << 8 | static_cast<uint8_t>(bytes[i]);
    EXPECT_EQ(stored, sum);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 4, bytes.end()), Body(hero));
    // Scrambling is its own inverse.
    EXPECT_EQ(Body(*DecodePlayerFile(FileBytes(hero))), Body(hero));
}

TEST_F(PlayerFileTest, ADamagedOrCutFileIsNotLoaded) {
    const std::string good = FileBytes(FullHero());
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"one byte changed",
         [&] {
             std::string b = good;
             b[1000] ^= 0x10;
             return b;
         }()},
        {"the checksum changed",
         [&] {
             std::string b = good;
             b[0] ^= 1;
             return b;
         }()},
        {"a byte short", good.substr(0, PlayerFileSize - 1)},
        {"a byte more", good + "x"},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(DecodePlayerFile(c.bytes)) << c.what;
        fs::create_directories(folder);
        test::WriteFile(PlayerFilePath(folder, 1), c.bytes);
        EXPECT_FALSE(LoadPlayer(folder, 1)) << c.what;
        // The file stays: its slot is not free for a new hero.
        EXPECT_TRUE(PlayerFileExists(folder, 1)) << c.what;
        EXPECT_EQ(FirstFreeHeroSlot(folder), 2) << c.what;
    }
}

TEST_F(PlayerFileTest, ASaveThatFailsLeavesTheOldFileWhole) {
    TPlayerRecord hero = FullHero();
    ASSERT_TRUE(SavePlayer(folder, hero));
    const std::string before = test::ReadFile(PlayerFilePath(folder, 2));
    hero.SetMissionState(3, MissionCompleted);
    hero.SetName("Changed");

    // Writes stop after 1000 bytes, as on a full disk.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved = SavePlayer(folder, hero);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(saved);
    EXPECT_EQ(test::ReadFile(PlayerFilePath(folder, 2)), before);
    const std::optional<TPlayerRecord> back = LoadPlayer(folder, 2);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Name(), "Ann_Lee-2");
    EXPECT_EQ(back->MissionState(3), MissionHidden);
    // Nothing half-written is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator{}), 1);
    // A record without a valid slot is not written at all.
    TPlayerRecord nowhere = hero;
    nowhere.SetSlot(0);
    EXPECT_FALSE(SavePlayer(folder, nowhere));
    // And the next save goes through.
    EXPECT_TRUE(SavePlayer(folder, hero));
    EXPECT_EQ(LoadPlayer(folder, 2)->Name(), "Changed");
}

}  // namespace
}  // namespace orv
