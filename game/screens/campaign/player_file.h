// The campaign hero's player file: one 4772-byte record per character slot
// ("player" + slot + ".plr" in the saves folder) holding the hero's name, the
// campaign it plays, mission states, owned cards and rewards, the map's scroll
// position and the duel in progress. Written with its checksum and scrambled;
// a file of another size or with a wrong checksum is not loaded. Used by the
// campaign screens and the new-game window (hero list, creating heroes).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace orv {

constexpr size_t PlayerFileSize = 4772;
constexpr int MaxHeroSlots = 6;    // character slots 1..6
constexpr int MaxMissions = 120;   // mission states 1..120
constexpr int MaxOwnedCard = 240;  // owned-card flags 1..240 (the catalogue ends at 146)
constexpr int MaxHeroNameLength = 23;
constexpr int CampaignRewardCount = 18;  // owned-reward flags 1..18 (Rewards[r - 1])
constexpr uint32_t PlayerFileSeed = 0x5A17C0DEu;

// Difficulties chosen when a hero is made; the campaign number follows it.
constexpr int NormalDifficulty = 1;
constexpr int HardDifficulty = 2;

// Mission states (the low 4 bits decide whether a mission may be unlocked).
enum : uint8_t {
    MissionHidden = 0,
    MissionAvailable = 1,
    MissionCompleted = 2,
    MissionRevealed = 32,  // shown on the map, not yet playable
};

// Field offsets of the record.
namespace player_offsets {
constexpr size_t Checksum = 0;
constexpr size_t Slot = 4;
constexpr size_t Name = 8;  // short string: length byte and 23 characters
constexpr size_t Campaign = 32;
constexpr size_t HPBonus = 40;     // working value, recomputed for each duel
constexpr size_t EarnedHP = 44;    // the lasting sum of the missions' "HP+" rewards
constexpr size_t PowerBonus = 48;  // 5 bytes, books 1..5, working values
constexpr size_t MissionStates = 52;  // + m, m = 1..120
constexpr size_t OwnedCards = 172;    // + c, c = 1..240
constexpr size_t OwnedRewards = 412;  // + r, r = 1..18
constexpr size_t ScrollX = 448;
constexpr size_t ScrollY = 452;
constexpr size_t Duel = 672;  // the 569-byte compact duel record
constexpr size_t DuelMission = 4768;
}  // namespace player_offsets

// The record as it is in memory (unscrambled). Reserved bytes are kept as
// they were read. Range errors (ERangeError) for a mission, card, reward or
// book outside its range.
class TPlayerRecord {
public:
    TPlayerRecord() = default;  // all zero

    int32_t Slot() const { return ReadInt(player_offsets::Slot); }
    void SetSlot(int32_t slot) { WriteInt(player_offsets::Slot, slot); }
    std::string Name() const;
    void SetName(const std::string& name);  // cut to 23 characters
    int32_t Campaign() const { return ReadInt(player_offsets::Campaign); }
    void SetCampaign(int32_t n) { WriteInt(player_offsets::Campaign, n); }
    int32_t HPBonus() const { return ReadInt(player_offsets::HPBonus); }
    void SetHPBonus(int32_t v) { WriteInt(player_offsets::HPBonus, v); }
    int32_t EarnedHP() const { return ReadInt(player_offsets::EarnedHP); }
    void SetEarnedHP(int32_t v) { WriteInt(player_offsets::EarnedHP, v); }
    int PowerBonus(int book) const;  // book 1..5
    void SetPowerBonus(int book, int value);

    uint8_t MissionState(int mission) const;  // 1..120
    void SetMissionState(int mission, uint8_t state);
    bool OwnsCard(int card) const;  // 1..240
    void SetOwnsCard(int card, bool owned);
    bool OwnsReward(int reward) const;  // 1..18
    void SetOwnsReward(int reward, bool owned);

    int32_t ScrollX() const { return ReadInt(player_offsets::ScrollX); }
    int32_t ScrollY() const { return ReadInt(player_offsets::ScrollY); }
    void SetScroll(int32_t x, int32_t y);

    // The compact record of the duel in progress and its mission (0 none).
    const uint8_t* DuelRecord() const { return bytes_.data() + player_offsets::Duel; }
    void SetDuelRecord(const uint8_t* record);  // 569 bytes
    int32_t DuelMission() const { return ReadInt(player_offsets::DuelMission); }
    void SetDuelMission(int32_t mission) { WriteInt(player_offsets::DuelMission, mission); }

    const std::array<uint8_t, PlayerFileSize>& Bytes() const { return bytes_; }
    std::array<uint8_t, PlayerFileSize>& MutableBytes() { return bytes_; }
    bool operator==(const TPlayerRecord&) const = default;

private:
    int32_t ReadInt(size_t offset) const;
    void WriteInt(size_t offset, int32_t v);

    std::array<uint8_t, PlayerFileSize> bytes_{};
};

// A new hero: mission 1 available and the five first cards (Firebolt, Wall of
// Ice, Rejuvenation, Gremlin, Acid Fog); difficulty 2 plays the hard campaign,
// any other value the normal one. The slot is set when it is saved.
TPlayerRecord NewHero(const std::string& name, int difficulty);

// The file bytes of a record: checksum filled in (over the record with that
// field 0), then scrambled.
std::array<uint8_t, PlayerFileSize> EncodePlayerFile(const TPlayerRecord& record);
// The record of file bytes, or none for a file of another size or whose
// checksum does not match.
std::optional<TPlayerRecord> DecodePlayerFile(const std::string& bytes);

// Paths and files in a saves folder ("player" + slot + ".plr").
std::string PlayerFilePath(const std::string& folder, int slot);
// The record of slot 1..6, with its slot field set to slot; none when the file
// is missing, unreadable, of the wrong size or damaged (nothing is logged but
// a line for a damaged file).
std::optional<TPlayerRecord> LoadPlayer(const std::string& folder, int slot);
// Writes the record to the file of its slot (the folder is made when
// missing). Never raises: false and a log line on failure.
bool SavePlayer(const std::string& folder, const TPlayerRecord& record);
bool PlayerFileExists(const std::string& folder, int slot);
// The first slot 1..6 without a file, 1 when all are taken.
int FirstFreeHeroSlot(const std::string& folder);

// The same in the program's saves folder (SavesFolder).
std::optional<TPlayerRecord> LoadPlayer(int slot);
bool SavePlayer(const TPlayerRecord& record);

}  // namespace orv
