// What the login and new-account records carry of a password, the server's
// key pair and its text forms, and the digest of the client's lookup table.
// The records travel inside the sealed session of the transport, so the
// password block holds the password itself; the client connects with the
// server's public key from its server.cfg, and only the server, which made
// the pair with --init, holds the secret key.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/net/session_crypto.h"
#include "game/lobby/protocol_records.h"

namespace orv {

using TServerPublicKey = TPublicKey;
using TServerKeyPair = TKeyPair;

// A fresh X25519 pair from the operating system's random source.
TServerKeyPair GenerateServerKey();

// "key " + the public key in 64 hexadecimal digits, as the second line of
// server.cfg carries it; and back (case and extra blanks ignored), none when
// it is not one.
std::string PublicKeyText(const TServerPublicKey& key);
std::optional<TServerPublicKey> ParsePublicKeyText(const std::string& text);
// "x25519 " + the secret key + " " + the public key, for server.key; none
// when the text is not one or the two keys do not belong together.
std::string PrivateKeyText(const TServerKeyPair& key);
std::optional<TServerKeyPair> ParsePrivateKeyText(const std::string& text);

// The block of a password: its characters in bytes 0..30, zeros after them.
// EError "Too long string!" for 31 characters or more.
TPasswordBlock PasswordBlock(const std::string& password);
// The password in a block; none when it is not one (no zero byte within 31
// bytes, or bytes after the zero).
std::optional<std::string> PasswordFromBlock(const TPasswordBlock& block);

// The 16-byte digest of the lookup table (BLAKE2b); zeros when no table was
// loaded.
TLookupDigest LookupTableDigest(const std::vector<uint8_t>& table);
std::string DigestText(const TLookupDigest& digest);  // 32 hex digits
std::optional<TLookupDigest> ParseDigestText(const std::string& text);

}  // namespace orv
