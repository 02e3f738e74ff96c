// The lobby protocol's vocabulary, shared by the game's lobby client and the
// lobby server so the two cannot drift: message types and sizes, the kinds
// of a duel message, proposal kinds, time-out values, error codes with their
// texts, login-name rules and the rule of close levels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace orv {

// Message types: the first byte of every message. Some numbers mean one thing
// from the client and another from the server.
namespace lobby_msg {
constexpr uint8_t Duel = 0;             // both ways; byte 1 is a TDuelMessageKind
constexpr uint8_t Login = 10;           // client: login record; server: the answer
constexpr uint8_t NewAccount = 11;      // client: new-account record; server: the answer
constexpr uint8_t PlayerInfo = 12;      // client: [1..4] id; server: [1..293] player info record
constexpr uint8_t Profile = 14;         // client: [1..168] profile record
constexpr uint8_t Error = 14;           // server: [1] code, [2..] text
constexpr uint8_t Notice = 16;          // server: [1] flag, [2..] text (flag 0: an error)
constexpr uint8_t PlayerList = 20;      // client: ask; server: the list
constexpr uint8_t EnterLobby = 21;      // client: [1] = 1
constexpr uint8_t PlayerEntered = 21;   // server: [2..26] player record
constexpr uint8_t PlayerLeft = 22;      // server: [2..5] id
constexpr uint8_t Chat = 23;            // client: [1..] text; server: sender, 0, text
constexpr uint8_t PrivateChat = 24;     // client: recipient, 0, text
constexpr uint8_t PrivateMessage = 25;  // server: sender, 0, text
constexpr uint8_t DuelStarted = 26;     // server: [2..5] A, [6..9] B
constexpr uint8_t Propose = 30;    // client: [1] kind, [2..5] player; server: a proposal to you
constexpr uint8_t Accept = 31;     // client: [1] kind, [2..5] proposer
constexpr uint8_t DuelStart = 31;  // server: opponent, portraits, start record
constexpr uint8_t Reject = 32;     // both: [1] kind, [2..5] player
constexpr uint8_t Cancel = 35;     // both: [1] kind, [2..5] player
constexpr uint8_t Timeout = 37;    // server: [1] value
constexpr uint8_t SearchOn = 62;   // client
constexpr uint8_t SearchOff = 63;  // client: stop searching; server: search ended
}  // namespace lobby_msg

// Byte 1 of a duel message (type 0).
enum TDuelMessageKind : uint8_t { dmTurn = 1, dmSurrender = 2, dmChat = 3 };

// Proposal kinds: a rated duel or a training; any other kind is a training.
constexpr uint8_t ProposeDuel = 0;
constexpr uint8_t ProposeTraining = 5;

// Values of the time-out message (37).
constexpr uint8_t TimeoutYouLost = 0;
constexpr uint8_t TimeoutWarning = 15;  // seconds left
constexpr uint8_t TimeoutOpponentLost = 255;

// Sizes and offsets of the messages.
constexpr size_t TurnMessageSize = 11;  // 0, 1, card, slot, power
constexpr size_t PlayerRecordWireSize = 25;
constexpr size_t PlayerListHeader = 39;  // records from here on
constexpr size_t PlayerListOwnId = 25;
constexpr size_t PlayerListCount = 31;
constexpr size_t MaxListedPlayers = 255;  // the count is one byte
constexpr size_t PlayerEnteredSize = 2 + PlayerRecordWireSize;
constexpr size_t PlayerInfoSize = 293;
constexpr size_t ProfileSize = 168;
constexpr size_t LoginRecordSize = 150;
constexpr size_t NewAccountRecordSize = 225;
constexpr size_t DuelStartHeader = 15;  // the start record follows
constexpr size_t ProposalMessageSize = 6;
constexpr int MaxProposals = 100;    // entries 1..100 on each side
constexpr uint8_t LoginMarker = 90;  // 'Z'
constexpr uint8_t ProtocolNumber = 220;
constexpr const char* ClientVersion = "0.9";

// The longest chat text the server passes on; longer texts are cut.
constexpr size_t MaxChatText = 255;

// Error codes of the answers to login and account creation (10, 11) and of
// error messages (14). The texts are the server's; the client shows what it
// receives.
enum TLobbyError : uint8_t {
    leWrongLogin = 1,  // unknown account or wrong password (one text for both)
    leNameTaken = 2,
    leBadName = 3,
    leBadPassword = 4,
    leOldClient = 5,
    leDamagedRequest = 6,
    leDataMismatch = 7,
    leBusy = 8,
    leNotLoggedIn = 9,
    leTooManyTries = 12,     // failed logins: the account or the address waits a while
    leTooManyAccounts = 13,  // the address has made its new accounts for the hour
    lePlayerOffline = 20,
    lePlayerBusy = 21,
    leNoProposal = 22,
    leLevelsApart = 23,
    leNotNow = 24,
    leNoSuchPlayer = 25,
    leNotYourTurn = 30,
    leIllegalMove = 31,
    leLoggedInElsewhere = 40,
};
std::string LobbyErrorText(uint8_t code);

// Login names and passwords: A-Z, a-z, 0-9, "-" and "_".
bool IsNameCharacter(char c);
bool HasOnlyNameCharacters(const std::string& s);
// An account name as the server takes it: 3 to 15 name characters.
constexpr size_t MinLoginLength = 3;
constexpr size_t MaxLoginLength = 15;
constexpr size_t MinPasswordLength = 5;
constexpr size_t MaxPasswordLength = 30;
bool IsValidLoginName(const std::string& s);
bool IsValidPassword(const std::string& s);

// Levels a and b are close enough for a rated duel: with lo the smaller and
// hi the larger, lo + 3 >= hi, or lo + 10 >= hi and 2 * lo >= hi.
bool LevelsClose(int32_t a, int32_t b);

// Chat text as the server passes it on: control bytes (below 32 and 127)
// removed, cut to MaxChatText bytes (CutText).
std::string CleanChatText(const std::string& text);
// The text cut to at most maxBytes; a text in UTF-8 is cut before a whole
// character, never inside one (other texts have one byte a character).
std::string CutText(const std::string& text, size_t maxBytes);

}  // namespace orv
