#include "game/lobby/protocol_password.h"

#include <gmp.h>
#include <sodium.h>

#include <cctype>
#include <cstring>
#include <sstream>
#include <vector>

#include "engine/core/exceptions.h"
#include "engine/platform/net/os_random.h"

namespace orv {
namespace {

constexpr uint32_t DigestSeed = 0x2D4F5256u;
constexpr uint32_t DigestMultiplier = 0x9E3779B1u;
constexpr unsigned long PublicExponent = 65537;

// An mpz_t that frees itself.
class TBig {
public:
    TBig() { mpz_init(v_); }
    explicit TBig(const TKeyNumber& n) : TBig() { Import(n.data(), n.size()); }
    ~TBig() { mpz_clear(v_); }
    TBig(const TBig&) = delete;
    TBig& operator=(const TBig&) = delete;

    mpz_ptr get() { return v_; }
    mpz_srcptr get() const { return v_; }
    void Import(const uint8_t* bytes, size_t n) { mpz_import(v_, n, -1, 1, 0, 0, bytes); }
    // Least significant byte first into n bytes; false when it does not fit.
    bool Export(uint8_t* out, size_t n) const {
        if (mpz_sgn(v_) < 0 || (mpz_sizeinbase(v_, 2) + 7) / 8 > n) return false;
        std::memset(out, 0, n);
        size_t count = 0;
        mpz_export(out, &count, -1, 1, 0, 0, v_);
        return true;
    }
    TKeyNumber Number() const {
        TKeyNumber n{};
        if (!Export(n.data(), n.size())) throw EError("Key number out of range");
        return n;
    }
    std::string Hex() const {
        std::vector<char> buf(mpz_sizeinbase(v_, 16) + 2);
        mpz_get_str(buf.data(), 16, v_);
        std::string s(buf.data());
        for (char& c : s)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return s;
    }
    bool SetHex(const std::string& s) {
        if (s.empty() || s.size() > 64) return false;
        for (char c : s)
            if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
        return mpz_set_str(v_, s.c_str(), 16) == 0;
    }

private:
    mpz_t v_;
};

void RandomOddNumber(TBig& out, size_t bytes) {
    std::vector<uint8_t> r(bytes);
    OsRandomBytes(r.data(), r.size());
    r.back() |= 0xC0;  // the top two bits: the product of two has its top bit set
    r.front() |= 1;
    out.Import(r.data(), r.size());
}

// Sound public values: an odd modulus of 249..256 bits (so that every block
// number lies below it) and an odd exponent of at least 3.
bool SoundPublicKey(const TBig& e, const TBig& n) {
    size_t bits = mpz_sizeinbase(n.get(), 2);
    return mpz_odd_p(n.get()) && bits > 248 && bits <= 256 && mpz_odd_p(e.get()) &&
           mpz_cmp_ui(e.get(), 3) >= 0 && mpz_cmp(e.get(), n.get()) < 0;
}

std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    std::string w;
    while (in >> w)
        words.push_back(w);
    return words;
}

void EnsureSodium() {
    static const int ready = sodium_init();
    if (ready < 0) throw EError("libsodium cannot start");
}

}  // namespace

uint32_t PasswordDigest(const std::string& password) {
    uint32_t h = DigestSeed;
    for (char c : password) {
        h = ((h << 5) | (h >> 27)) ^ static_cast<uint8_t>(c);
        h *= DigestMultiplier;
    }
    return h;
}

TServerPrivateKey GenerateServerKey() {
    TBig e, p, q, n, p1, q1, lambda, d, g;
    mpz_set_ui(e.get(), PublicExponent);
    for (;;) {
        RandomOddNumber(p, 16);
        RandomOddNumber(q, 16);
        mpz_nextprime(p.get(), p.get());
        mpz_nextprime(q.get(), q.get());
        if (mpz_cmp(p.get(), q.get()) == 0) continue;
        mpz_mul(n.get(), p.get(), q.get());
        if (mpz_sizeinbase(n.get(), 2) != 256) continue;
        mpz_sub_ui(p1.get(), p.get(), 1);
        mpz_sub_ui(q1.get(), q.get(), 1);
        mpz_lcm(lambda.get(), p1.get(), q1.get());
        mpz_gcd(g.get(), e.get(), lambda.get());
        if (mpz_cmp_ui(g.get(), 1) != 0) continue;
        if (mpz_invert(d.get(), e.get(), lambda.get()) == 0) continue;
        break;
    }
    TServerPrivateKey key;
    key.publicKey.exponent = e.Number();
    key.publicKey.modulus = n.Number();
    key.privateExponent = d.Number();
    return key;
}

