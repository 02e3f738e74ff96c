/*
 * Translates keys between SDL scancodes, keyboard scan codes and Windows virtual-key codes, and
 * text between UTF-8 and Windows-1252. The key functions share one constant table, searched from
 * the top by SDL scancode in Find and by scan code in SdlScancodeOf. VirtualKeyOf lets the
 * character of the current layout override the table's code for some keys, and
 * VirtualKeyOfScanCode chains the reverse look-up into it. Both text directions use HighControls
 * for the bytes where Windows-1252 departs from Latin-1. No function here keeps state between
 * calls.
 */
#include "engine/platform/window/key_tables.h"

#include <SDL.h>

namespace orv {
namespace {

// Virtual-key codes used below.
enum : uint8_t {
    // Letters and digits are missing because their virtual-key codes equal the ASCII characters
    // 'A' to 'Z' and '0' to '9', which the table writes directly.
    VkBack = 8,
    VkTab = 9,
    VkClear = 12,
    VkReturn = 13,
    VkShift = 16,
    VkControl = 17,
    VkMenu = 18,
    VkPause = 19,
    VkCapital = 20,
    VkKana = 0x15,
    VkConvert = 0x1C,
    VkNonConvert = 0x1D,
    VkEscape = 27,
    VkSpace = 32,
    VkPrior = 33,
    VkNext = 34,
    VkEnd = 35,
    VkHome = 36,
    VkLeft = 37,
    VkUp = 38,
    VkRight = 39,
    VkDown = 40,
    VkSnapshot = 44,
    VkInsert = 45,
    VkDelete = 46,
    VkLWin = 91,
    VkRWin = 92,
    VkApps = 93,
    VkSleep = 95,
    // Base of the keypad digits: digit n is VkNumpad0 + n, so keypad 7 is 103.
    VkNumpad0 = 96,
    VkMultiply = 106,
    VkAdd = 107,
    VkSubtract = 109,
    VkDecimal = 110,
    VkDivide = 111,
    // Base of the function keys: Fn is VkF1 + n - 1, so F12 is 112 + 11 = 123.
    VkF1 = 112,
    VkNumLock = 144,
    VkScroll = 145,
    VkBrowserBack = 166,
    VkBrowserForward = 167,
    VkBrowserRefresh = 168,
    VkBrowserStop = 169,
    VkBrowserSearch = 170,
    VkBrowserFavorites = 171,
    VkBrowserHome = 172,
    VkVolumeMute = 173,
    VkVolumeDown = 174,
    VkVolumeUp = 175,
    VkMediaNext = 176,
    VkMediaPrev = 177,
    VkMediaStop = 178,
    VkMediaPlay = 179,
    VkLaunchMail = 180,
    VkLaunchMedia = 181,
    VkLaunchApp1 = 182,
    VkLaunchApp2 = 183,
    VkOem1 = 186,
    VkOemPlus = 187,
    VkOemComma = 188,
    VkOemMinus = 189,
    VkOemPeriod = 190,
    VkOem2 = 191,
    VkOem3 = 192,
    VkAbntC1 = 0xC1,
    VkOem4 = 219,
    VkOem5 = 220,
    VkOem6 = 221,
    VkOem7 = 222,
    VkOem102 = 226,
};

// One row of the table. Several SDL keys may share a scan code, and then the order of the rows
// counts, because the look-up by scan code returns the first.
struct TKeyEntry {
    SDL_Scancode sdl;
    // Right Ctrl is 0x1D + 0x80 = 0x9D. This keeps it apart from left Ctrl, while both have the
    // same virtual key. No row uses 0, which the look-ups return for "none".
    uint8_t scan;  // keyboard scan code, extended + 128
    // 0 where the key has a scan code but no virtual key, as for keypad "=".
    uint8_t vk;    // by position, US layout
};

// Every key the game knows. Keypad keys list their Num Lock virtual keys.
constexpr TKeyEntry Keys[] = {
    {SDL_SCANCODE_ESCAPE, 0x01, VkEscape},
    {SDL_SCANCODE_1, 0x02, '1'},
    {SDL_SCANCODE_2, 0x03, '2'},
    {SDL_SCANCODE_3, 0x04, '3'},
    {SDL_SCANCODE_4, 0x05, '4'},
    {SDL_SCANCODE_5, 0x06, '5'},
    {SDL_SCANCODE_6, 0x07, '6'},
    {SDL_SCANCODE_7, 0x08, '7'},
    {SDL_SCANCODE_8, 0x09, '8'},
    {SDL_SCANCODE_9, 0x0A, '9'},
    {SDL_SCANCODE_0, 0x0B, '0'},
    {SDL_SCANCODE_MINUS, 0x0C, VkOemMinus},
    {SDL_SCANCODE_EQUALS, 0x0D, VkOemPlus},
    {SDL_SCANCODE_BACKSPACE, 0x0E, VkBack},
    {SDL_SCANCODE_TAB, 0x0F, VkTab},
    {SDL_SCANCODE_Q, 0x10, 'Q'},
    {SDL_SCANCODE_W, 0x11, 'W'},
    {SDL_SCANCODE_E, 0x12, 'E'},
    {SDL_SCANCODE_R, 0x13, 'R'},
    {SDL_SCANCODE_T, 0x14, 'T'},
    {SDL_SCANCODE_Y, 0x15, 'Y'},
    {SDL_SCANCODE_U, 0x16, 'U'},
    {SDL_SCANCODE_I, 0x17, 'I'},
    {SDL_SCANCODE_O, 0x18, 'O'},
    {SDL_SCANCODE_P, 0x19, 'P'},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A, VkOem4},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B, VkOem6},
    {SDL_SCANCODE_RETURN, 0x1C, VkReturn},
    {SDL_SCANCODE_LCTRL, 0x1D, VkControl},
    {SDL_SCANCODE_A, 0x1E, 'A'},
    {SDL_SCANCODE_S, 0x1F, 'S'},
    {SDL_SCANCODE_D, 0x20, 'D'},
    {SDL_SCANCODE_F, 0x21, 'F'},
    {SDL_SCANCODE_G, 0x22, 'G'},
    {SDL_SCANCODE_H, 0x23, 'H'},
    {SDL_SCANCODE_J, 0x24, 'J'},
    {SDL_SCANCODE_K, 0x25, 'K'},
    {SDL_SCANCODE_L, 0x26, 'L'},
    {SDL_SCANCODE_SEMICOLON, 0x27, VkOem1},
    {SDL_SCANCODE_APOSTROPHE, 0x28, VkOem7},
    {SDL_SCANCODE_GRAVE, 0x29, VkOem3},
    {SDL_SCANCODE_LSHIFT, 0x2A, VkShift},
    {SDL_SCANCODE_BACKSLASH, 0x2B, VkOem5},
    {SDL_SCANCODE_NONUSHASH, 0x2B, VkOem5},
    {SDL_SCANCODE_Z, 0x2C, 'Z'},
    {SDL_SCANCODE_X, 0x2D, 'X'},
    {SDL_SCANCODE_C, 0x2E, 'C'},
    {SDL_SCANCODE_V, 0x2F, 'V'},
    {SDL_SCANCODE_B, 0x30, 'B'},
    {SDL_SCANCODE_N, 0x31, 'N'},
    {SDL_SCANCODE_M, 0x32, 'M'},
    {SDL_SCANCODE_COMMA, 0x33, VkOemComma},
    {SDL_SCANCODE_PERIOD, 0x34, VkOemPeriod},
    {SDL_SCANCODE_SLASH, 0x35, VkOem2},
    {SDL_SCANCODE_RSHIFT, 0x36, VkShift},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37, VkMultiply},
    {SDL_SCANCODE_LALT, 0x38, VkMenu},
    {SDL_SCANCODE_SPACE, 0x39, VkSpace},
    {SDL_SCANCODE_CAPSLOCK, 0x3A, VkCapital},
    {SDL_SCANCODE_F1, 0x3B, VkF1},
    {SDL_SCANCODE_F2, 0x3C, VkF1 + 1},
    {SDL_SCANCODE_F3, 0x3D, VkF1 + 2},
    {SDL_SCANCODE_F4, 0x3E, VkF1 + 3},
    {SDL_SCANCODE_F5, 0x3F, VkF1 + 4},
    {SDL_SCANCODE_F6, 0x40, VkF1 + 5},
    {SDL_SCANCODE_F7, 0x41, VkF1 + 6},
    {SDL_SCANCODE_F8, 0x42, VkF1 + 7},
    {SDL_SCANCODE_F9, 0x43, VkF1 + 8},
    {SDL_SCANCODE_F10, 0x44, VkF1 + 9},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x45, VkNumLock},
    {SDL_SCANCODE_SCROLLLOCK, 0x46, VkScroll},
    {SDL_SCANCODE_KP_7, 0x47, VkNumpad0 + 7},
    {SDL_SCANCODE_KP_8, 0x48, VkNumpad0 + 8},
    {SDL_SCANCODE_KP_9, 0x49, VkNumpad0 + 9},
    {SDL_SCANCODE_KP_MINUS, 0x4A, VkSubtract},
    {SDL_SCANCODE_KP_4, 0x4B, VkNumpad0 + 4},
    {SDL_SCANCODE_KP_5, 0x4C, VkNumpad0 + 5},
    {SDL_SCANCODE_KP_6, 0x4D, VkNumpad0 + 6},
    {SDL_SCANCODE_KP_PLUS, 0x4E, VkAdd},
    {SDL_SCANCODE_KP_1, 0x4F, VkNumpad0 + 1},
    {SDL_SCANCODE_KP_2, 0x50, VkNumpad0 + 2},
    {SDL_SCANCODE_KP_3, 0x51, VkNumpad0 + 3},
    {SDL_SCANCODE_KP_0, 0x52, VkNumpad0},
    {SDL_SCANCODE_KP_PERIOD, 0x53, VkDecimal},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x56, VkOem102},
    {SDL_SCANCODE_F11, 0x57, VkF1 + 10},
    {SDL_SCANCODE_F12, 0x58, VkF1 + 11},
    {SDL_SCANCODE_F13, 0x64, VkF1 + 12},
    {SDL_SCANCODE_F14, 0x65, VkF1 + 13},
    {SDL_SCANCODE_F15, 0x66, VkF1 + 14},
    {SDL_SCANCODE_INTERNATIONAL2, 0x70, VkKana},
    {SDL_SCANCODE_INTERNATIONAL1, 0x73, VkAbntC1},
    {SDL_SCANCODE_INTERNATIONAL4, 0x79, VkConvert},
    {SDL_SCANCODE_INTERNATIONAL5, 0x7B, VkNonConvert},
    {SDL_SCANCODE_INTERNATIONAL3, 0x7D, VkOem5},
    {SDL_SCANCODE_KP_EQUALS, 0x8D, 0},
    {SDL_SCANCODE_AUDIOPREV, 0x90, VkMediaPrev},
    {SDL_SCANCODE_AUDIONEXT, 0x99, VkMediaNext},
    {SDL_SCANCODE_KP_ENTER, 0x9C, VkReturn},
    {SDL_SCANCODE_RCTRL, 0x9D, VkControl},
    {SDL_SCANCODE_AUDIOMUTE, 0xA0, VkVolumeMute},
    {SDL_SCANCODE_MUTE, 0xA0, VkVolumeMute},
    {SDL_SCANCODE_CALCULATOR, 0xA1, VkLaunchApp2},
    {SDL_SCANCODE_AUDIOPLAY, 0xA2, VkMediaPlay},
    {SDL_SCANCODE_AUDIOSTOP, 0xA4, VkMediaStop},
    {SDL_SCANCODE_VOLUMEDOWN, 0xAE, VkVolumeDown},
    {SDL_SCANCODE_VOLUMEUP, 0xB0, VkVolumeUp},
    {SDL_SCANCODE_AC_HOME, 0xB2, VkBrowserHome},
    {SDL_SCANCODE_WWW, 0xB2, VkBrowserHome},
    {SDL_SCANCODE_KP_DIVIDE, 0xB5, VkDivide},
    {SDL_SCANCODE_PRINTSCREEN, 0xB7, VkSnapshot},
    {SDL_SCANCODE_RALT, 0xB8, VkMenu},
    {SDL_SCANCODE_PAUSE, 0xC5, VkPause},
    {SDL_SCANCODE_HOME, 0xC7, VkHome},
    {SDL_SCANCODE_UP, 0xC8, VkUp},
    {SDL_SCANCODE_PAGEUP, 0xC9, VkPrior},
    {SDL_SCANCODE_LEFT, 0xCB, VkLeft},
    {SDL_SCANCODE_RIGHT, 0xCD, VkRight},
    {SDL_SCANCODE_END, 0xCF, VkEnd},
    {SDL_SCANCODE_DOWN, 0xD0, VkDown},
    {SDL_SCANCODE_PAGEDOWN, 0xD1, VkNext},
    {SDL_SCANCODE_INSERT, 0xD2, VkInsert},
    {SDL_SCANCODE_DELETE, 0xD3, VkDelete},
    {SDL_SCANCODE_LGUI, 0xDB, VkLWin},
    {SDL_SCANCODE_RGUI, 0xDC, VkRWin},
    {SDL_SCANCODE_APPLICATION, 0xDD, VkApps},
    {SDL_SCANCODE_POWER, 0xDE, 0},
    {SDL_SCANCODE_SLEEP, 0xDF, VkSleep},
    {SDL_SCANCODE_AC_SEARCH, 0xE5, VkBrowserSearch},
    {SDL_SCANCODE_AC_BOOKMARKS, 0xE6, VkBrowserFavorites},
    {SDL_SCANCODE_AC_REFRESH, 0xE7, VkBrowserRefresh},
    {SDL_SCANCODE_AC_STOP, 0xE8, VkBrowserStop},
    {SDL_SCANCODE_AC_FORWARD, 0xE9, VkBrowserForward},
    {SDL_SCANCODE_AC_BACK, 0xEA, VkBrowserBack},
    {SDL_SCANCODE_COMPUTER, 0xEB, VkLaunchApp1},
    {SDL_SCANCODE_MAIL, 0xEC, VkLaunchMail},
    {SDL_SCANCODE_MEDIASELECT, 0xED, VkLaunchMedia},
};

