/*
 * Converts script text to numbers and switches, and numbers back to text, without keeping any
 * state. ScriptStrToInt throws on bad text, while ScriptStrToBool accepts everything. For queries,
 * TakeNumberBase strips the prefix from the name and its result selects the layout in
 * FormatScriptNumber.
 */
#include "engine/script/script_values.h"

#include "engine/core/exceptions.h"
#include "engine/core/text_utils.h"

namespace orv {
namespace {

[[noreturn]] void NotInteger(const std::string& text) {
    throw EError("'" + text + "' is not a valid integer value");
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

int64_t ScriptStrToInt(const std::string& text, int64_t min, int64_t max) {
    const std::string t = TrimText(text);
    size_t i = 0;
    bool negative = false;
    // The sign comes before the hex prefix: "-$10" is -16.
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    bool hex = false;
    if (i < t.size() && t[i] == '$') {
        hex = true;
        ++i;
    } else if (i + 1 < t.size() && t[i] == '0' && (t[i + 1] == 'x' || t[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    // Catches empty text as well as a sign or prefix without digits, such as "+" or "0x".
    if (i >= t.size()) NotInteger(text);
    // Accumulate in unsigned 64 bits, stopping well before it could wrap.
    uint64_t value = 0;
    const uint64_t limit = uint64_t{1} << 62;
    for (; i < t.size(); ++i) {
        int d = hex ? HexDigit(t[i]) : (t[i] >= '0' && t[i] <= '9' ? t[i] - '0' : -1);
        if (d < 0) NotInteger(text);
        value = value * (hex ? 16 : 10) + static_cast<uint64_t>(d);
        if (value > limit) NotInteger(text);
    }
    int64_t result = static_cast<int64_t>(value);
    // "$FFFFFFFF" is 4294967295 here and becomes -1. With a minus sign or a range wider than 32
    // bits the value is not reinterpreted.
    if (hex && !negative && max <= INT32_MAX && min >= INT32_MIN && value <= 0xFFFFFFFFull) {
        result = static_cast<int32_t>(static_cast<uint32_t>(value));
    }
    if (negative) result = -result;
    if (result < min || result > max) NotInteger(text);
    return result;
}

bool ScriptStrToBool(const std::string& text) {
    // Any other word, "1" and "TRUE" included, is false and raises no error.
    return SameText(TrimText(text), "ON");
}

TNumberBase TakeNumberBase(std::string& name) {
    if (!name.empty() && name[0] == '$') {
        // Removes a single prefix: "$%A" leaves "%A" and is hexadecimal.
        name.erase(0, 1);
        return BaseHex;
    }
    if (!name.empty() && name[0] == '%') {
        name.erase(0, 1);
        return BaseBinary;
    }
    return BaseDecimal;
}

std::string FormatScriptNumber(int32_t value, TNumberBase base) {
    // Unsigned, so shifts bring in zeros and -1 shows as FFFFFFFF.
    const uint32_t bits = static_cast<uint32_t>(value);
    if (base == BaseHex) {
        static const char digits[] = "0123456789ABCDEF";
        std::string out(8, '0');
        // Fills from the right, lowest four bits last in the text: 255 gives 000000FF.
        for (int i = 0; i < 8; ++i)
            out[7 - i] = digits[(bits >> (4 * i)) & 0xF];
        return out;
    }
    if (base == BaseBinary) {
        std::string out;
        for (int i = 31; i >= 0; --i) {
            out += ((bits >> i) & 1) ? '1' : '0';
            // Puts a blank after bits 24, 16 and 8, but none after bit 0.
            if (i % 8 == 0 && i > 0) out += ' ';
        }
        return out;
    }
    return std::to_string(value);
}

}  // namespace orv
