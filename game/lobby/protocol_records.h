// The fixed records of the lobby protocol, written and read at their offsets:
// the 25-byte player record of the lists, the 293-byte player info, the
// 168-byte profile, the 150-byte login record (scrambled) and the 225-byte
// new-account record, both of which carry the password block and travel only
// inside a sealed session. Short strings read from outside are clamped to
// their width. Used by the lobby client and the lobby server.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/lobby/protocol_messages.h"

namespace orv {

// A short string of width N at out: a length byte (cut to N) and N bytes.
void PutShortString(uint8_t* out, size_t width, const std::string& s);
// Its length byte clamped to the width.
std::string GetShortString(const uint8_t* in, size_t width);

void PutInt32(uint8_t* out, int32_t v);
int32_t GetInt32(const uint8_t* in);

struct TWirePlayer {
    int32_t id = 0;
    std::string name;  // width 15
    int32_t level = 0;
    bool inDuel = false;
    bool operator==(const TWirePlayer&) const = default;
};
void EncodeWirePlayer(const TWirePlayer& p, uint8_t* out);  // 25 bytes
TWirePlayer DecodeWirePlayer(const uint8_t* in);

struct TPlayerInfo {
    int32_t id = 0;
    std::string login;     // 15
    int32_t portrait = 1;  // 1..the number of portraits
    std::string email;     // 31; sent only to the account's owner
    std::string fullName;  // 31
    int32_t age = 0;
    std::string location;      // 31
    std::string about;         // 63
    int32_t secondFigure = 0;  // rated duels won
    int32_t level = 0;
    bool operator==(const TPlayerInfo&) const = default;
};
std::array<uint8_t, PlayerInfoSize> EncodePlayerInfo(const TPlayerInfo& p);
TPlayerInfo DecodePlayerInfo(const uint8_t* in);  // 293 bytes

struct TProfile {
    int32_t portrait = 1;
    std::string email;     // 31, as received
    std::string fullName;  // 31
    int32_t age = 0;
    std::string location;  // 31
    std::string about;     // 63
    bool operator==(const TProfile&) const = default;
};
std::array<uint8_t, ProfileSize> EncodeProfile(const TProfile& p);
TProfile DecodeProfile(const uint8_t* in);  // 168 bytes

using TPasswordBlock = std::array<uint8_t, 32>;
using TLookupDigest = std::array<uint8_t, 16>;

struct TLoginRecord {
    std::string login;       // cut to 15
    TPasswordBlock block{};  // the password (PasswordBlock)
    TLookupDigest lookupDigest{};
    std::string version = ClientVersion;  // width 9
};
// Filled and scrambled, ready to send.
std::array<uint8_t, LoginRecordSize> EncodeLoginRecord(const TLoginRecord& r);
// Unscrambles a received record; false when its markers are wrong (not a
// login record of this protocol).
bool DecodeLoginRecord(const uint8_t* in, TLoginRecord& r);

struct TNewAccountRecord {
    std::string login;  // cut to 15
    uint8_t portrait = 1;
    std::string email, fullName;  // 31 each
    int32_t age = 0;
    std::string location;    // 31
    TPasswordBlock block{};  // the password, at offset 193
};
std::array<uint8_t, NewAccountRecordSize> EncodeNewAccountRecord(const TNewAccountRecord& r);
TNewAccountRecord DecodeNewAccountRecord(const uint8_t* in);  // 225 bytes

// XOR of the login record with the protocol's fixed 150-byte sequence; its
// own inverse.
void ScrambleLoginRecord(uint8_t* record);

}  // namespace orv
