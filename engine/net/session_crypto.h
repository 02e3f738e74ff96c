// The cryptography of the transport's sessions, on libsodium: the accepting
// side's long-term X25519 key pair and the fresh pair a client makes for each
// session; the session keys both sides derive from them (crypto_kx) and the
// acceptor's random salt; XChaCha20-Poly1305 seals of datagrams, with the
// header as associated data and the datagram's kind and 64-bit sequence in
// the nonce; and the admission cookie, a keyed BLAKE2b MAC of the requester's
// address, its request and the time, so that a request costs the acceptor
// no state until the requester has shown that it receives at its address.
// Used by the network; tests use it to play a peer by hand.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/net/net_types.h"

namespace orv {

constexpr size_t KeySize = 32;      // X25519 keys and session keys
constexpr size_t SealTagSize = 16;  // what a seal adds to its plain text
constexpr size_t SessionSaltSize = 16;
constexpr size_t CookieSize = 20;  // 4 bytes of time, 16 of MAC
constexpr int64_t CookieLifetimeMs = 20000;

using TPublicKey = std::array<uint8_t, KeySize>;

// A secret that wipes itself.
class TSecretKey {
public:
    TSecretKey() = default;
    ~TSecretKey();
    TSecretKey(const TSecretKey& other) = default;
    TSecretKey& operator=(const TSecretKey& other) = default;
    uint8_t* data() { return bytes_.data(); }
    const uint8_t* data() const { return bytes_.data(); }
    void Wipe();

private:
    std::array<uint8_t, KeySize> bytes_{};
};

struct TKeyPair {
    TPublicKey publicKey{};
    TSecretKey secretKey;
};

// A new pair from the operating system's random source. EError when
// libsodium cannot start.
TKeyPair GenerateKeyPair();
// The pair of a secret key (its public key computed again).
TKeyPair KeyPairFromSecret(const TSecretKey& secret);

// 64 hexadecimal digits, upper case; and back (case and blanks around it
// ignored), none when the text is not one.
std::string KeyHex(const uint8_t* key);
bool ParseKeyHex(const std::string& text, uint8_t* key);

// The keys of one side of a session: what it seals with and what it opens
// with. The client's send key is the acceptor's receive key.
struct TSessionKeys {
    TSecretKey send, receive;
};
// None when the peer's public key is unusable (a point of small order).
std::optional<TSessionKeys> ClientSessionKeys(const TKeyPair& client, const TPublicKey& server,
                                              const uint8_t* salt);
std::optional<TSessionKeys> AcceptorSessionKeys(const TKeyPair& server, const TPublicKey& client,
                                                const uint8_t* salt);

// Seals plain (n bytes) into out (n + SealTagSize bytes) with key, the nonce
// made of kind and sequence, and ad as associated data.
void SealPayload(const TSecretKey& key, uint8_t kind, uint64_t sequence, const uint8_t* ad,
                 size_t adSize, const uint8_t* plain, size_t n, uint8_t* out);
// Opens sealed (n >= SealTagSize bytes) into out (n - SealTagSize bytes);
// false when it does not open (another key, nonce, header, or any change).
bool OpenPayload(const TSecretKey& key, uint8_t kind, uint64_t sequence, const uint8_t* ad,
                 size_t adSize, const uint8_t* sealed, size_t n, uint8_t* out);

// What a cookie vouches for: the requester and its request.
struct TCookieSubject {
    TNetAddress from;
    uint32_t sessionId = 0;
    uint16_t number = 0;
    TPublicKey clientKey{};
};

// Makes and checks cookies with a random secret of its own.
class TCookieMaker {
public:
    TCookieMaker();
    void Make(const TCookieSubject& subject, int64_t nowMs, uint8_t* out) const;
    // The cookie was made by this maker for this subject within its lifetime.
    bool Check(const TCookieSubject& subject, int64_t nowMs, const uint8_t* cookie) const;

private:
    void Mac(const TCookieSubject& subject, uint32_t seconds, uint8_t* out) const;
    TSecretKey secret_;
};

// Random bytes of the operating system (libsodium's source).
void RandomBytes(void* out, size_t n);

}  // namespace orv