// Gives null for a key outside the table; otherwise the pointer is into constant data and stays
// valid.
const TKeyEntry* Find(int sdlScancode) {
    for (const TKeyEntry& k : Keys) {
        if (k.sdl == sdlScancode) return &k;
    }
    return nullptr;
}

// Keypad keys without Num Lock: the navigation keys.
uint8_t KeypadNavigation(int sdlScancode) {
    switch (sdlScancode) {
        case SDL_SCANCODE_KP_0:
            return VkInsert;
        case SDL_SCANCODE_KP_1:
            return VkEnd;
        case SDL_SCANCODE_KP_2:
            return VkDown;
        case SDL_SCANCODE_KP_3:
            return VkNext;
        case SDL_SCANCODE_KP_4:
            return VkLeft;
        // The middle key has no direction; Windows reports it as VK_CLEAR.
        case SDL_SCANCODE_KP_5:
            return VkClear;
        case SDL_SCANCODE_KP_6:
            return VkRight;
        case SDL_SCANCODE_KP_7:
            return VkHome;
        case SDL_SCANCODE_KP_8:
            return VkUp;
        case SDL_SCANCODE_KP_9:
            return VkPrior;
        case SDL_SCANCODE_KP_PERIOD:
            return VkDelete;
        default:
            return 0;
    }
}

