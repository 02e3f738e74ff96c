// Number and switch values as scripts write and show them, shared by the
// built-in commands and the UI's property commands.
#pragma once

#include <cstdint>
#include <string>

namespace orv {

// A decimal integer (optional sign, surrounding blanks allowed); "$" or "0x"
// with hex digits is read as well, as a 32-bit pattern when the range is
// 32-bit ("$FFFFFFFF" is -1). EError "'" + text + "' is not a valid integer
// value" otherwise, or when it does not fit the range.
int64_t ScriptStrToInt(const std::string& text, int64_t min = INT32_MIN, int64_t max = INT32_MAX);

// True for the word ON in any case (surrounding blanks allowed).
bool ScriptStrToBool(const std::string& text);
inline const char* ScriptBoolText(bool value) {
    return value ? "ON" : "OFF";
}

enum TNumberBase : int { BaseDecimal = 0, BaseHex = 1, BaseBinary = 2 };

// A query name's base prefix: "$" hexadecimal, "%" binary; it is removed.
TNumberBase TakeNumberBase(std::string& name);

// Decimal; hexadecimal as 8 digits; binary as 32 digits in four groups of 8,
// most significant first ("00000000 00000000 00000000 00000001").
std::string FormatScriptNumber(int32_t value, TNumberBase base);

}  // namespace orv
