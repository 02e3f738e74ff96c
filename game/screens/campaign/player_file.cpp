/*
 * Keeps a campaign hero as one fixed-size byte array and moves it to and from disk. The accessors
 * read and write fields at fixed offsets in that array, so the in-memory record and the
 * unscrambled file share one layout. SavePlayer takes the slot from the record, encodes a copy and
 * writes it. LoadPlayer reads the bytes, has DecodePlayerFile unscramble and check them, then
 * stamps the slot. Failures inside their try blocks become a log line and an empty or false
 * result.
 */
#include "game/screens/campaign/player_file.h"

#include <algorithm>
#include <cstring>

#include "engine/core/exceptions.h"
#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/core/text_utils.h"
#include "game/rules/duel_records.h"
#include "game/startup/globals.h"

namespace orv {
namespace {

// Both ends are allowed. The numbered lists lie back to back, so an id of 0 would hit a neighbour:
// card 0 would be byte 172 + 0, which is the state of mission 120 (52 + 120).
void CheckRange(int value, int low, int high, const char* what) {
    if (value < low || value > high)
        throw ERangeError(std::string("Player file: ") + what + " out of range: " +
                          std::to_string(value));
}

// The five cards every new hero starts with.
constexpr int FirstCards[] = {127, 125, 53, 96, 124};

}  // namespace

int32_t TPlayerRecord::ReadInt(size_t offset) const {
    uint32_t v = 0;
    // Builds the value from the highest byte down, so the file is little-endian on every machine:
    // bytes 2C 01 00 00 give 300.
    for (int i = 3; i >= 0; --i) v = (v << 8) | bytes_[offset + i];
    return static_cast<int32_t>(v);
}

void TPlayerRecord::WriteInt(size_t offset, int32_t value) {
    uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) bytes_[offset + i] = static_cast<uint8_t>(v >> (8 * i));
}

std::string TPlayerRecord::Name() const {
    // The length byte is limited here too, because a value above 23 would read on into the
    // campaign number at offset 32 (8 + 1 + 23).
    const size_t length = std::min<size_t>(bytes_[player_offsets::Name], MaxHeroNameLength);
    return std::string(reinterpret_cast<const char*>(bytes_.data() + player_offsets::Name + 1),
                       length);
}

void TPlayerRecord::SetName(const std::string& name) {
    const size_t length = std::min<size_t>(name.size(), MaxHeroNameLength);
    bytes_[player_offsets::Name] = static_cast<uint8_t>(length);
    // Writes all 23 places and zeroes the unused ones, so a shorter name leaves nothing of the old
    // one in the bytes that are compared and checksummed.
    for (size_t i = 0; i < MaxHeroNameLength; ++i)
        bytes_[player_offsets::Name + 1 + i] = i < length ? static_cast<uint8_t>(name[i]) : 0;
}

int TPlayerRecord::PowerBonus(int book) const {
    CheckRange(book, 1, 5, "book");
    return bytes_[player_offsets::PowerBonus + book - 1];
}

void TPlayerRecord::SetPowerBonus(int book, int value) {
    CheckRange(book, 1, 5, "book");
    // One byte holds a bonus, so 300 is stored as 255 and -3 as 0 instead of wrapping round.
    bytes_[player_offsets::PowerBonus + book - 1] = static_cast<uint8_t>(std::clamp(value, 0, 255));
}

uint8_t TPlayerRecord::MissionState(int mission) const {
    CheckRange(mission, 1, MaxMissions, "mission");
    return bytes_[player_offsets::MissionStates + mission];
}

void TPlayerRecord::SetMissionState(int mission, uint8_t state) {
    CheckRange(mission, 1, MaxMissions, "mission");
    bytes_[player_offsets::MissionStates + mission] = state;
}

bool TPlayerRecord::OwnsCard(int card) const {
    CheckRange(card, 1, MaxOwnedCard, "card");
    return bytes_[player_offsets::OwnedCards + card] != 0;
}

void TPlayerRecord::SetOwnsCard(int card, bool owned) {
    CheckRange(card, 1, MaxOwnedCard, "card");
    bytes_[player_offsets::OwnedCards + card] = owned ? 1 : 0;
}

bool TPlayerRecord::OwnsReward(int reward) const {
    CheckRange(reward, 1, CampaignRewardCount, "reward");
    return bytes_[player_offsets::OwnedRewards + reward] != 0;
}

void TPlayerRecord::SetOwnsReward(int reward, bool owned) {
    CheckRange(reward, 1, CampaignRewardCount, "reward");
    bytes_[player_offsets::OwnedRewards + reward] = owned ? 1 : 0;
}

void TPlayerRecord::SetScroll(int32_t x, int32_t y) {
    WriteInt(player_offsets::ScrollX, x);
    WriteInt(player_offsets::ScrollY, y);
}

