/*
 * Converts keys, passwords and the lookup-table digest to the forms that are stored or sent, and
 * back. The parsers answer malformed input with an empty optional, while a password that is too
 * long or a libsodium that fails to start throws EError. Key texts are split into words first and
 * their hexadecimal parts go to the session crypto helpers; digest text is parsed here, digit by
 * digit.
 */
#include "game/lobby/protocol_password.h"

#include <sodium.h>

#include <cctype>
#include <cstring>
#include <sstream>

#include "engine/core/exceptions.h"

namespace orv {
namespace {

// Any run of white space separates words, so a trailing line end does no harm; empty text gives no
// words, which the parsers' count test rejects.
std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    std::string w;
    while (in >> w)
        words.push_back(w);
    return words;
}

std::string Lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

void EnsureSodium() {
    // Runs once, on the first call; sodium_init returns 1 if the library was already started, so
    // only a negative result is a failure. The result is kept, so after a failure later calls
    // throw too.
    static const int ready = sodium_init();
    if (ready < 0) throw EError("libsodium cannot start");
}

}  // namespace

TServerKeyPair GenerateServerKey() {
    return GenerateKeyPair();
}

std::string PublicKeyText(const TServerPublicKey& key) {
    return "key " + KeyHex(key.data());
}

std::optional<TServerPublicKey> ParsePublicKeyText(const std::string& text) {
    std::vector<std::string> w = Words(text);
    TServerPublicKey key{};
    // The count is tested first, as w[0] and w[1] exist only if it holds.
    if (w.size() != 2 || Lower(w[0]) != "key" || !ParseKeyHex(w[1], key.data()))
        return std::nullopt;
    return key;
}

std::string PrivateKeyText(const TServerKeyPair& key) {
    return "x25519 " + KeyHex(key.secretKey.data()) + " " + KeyHex(key.publicKey.data());
}

std::optional<TServerKeyPair> ParsePrivateKeyText(const std::string& text) {
    std::vector<std::string> w = Words(text);
    TSecretKey secret;
    TPublicKey given{};
    if (w.size() != 3 || Lower(w[0]) != "x25519" || !ParseKeyHex(w[1], secret.data()) ||
        !ParseKeyHex(w[2], given.data()))
        return std::nullopt;
    // The public key is computed again from the secret one, so a line whose two halves do not
    // match is refused.
    TServerKeyPair pair = KeyPairFromSecret(secret);
    if (pair.publicKey != given) return std::nullopt;
    return pair;
}

TPasswordBlock PasswordBlock(const std::string& password) {
    // At most 30 characters leaves byte 30 zero, and PasswordFromBlock needs a zero within bytes
    // 0..30 to find the end.
    if (password.size() >= 31) throw EError("Too long string!");
    TPasswordBlock block{};
    std::memcpy(block.data(), password.data(), password.size());
    return block;
}

std::optional<std::string> PasswordFromBlock(const TPasswordBlock& block) {
    const void* zero = std::memchr(block.data(), 0, 31);
    if (!zero) return std::nullopt;
    size_t n = static_cast<const uint8_t*>(zero) - block.data();
    // With "abc" the zero is at n = 3 and bytes 3..31 must all be zero, so a password has just one
    // accepted block.
    for (size_t i = n; i < block.size(); ++i)
        if (block[i] != 0) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(block.data()), n);
}

TLookupDigest LookupTableDigest(const std::vector<uint8_t>& table) {
    TLookupDigest digest{};
    if (table.empty()) return digest;
    EnsureSodium();
    // The null key of length 0 selects the unkeyed hash. The output length is a BLAKE2b parameter,
    // so these 16 bytes are not the start of a longer digest.
    crypto_generichash(digest.data(), digest.size(), table.data(), table.size(), nullptr, 0);
    return digest;
}

std::string DigestText(const TLookupDigest& digest) {
    static const char* hex = "0123456789ABCDEF";
    std::string s;
    for (uint8_t b : digest) {
        // High half first: 0xA5 becomes "A5", the order ParseDigestText reads.
        s.push_back(hex[b >> 4]);
        s.push_back(hex[b & 15]);
    }
    return s;
}

std::optional<TLookupDigest> ParseDigestText(const std::string& text) {
    // Exactly 32 characters, without blanks around them; this also bounds the index 2 * i + k at
    // 31.
    if (text.size() != 32) return std::nullopt;
    TLookupDigest d{};
    for (size_t i = 0; i < 16; ++i) {
        int v = 0;
        for (size_t k = 0; k < 2; ++k) {
            char c = static_cast<char>(std::toupper(static_cast<unsigned char>(text[2 * i + k])));
            int x = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (x < 0) return std::nullopt;
            // "3F" gives 3, then 3 * 16 + 15 = 63.
            v = v * 16 + x;
        }
        d[i] = static_cast<uint8_t>(v);
    }
    return d;
}

}  // namespace orv
