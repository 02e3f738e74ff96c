// Small pure text helpers: quoting, splitting, trimming, hex and decimal dumps,
// checksums, the symmetric scrambler and 6-bit text decoding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace orv {

// Unless always, s is returned unchanged when it is non-empty, does not start
// with q and has no blank or tab; otherwise q + s (q doubled) + q.
std::string QuoteText(const std::string& s, bool always = false, char q = '"');
std::string UnquoteText(const std::string& s, char q = '"');

// Splits s at sep; items may be quoted with q (doubled q inside). Items are not trimmed.
// An item whose closing quote is missing is dropped with a logged warning.
std::vector<std::string> SplitText(char sep, const std::string& s, char q = '"');

// The same split, telling which items were quoted (their text is then exactly
// what stood between the quotes).
struct TSplitItem {
    std::string text;
    bool quoted = false;
};
std::vector<TSplitItem> SplitTextItems(char sep, const std::string& s, char q = '"');

// Removes leading and trailing characters with codes 0..32.
std::string TrimText(const std::string& s);
std::string SlashesToBackslashes(std::string s);
std::string UpperCase(std::string s);  // ASCII letters only
std::string LowerCase(std::string s);
bool SameText(const std::string& a, const std::string& b);             // ASCII case-insensitive
bool StartsWithText(const std::string& s, const std::string& prefix);  // case-insensitive

std::string HexDump(const uint8_t* bytes, size_t n);
std::string DecimalDump(const uint8_t* bytes, size_t n);
int64_t ParseHex64(const std::string& s);

// Sum over i of byte[i] * ((i + 1) mod 256), 32 bits.
uint32_t Checksum(const uint8_t* bytes, size_t n);

// Symmetric: applying it twice with the same seed restores the data.
void ScrambleBuffer(uint8_t* bytes, size_t n, uint32_t seed);

// 6 bits per character (code - 64, most significant first), packed into bytes
// from each byte's lowest bit upwards.
std::vector<uint8_t> Decode6Bit(const std::string& text);

}  // namespace orv
