#include "engine/render/fonts/code_page.h"

namespace orv {
namespace {

// Codes 0x80..0x9F; the others are the Unicode characters of the same number.
constexpr char16_t High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Decodes one UTF-8 character at text[i], advancing i; U+FFFD for a broken sequence.
char32_t NextUtf8(const std::string& text, size_t& i) {
    const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
    const uint8_t first = byte(i++);
    if (first < 0x80) return first;
    int extra = 0;
    char32_t c = 0;
    if ((first & 0xE0) == 0xC0) {
        extra = 1;
        c = first & 0x1F;
    } else if ((first & 0xF0) == 0xE0) {
        extra = 2;
        c = first & 0x0F;
    } else if ((first & 0xF8) == 0xF0) {
        extra = 3;
        c = first & 0x07;
    } else {
        return 0xFFFD;
    }
    for (int k = 0; k < extra; ++k) {
        if (i >= text.size() || (byte(i) & 0xC0) != 0x80) return 0xFFFD;
        c = c << 6 | (byte(i++) & 0x3F);
    }
    static constexpr char32_t Lowest[4] = {0, 0x80, 0x800, 0x10000};
    if (c < Lowest[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0xFFFD;
    return c;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

char32_t CodePageToUnicode(uint8_t code) {
    if (code >= 0x80 && code < 0xA0) return High[code - 0x80];
    return code;
}

int UnicodeToCodePage(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
    if (c == 0) return -1;
    for (int k = 0; k < 32; ++k) {
        if (High[k] == c) return 0x80 + k;
    }
    return -1;
}

std::string Utf8ToCodePage(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const int code = UnicodeToCodePage(NextUtf8(text, i));
        out += code < 0 ? '?' : static_cast<char>(code);
    }
    return out;
}

bool IsMultibyteUtf8(const std::string& text) {
    bool beyondAscii = false;
    for (size_t i = 0; i < text.size();) {
        const bool ascii = static_cast<uint8_t>(text[i]) < 0x80;
        if (NextUtf8(text, i) == 0xFFFD) return false;  // a broken sequence (or U+FFFD itself)
        beyondAscii = beyondAscii || !ascii;
    }
    return beyondAscii;
}

std::string TextForCodePage(const std::string& text) {
    return IsMultibyteUtf8(text) ? Utf8ToCodePage(text) : text;
}

bool CodePageCanShow(const std::string& utf8, std::string* missing) {
    for (size_t i = 0; i < utf8.size();) {
        const size_t start = i;
        const char32_t c = NextUtf8(utf8, i);
        if (c == 0xFFFD || UnicodeToCodePage(c) < 0) {
            if (missing) *missing = utf8.substr(start, i - start);
            return false;
        }
    }
    return true;
}

std::string CodePageToUtf8(const std::string& text) {
    std::string out;
    out.reserve(text.size() * 2);
    for (char ch : text) {
        const char32_t c = CodePageToUnicode(static_cast<uint8_t>(ch));
        AppendUtf8(out, c == 0 && ch != 0 ? 0xFFFD : c);
    }
    return out;
}

std::u16string Utf8ToUtf16(const std::string& text) {
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const char32_t c = NextUtf8(text, i);
        if (c >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

}  // namespace orv
