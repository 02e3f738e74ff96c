/*
 * Turns a key exchange and the acceptor's salt into one key per direction, seals and opens
 * datagrams with such keys, and makes cookies that can be checked without being stored. Both
 * sides' key functions end in FromExchange, which assigns the directions. Opening succeeds only
 * with the kind, sequence and associated data used for sealing. Key generation, key exchange and
 * random bytes start libsodium first; sealing and opening do not.
 */
#include "engine/net/session_crypto.h"

#include <sodium.h>

#include <cctype>
#include <cstring>

#include "engine/core/exceptions.h"

namespace orv {
namespace {

// libsodium takes these buffers without a length, so a different size would make it read or write
// past them.
static_assert(crypto_kx_PUBLICKEYBYTES == KeySize && crypto_kx_SECRETKEYBYTES == KeySize);
static_assert(crypto_kx_SESSIONKEYBYTES == KeySize);
static_assert(crypto_aead_xchacha20poly1305_ietf_ABYTES == SealTagSize);
static_assert(crypto_aead_xchacha20poly1305_ietf_KEYBYTES == KeySize);

// Labels of the two directions, from the client to the acceptor and back.
constexpr char ToAcceptorLabel[] = "orvandel to acc";
constexpr char ToClientLabel[] = "orvandel to cli";

void EnsureSodium() {
    // Runs once, even with several threads arriving together. A failure is remembered, and every
    // later call throws as well.
    static const int ready = sodium_init();
    if (ready < 0) throw EError("libsodium cannot start");
}

using TNonce = std::array<uint8_t, crypto_aead_xchacha20poly1305_ietf_NPUBBYTES>;

TNonce MakeNonce(uint8_t kind, uint64_t sequence) {
    TNonce n{};
    // Byte 0 holds the kind and bytes 8 to 15 the sequence, lowest byte first; the rest stay zero.
    // Sequence 0x0102 gives n[8] = 2 and n[9] = 1. The kind keeps datagrams of different kinds
    // apart when they share a key and a sequence.
    n[0] = kind;
    for (int i = 0; i < 8; ++i)
        n[8 + i] = static_cast<uint8_t>(sequence >> (8 * i));
    return n;
}

// The session key of one direction: the key exchange's key for it, bound to
// the acceptor's salt for this session.
void DeriveKey(const uint8_t* exchanged, const char* label, const uint8_t* salt, TSecretKey& out) {
    // A label may take up to 16 bytes; these have 15, and the zero fill makes the rest the same on
    // both sides.
    uint8_t message[SessionSaltSize + 16] = {};
    std::memcpy(message, salt, SessionSaltSize);
    std::memcpy(message + SessionSaltSize, label, std::strlen(label));
    // The exchanged secret is the key of the hash, while salt and label are its message, so a new
    // salt gives new session keys even for the same two key pairs.
    crypto_generichash(out.data(), KeySize, message, sizeof message, exchanged, KeySize);
}

std::optional<TSessionKeys> FromExchange(uint8_t* rx, uint8_t* tx, bool ok, const uint8_t* salt,
                                         bool client) {
    std::optional<TSessionKeys> keys;
    if (ok) {
        keys.emplace();
        // The client's tx is the acceptor's rx: both label it as the way to the acceptor.
        DeriveKey(tx, client ? ToAcceptorLabel : ToClientLabel, salt, keys->send);
        DeriveKey(rx, client ? ToClientLabel : ToAcceptorLabel, salt, keys->receive);
    }
    // Wiped on failure too; after this only the derived keys remain, in objects that wipe
    // themselves.
    sodium_memzero(rx, KeySize);
    sodium_memzero(tx, KeySize);
    return keys;
}

}  // namespace

TSecretKey::~TSecretKey() {
    Wipe();
}

void TSecretKey::Wipe() {
    // A plain memset on memory about to die may be optimized away; sodium_memzero is not.
    sodium_memzero(bytes_.data(), bytes_.size());
}

void RandomBytes(void* out, size_t n) {
    EnsureSodium();
    randombytes_buf(out, n);
}

TKeyPair GenerateKeyPair() {
    EnsureSodium();
    TKeyPair pair;
    crypto_kx_keypair(pair.publicKey.data(), pair.secretKey.data());
    return pair;
}

TKeyPair KeyPairFromSecret(const TSecretKey& secret) {
    EnsureSodium();
    TKeyPair pair;
    pair.secretKey = secret;
    // The same computation that crypto_kx_keypair uses for its public key, so a stored secret
    // gives back its original pair.
    crypto_scalarmult_base(pair.publicKey.data(), pair.secretKey.data());
    return pair;
}

std::string KeyHex(const uint8_t* key) {
    static const char* hex = "0123456789ABCDEF";
    std::string s;
    for (size_t i = 0; i < KeySize; ++i) {
        s.push_back(hex[key[i] >> 4]);
        s.push_back(hex[key[i] & 15]);
    }
    return s;
}

bool ParseKeyHex(const std::string& text, uint8_t* key) {
    size_t begin = text.find_first_not_of(" \t\r\n");
    size_t end = text.find_last_not_of(" \t\r\n");
    // end is the index of the last digit, hence the + 1: with one leading blank, begin is 1, end
    // is 64 and the length 64. Text of blanks alone gives npos and is refused first.
    if (begin == std::string::npos || end + 1 - begin != 2 * KeySize) return false;
    // Decoded into a local buffer, so the caller's key is untouched when a later digit turns out
    // to be bad.
    uint8_t out[KeySize];
    for (size_t i = 0; i < KeySize; ++i) {
        int v = 0;
        for (size_t k = 0; k < 2; ++k) {
            int c = std::toupper(static_cast<unsigned char>(text[begin + 2 * i + k]));
            int x = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (x < 0) return false;
            // The high digit comes first: "7F" gives 7, then 7 * 16 + 15 = 127.
            v = v * 16 + x;
        }
        out[i] = static_cast<uint8_t>(v);
    }
    std::memcpy(key, out, KeySize);
    return true;
}

std::optional<TSessionKeys> ClientSessionKeys(const TKeyPair& client, const TPublicKey& server,
                                              const uint8_t* salt) {
    EnsureSodium();
    uint8_t rx[KeySize], tx[KeySize];
    bool ok = crypto_kx_client_session_keys(rx, tx, client.publicKey.data(),
                                            client.secretKey.data(), server.data()) == 0;
    return FromExchange(rx, tx, ok, salt, true);
}

std::optional<TSessionKeys> AcceptorSessionKeys(const TKeyPair& server, const TPublicKey& client,
                                                const uint8_t* salt) {
    EnsureSodium();
    uint8_t rx[KeySize], tx[KeySize];
    bool ok = crypto_kx_server_session_keys(rx, tx, server.publicKey.data(),
                                            server.secretKey.data(), client.data()) == 0;
    return FromExchange(rx, tx, ok, salt, false);
}

void SealPayload(const TSecretKey& key, uint8_t kind, uint64_t sequence, const uint8_t* ad,
                 size_t adSize, const uint8_t* plain, size_t n, uint8_t* out) {
    // A key must never seal two different texts under one kind and sequence, because the nonce
    // would repeat. Sealing the same text again just gives the same bytes.
    TNonce nonce = MakeNonce(kind, sequence);
    unsigned long long written = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(out, &written, plain, n, ad, adSize, nullptr,
                                               nonce.data(), key.data());
}

bool OpenPayload(const TSecretKey& key, uint8_t kind, uint64_t sequence, const uint8_t* ad,
                 size_t adSize, const uint8_t* sealed, size_t n, uint8_t* out) {
    if (n < SealTagSize) return false;
    TNonce nonce = MakeNonce(kind, sequence);
    unsigned long long written = 0;
    return crypto_aead_xchacha20poly1305_ietf_decrypt(out, &written, nullptr, sealed, n, ad, adSize,
                                                      nonce.data(), key.data()) == 0;
}

TCookieMaker::TCookieMaker() {
    RandomBytes(secret_.data(), KeySize);
}

void TCookieMaker::Mac(const TCookieSubject& s, uint32_t seconds, uint8_t* out) const {
    // 48 bytes in all. Each field has a fixed width and is written byte by byte, so two different
    // subjects cannot give the same message and no struct padding gets into the MAC.
    uint8_t m[4 + 4 + 2 + 4 + 2 + KeySize];
    size_t at = 0;
    auto put = [&](uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            m[at++] = static_cast<uint8_t>(v >> (8 * i));
    };
    put(seconds, 4);
    put(s.from.address, 4);
    put(s.from.port, 2);
    put(s.sessionId, 4);
    put(s.number, 2);
    std::memcpy(m + at, s.clientKey.data(), KeySize);
    crypto_generichash(out, CookieSize - 4, m, sizeof m, secret_.data(), KeySize);
}

void TCookieMaker::Make(const TCookieSubject& subject, int64_t nowMs, uint8_t* out) const {
    uint32_t seconds = static_cast<uint32_t>(nowMs / 1000);
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<uint8_t>(seconds >> (8 * i));
    // The time stands readable in the first 4 bytes and is also covered by the MAC, so Check can
    // take it from the cookie itself.
    Mac(subject, seconds, out + 4);
}

bool TCookieMaker::Check(const TCookieSubject& subject, int64_t nowMs,
                         const uint8_t* cookie) const {
    uint32_t seconds = static_cast<uint32_t>(cookie[0]) | static_cast<uint32_t>(cookie[1]) << 8 |
                       static_cast<uint32_t>(cookie[2]) << 16 |
                       static_cast<uint32_t>(cookie[3]) << 24;
    uint32_t now = static_cast<uint32_t>(nowMs / 1000);
    // Refuses times in the future and cookies past their lifetime. Made at second 100, a cookie
    // passes at 120 (20000 is not above the limit) and fails at 121. The product is taken in 64
    // bits so that a large age cannot overflow.
    if (static_cast<int32_t>(now - seconds) < 0 ||
        static_cast<int64_t>(now - seconds) * 1000 > CookieLifetimeMs)
        return false;
    uint8_t mac[CookieSize - 4];
    // Computed with the time the cookie claims, so a changed time gives another MAC and fails
    // below.
    Mac(subject, seconds, mac);
    // Takes the same time wherever the first difference lies, unlike memcmp.
    return sodium_memcmp(mac, cookie + 4, sizeof mac) == 0;
}

}  // namespace orv