// Takes the character the key types without Shift, so the code moves with the layout. On AZERTY
// the key at the US "M" position types ',' and gives 188. 0 tells VirtualKeyOf to go on to the
// key's position.
uint8_t PunctuationVirtualKey(int keycode) {
    switch (keycode) {
        case ',':
            return VkOemComma;
        case '.':
            return VkOemPeriod;
        case '-':
            return VkOemMinus;
        case '=':
            return VkOemPlus;
        case ';':
            return VkOem1;
        case '/':
            return VkOem2;
        case '`':
            return VkOem3;
        case '[':
            return VkOem4;
        case '\\':
            return VkOem5;
        case ']':
            return VkOem6;
        case '\'':
            return VkOem7;
        default:
            return 0;
    }
}

// Code points of 0x80..0x9F in Windows-1252 (0: unassigned).
constexpr uint16_t HighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Writes one to three bytes, so cp must be below 0x10000; the Windows-1252 characters passed here
// all are. 0x20AC becomes E2 82 AC: the top 4 bits, then twice 6 bits.
void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

uint8_t ScanCodeOf(int sdlScancode) {
    const TKeyEntry* k = Find(sdlScancode);
    return k ? k->scan : 0;
}

// Ignores layout and Num Lock, so keypad digits give their numpad codes. 0 means either that the
// key is not in the table or that its row has no virtual key.
uint8_t PositionVirtualKey(int sdlScancode) {
    const TKeyEntry* k = Find(sdlScancode);
    return k ? k->vk : 0;
}

