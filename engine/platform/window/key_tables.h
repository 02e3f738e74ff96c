// How SDL's keyboard reaches the game, in one place:
//   - scan codes: each SDL scancode (a key's position) to the keyboard scan
//     code of the host's 256-key state (set 1; extended keys have 128 added:
//     0x1C Enter, 0x9C keypad Enter, 0x29 the key left of "1", 0xDB left
//     Windows key), by the table in key_tables.cpp;
//   - virtual keys: a key press to the Windows virtual-key code the key-press
//     messages carry. Letters follow the layout (the key that types "q" on an
//     AZERTY board gives 'Q'), the top row gives '0'..'9' on every layout,
//     punctuation keys follow the character they type (',' 188, '.' 190, '-'
//     189, '=' 187, ';' 186, '/' 191, '`' 192, '[' 219, '\' 220, ']' 221, '''
//     222) and every other key, and letters of non-Latin layouts, go by their
//     position (US layout). Keypad digits give the numpad codes with Num Lock
//     on and the navigation codes without;
//   - typed text: UTF-8 to single-byte Windows-1252 characters ('?' for what
//     that code page lacks), and the characters SDL does not type: Enter 13
//     (Ctrl+Enter 10), Escape 27, Backspace 8 (Ctrl+Backspace 127), Tab 9 and
//     Ctrl+letter 1..26 (not with Alt: AltGr types characters).
// Scancodes, keycodes and modifiers are SDL's values (SDL_Scancode,
// SDL_Keycode, SDL_Keymod).
#pragma once

#include <cstdint>
#include <string>

namespace orv {

// 0 for keys the keyboard state does not have.
uint8_t ScanCodeOf(int sdlScancode);
// 0 for keys without a virtual-key code.
uint8_t VirtualKeyOf(int sdlScancode, int sdlKeycode, uint16_t sdlMod);
// The US-layout virtual-key code of a position (used when the layout gives nothing better).
uint8_t PositionVirtualKey(int sdlScancode);
// The character a key press types that SDL sends no text for, or -1.
int ControlCharOf(int sdlScancode, int sdlKeycode, uint16_t sdlMod);

// The Windows-1252 byte of a Unicode code point, or -1 when it has none.
int Windows1252Of(uint32_t codePoint);
// UTF-8 text as Windows-1252 bytes; a character without a byte gives '?',
// a malformed sequence is skipped.
std::string Utf8ToWindows1252(const std::string& text);
std::string Windows1252ToUtf8(const std::string& text);

// The SDL scancode of a keyboard scan code (0 when none), for the layout look-up below.
int SdlScancodeOf(uint8_t scanCode);
// The virtual-key code a scan code gives on the current layout (0 when none).
uint8_t VirtualKeyOfScanCode(uint8_t scanCode);

}  // namespace orv
