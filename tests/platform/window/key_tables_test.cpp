// The key tables: SDL scancodes to keyboard scan codes, key presses to
// virtual keys by layout, typed text to Windows-1252 and the control characters.
#include "engine/platform/window/key_tables.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(KeyTables, ScanCodesOfTheKeyboardState) {
    struct Case {
        SDL_Scancode sdl;
        uint8_t scan;
    };
    // Keys of the extended group have the code of their counterpart plus 0x80: Enter is 0x1C and
    // keypad Enter 0x9C, left Ctrl 29 and right Ctrl 157. A result of 0 means the key has no code.
    const Case cases[] = {
        {SDL_SCANCODE_ESCAPE, 0x01},
        {SDL_SCANCODE_1, 0x02},
        {SDL_SCANCODE_0, 0x0B},
        {SDL_SCANCODE_RETURN, 0x1C},
        {SDL_SCANCODE_KP_ENTER, 0x9C},
        {SDL_SCANCODE_GRAVE, 0x29},
        {SDL_SCANCODE_A, 0x1E},
        {SDL_SCANCODE_Q, 0x10},
        {SDL_SCANCODE_Z, 0x2C},
        {SDL_SCANCODE_F1, 0x3B},
        {SDL_SCANCODE_F8, 0x42},
        {SDL_SCANCODE_F9, 0x43},
        {SDL_SCANCODE_F11, 0x57},
        {SDL_SCANCODE_F12, 0x58},
        {SDL_SCANCODE_LSHIFT, 42},
        {SDL_SCANCODE_RSHIFT, 54},
        {SDL_SCANCODE_LCTRL, 29},
        {SDL_SCANCODE_RCTRL, 157},
        {SDL_SCANCODE_LALT, 56},
        {SDL_SCANCODE_RALT, 184},
        {SDL_SCANCODE_LGUI, 219},
        {SDL_SCANCODE_RGUI, 220},
        {SDL_SCANCODE_UP, 0xC8},
        {SDL_SCANCODE_DELETE, 0xD3},
        {SDL_SCANCODE_KP_7, 0x47},
        {SDL_SCANCODE_KP_DIVIDE, 0xB5},
        {SDL_SCANCODE_NONUSBACKSLASH, 0x56},
        {SDL_SCANCODE_UNKNOWN, 0},
        {SDL_SCANCODE_F20, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScanCodeOf(c.sdl), c.scan) << SDL_GetScancodeName(c.sdl);
    // Every scan code a key has leads back to a key with that code.
    for (int sdl = 0; sdl < SDL_NUM_SCANCODES; ++sdl) {
        // The comparison is between scan codes, not SDL keys, so the way back may pick another key
        // as long as it has the same code. Keys without a code are left out.
        const uint8_t scan = ScanCodeOf(sdl);
        if (scan) {
            EXPECT_EQ(ScanCodeOf(SdlScancodeOf(scan)), scan) << sdl;
        }
    }
}

// The scancode says where a key sits, the keycode what the layout puts there. Letters and
// punctuation follow the keycode; the digit row, and letters outside the Latin alphabet, fall back
// to the position.
TEST(KeyTables, VirtualKeysFollowTheLayoutForLettersAndPunctuation) {
    struct Case {
        SDL_Scancode sdl;
        SDL_Keycode key;
        uint16_t mod;
        uint8_t vk;
    };
    // Num Lock decides between two results for one keypad key: 100 with it, 37 without. Left and
    // right modifiers share one virtual key, and 0 means none.
    const Case cases[] = {
        {SDL_SCANCODE_A, SDLK_a, 0, 'A'},
        {SDL_SCANCODE_A, SDLK_q, 0, 'Q'},          // AZERTY: the key that types "q"
        {SDL_SCANCODE_SEMICOLON, SDLK_m, 0, 'M'},  // AZERTY "m"
        {SDL_SCANCODE_M, SDLK_COMMA, 0, 188},      // AZERTY ","
        {SDL_SCANCODE_1, SDLK_AMPERSAND, 0, '1'},  // the top row gives digits on every layout
        {SDL_SCANCODE_A, 0x444, 0, 'A'},           // Cyrillic: by position
        {SDL_SCANCODE_GRAVE, SDLK_BACKQUOTE, 0, 192},
        {SDL_SCANCODE_MINUS, SDLK_MINUS, 0, 189},
        {SDL_SCANCODE_RETURN, SDLK_RETURN, 0, 13},
        {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, 0, 13},
        {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0, 27},
        {SDL_SCANCODE_F12, SDLK_F12, 0, 123},
        {SDL_SCANCODE_LEFT, SDLK_LEFT, 0, 37},
        {SDL_SCANCODE_KP_4, SDLK_KP_4, KMOD_NUM, 100},  // numpad 4 with Num Lock
        {SDL_SCANCODE_KP_4, SDLK_KP_4, 0, 37},          // the arrow without
        {SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, 0, 16},
        {SDL_SCANCODE_RCTRL, SDLK_RCTRL, 0, 17},
        {SDL_SCANCODE_LGUI, SDLK_LGUI, 0, 91},
        {SDL_SCANCODE_F20, SDLK_F20, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VirtualKeyOf(c.sdl, c.key, c.mod), c.vk)
            << SDL_GetScancodeName(c.sdl) << " " << c.key;
    }
}