// The order of the tests is the rule: keypad, top row, then the typed letter, digit or
// punctuation, and last the position. A key outside the table gives 0 whatever it types.
uint8_t VirtualKeyOf(int sdlScancode, int sdlKeycode, uint16_t sdlMod) {
    const TKeyEntry* k = Find(sdlScancode);
    if (!k) return 0;
    // SDL numbers keypad 1 to 9, 0 and the period in one run, so this range leaves out the
    // operators and keypad Enter. Keypad 7 gives 103 with Num Lock and 36 (Home) without.
    if (sdlScancode >= SDL_SCANCODE_KP_1 && sdlScancode <= SDL_SCANCODE_KP_PERIOD) {
        const uint8_t nav = KeypadNavigation(sdlScancode);
        if (nav && !(sdlMod & KMOD_NUM)) return nav;
        return k->vk;
    }
    // SDL puts 0 after 9, hence the range from 1 to 0. This must come before the character tests:
    // on AZERTY the "6" key types '-' and would otherwise give 189 instead of '6'.
    if (sdlScancode >= SDL_SCANCODE_1 && sdlScancode <= SDL_SCANCODE_0) return k->vk;
    // SDL's keycodes for letters are lower case, the virtual keys upper case. On AZERTY the key at
    // the US "Q" position has keycode 'a' and gives 'A'.
    if (sdlKeycode >= 'a' && sdlKeycode <= 'z') return static_cast<uint8_t>(sdlKeycode - 'a' + 'A');
    // For layouts that type a digit from a key outside the top row.
    if (sdlKeycode >= '0' && sdlKeycode <= '9') return static_cast<uint8_t>(sdlKeycode);
    if (const uint8_t p = PunctuationVirtualKey(sdlKeycode)) return p;
    // Keys that type none of these, such as Enter and the arrows, and also non-Latin letters: the
    // Cyrillic key at the "Q" position gives 'Q'.
    return k->vk;
}

