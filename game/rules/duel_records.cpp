/*
 * Turns a duel into fixed-size byte records and back, for saves, compact copies, autosaves and
 * online play. The duel records share the player and slot blocks and add their own fields at fixed
 * offsets. Their loaders check the size, fill a copy of the duel, validate it with DuelRecordError
 * and only then assign it, so a rejected record leaves the caller's duel as it was. The autosave
 * places records at a fixed stride and finds the last one from the file size. For online play,
 * MirrorDuel swaps the sides so that a start record describes its receiver as player 0.
 */
#include "game/rules/duel_records.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "engine/core/exceptions.h"
#include "engine/core/files.h"
#include "engine/core/log.h"

namespace orv {
namespace {

// Player record offsets.
constexpr size_t OffBooks = 0, OffCosts = 45, OffTopIndex = 90, OffPlayable = 95, OffUsed = 140,
                 OffPowers = 164, OffGrowth = 184, OffEnchantCount = 189, OffEnchantments = 190,
                 OffController = 196, OffAvatar = 200, OffName = 204;

// Lowest byte first on every machine: 300 (0x12C) becomes 2C 01 00 00. Working byte by byte also
// allows unaligned offsets such as 553.
void Put32(uint8_t* out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t Get32(const uint8_t* in) {
    return static_cast<uint32_t>(in[0]) | static_cast<uint32_t>(in[1]) << 8 |
           static_cast<uint32_t>(in[2]) << 16 | static_cast<uint32_t>(in[3]) << 24;
}
void PutName(uint8_t* out, const TShortString<23>& name) {
    out[0] = name.Length > 23 ? 23 : name.Length;
    std::memcpy(out + 1, name.Chars, 23);
}
// Keeps the length byte as read, even above 23. DuelRecordError rejects such a name, so validation
// has to follow before the duel is used.
void GetName(const uint8_t* in, TShortString<23>& name) {
    name.Length = in[0];
    std::memcpy(name.Chars, in + 1, 23);
}

void CheckSize(size_t size, size_t expected, const char* what) {
    if (size != expected)
        throw EError(std::string("Bad ") + what + " size: " + std::to_string(size) + " (expected " +
                     std::to_string(expected) + ")");
}

void CheckSound(const TDuel& d) {
    std::string error = DuelRecordError(d);
    if (!error.empty()) throw EError("Damaged duel record: " + error);
}

// Reads the fields of a save or compact record that follow the two blocks.
void ReadTail(TDuel& d, uint32_t curPlayer, const uint8_t* tail) {
    // Tested while still 32 bits wide: narrowed first, 256 would turn into 0 and pass as player 0.
    if (curPlayer > 1)
        throw EError("Damaged duel record: player to move " + std::to_string(curPlayer));
    d.CurPlayer = static_cast<uint8_t>(curPlayer);
    d.Seed = Get32(tail);
    d.VitalSlots = Get32(tail + 4);
    d.Winner = static_cast<int32_t>(Get32(tail + 8));
    d.HeroFlags = Get32(tail + 12);
}

}  // namespace

// Books count from 1 in memory and from 0 in the record. The memset gives bytes that no field
// covers a fixed value.
void WritePlayerRecord(const TDuelPlayer& p, uint8_t* out) {
    std::memset(out, 0, PlayerRecordSize);
    for (int b = 1; b <= BookCount; ++b)
        for (int i = 0; i < BookSize; ++i) {
            size_t k = (b - 1) * BookSize + i;
            out[OffBooks + k] = p.Books[b][i];
            out[OffCosts + k] = p.Costs[b][i];
            out[OffPlayable + k] = p.Playable[b][i] ? 1 : 0;
        }
    for (int b = 1; b <= BookCount; ++b) {
        out[OffTopIndex + b - 1] = static_cast<uint8_t>(p.TopIndex[b]);
        Put32(out + OffPowers + 4 * (b - 1), static_cast<uint32_t>(p.Powers[b]));
        out[OffGrowth + b - 1] = p.Growth[b];
    }
    std::memcpy(out + OffUsed, p.UsedCards, sizeof p.UsedCards);
    out[OffEnchantCount] = p.EnchantCount;
    for (int i = 1; i <= EnchantmentRoom; ++i)
        out[OffEnchantments + i - 1] = p.Enchantments[i];
    Put32(out + OffController, static_cast<uint32_t>(p.Controller));
    Put32(out + OffAvatar, static_cast<uint32_t>(p.Avatar));
    PutName(out + OffName, p.PlayerName);
}

void ReadPlayerRecord(const uint8_t* in, TDuelPlayer& p) {
    // Starts from a default player, so the index 0 entries and anything the record does not hold
    // carry nothing over from the old p.
    p = TDuelPlayer{};
    for (int b = 1; b <= BookCount; ++b)
        for (int i = 0; i < BookSize; ++i) {
            size_t k = (b - 1) * BookSize + i;
            p.Books[b][i] = in[OffBooks + k];
            p.Costs[b][i] = in[OffCosts + k];
            p.Playable[b][i] = in[OffPlayable + k] ? 1 : 0;
        }
    for (int b = 1; b <= BookCount; ++b) {
        p.TopIndex[b] = static_cast<int8_t>(in[OffTopIndex + b - 1]);
        p.Powers[b] = static_cast<int32_t>(Get32(in + OffPowers + 4 * (b - 1)));
        p.Growth[b] = in[OffGrowth + b - 1];
    }
    std::memcpy(p.UsedCards, in + OffUsed, sizeof p.UsedCards);
    p.EnchantCount = in[OffEnchantCount];
    for (int i = 1; i <= EnchantmentRoom; ++i)
        p.Enchantments[i] = in[OffEnchantments + i - 1];
    p.Controller = static_cast<int32_t>(Get32(in + OffController));
    p.Avatar = static_cast<int32_t>(Get32(in + OffAvatar));
    GetName(in + OffName, p.PlayerName);
}

// Eight bytes a slot, slot 1 at offset 0 and slot 12 at 88. Signed values go out as their low
// byte: an Attack of -2 is stored as 254, and ReadSlotsBlock casts it back to -2.
void WriteSlotsBlock(const TDuel& d, uint8_t* out) {
    for (int s = 1; s <= SlotCount; ++s) {
        const TSlot& slot = d.Slots[s];
        uint8_t* o = out + 8 * (s - 1);
        o[0] = slot.State;
        o[1] = slot.Owner;
        o[2] = slot.Card;
        o[3] = static_cast<uint8_t>(slot.Attack);
        o[4] = static_cast<uint8_t>(slot.BaseAttack);
        o[5] = static_cast<uint8_t>(slot.HP);
        o[6] = static_cast<uint8_t>(slot.MaxHP);
        o[7] = slot.Control;
    }
}

// Does not reset its target, unlike ReadPlayerRecord: it assigns just the eight stored fields.
// Ranges are left to DuelRecordError.
void ReadSlotsBlock(const uint8_t* in, TDuel& d) {
    for (int s = 1; s <= SlotCount; ++s) {
        TSlot& slot = d.Slots[s];
        const uint8_t* i = in + 8 * (s - 1);
        slot.State = i[0];
        slot.Owner = i[1];
        slot.Card = i[2];
        slot.Attack = static_cast<int8_t>(i[3]);
        slot.BaseAttack = static_cast<int8_t>(i[4]);
        slot.HP = static_cast<int8_t>(i[5]);
        slot.MaxHP = static_cast<int8_t>(i[6]);
        slot.Control = i[7];
    }
}

// Returns the first problem found, or an empty string when the duel passes. A card's range is
// tested before Info is asked about it. The book a card belongs to comes from d's own catalogue,
// so the right one must be selected before the call.
std::string DuelRecordError(const TDuel& d) {
    if (d.CurPlayer > 1) return "player to move " + std::to_string(d.CurPlayer);
    if (d.Winner < -1 || d.Winner > 1) return "winner " + std::to_string(d.Winner);
    for (int pl = 0; pl < 2; ++pl) {
        const TDuelPlayer& p = d.Players[pl];
        std::string who = "player " + std::to_string(pl) + ": ";
        for (int b = 1; b <= BookCount; ++b) {
            if (p.TopIndex[b] < -1 || p.TopIndex[b] >= BookSize)
                return who + "visible part of book " + std::to_string(b);
            // Powers grow every turn: a power near the end of its range would overflow.
            if (p.Powers[b] < -RecordPowerLimit || p.Powers[b] > RecordPowerLimit)
                return who + "power " + std::to_string(p.Powers[b]) + " of book " +
                       std::to_string(b);
            for (int i = 0; i < BookSize; ++i) {
                const int card = p.Books[b][i];
                if (card > LastCardId) return who + "card " + std::to_string(card);
                // A card in a book not its own would be offered as a move that
                // the rules then refuse.
                if (card && d.Info(card).Book != b)
                    return who + "card " + std::to_string(card) + " in book " + std::to_string(b) +
                           " position " + std::to_string(i);
            }
        }
        // Has to come before the loop, which uses the count as its bound into Enchantments.
        if (p.EnchantCount > EnchantmentRoom)
            return who + "enchantment count " + std::to_string(p.EnchantCount);
        for (int i = 1; i <= p.EnchantCount; ++i)
            if (p.Enchantments[i] < 1 || p.Enchantments[i] > LastCardId)
                return who + "enchantment " + std::to_string(p.Enchantments[i]);
        if (p.Controller < RemoteController || p.Controller > MaxComputerLevel)
            return who + "controller " + std::to_string(p.Controller);
        if (p.PlayerName.Length > 23) return who + "name length";
    }
    for (int s = 1; s <= SlotCount; ++s) {
        const TSlot& slot = d.Slots[s];
        if (slot.State > ssReady) return "slot " + std::to_string(s) + " state";
        if (!slot.Occupied()) continue;
        if (slot.Owner > 1) return "slot " + std::to_string(s) + " owner";
        if (slot.Card > LastCardId) return "slot " + std::to_string(s) + " card";
    }
    return "";
}

// ---------------------------------------------------------------------------
// Save and compact records

std::array<uint8_t, SaveRecordSize> BuildSaveRecord(const TDuel& d) {
    // The offsets follow from the block sizes: 4 for the magic plus 2 * 228 for the players is
    // 460, and 12 slots of 8 bytes lead to 556, where five 32-bit fields begin.
    std::array<uint8_t, SaveRecordSize> r{};
    Put32(&r[0], SaveRecordMagic);
    WritePlayerRecord(d.Players[0], &r[4]);
    WritePlayerRecord(d.Players[1], &r[4 + PlayerRecordSize]);
    WriteSlotsBlock(d, &r[460]);
    Put32(&r[556], d.CurPlayer);
    Put32(&r[560], d.Seed);
    Put32(&r[564], d.VitalSlots);
    Put32(&r[568], static_cast<uint32_t>(d.Winner));
    Put32(&r[572], d.HeroFlags);
    return r;
}

void ParseSaveRecord(const uint8_t* data, size_t size, TDuel& d) {
    CheckSize(size, SaveRecordSize, "save record");
    if (Get32(data) != SaveRecordMagic) throw EError("Not a duel record");
    // The copy keeps d intact if a check throws, and it brings along the duel's other fields,
    // which the record does not store.
    TDuel next = d;
    ReadPlayerRecord(data + 4, next.Players[0]);
    ReadPlayerRecord(data + 4 + PlayerRecordSize, next.Players[1]);
    ReadSlotsBlock(data + 460, next);
    ReadTail(next, Get32(data + 556), data + 560);
    CheckSound(next);
    d = next;
}

std::array<uint8_t, CompactRecordSize> StoreCompact(const TDuel& d) {
    // There is no magic and CurPlayer takes one byte instead of four, so the later fields sit 4 +
    // 3 = 7 bytes earlier than in a save record: Seed is at 553, not 560.
    std::array<uint8_t, CompactRecordSize> r{};
    WritePlayerRecord(d.Players[0], &r[0]);
    WritePlayerRecord(d.Players[1], &r[PlayerRecordSize]);
    WriteSlotsBlock(d, &r[456]);
    r[552] = d.CurPlayer;
    Put32(&r[553], d.Seed);
    Put32(&r[557], d.VitalSlots);
    Put32(&r[561], static_cast<uint32_t>(d.Winner));
    Put32(&r[565], d.HeroFlags);
    return r;
}

void LoadCompact(const uint8_t* data, size_t size, TDuel& d) {
    CheckSize(size, CompactRecordSize, "compact record");
    TDuel next = d;
    ReadPlayerRecord(data, next.Players[0]);
    ReadPlayerRecord(data + PlayerRecordSize, next.Players[1]);
    ReadSlotsBlock(data + 456, next);
    ReadTail(next, data[552], data + 553);
    CheckSound(next);
    d = next;
}

// ---------------------------------------------------------------------------
// Files

bool SaveRecord(const TDuel& d, const std::string& path, int64_t offset) {
    try {
        if (offset < 0) throw EError("Negative offset");
        std::string resolved = ResolvePath(path);
        // Update mode comes first because w+b empties the file, which would lose the records at
        // other offsets. The fallback is there to create a missing file.
        FILE* f = std::fopen(resolved.c_str(), "r+b");
        if (!f) f = std::fopen(resolved.c_str(), "w+b");
        if (!f) throw EError("Cannot open " + path);
        auto record = BuildSaveRecord(d);
        bool ok = fseeko(f, offset, SEEK_SET) == 0 &&
                  std::fwrite(record.data(), 1, record.size(), f) == record.size();
        // fclose stands first so that it runs even after a failed write. It also flushes, so a
        // write error may show up only here.
        ok = std::fclose(f) == 0 && ok;
        if (!ok) throw EError("Cannot write " + path);
        return true;
    } catch (const std::exception& e) {
        LogLine("Error during saving: " + std::string(e.what()));
        return false;
    }
}

bool LoadRecord(TDuel& d, const std::string& path, int64_t offset) {
    try {
        if (offset < 0) throw EError("Negative offset");
        std::string resolved = ResolvePath(path);
        FILE* f = std::fopen(resolved.c_str(), "rb");
        if (!f) throw EError("Cannot open " + path);
        std::array<uint8_t, SaveRecordSize> record{};
        size_t got = 0;
        if (fseeko(f, offset, SEEK_SET) == 0) got = std::fread(record.data(), 1, record.size(), f);
        std::fclose(f);
        // Finding no record at this offset is an ordinary answer and is not logged. Data that has
        // the magic but ends early counts as damage and reaches the log through the throw below.
        if (got < 4 || Get32(record.data()) != SaveRecordMagic) return false;
        if (got != SaveRecordSize)
            throw EError("Duel record cut short at offset " + std::to_string(offset));
        ParseSaveRecord(record.data(), record.size(), d);
        return true;
    } catch (const std::exception& e) {
        LogLine("Error during loading: " + std::string(e.what()));
        return false;
    }
}

// Index 0 deletes the old file first. SaveRecord does not shorten a file, and RecordCount and
// TakeBack go by its size, so the records of a longer earlier duel would still be counted.
bool TAutosave::SaveBeforeMove(const TDuel& d, int index) {
    if (index < 0) return false;
    std::string resolved = ResolvePath(path_);
    if (index == 0) std::remove(resolved.c_str());
    return SaveRecord(d, path_, index * AutosaveStride);
}

int TAutosave::RecordCount() const {
    int64_t size = FileSize64(path_);
    if (size <= 0) return 0;
    // A part stride counts as one more record. Two whole strides and a part give 3, and a file
    // that TakeBack cut to one byte under two strides gives 1 + 1 = 2.
    return static_cast<int>(size / AutosaveStride) + (size % AutosaveStride ? 1 : 0);
}

// Restores the last record and returns its index, or -1 when nothing was loaded. Repeated calls
// step back one record at a time. Record 0 is not cut off, so further calls return to it.
int TAutosave::TakeBack(TDuel& d) {
    int64_t size = FileSize64(path_);
    if (size < 0) return -1;
    int64_t c = size / AutosaveStride;
    if (!LoadRecord(d, path_, c * AutosaveStride)) return -1;
    if (c > 0) {
        // One byte less than c strides makes the next call's division give c - 1. At exactly c
        // strides it would give c again, where no record is left. A failed cut is only logged,
        // since d is already restored.
        std::error_code ec;
        std::filesystem::resize_file(ResolvePath(path_),
                                     static_cast<uintmax_t>(c * AutosaveStride - 1), ec);
        if (ec) LogLine("Error during saving: " + ec.message());
    }
    return static_cast<int>(c);
}

// ---------------------------------------------------------------------------
// Online duels

int MirrorSlot(int slot) {
    if (slot >= 1 && slot <= 6) return slot + 6;
    if (slot >= 7 && slot <= 12) return slot - 6;
    return slot;
}

// Players and slots trade places, then the stored player numbers and side bits are changed to
// match. A second call undoes the first, given owners and CurPlayer of 0 or 1.
void MirrorDuel(TDuel& d) {
    std::swap(d.Players[0], d.Players[1]);
    for (int s = 1; s <= 6; ++s)
        std::swap(d.Slots[s], d.Slots[s + 6]);
    for (int s = 1; s <= SlotCount; ++s) {
        TSlot& slot = d.Slots[s];
        if (!slot.Occupied()) continue;
        slot.Owner = static_cast<uint8_t>(1 - (slot.Owner & 1));
        // Bit 0 is treated as a player number only while bit 1 is set: 2 and 3 turn into each
        // other, 0 and 1 stay.
        if (slot.Control & 2) slot.Control ^= 1;
    }
    // Bits 8..13 (player 0's slots 1..6) trade places with bits 0..5.
    uint32_t v = d.VitalSlots;
    // Example: 0x0201 becomes 0x0102. Bits outside the two groups of six keep their place.
    d.VitalSlots = (v & ~0x3F3Fu) | ((v >> 8) & 0x3F) | ((v & 0x3F) << 8);
    d.HeroFlags = (d.HeroFlags >> 16) | (d.HeroFlags << 16);
    d.CurPlayer = static_cast<uint8_t>(1 - d.CurPlayer);
    if (d.Winner >= 0) d.Winner = 1 - d.Winner;
}

// The receiver is described as player 0, so for receiver 1 a copy is mirrored. Of the other player
// only powers, growth, name and avatar are written; its books are left out.
std::array<uint8_t, StartRecordSize> BuildStartRecord(const TDuel& source, int receiver) {
    TDuel d = source;
    if (receiver == 1) MirrorDuel(d);
    std::array<uint8_t, StartRecordSize> r{};
    WritePlayerRecord(d.Players[0], &r[0]);
    const TDuelPlayer& other = d.Players[1];
    for (int b = 1; b <= BookCount; ++b) {
        Put32(&r[228 + 4 * (b - 1)], static_cast<uint32_t>(other.Powers[b]));
        r[248 + b - 1] = other.Growth[b];
    }
    WriteSlotsBlock(d, &r[253]);
    r[349] = d.CurPlayer;
    Put32(&r[350], d.Seed);
    Put32(&r[354], d.VitalSlots);
    Put32(&r[358], static_cast<uint32_t>(d.Winner));
    Put32(&r[362], d.HeroFlags);
    PutName(&r[366], other.PlayerName);
    Put32(&r[390], static_cast<uint32_t>(other.Avatar));
    return r;
}

bool LoadStartRecord(TDuel& d, const uint8_t* data, size_t size, int& localPlayer) {
    try {
        CheckSize(size, StartRecordSize, "start record");
        TDuel next = d;
        ReadPlayerRecord(data, next.Players[0]);
        TDuelPlayer& other = next.Players[1];
        other = TDuelPlayer{};
        for (int b = 1; b <= BookCount; ++b) {
            other.Powers[b] = static_cast<int32_t>(Get32(data + 228 + 4 * (b - 1)));
            other.Growth[b] = data[248 + b - 1];
        }
        ReadSlotsBlock(data + 253, next);
        if (data[349] > 1)
            throw EError("Damaged start record: player to move " + std::to_string(data[349]));
        next.CurPlayer = data[349];
        next.Seed = Get32(data + 350);
        next.VitalSlots = Get32(data + 354);
        next.Winner = static_cast<int32_t>(Get32(data + 358));
        next.HeroFlags = Get32(data + 362);
        GetName(data + 366, other.PlayerName);
        other.Avatar = static_cast<int32_t>(Get32(data + 390));
        // Checked against the catalogue the online duel plays with.
        next.UseCompiledCatalogue(true);
        CheckSound(next);
        int local = 0;
        // The player to move ends up as player 0 on either side. Example: player 0 moves and the
        // receiver is 1, so BuildStartRecord mirrors and stores CurPlayer 1; mirroring again here
        // makes the receiver player 1, with player 0 to move.
        if (next.CurPlayer == 1) {
            MirrorDuel(next);
            local = 1;
        }
        int remote = 1 - local;
        next.Players[local].Controller = HumanController;
        next.Players[remote].Controller = RemoteController;
        for (int b = 1; b <= BookCount; ++b)
            next.Players[remote].TopIndex[b] = 4;
        next.TurnCount = 0;
        // These came with the copy of the caller's duel, not from the record, and belong to the
        // earlier position.
        next.Triggers = TTriggerQueue{};
        next.Node = TSearchLinks{};
        if (next.CurPlayer == local) {
            next.UpdateCosts();
            next.UpdatePlayable();
        }
        // Both outputs are set only here, so a failed load changes neither.
        d = next;
        localPlayer = local;
        return true;
    } catch (const std::exception& e) {
        LogLine("Error during loading: " + std::string(e.what()));
        return false;
    }
}

std::array<uint8_t, TurnDataSize> EncodeTurnData(const TTurnData& t) {
    std::array<uint8_t, TurnDataSize> r{};
    Put32(&r[0], static_cast<uint32_t>(t.Card));
    Put32(&r[4], static_cast<uint32_t>(t.Slot));
    r[8] = t.Power;
    return r;
}

bool DecodeTurnData(const uint8_t* data, size_t size, TTurnData& t) {
    // Longer data is accepted and only its first bytes are read, unlike the duel records, which
    // need their exact size.
    if (size < TurnDataSize) return false;
    t.Card = static_cast<int32_t>(Get32(data));
    t.Slot = static_cast<int32_t>(Get32(data + 4));
    t.Power = data[8];
    return true;
}

// Needs the duel as it stood before the move, because the cost is taken off here: power 7 and cost
// 3 send 4. A card below 1 gives a default TTurnData.
TTurnData TurnDataForMove(const TDuel& before, int card, int slot) {
    TTurnData t;
    if (card < 1) return t;
    const TCardInfo& info = before.Info(card);
    t.Card = card;
    t.Slot = info.Kind == ckCreature || info.Kind == ckBuilding ? slot : 0;
    int book = info.Book >= 1 && info.Book <= BookCount ? info.Book : 0;
    int power = book ? before.Players[before.CurPlayer].Powers[book] -
                           before.CardCost(before.CurPlayer, card)
                     : 0;
    // Clamped to fit one byte: -2 becomes 0 and 300 becomes 255, where a bare cast would give 254
    // and 44.
    t.Power = static_cast<uint8_t>(power < 0 ? 0 : power > 255 ? 255 : power);
    return t;
}

}  // namespace orv