TEST(KeyTables, CharactersSdlDoesNotType) {
    struct Case {
        SDL_Scancode sdl;
        SDL_Keycode key;
        uint16_t mod;
        int ch;
    };
    // Ctrl with a letter gives its place in the alphabet, A = 1 to Z = 26, with or without Shift.
    // Ctrl also turns Enter from 13 into 10 and Backspace from 8 into 127. The result -1 means
    // that no character comes from here; right Alt together with Ctrl counts as AltGr and gives
    // that too.
    const Case cases[] = {
        {SDL_SCANCODE_RETURN, SDLK_RETURN, 0, 13},
        {SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LCTRL, 10},
        {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, 0, 13},
        {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0, 27},
        {SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, 0, 8},
        {SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_RCTRL, 127},
        {SDL_SCANCODE_TAB, SDLK_TAB, KMOD_SHIFT, 9},
        {SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL, 1},
        {SDL_SCANCODE_Z, SDLK_z, KMOD_RCTRL | KMOD_SHIFT, 26},
        {SDL_SCANCODE_Q, SDLK_q, KMOD_LCTRL | KMOD_RALT, -1},  // AltGr types characters
        {SDL_SCANCODE_A, SDLK_a, 0, -1},                       // SDL types that itself
        {SDL_SCANCODE_1, SDLK_1, KMOD_LCTRL, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ControlCharOf(c.sdl, c.key, c.mod), c.ch) << SDL_GetScancodeName(c.sdl);
}

TEST(KeyTables, TextToTheSingleByteCodePageAndBack) {
    struct Case {
        std::string utf8;
        std::string bytes;
    };
    // A valid character outside the code page becomes one question mark, however many bytes it
    // had, while broken bytes vanish. Some literals are split because a hex escape takes in every
    // hex digit after it: "\x82b" would read the b as part of the number.
    const Case cases[] = {
        {"Mage", "Mage"},
        {"caf\xC3\xA9 \xC3\xBF", "caf\xE9 \xFF"},              // Latin-1 letters keep their codes
        {"\xE2\x82\xAC\xE2\x80\x9C\xC5\x92", "\x80\x93\x8C"},  // euro sign, left quote, OE
        {"\xD0\x96", "?"},                                     // Cyrillic: not in the code page
        {"a\xF0\x9F\x99\x82"
         "b",
         "a?b"},  // four-byte sequence
        {"a\x80"
         "b\xC3",
         "ab"},  // broken sequences are skipped
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8ToWindows1252(c.utf8), c.bytes) << c.utf8;
    EXPECT_EQ(Windows1252ToUtf8("caf\xE9 \x80"), "caf\xC3\xA9 \xE2\x82\xAC");
    // Each byte from the space upwards goes to UTF-8 and back, which checks the two directions
    // against each other.
    for (int b = 32; b < 256; ++b) {
        const std::string one(1, static_cast<char>(b));
        const std::string back = Utf8ToWindows1252(Windows1252ToUtf8(one));
        // Windows-1252 assigns no character to these five bytes, so they come back as a question
        // mark; every other byte must return unchanged.
        const bool unassigned = b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
        EXPECT_EQ(back, unassigned ? std::string("?") : one) << b;
    }
}

}  // namespace
}  // namespace orv