void TPlayerRecord::SetDuelRecord(const uint8_t* record) {
    // The caller must supply a full CompactRecordSize bytes, from a buffer that does not overlap
    // this record.
    std::memcpy(bytes_.data() + player_offsets::Duel, record, CompactRecordSize);
}

TPlayerRecord NewHero(const std::string& name, int difficulty) {
    // The slot stays 0, which SavePlayer refuses, so SetSlot must be called before the hero is
    // saved.
    TPlayerRecord r;
    r.SetName(name);
    r.SetCampaign(difficulty == HardDifficulty ? HardDifficulty : NormalDifficulty);
    r.SetMissionState(1, MissionAvailable);
    for (int card : FirstCards) r.SetOwnsCard(card, true);
    return r;
}

std::array<uint8_t, PlayerFileSize> EncodePlayerFile(const TPlayerRecord& record) {
    std::array<uint8_t, PlayerFileSize> out = record.Bytes();
    // The checksum field must be 0 while summing, as DecodePlayerFile does the same. Summing comes
    // before scrambling, because the check is made on unscrambled bytes.
    std::fill_n(out.begin() + player_offsets::Checksum, 4, 0);
    const uint32_t sum = Checksum(out.data(), out.size());
    for (int i = 0; i < 4; ++i) out[player_offsets::Checksum + i] = static_cast<uint8_t>(sum >> (8 * i));
    ScrambleBuffer(out.data(), out.size(), PlayerFileSeed);
    return out;
}

std::optional<TPlayerRecord> DecodePlayerFile(const std::string& bytes) {
    if (bytes.size() != PlayerFileSize) return std::nullopt;
    TPlayerRecord record;
    auto& raw = record.MutableBytes();
    std::memcpy(raw.data(), bytes.data(), PlayerFileSize);
    // The same call with the same seed as in EncodePlayerFile undoes the scrambling, so both must
    // change together.
    ScrambleBuffer(raw.data(), raw.size(), PlayerFileSeed);
    uint32_t stored = 0;
    for (int i = 3; i >= 0; --i) stored = (stored << 8) | raw[player_offsets::Checksum + i];
    // Clears the field in a copy, so the record returned keeps the checksum it was read with;
    // operator== compares those bytes as well.
    std::array<uint8_t, PlayerFileSize> check = raw;
    std::fill_n(check.begin() + player_offsets::Checksum, 4, 0);
    if (Checksum(check.data(), check.size()) != stored) return std::nullopt;
    return record;
}

std::string PlayerFilePath(const std::string& folder, int slot) {
    return JoinPath(folder, "player" + std::to_string(slot) + ".plr");
}

std::optional<TPlayerRecord> LoadPlayer(const std::string& folder, int slot) {
    if (slot < 1 || slot > MaxHeroSlots) return std::nullopt;
    const std::string path = PlayerFilePath(folder, slot);
    if (!FileExists(path)) return std::nullopt;
    try {
        std::optional<TPlayerRecord> record = DecodePlayerFile(ReadWholeFile(path));
        if (!record) {
            LogLine("Player file " + path + " is damaged; not loaded");
            return std::nullopt;
        }
        // The file name decides the slot, not the stored field: a file copied from player2.plr to
        // player5.plr loads as slot 5 and is saved back there.
        record->SetSlot(slot);
        return record;
    } catch (const std::exception& e) {
        LogLine("Player file " + path + " not loaded: " + ExceptionMessage(e));
        return std::nullopt;
    }
}

bool SavePlayer(const std::string& folder, const TPlayerRecord& record) {
    const int slot = record.Slot();
    try {
        // Thrown inside the try, so a bad slot is logged and reported as false like a failed
        // write.
        if (slot < 1 || slot > MaxHeroSlots)
            throw ERangeError("character slot out of range: " + std::to_string(slot));
        if (!folder.empty()) MakeDirectories(folder);
        const auto bytes = EncodePlayerFile(record);
        WriteFileAtomic(PlayerFilePath(folder, slot),
                        std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        return true;
    } catch (const std::exception& e) {
        LogLineAlways("Error saving player file " + std::to_string(slot) + ": " +
                      ExceptionMessage(e));
        return false;
    }
}

bool PlayerFileExists(const std::string& folder, int slot) {
    return FileExists(PlayerFilePath(folder, slot));
}

int FirstFreeHeroSlot(const std::string& folder) {
    // Only the existence of a file counts, so a damaged one still keeps its slot taken.
    for (int slot = 1; slot <= MaxHeroSlots; ++slot)
        if (!PlayerFileExists(folder, slot)) return slot;
    // Slot 1 is occupied in this case, and saving there replaces its hero; PlayerFileExists tells
    // the two meanings of 1 apart.
    return 1;
}

std::optional<TPlayerRecord> LoadPlayer(int slot) {
    return LoadPlayer(SavesFolder, slot);
}

bool SavePlayer(const TPlayerRecord& record) {
    return SavePlayer(SavesFolder, record);
}

}  // namespace orv
