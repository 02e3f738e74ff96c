// What the login and new-account records carry of a password: the 32-bit
// digest and the encrypted password block (the block as a number raised to
// the server's public exponent modulo its 256-bit modulus), the server's key
// pair and its text forms, and the digest of the client's lookup table.
// The client encrypts with the public key from its server.cfg; only the
// server, which made the pair with --init, holds the private exponent.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/lobby/protocol_records.h"

namespace orv {

// A seeded shift-and-multiply accumulation over the password's characters.
uint32_t PasswordDigest(const std::string& password);

// 32-byte numbers, least significant byte first.
using TKeyNumber = std::array<uint8_t, 32>;

struct TServerPublicKey {
    TKeyNumber exponent{};
    TKeyNumber modulus{};
    bool operator==(const TServerPublicKey&) const = default;
};

struct TServerPrivateKey {
    TServerPublicKey publicKey;
    TKeyNumber privateExponent{};
};

// A fresh pair: the product of two random 128-bit primes with its top bit
// set, exponent 65537. Random numbers come from the operating system.
TServerPrivateKey GenerateServerKey();

// "key E N": the exponent and the modulus in hexadecimal, most significant
// digit first, as the second line of server.cfg carries them.
std::string PublicKeyText(const TServerPublicKey& key);
// Reads that form (case and extra blanks ignored); none when it is not one.
std::optional<TServerPublicKey> ParsePublicKeyText(const std::string& text);
// "E N D" in hexadecimal, for the server's private key file.
std::string PrivateKeyText(const TServerPrivateKey& key);
std::optional<TServerPrivateKey> ParsePrivateKeyText(const std::string& text);

// The block of a password: its characters in bytes 0..30, a zero right after
// them and random bytes from the operating system to byte 30, zeros above,
// raised to the public exponent. EError "Too long string!" for 31 characters
// or more.
TPasswordBlock EncryptPasswordBlock(const std::string& password, const TServerPublicKey& key);
// The password inside a block; none when the block does not decrypt to one
// (a number out of range, no zero byte, bytes above 31 set).
std::optional<std::string> DecryptPasswordBlock(const TPasswordBlock& block,
                                                const TServerPrivateKey& key);

// The 16-byte digest of the lookup table (BLAKE2b); zeros when no table was
// loaded.
TLookupDigest LookupTableDigest(const std::vector<uint8_t>& table);
std::string DigestText(const TLookupDigest& digest);  // 32 hex digits
std::optional<TLookupDigest> ParseDigestText(const std::string& text);

}  // namespace orv
