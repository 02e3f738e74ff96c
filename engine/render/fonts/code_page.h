// The single-byte code page of texts and fonts (Windows-1252): the dictionary's
// UTF-8 translations are converted to it before they are measured or drawn, and
// the font maker renders each of its codes.
#pragma once

#include <cstdint>
#include <string>

namespace orv {

// The Unicode character of a code, or 0 for the five codes the page leaves undefined.
char32_t CodePageToUnicode(uint8_t code);
// The code of a Unicode character, or -1 when the page has none.
int UnicodeToCodePage(char32_t character);

// UTF-8 to the code page: characters the page lacks and broken sequences become "?".
std::string Utf8ToCodePage(const std::string& text);
// The text holds characters beyond ASCII and is well-formed UTF-8 throughout
// (a text already in the code page with such characters almost never is).
bool IsMultibyteUtf8(const std::string& text);
// A text on its way to the screen: UTF-8 with characters beyond ASCII is put
// into the code page; ASCII and text already in the code page stay as they are.
std::string TextForCodePage(const std::string& text);
// Every character of a UTF-8 text has a code in the page; false gives the
// first one that has none (as UTF-8) in missing.
bool CodePageCanShow(const std::string& utf8, std::string* missing = nullptr);
// The code page to UTF-8 (undefined codes become U+FFFD).
std::string CodePageToUtf8(const std::string& text);
// UTF-8 to UTF-16 (broken sequences become U+FFFD; characters above U+FFFF as pairs).
std::u16string Utf8ToUtf16(const std::string& text);

}  // namespace orv
