/*
 * Holds the lobby's shared rules as functions that keep no state: error codes become texts, login
 * names, passwords and level gaps are tested, and chat text is trimmed. The login and password
 * checks differ only in their length limits and share one character test. Chat passes through
 * CleanChatText, which drops control bytes and hands the rest to CutText; that shortens it and
 * asks IsMultiByteUtf8 whether it must look for a character boundary.
 */
#include "game/lobby/protocol_messages.h"

#include <algorithm>

namespace orv {

// Takes a raw byte, not the enum, so a code without a case, such as 10, still gets a text.
std::string LobbyErrorText(uint8_t code) {
    switch (code) {
        case leWrongLogin:
            return "Wrong login name or password";
        case leNameTaken:
            return "This login name is taken";
        // The lengths in this text and the next repeat MinLoginLength to MaxPasswordLength by
        // hand, so change them together.
        case leBadName:
            return "A login name has 3 to 15 characters: A-Z, a-z, 0-9, - and _";
        case leBadPassword:
            return "A password has 5 to 30 characters: A-Z, a-z, 0-9, - and _";
        case leOldClient:
            return "This version of the game cannot play on this server";
        case leDamagedRequest:
            return "Damaged request";
        case leDataMismatch:
            return "Your game data differ from the server's";
        case leBusy:
            return "The server is busy, try again in a minute";
        case leNotLoggedIn:
            return "Not logged in";
        case leTooManyTries:
            return "Too many failed logins: wait a moment and try again";
        case leTooManyAccounts:
            return "Too many new accounts from your address: try again later";
        case lePlayerOffline:
            return "This player is not online";
        case lePlayerBusy:
            return "This player is in a duel";
        case leNoProposal:
            return "There is no such proposal";
        case leLevelsApart:
            return "Your levels are too far apart for a duel; propose a training";
        case leNotNow:
            return "Not possible now";
        case leNoSuchPlayer:
            return "There is no such player";
        case leNotYourTurn:
            return "It is not your turn; the duel is lost";
        case leIllegalMove:
            return "This move is not allowed; the duel is lost";
        case leLoggedInElsewhere:
            return "Your account logged in from another place";
        default:
            return "Unknown error";
    }
}

// Plain range tests do not depend on the locale, and bytes from 0x80 up fail whether char is
// signed or not.
bool IsNameCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_';
}

// True for an empty string; the minimum lengths in the two callers are what reject one.
bool HasOnlyNameCharacters(const std::string& s) {
    return std::all_of(s.begin(), s.end(), IsNameCharacter);
}

bool IsValidLoginName(const std::string& s) {
    return s.size() >= MinLoginLength && s.size() <= MaxLoginLength && HasOnlyNameCharacters(s);
}

bool IsValidPassword(const std::string& s) {
    return s.size() >= MinPasswordLength && s.size() <= MaxPasswordLength &&
           HasOnlyNameCharacters(s);
}

bool LevelsClose(int32_t a, int32_t b) {
    // Widened to 64 bits so that lo + 10 and 2 * lo cannot overflow for extreme levels.
    int64_t lo = std::min(a, b), hi = std::max(a, b);
    // 10 and 20 are close (20 >= 20 in both tests), but 8 and 17 are not: 18 >= 17 holds, 2 * 8 =
    // 16 falls short.
    return lo + 3 >= hi || (lo + 10 >= hi && 2 * lo >= hi);
}

namespace {

// Whether the bytes are UTF-8 with at least one character of more than one byte.
bool IsMultiByteUtf8(const std::string& s) {
    bool multi = false;
    for (size_t i = 0; i < s.size();) {
        auto b = static_cast<unsigned char>(s[i]);
        // The high bits of the first byte give the character's length: 0xD0 >> 5 is 6, so two
        // bytes. A continuation byte in this place gives 0 and the text is not UTF-8.
        size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        // A character that runs past the end also fails, which keeps the loop below inside the
        // string.
        if (n == 0 || i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        multi = multi || n > 1;
        i += n;
    }
    return multi;
}

}  // namespace

std::string CutText(const std::string& text, size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    size_t cut = maxBytes;
    // In a one-byte encoding 0x80 to 0xBF are ordinary characters, and stepping back over them
    // would lose text. In UTF-8, 61 C3 A9 cut to 2 finds A9 at the cut, steps back to C3 and keeps
    // only 61.
    if (IsMultiByteUtf8(text)) {
        // Back to the first byte of the character that would be split.
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            --cut;
    }
    return text.substr(0, cut);
}

std::string CleanChatText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        auto b = static_cast<unsigned char>(c);
        // Compared as unsigned, since a signed char of 0x80 or more would be negative and be
        // dropped as a control byte.
        if (b < 32 || b == 127) continue;
        out.push_back(c);
    }
    // Cut after the filtering, so removed bytes do not use up the limit.
    return CutText(out, MaxChatText);
}

}  // namespace orv
