// What the records carry of a password and the keys around it: the password
// block and its length limit, the key texts of server.cfg and server.key,
// the lookup digest.
#include <gtest/gtest.h>

#include "engine/core/exceptions.h"
#include "game/lobby/protocol_password.h"

namespace orv::test {
namespace {

TEST(ProtocolPassword, BlocksHoldThePasswordAndNothingElse) {
    for (const std::string& pw :
         std::vector<std::string>{"", "abcde", "A-Z_az09", std::string(30, 'q')}) {
        SCOPED_TRACE(pw);
        TPasswordBlock block = PasswordBlock(pw);
        EXPECT_EQ(PasswordFromBlock(block), pw);
        for (size_t i = pw.size(); i < block.size(); ++i)
            EXPECT_EQ(block[i], 0) << i;
    }
    try {
        PasswordBlock(std::string(31, 'x'));
        FAIL() << "a password of 31 characters has no block";
    } catch (const EError& e) {
        EXPECT_EQ(e.Text(), "Too long string!");
    }
    // No end within 31 bytes, or bytes after the end: not a block.
    TPasswordBlock endless;
    endless.fill('x');
    EXPECT_FALSE(PasswordFromBlock(endless));
    TPasswordBlock trailing = PasswordBlock("abc");
    trailing[10] = 'z';
    EXPECT_FALSE(PasswordFromBlock(trailing));
}

TEST(ProtocolPassword, KeyTextsRoundTripAndRefuseNonsense) {
    const TServerKeyPair k = GenerateServerKey();
    std::string pub = PublicKeyText(k.publicKey);
    EXPECT_EQ(pub.rfind("key ", 0), 0u);
    EXPECT_EQ(pub.size(), 4u + 64u);
    EXPECT_EQ(ParsePublicKeyText(pub), k.publicKey);
    std::string lower = pub;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(ParsePublicKeyText("  KEY   " + lower.substr(4) + " "), k.publicKey);
    std::optional<TServerKeyPair> pair = ParsePrivateKeyText(PrivateKeyText(k));
    ASSERT_TRUE(pair);
    EXPECT_EQ(pair->publicKey, k.publicKey);
    // The secret key is not in the public text.
    EXPECT_EQ(pub.find(KeyHex(k.secretKey.data())), std::string::npos);
    const std::string hex = pub.substr(4);
    for (const std::string& bad : std::vector<std::string>{
             "", "key", "key " + hex.substr(1), "key " + hex + "0", "nokey " + hex,
             // An older server's key: exponent and modulus.
             "key 10001 C0FFEE", "key " + hex + " " + hex}) {
        EXPECT_FALSE(ParsePublicKeyText(bad)) << bad;
    }
    // A secret with somebody else's public key, and an older key file.
    const TServerKeyPair other = GenerateServerKey();
    EXPECT_FALSE(ParsePrivateKeyText("x25519 " + KeyHex(k.secretKey.data()) + " " +
                                     KeyHex(other.publicKey.data())));
    EXPECT_FALSE(ParsePrivateKeyText("10001 C0FFEE 1234"));
}

TEST(ProtocolPassword, TheLookupDigestIsAFixedFunction) {
    EXPECT_EQ(LookupTableDigest({}), TLookupDigest{});
    TLookupDigest d = LookupTableDigest(std::vector<uint8_t>(262144, 7));
    EXPECT_NE(d, TLookupDigest{});
    EXPECT_EQ(LookupTableDigest(std::vector<uint8_t>(262144, 7)), d);
    EXPECT_EQ(ParseDigestText(DigestText(d)), d);
    EXPECT_FALSE(ParseDigestText("12"));
    EXPECT_FALSE(ParseDigestText(std::string(32, 'G')));
}

}  // namespace
}  // namespace orv::test