// The named keys are matched by position and come first, so Alt does not affect them. Different
// keys can give the same character: Ctrl+M is 13, as Enter is.
int ControlCharOf(int sdlScancode, int sdlKeycode, uint16_t sdlMod) {
    const bool ctrl = (sdlMod & KMOD_CTRL) != 0;
    switch (sdlScancode) {
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER:
            return ctrl ? 10 : 13;
        case SDL_SCANCODE_ESCAPE:
            return 27;
        case SDL_SCANCODE_BACKSPACE:
            return ctrl ? 127 : 8;
        case SDL_SCANCODE_TAB:
            return 9;
        default:
            break;
    }
    // Goes by keycode and so follows the layout: Ctrl+C gives 'c' - 'a' + 1 = 3. With Alt also
    // held the result is -1, which leaves AltGr characters to SDL's text events.
    if (ctrl && !(sdlMod & KMOD_ALT) && sdlKeycode >= 'a' && sdlKeycode <= 'z')
        return sdlKeycode - 'a' + 1;
    return -1;
}

// ASCII and 0xA0 to 0xFF have the same value in both sets; the rest is searched for in the table,
// where 0x2122 stands at index 25 and gives 0x99. The code points 0x80 to 0x9F themselves are
// control characters and give -1.
int Windows1252Of(uint32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
    for (int i = 0; i < 32; ++i) {
        if (HighControls[i] != 0 && HighControls[i] == cp) return 0x80 + i;
    }
    return -1;
}

