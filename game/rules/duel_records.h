// The binary records of a duel: the 576-byte save record (autosave file), the
// 569-byte compact record (campaign player file), the 394-byte network start
// record sent by the lobby server, and the turn data of one online move. Each
// is written and read field by field at fixed offsets, little-endian.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/rules/duel.h"

namespace orv {

constexpr size_t PlayerRecordSize = 228;
constexpr size_t SlotsBlockSize = 96;
constexpr size_t SaveRecordSize = 576;
constexpr size_t CompactRecordSize = 569;
constexpr size_t StartRecordSize = 394;
constexpr size_t TurnDataSize = 9;
constexpr uint32_t SaveRecordMagic = 1000;
constexpr int64_t AutosaveStride = 768;

// Player and slots blocks.
void WritePlayerRecord(const TDuelPlayer& p, uint8_t* out);  // 228 bytes
void ReadPlayerRecord(const uint8_t* in, TDuelPlayer& p);
void WriteSlotsBlock(const TDuel& d, uint8_t* out);  // 96 bytes
void ReadSlotsBlock(const uint8_t* in, TDuel& d);

// Save record (magic 1000 first).
std::array<uint8_t, SaveRecordSize> BuildSaveRecord(const TDuel& d);
// EError for a wrong size, magic or a damaged content; the duel is unchanged then.
void ParseSaveRecord(const uint8_t* data, size_t size, TDuel& d);

// Compact record of the campaign player file.
std::array<uint8_t, CompactRecordSize> StoreCompact(const TDuel& d);
void LoadCompact(const uint8_t* data, size_t size, TDuel& d);  // EError as above

// Why a duel read from outside cannot be played (an id, index, count or power
// out of its range, a card in a book not its own); empty when it is sound.
std::string DuelRecordError(const TDuel& d);
// The largest power, either way, a record may hold (duels reach a few hundred).
constexpr int32_t RecordPowerLimit = 1000000;

// Writes the save record at offset, creating the file or keeping its other
// bytes. Never raises: logs "Error during saving: " + message and returns false.
bool SaveRecord(const TDuel& d, const std::string& path, int64_t offset);
// Loads the record at offset when its magic is 1000; false otherwise, the duel
// unchanged. Never raises: logs "Error during loading: " + message. Keeps the
// fields the record lacks (TurnCount, trigger queue, search links).
bool LoadRecord(TDuel& d, const std::string& path, int64_t offset);

// The autosave file: record i of the current duel at offset i * 768.
class TAutosave {
public:
    explicit TAutosave(std::string path) : path_(std::move(path)) {}
    const std::string& Path() const { return path_; }
    // Before move `index` (0 = the first of a duel, which deletes an old file).
    bool SaveBeforeMove(const TDuel& d, int index);
    // Takes back the last move: loads the record before it and cuts the file.
    // Returns the index the next move saves at, or -1 when nothing was loaded.
    int TakeBack(TDuel& d);
    // Number of records in the file (size div 768, + 1 for a partial last one).
    int RecordCount() const;

private:
    std::string path_;
};

// The start record as the lobby server sends it to `receiver`, who is player 0
// in it: the duel mirrored for receiver 1 (its CurPlayer is then 1 when player
// 0 moves first). Player 1's books are not sent.
std::array<uint8_t, StartRecordSize> BuildStartRecord(const TDuel& d, int receiver);
// Loads a start record: player 1 keeps only powers, growth, name and portrait.
// A record with CurPlayer 1 is mirrored back, so that both peers play in the
// orientation the server dealt (player 0 moves first); localPlayer tells which
// player this computer is. Sets the compiled catalogue and marks the other
// player remote with TopIndex 4 in its books. False (duel unchanged, logged)
// for a record of the wrong size or a damaged one.
bool LoadStartRecord(TDuel& d, const uint8_t* data, size_t size, int& localPlayer);

// The duel seen from the other side: players, slot halves, vital slots,
// hero halves, CurPlayer and Winner swapped.
void MirrorDuel(TDuel& d);
int MirrorSlot(int slot);  // 1..6 <-> 7..12, others unchanged

// One online move: card (-1 pass), slot (0 for cards without one), and the
// mover's displayed power in the card's book after paying (0 for a pass).
struct TTurnData {
    int32_t Card = SkipCard;
    int32_t Slot = 0;
    uint8_t Power = 0;
    bool operator==(const TTurnData&) const = default;
};
std::array<uint8_t, TurnDataSize> EncodeTurnData(const TTurnData& t);
// False when fewer than 9 bytes are given.
bool DecodeTurnData(const uint8_t* data, size_t size, TTurnData& t);
// The turn data of a move CurPlayer is about to make, read from the duel
// before the move: the power left in the card's book once its cost is paid.
TTurnData TurnDataForMove(const TDuel& before, int card, int slot);

}  // namespace orv
