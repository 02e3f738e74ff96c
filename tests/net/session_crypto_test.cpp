// The sessions' cryptography: both sides derive the same keys, and only for
// the salt they share; a seal opens only with its key, kind, sequence and
// associated data, unchanged; keys read back from their text form.
#include "engine/net/session_crypto.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace orv {
namespace {

// Each side combines its own key pair with the other's public key and the shared salt. What one
// side sends with must be what the other receives with.
TEST(SessionCrypto, BothSidesDeriveTheSameKeysForTheirSalt) {
    TKeyPair server = GenerateKeyPair(), client = GenerateKeyPair();
    uint8_t salt[SessionSaltSize] = {1, 2, 3};
    auto c = ClientSessionKeys(client, server.publicKey, salt);
    auto s = AcceptorSessionKeys(server, client.publicKey, salt);
    ASSERT_TRUE(c && s);
    // Sealing adds a tag, so the sealed buffer is SealTagSize bytes longer than the plain text,
    // while the opened one has the plain size again.
    std::vector<uint8_t> plain = {'h', 'e', 'l', 'l', 'o'}, sealed(plain.size() + SealTagSize),
                         back(plain.size());
    uint8_t ad[8] = {9, 9};
    // 5 is the kind and 77 the sequence. Neither is read back from the sealed bytes here: the
    // opener has to supply the same values.
    SealPayload(c->send, 5, 77, ad, sizeof ad, plain.data(), plain.size(), sealed.data());
    EXPECT_TRUE(
        OpenPayload(s->receive, 5, 77, ad, sizeof ad, sealed.data(), sealed.size(), back.data()));
    EXPECT_EQ(back, plain);
    // The other direction has a key of its own.
    EXPECT_FALSE(
        OpenPayload(c->receive, 5, 77, ad, sizeof ad, sealed.data(), sealed.size(), back.data()));
    // Another salt, another session: nothing of this one opens there.
    salt[0] ^= 1;
    auto other = AcceptorSessionKeys(server, client.publicKey, salt);
    EXPECT_FALSE(OpenPayload(other->receive, 5, 77, ad, sizeof ad, sealed.data(), sealed.size(),
                             back.data()));
    // A public key of small order is refused.
    TPublicKey zero{};
    EXPECT_FALSE(AcceptorSessionKeys(server, zero, salt));
}

// Seals once, then tries to open that seal with one thing changed at a time, so a case that opens
// points to the one input that is not covered.
TEST(SessionCrypto, ASealOpensOnlyUnchanged) {
    TKeyPair server = GenerateKeyPair(), client = GenerateKeyPair();
    uint8_t salt[SessionSaltSize] = {};
    auto c = ClientSessionKeys(client, server.publicKey, salt);
    auto s = AcceptorSessionKeys(server, client.publicKey, salt);
    const std::vector<uint8_t> plain(40, 0x5A);
    uint8_t ad[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    std::vector<uint8_t> sealed(plain.size() + SealTagSize);
    SealPayload(c->send, 5, 1000, ad, sizeof ad, plain.data(), plain.size(), sealed.data());
    // The plain text is one repeated byte, so a run of eight of them anywhere in the sealed bytes
    // would mean that plain text shows through.
    EXPECT_EQ(std::search(sealed.begin(), sealed.end(), plain.begin(), plain.begin() + 8),
              sealed.end());
    struct Case {
        const char* what;
        uint8_t kind;
        uint64_t sequence;
        int adByte, sealedByte;  // -1: unchanged
        size_t cut;
    } cases[] = {
        {"unchanged", 5, 1000, -1, -1, 0},        {"another kind", 6, 1000, -1, -1, 0},
        {"another sequence", 5, 1001, -1, -1, 0}, {"a header byte", 5, 1000, 6, -1, 0},
        {"a sealed byte", 5, 1000, -1, 3, 0},     {"the tag cut", 5, 1000, -1, -1, 1},
    };
    // Each case changes its own copies of the associated data and the seal, so no change carries
    // over to the next.
    for (const Case& k : cases) {
        uint8_t a[8];
        std::copy(ad, ad + 8, a);
        std::vector<uint8_t> d = sealed;
        // Flips the lowest bit only: byte 6 of the associated data goes from 7 to 6. One bit must
        // be enough to refuse the seal.
        if (k.adByte >= 0) a[k.adByte] ^= 1;
        if (k.sealedByte >= 0) d[k.sealedByte] ^= 1;
        // Shortens the seal from its end, so the length passed on shrinks as well.
        d.resize(d.size() - k.cut);
        std::vector<uint8_t> out(plain.size());
        bool opened =
            OpenPayload(s->receive, k.kind, k.sequence, a, 8, d.data(), d.size(), out.data());
        // Only the row named "unchanged" may open; a row added under another name is expected to
        // fail.
        EXPECT_EQ(opened, std::string(k.what) == "unchanged") << k.what;
    }
}

TEST(SessionCrypto, KeysReadBackFromTheirText) {
    TKeyPair pair = GenerateKeyPair();
    std::string text = KeyHex(pair.publicKey.data());
    // Two hex digits for each byte, so 64 digits stand for a 32-byte key.
    EXPECT_EQ(text.size(), 64u);
    TPublicKey back{};
    // Spaces before the text and a line break after it are accepted, as when a key is read from a
    // text file.
    ASSERT_TRUE(ParseKeyHex("  " + text + "\n", back.data()));
    EXPECT_EQ(back, pair.publicKey);
    // One digit short, one too many, the right length with a letter that is no hex digit, and
    // nothing at all.
    for (std::string bad : {text.substr(1), text + "0", "G" + text.substr(1), std::string()})
        EXPECT_FALSE(ParseKeyHex(bad, back.data())) << bad;
    // The secret key alone is enough to restore the pair, as the public key is computed from it.
    EXPECT_EQ(KeyPairFromSecret(pair.secretKey).publicKey, pair.publicKey);
}

}  // namespace
}  // namespace orv
