/*
 * Works on text byte by byte and keeps no state between calls. SplitText is SplitTextItems without
 * the quoted marks, StartsWithText builds on SameText, and the two dumps share one formatter. Case
 * changes and comparisons touch ASCII letters alone, so bytes above 127 pass through unchanged.
 */
#include "engine/core/text_utils.h"

#include <cstdio>

#include "engine/core/log.h"

namespace orv {

std::string QuoteText(const std::string& s, bool always, char q) {
    // A quote character inside the text does not force quoting, only one at the start does, since
    // that is what UnquoteText and the splitter look for.
    if (!always && !s.empty() && s[0] != q && s.find(' ') == std::string::npos &&
        s.find('\t') == std::string::npos) {
        return s;
    }
    std::string out(1, q);
    for (char c : s) {
        out += c;
        if (c == q) out += q;
    }
    out += q;
    return out;
}

std::string UnquoteText(const std::string& s, char q) {
    if (s.empty() || s[0] != q) return s;
    std::string inner = s.substr(1);
    // The closing quote goes before doubled quotes are collapsed, so it cannot pair with a quote
    // from the text. A missing closing quote is tolerated.
    if (!inner.empty() && inner.back() == q) inner.pop_back();
    std::string out;
    for (size_t i = 0; i < inner.size(); ++i) {
        out += inner[i];
        if (inner[i] == q && i + 1 < inner.size() && inner[i + 1] == q) ++i;
    }
    return out;
}

std::vector<TSplitItem> SplitTextItems(char sep, const std::string& s, char q) {
    std::vector<TSplitItem> items;
    size_t pos = 0;
    const size_t n = s.size();
    while (true) {
        // Blanks before an item are skipped but those after it stay: "a , b" split at a comma
        // gives "a " and "b".
        while (pos < n && (s[pos] == ' ' || s[pos] == '\t'))
            ++pos;
        // A separator at the very end adds no empty item: "a," gives one item, while "a,,b" gives
        // three.
        if (pos >= n) break;
        // A quote character that is the last character of s cannot open an item and is taken as
        // plain text.
        if (s[pos] == q && n - pos >= 2) {
            std::string item;
            size_t i = pos + 1;
            bool closed = false;
            while (i < n) {
                if (s[i] == q) {
                    if (i + 1 < n && s[i + 1] == q) {
                        item += q;
                        i += 2;
                        continue;
                    }
                    closed = true;
                    break;
                }
                item += s[i++];
            }
            if (!closed) {
                LogLine("Warning! Unterminated string: " + s.substr(pos));
                // The rest of the text goes with the unterminated item; items found earlier are
                // still returned.
                break;
            }
            items.push_back({std::move(item), true});
            pos = i + 2;  // the closing quote and the character after it
            continue;
        }
        size_t at = s.find(sep, pos);
        if (at == std::string::npos) {
            items.push_back({s.substr(pos), false});
            break;
        }
        items.push_back({s.substr(pos, at - pos), false});
        pos = at + 1;
    }
    return items;
}

std::vector<std::string> SplitText(char sep, const std::string& s, char q) {
    std::vector<std::string> items;
    for (TSplitItem& item : SplitTextItems(sep, s, q))
        items.push_back(std::move(item.text));
    return items;
}

std::string TrimText(const std::string& s) {
    size_t a = 0, b = s.size();
    // The cast matters where char is signed: bytes above 127 would be negative there and be
    // trimmed as blanks.
    while (a < b && static_cast<unsigned char>(s[a]) <= 32)
        ++a;
    while (b > a && static_cast<unsigned char>(s[b - 1]) <= 32)
        --b;
    return s.substr(a, b - a);
}

std::string SlashesToBackslashes(std::string s) {
    for (char& c : s) {
        if (c == '/') c = '\\';
    }
    return s;
}

std::string UpperCase(std::string s) {
    for (char& c : s) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    }
    return s;
}

std::string LowerCase(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    return s;
}

bool SameText(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
        if (x != y) return false;
    }
    return true;
}

bool StartsWithText(const std::string& s, const std::string& prefix) {
    return s.size() >= prefix.size() && SameText(s.substr(0, prefix.size()), prefix);
}

namespace {

std::string Dump(const uint8_t* bytes, size_t n, const char* format) {
    std::string out;
    char buf[8];
    for (size_t i = 0; i < n; ++i) {
        std::snprintf(buf, sizeof buf, format, bytes[i]);
        out += buf;
        out += ' ';
        // The test for 16 comes first because 16 is also a multiple of 8; a full row ends in a
        // line break, and the wider gap falls only in its middle.
        if ((i + 1) % 16 == 0) {
            out += "\r\n";
        } else if ((i + 1) % 8 == 0) {
            out += ' ';
        }
    }
    return out;
}

}  // namespace

std::string HexDump(const uint8_t* bytes, size_t n) {
    return Dump(bytes, n, "%02X");
}
std::string DecimalDump(const uint8_t* bytes, size_t n) {
    return Dump(bytes, n, "%03u");
}

// Reads from the last character to the first, each digit worth 4 bits more than the one before.
// "-1F" collects 15, then 16, and returns -31 at the minus sign; whatever stands left of the sign
// is ignored. Other characters are skipped, so "0x1F" gives 31 and an empty text gives 0.
int64_t ParseHex64(const std::string& s) {
    uint64_t value = 0;
    int shift = 0;
    for (size_t i = s.size(); i-- > 0;) {
        char c = s[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else if (c == '-')
            return -static_cast<int64_t>(value);
        else
            continue;
        // Shifting by 64 or more is undefined, so digits beyond the lowest sixteen are dropped.
        if (shift < 64) value |= static_cast<uint64_t>(digit) << shift;
        shift += 4;
    }
    return static_cast<int64_t>(value);
}

// Position counts as well as value: bytes 2, 3 give 2 * 1 + 3 * 2 = 8, while 3, 2 give 7. The sum
// wraps at 32 bits.
uint32_t Checksum(const uint8_t* bytes, size_t n) {
    uint32_t sum = 0;
    for (size_t i = 0; i < n; ++i)
        sum += static_cast<uint32_t>(bytes[i]) * ((i + 1) % 256);
    return sum;
}

void ScrambleBuffer(uint8_t* bytes, size_t n, uint32_t seed) {
    // The state h depends on the seed and the index, never on the data. Mixing in bytes would
    // break the symmetry, as the second pass would then see different input.
    uint32_t h = seed;
    for (size_t i = 0; i < n; ++i) {
        bytes[i] ^= static_cast<uint8_t>(h & 0xFF);
        uint32_t renewed = h >> (1 + (h & 7));
        h = renewed ^ (h + static_cast<uint32_t>(i) * 2654435761u);
    }
}

std::vector<uint8_t> Decode6Bit(const std::string& text) {
    std::vector<uint8_t> out((text.size() * 6 + 7) / 8, 0);
    size_t bit = 0;
    for (char ch : text) {
        // The mask keeps every character within 0..63, so no input is rejected.
        int v = (static_cast<unsigned char>(ch) - 64) & 63;
        for (int b = 5; b >= 0; --b, ++bit) {
            // Bits are read from the top of v but stored from the bottom of the byte: "A" is
            // 000001, whose last bit lands in bit 5, giving 0x20.
            if (v & (1 << b)) out[bit / 8] |= static_cast<uint8_t>(1u << (bit % 8));
        }
    }
    out.resize(bit / 8 + (bit % 8 ? 1 : 0));
    return out;
}

}  // namespace orv
