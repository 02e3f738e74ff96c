// Fuzz target: the lobby protocol's records and password blocks. The first
// byte chooses the record; what decodes must encode and decode back equal.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/fuzz_support.h"
#include "game/lobby/protocol_password.h"
#include "game/lobby/protocol_records.h"

using namespace orv;
using namespace orv::fuzz;

namespace {

// Equality is spelled out field by field. A field added to the record must be added here too, or
// its loss on the way through goes unnoticed.
bool SameLogin(const TLoginRecord& a, const TLoginRecord& b) {
    return a.login == b.login && a.block == b.block && a.lookupDigest == b.lookupDigest &&
           a.version == b.version;
}

// As with SameLogin, a field left out of this list is not tested by the round trip.
bool SameNewAccount(const TNewAccountRecord& a, const TNewAccountRecord& b) {
    return a.login == b.login && a.portrait == b.portrait && a.email == b.email &&
           a.fullName == b.fullName && a.age == b.age && a.location == b.location &&
           a.block == b.block;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TInputReader in(data, size);
    // Kinds 0 to 5 have their own cases, so the default case is kind 6 alone.
    const uint8_t kind = in.U8() % 7;
    std::string bytes = in.Rest();
    // Pads the input with zeros up to n bytes and never shortens it, so that decoders of a fixed
    // size can read all they expect from a short input. The pointer leads into bytes and holds
    // only until bytes is resized again.
    const auto at = [&](size_t n) {
        bytes.resize(std::max(bytes.size(), n), '\0');
        return reinterpret_cast<const uint8_t*>(bytes.data());
    };
    switch (kind) {
        case 0: {
            // Compared are the decoded values, not the raw bytes: input bytes that the decoder
            // ignores or normalises may differ after encoding without failing the check. The next
            // two cases work the same way.
            const TWirePlayer p = DecodeWirePlayer(at(PlayerRecordWireSize));
            uint8_t out[PlayerRecordWireSize];
            EncodeWirePlayer(p, out);
            Require(DecodeWirePlayer(out) == p, "a player record does not read back equal");
            break;
        }
        case 1: {
            const TPlayerInfo p = DecodePlayerInfo(at(PlayerInfoSize));
            Require(DecodePlayerInfo(EncodePlayerInfo(p).data()) == p,
                    "a player info record does not read back equal");
            break;
        }
        case 2: {
            const TProfile p = DecodeProfile(at(ProfileSize));
            Require(DecodeProfile(EncodeProfile(p).data()) == p,
                    "a profile does not read back equal");
            break;
        }
        case 3: {
            TLoginRecord r;
            // A refused record is an ordinary end. One that was accepted must be accepted again
            // after encoding, hence the second result is checked before the fields.
            if (!DecodeLoginRecord(at(LoginRecordSize), r)) break;
            TLoginRecord back;
            Require(DecodeLoginRecord(EncodeLoginRecord(r).data(), back) && SameLogin(back, r),
                    "a login record does not read back equal");
            break;
        }
        case 4: {
            const TNewAccountRecord r = DecodeNewAccountRecord(at(NewAccountRecordSize));
            Require(SameNewAccount(DecodeNewAccountRecord(EncodeNewAccountRecord(r).data()), r),
                    "a new-account record does not read back equal");
            break;
        }
        case 5: {
            // A scrambled record unscrambles to what it was.
            std::string record = bytes.substr(0, LoginRecordSize);
            // The cut to LoginRecordSize and this padding give exactly one record, because the
            // scrambler gets a bare pointer and works in place with no length to stop it.
            record.resize(LoginRecordSize, '\0');
            std::string twice = record;
            ScrambleLoginRecord(reinterpret_cast<uint8_t*>(twice.data()));
            ScrambleLoginRecord(reinterpret_cast<uint8_t*>(twice.data()));
            Require(twice == record, "scrambling twice changes a record");
            break;
        }
        default: {
            TPasswordBlock block{};
            std::memcpy(block.data(), at(block.size()), block.size());
            const auto password = PasswordFromBlock(block);
            // Most inputs need not hold a password, and an empty result is fine. When there is
            // one, it must survive being packed into a new block; the blocks themselves are not
            // compared.
            if (!password) break;
            Require(password->size() <= 30, "a password of more than 30 characters reads");
            Require(PasswordFromBlock(PasswordBlock(*password)) == *password,
                    "a password does not read back equal");
            break;
        }
    }
    return 0;
}