std::string PublicKeyText(const TServerPublicKey& key) {
    return "key " + TBig(key.exponent).Hex() + " " + TBig(key.modulus).Hex();
}

std::optional<TServerPublicKey> ParsePublicKeyText(const std::string& text) {
    std::vector<std::string> w = Words(text);
    if (w.size() != 3) return std::nullopt;
    for (char& c : w[0])
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    TBig e, n;
    if (w[0] != "key" || !e.SetHex(w[1]) || !n.SetHex(w[2]) || !SoundPublicKey(e, n))
        return std::nullopt;
    return TServerPublicKey{e.Number(), n.Number()};
}

std::string PrivateKeyText(const TServerPrivateKey& key) {
    return TBig(key.publicKey.exponent).Hex() + " " + TBig(key.publicKey.modulus).Hex() + " " +
           TBig(key.privateExponent).Hex();
}

std::optional<TServerPrivateKey> ParsePrivateKeyText(const std::string& text) {
    std::vector<std::string> w = Words(text);
    if (w.size() != 3) return std::nullopt;
    TBig e, n, d;
    if (!e.SetHex(w[0]) || !n.SetHex(w[1]) || !d.SetHex(w[2]) || !SoundPublicKey(e, n) ||
        mpz_sgn(d.get()) <= 0)
        return std::nullopt;
    TServerPrivateKey key;
    key.publicKey = {e.Number(), n.Number()};
    key.privateExponent = d.Number();
    return key;
}

TPasswordBlock EncryptPasswordBlock(const std::string& password, const TServerPublicKey& key) {
    if (password.size() >= 31) throw EError("Too long string!");
    TBig e(key.exponent), n(key.modulus);
    if (!SoundPublicKey(e, n)) throw EError("The server key is not a usable key");
    uint8_t plain[32] = {};
    std::memcpy(plain, password.data(), password.size());
    plain[password.size()] = 0;
    size_t randomFrom = password.size() + 1;
    if (randomFrom < 31) OsRandomBytes(plain + randomFrom, 31 - randomFrom);
    plain[31] = 0;
    TBig m, c;
    m.Import(plain, sizeof plain);
    sodium_memzero(plain, sizeof plain);
    mpz_powm_sec(c.get(), m.get(), e.get(), n.get());
    mpz_set_ui(m.get(), 0);
    TPasswordBlock block{};
    c.Export(block.data(), block.size());
    return block;
}

std::optional<std::string> DecryptPasswordBlock(const TPasswordBlock& block,
                                                const TServerPrivateKey& key) {
    TBig c, n(key.publicKey.modulus), d(key.privateExponent), m;
    c.Import(block.data(), block.size());
    if (mpz_cmp(c.get(), n.get()) >= 0 || mpz_sgn(d.get()) <= 0 || !mpz_odd_p(n.get()))
        return std::nullopt;
    mpz_powm_sec(m.get(), c.get(), d.get(), n.get());
    uint8_t plain[32] = {};
    bool fits = m.Export(plain, sizeof plain);
    mpz_set_ui(m.get(), 0);
    std::optional<std::string> password;
    if (fits && plain[31] == 0) {
        const void* end = std::memchr(plain, 0, 31);
        if (end)
            password = std::string(reinterpret_cast<const char*>(plain),
                                   static_cast<const uint8_t*>(end) - plain);
    }
    sodium_memzero(plain, sizeof plain);
    return password;
}

TLookupDigest LookupTableDigest(const std::vector<uint8_t>& table) {
    TLookupDigest digest{};
    if (table.empty()) return digest;
    EnsureSodium();
    crypto_generichash(digest.data(), digest.size(), table.data(), table.size(), nullptr, 0);
    return digest;
}

std::string DigestText(const TLookupDigest& digest) {
    static const char* hex = "0123456789ABCDEF";
    std::string s;
    for (uint8_t b : digest) {
        s.push_back(hex[b >> 4]);
        s.push_back(hex[b & 15]);
    }
    return s;
}

std::optional<TLookupDigest> ParseDigestText(const std::string& text) {
    if (text.size() != 32) return std::nullopt;
    TLookupDigest d{};
    for (size_t i = 0; i < 16; ++i) {
        int v = 0;
        for (size_t k = 0; k < 2; ++k) {
            char c = static_cast<char>(std::toupper(static_cast<unsigned char>(text[2 * i + k])));
            int x = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (x < 0) return std::nullopt;
            v = v * 16 + x;
        }
        d[i] = static_cast<uint8_t>(v);
    }
    return d;
}

}  // namespace orv
