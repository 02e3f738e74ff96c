/*
 * Packs the lobby's structures into byte records of fixed layout and unpacks them, using two
 * primitives: 32-bit integers with the low byte first, and strings with a length byte in front.
 * Each encoder and its decoder share offsets and widths, so a change to one must be made in both.
 * The decoders get a bare pointer and no length, so the caller must first make sure that the whole
 * record is there. Only the login record is scrambled and carries markers, and only its decoder
 * can report failure.
 */
#include "game/lobby/protocol_records.h"

#include <cstring>

namespace orv {
namespace {

// Player info offsets.
constexpr size_t PiId = 0, PiLogin = 4, PiPortrait = 20, PiEmail = 24, PiFullName = 56, PiAge = 88,
                 PiLocation = 93, PiAbout = 125, PiSecond = 197, PiLevel = 201;
// Profile offsets.
constexpr size_t PrPortrait = 0, PrEmail = 4, PrFullName = 36, PrAge = 68, PrLocation = 72,
                 PrAbout = 104;
// Login record offsets.
constexpr size_t LrMarker = 0, LrProtocol = 1, LrLogin = 2, LrMarker16 = 54, LrBlock = 60,
                 LrLookup = 92, LrVersion = 140;
// New-account record offsets.
constexpr size_t NaLogin = 0, NaPortrait = 20, NaEmail = 25, NaFullName = 57, NaAge = 89,
                 NaLocation = 93, NaBlock = 193;

// Built from single bytes, so the host's byte order does not matter: 01 02 00 00 reads as 513. The
// casts come before the shifts because a byte promoted to int could overflow when shifted by 24.
uint32_t GetU32(const uint8_t* in) {
    return static_cast<uint32_t>(in[0]) | static_cast<uint32_t>(in[1]) << 8 |
           static_cast<uint32_t>(in[2]) << 16 | static_cast<uint32_t>(in[3]) << 24;
}
void PutU32(uint8_t* out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<uint8_t>(v >> (8 * i));
}

// The login record's scrambling sequence: a fixed linear congruential run.
const std::array<uint8_t, LoginRecordSize>& ScrambleSequence() {
    // Built on the first call and then shared, read-only, by later ones.
    static const std::array<uint8_t, LoginRecordSize> sequence = [] {
        std::array<uint8_t, LoginRecordSize> s{};
        // This start value and the constants below are part of the wire format: client and server
        // must produce the same bytes, or the markers will not match after unscrambling.
        uint32_t x = 0x4F52564Eu;
        for (auto& b : s) {
            // Unsigned arithmetic wraps modulo 2^32 by definition, so the run is the same on each
            // platform.
            x = x * 1103515245u + 12345u;
            b = static_cast<uint8_t>(x >> 16);
        }
        return s;
    }();
    return sequence;
}

}  // namespace

// The field takes width + 1 bytes: width 15 at offset 4 fills 4..19, and the next field can start
// at 20. The width must stay below 256 to fit the length byte.
void PutShortString(uint8_t* out, size_t width, const std::string& s) {
    size_t n = s.size() < width ? s.size() : width;
    out[0] = static_cast<uint8_t>(n);
    // Clears the whole text area before the copy, so nothing left in the caller's buffer is sent
    // behind a short string.
    std::memset(out + 1, 0, width);
    std::memcpy(out + 1, s.data(), n);
}

std::string GetShortString(const uint8_t* in, size_t width) {
    // A received length of 200 in a field of width 15 reads 15 bytes and does not reach into the
    // next field.
    size_t n = in[0] < width ? in[0] : width;
    return std::string(reinterpret_cast<const char*>(in + 1), n);
}

void PutInt32(uint8_t* out, int32_t v) {
    // Negative values travel as two's complement: -1 becomes FF FF FF FF, and GetInt32 turns it
    // back into -1.
    PutU32(out, static_cast<uint32_t>(v));
}

int32_t GetInt32(const uint8_t* in) {
    return static_cast<int32_t>(GetU32(in));
}

// Writes each of the 25 bytes (4 + 16 + 4 + 1), so the caller's buffer need not be cleared, only
// be large enough.
void EncodeWirePlayer(const TWirePlayer& p, uint8_t* out) {
    PutInt32(out, p.id);
    PutShortString(out + 4, 15, p.name);
    PutInt32(out + 20, p.level);
    out[24] = p.inDuel ? 1 : 0;
}

TWirePlayer DecodeWirePlayer(const uint8_t* in) {
    TWirePlayer p;
    p.id = GetInt32(in);
    p.name = GetShortString(in + 4, 15);
    p.level = GetInt32(in + 20);
    // Any nonzero byte counts as true, though the encoder writes only 0 or 1.
    p.inDuel = in[24] != 0;
    return p;
}

std::array<uint8_t, PlayerInfoSize> EncodePlayerInfo(const TPlayerInfo& p) {
    // Zeroed first because the fields leave gaps: byte 92, bytes 189..196 and everything from 205
    // on go out as zeros.
    std::array<uint8_t, PlayerInfoSize> r{};
    PutInt32(&r[PiId], p.id);
    PutShortString(&r[PiLogin], 15, p.login);
    PutInt32(&r[PiPortrait], p.portrait);
    PutShortString(&r[PiEmail], 31, p.email);
    PutShortString(&r[PiFullName], 31, p.fullName);
    PutInt32(&r[PiAge], p.age);
    PutShortString(&r[PiLocation], 31, p.location);
    PutShortString(&r[PiAbout], 63, p.about);
    PutInt32(&r[PiSecond], p.secondFigure);
    PutInt32(&r[PiLevel], p.level);
    return r;
}

// Only string lengths are clamped; numbers such as the portrait come through as received, and
// their range is for the caller to judge.
TPlayerInfo DecodePlayerInfo(const uint8_t* in) {
    TPlayerInfo p;
    p.id = GetInt32(in + PiId);
    p.login = GetShortString(in + PiLogin, 15);
    p.portrait = GetInt32(in + PiPortrait);
    p.email = GetShortString(in + PiEmail, 31);
    p.fullName = GetShortString(in + PiFullName, 31);
    p.age = GetInt32(in + PiAge);
    p.location = GetShortString(in + PiLocation, 31);
    p.about = GetShortString(in + PiAbout, 63);
    p.secondFigure = GetInt32(in + PiSecond);
    p.level = GetInt32(in + PiLevel);
    return p;
}

// Unlike the player info, this layout has no gaps: the last string, at 104 with 1 + 63 bytes, ends
// exactly at 168. Widening any field moves all that follow it.
std::array<uint8_t, ProfileSize> EncodeProfile(const TProfile& p) {
    std::array<uint8_t, ProfileSize> r{};
    PutInt32(&r[PrPortrait], p.portrait);
    PutShortString(&r[PrEmail], 31, p.email);
    PutShortString(&r[PrFullName], 31, p.fullName);
    PutInt32(&r[PrAge], p.age);
    PutShortString(&r[PrLocation], 31, p.location);
    PutShortString(&r[PrAbout], 63, p.about);
    return r;
}

TProfile DecodeProfile(const uint8_t* in) {
    TProfile p;
    p.portrait = GetInt32(in + PrPortrait);
    p.email = GetShortString(in + PrEmail, 31);
    p.fullName = GetShortString(in + PrFullName, 31);
    p.age = GetInt32(in + PrAge);
    p.location = GetShortString(in + PrLocation, 31);
    p.about = GetShortString(in + PrAbout, 63);
    return p;
}

// Works in place on exactly LoginRecordSize bytes; a shorter buffer would be overrun.
void ScrambleLoginRecord(uint8_t* record) {
    const auto& s = ScrambleSequence();
    for (size_t i = 0; i < LoginRecordSize; ++i)
        record[i] ^= s[i];
}

std::array<uint8_t, LoginRecordSize> EncodeLoginRecord(const TLoginRecord& r) {
    std::array<uint8_t, LoginRecordSize> out{};
    out[LrMarker] = LoginMarker;
    out[LrProtocol] = ProtocolNumber;
    PutShortString(&out[LrLogin], 15, r.login);
    // A second marker pair, at 54 and 55, lets the decoder test the middle of the record as well
    // as its start.
    out[LrMarker16] = LoginMarker;
    out[LrMarker16 + 1] = 0;
    std::memcpy(&out[LrBlock], r.block.data(), r.block.size());
    std::memcpy(&out[LrLookup], r.lookupDigest.data(), r.lookupDigest.size());
    // One length byte and 9 characters from 140 fill the record to its last byte, 149.
    PutShortString(&out[LrVersion], 9, r.version);
    // Must come last: a field written after this would be garbled by the receiver's unscrambling.
    ScrambleLoginRecord(out.data());
    return out;
}

bool DecodeLoginRecord(const uint8_t* in, TLoginRecord& r) {
    // Works on a copy, so the received bytes stay as they were.
    std::array<uint8_t, LoginRecordSize> plain{};
    std::memcpy(plain.data(), in, LoginRecordSize);
    ScrambleLoginRecord(plain.data());
    // Tested before r is touched, so after a false result r still holds what the caller put there.
    // The version is handed over without being compared.
    if (plain[LrMarker] != LoginMarker || plain[LrProtocol] != ProtocolNumber ||
        plain[LrMarker16] != LoginMarker || plain[LrMarker16 + 1] != 0)
        return false;
    r.login = GetShortString(&plain[LrLogin], 15);
    std::memcpy(r.block.data(), &plain[LrBlock], r.block.size());
    std::memcpy(r.lookupDigest.data(), &plain[LrLookup], r.lookupDigest.size());
    r.version = GetShortString(&plain[LrVersion], 9);
    return true;
}

std::array<uint8_t, NewAccountRecordSize> EncodeNewAccountRecord(const TNewAccountRecord& r) {
    std::array<uint8_t, NewAccountRecordSize> out{};
    PutShortString(&out[NaLogin], 15, r.login);
    // The portrait is a single byte here, not the four-byte integer of the profile and player
    // info; bytes 21..24 stay zero.
    out[NaPortrait] = r.portrait;
    PutShortString(&out[NaEmail], 31, r.email);
    PutShortString(&out[NaFullName], 31, r.fullName);
    PutInt32(&out[NaAge], r.age);
    PutShortString(&out[NaLocation], 31, r.location);
    // The 32 bytes from 193 end the record at 225.
    std::memcpy(&out[NaBlock], r.block.data(), r.block.size());
    return out;
}

// There are no markers to test, so any 225 bytes give a record; IsValidLoginName and
// PasswordFromBlock can then judge the login and the block.
TNewAccountRecord DecodeNewAccountRecord(const uint8_t* in) {
    TNewAccountRecord r;
    r.login = GetShortString(in + NaLogin, 15);
    r.portrait = in[NaPortrait];
    r.email = GetShortString(in + NaEmail, 31);
    r.fullName = GetShortString(in + NaFullName, 31);
    r.age = GetInt32(in + NaAge);
    r.location = GetShortString(in + NaLocation, 31);
    std::memcpy(r.block.data(), in + NaBlock, r.block.size());
    return r;
}

}  // namespace orv