// The lead byte tells how many continuation bytes follow, and each of these adds 6 bits. C3 A9
// gives (3 << 6) | 0x29 = 0xE9, a single byte in the result, so the output is never longer than
// the input.
std::string Utf8ToWindows1252(const std::string& text) {
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        const uint8_t c = static_cast<uint8_t>(text[i]);
        uint32_t cp = 0;
        size_t extra = 0;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else {
            ++i;  // a stray continuation byte
            continue;
        }
        bool ok = true;
        for (size_t k = 1; k <= extra && ok; ++k) {
            // The length is tested before the byte is read, so a character cut off at the end of
            // the text counts as malformed.
            ok = i + k < text.size() && (static_cast<uint8_t>(text[i + k]) & 0xC0) == 0x80;
            if (ok) cp = (cp << 6) | (static_cast<uint8_t>(text[i + k]) & 0x3F);
        }
        if (!ok) {
            // Skips the lead byte alone, so whatever follows is looked at afresh: C3 followed by
            // 'a' still yields the 'a'.
            ++i;
            continue;
        }
        i += extra + 1;
        const int b = Windows1252Of(cp);
        // One '?' stands for a whole character, even one of four bytes.
        out += b >= 0 ? static_cast<char>(b) : '?';
    }
    return out;
}

// The five unassigned bytes (0x81, 0x8D, 0x8F, 0x90 and 0x9D) come out as '?', so such text does
// not survive a round trip.
std::string Windows1252ToUtf8(const std::string& text) {
    std::string out;
    for (char ch : text) {
        // char may be signed, and a negative value would fail the range test and index wrongly.
        const uint8_t c = static_cast<uint8_t>(ch);
        if (c >= 0x80 && c < 0xA0) {
            const uint16_t cp = HighControls[c - 0x80];
            AppendUtf8(out, cp ? cp : '?');
        } else {
            // Here the byte is its own code point: 0xE9 is written as C3 A9.
            AppendUtf8(out, c);
        }
    }
    return out;
}

int SdlScancodeOf(uint8_t scanCode) {
    for (const TKeyEntry& k : Keys) {
        if (k.scan == scanCode && scanCode != 0) return k.sdl;
    }
    return SDL_SCANCODE_UNKNOWN;
}

// Goes from scan code to SDL position, then to the keycode of the current layout, then through the
// usual rules. On AZERTY 0x10 leads to the "Q" position, keycode 'a' and the result 'A'.
uint8_t VirtualKeyOfScanCode(uint8_t scanCode) {
    const int sdl = SdlScancodeOf(scanCode);
    if (sdl == SDL_SCANCODE_UNKNOWN) return 0;
    const SDL_Keycode key = SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(sdl));
    // Num Lock is passed as on whatever its real state, so keypad scan codes give numpad codes:
    // 0x47 gives 103, not Home.
    return VirtualKeyOf(sdl, key, static_cast<uint16_t>(KMOD_NUM));
}

}  // namespace orv
