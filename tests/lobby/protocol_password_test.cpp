// What the records carry of a password: the block encrypted with the public
// key and read back with the private one, random padding, the length limit,
// the key texts of server.cfg and server.key, the digest, the lookup digest.
#include <gtest/gtest.h>

#include "engine/core/exceptions.h"
#include "game/lobby/protocol_password.h"

namespace orv::test {
namespace {

const TServerPrivateKey& Key() {
    static const TServerPrivateKey key = GenerateServerKey();
    return key;
}

TEST(ProtocolPassword, BlocksDecryptOnlyWithTheirKey) {
    for (const std::string& pw :
         std::vector<std::string>{"", "abcde", "A-Z_az09", std::string(30, 'q')}) {
        SCOPED_TRACE(pw);
        TPasswordBlock block = EncryptPasswordBlock(pw, Key().publicKey);
        EXPECT_EQ(DecryptPasswordBlock(block, Key()), pw);
        // The random bytes after the password make every block different
        // (a password of 30 characters leaves no room for them).
        if (pw.size() < 30) {
            EXPECT_NE(EncryptPasswordBlock(pw, Key().publicKey), block);
        }
        // Another key reads nothing or something else.
        static const TServerPrivateKey other = GenerateServerKey();
        std::optional<std::string> wrong = DecryptPasswordBlock(block, other);
        EXPECT_TRUE(!wrong || *wrong != pw);
    }
    try {
        EncryptPasswordBlock(std::string(31, 'x'), Key().publicKey);
        FAIL() << "a password of 31 characters must not be encrypted";
    } catch (const EError& e) {
        EXPECT_EQ(e.Text(), "Too long string!");
    }
    // A block that is not below the modulus is refused.
    TPasswordBlock big;
    big.fill(0xFF);
    EXPECT_FALSE(DecryptPasswordBlock(big, Key()));
}

TEST(ProtocolPassword, KeyTextsRoundTripAndRefuseNonsense) {
    const TServerPrivateKey& k = Key();
    std::string pub = PublicKeyText(k.publicKey);
    EXPECT_EQ(pub.rfind("key 10001 ", 0), 0u);
    EXPECT_EQ(ParsePublicKeyText(pub), k.publicKey);
    EXPECT_EQ(ParsePublicKeyText("  KEY   10001  " + pub.substr(10) + " "), k.publicKey);
    std::optional<TServerPrivateKey> priv = ParsePrivateKeyText(PrivateKeyText(k));
    ASSERT_TRUE(priv);
    EXPECT_EQ(priv->publicKey, k.publicKey);
    EXPECT_EQ(priv->privateExponent, k.privateExponent);
    for (const std::string& bad : std::vector<std::string>{
             "", "key", "key 10001", "key 10001 XYZ", "nokey 10001 FF",
             "key 10001 " + std::string(65, 'F'), "key 2 " + pub.substr(10), "key 10001 10001"}) {
        EXPECT_FALSE(ParsePublicKeyText(bad)) << bad;
    }
    EXPECT_FALSE(ParsePrivateKeyText("1 2"));
}

TEST(ProtocolPassword, DigestsAreFixedFunctions) {
    EXPECT_EQ(PasswordDigest("secret1"), PasswordDigest("secret1"));
    EXPECT_NE(PasswordDigest("secret1"), PasswordDigest("secret2"));
    EXPECT_NE(PasswordDigest("ab"), PasswordDigest("ba"));
    EXPECT_EQ(LookupTableDigest({}), TLookupDigest{});
    TLookupDigest d = LookupTableDigest(std::vector<uint8_t>(262144, 7));
    EXPECT_NE(d, TLookupDigest{});
    EXPECT_EQ(ParseDigestText(DigestText(d)), d);
    EXPECT_FALSE(ParseDigestText("12"));
    EXPECT_FALSE(ParseDigestText(std::string(32, 'G')));
}

}  // namespace
}  // namespace orv::test
