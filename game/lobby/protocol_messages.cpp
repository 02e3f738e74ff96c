#include "game/lobby/protocol_messages.h"

#include <algorithm>

namespace orv {

std::string LobbyErrorText(uint8_t code) {
    switch (code) {
        case leWrongLogin:
            return "Wrong login name or password";
        case leNameTaken:
            return "This login name is taken";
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

bool IsNameCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_';
}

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
    int64_t lo = std::min(a, b), hi = std::max(a, b);
    return lo + 3 >= hi || (lo + 10 >= hi && 2 * lo >= hi);
}

std::string CleanChatText(const std::string& text) {
    std::string out;
    out.reserve(std::min(text.size(), MaxChatText));
    for (char c : text) {
        auto b = static_cast<unsigned char>(c);
        if (b < 32 || b == 127) continue;
        if (out.size() == MaxChatText) break;
        out.push_back(c);
    }
    return out;
}

}  // namespace orv
