// The lobby server's settings, read from "lobbyd.ctl" in its data folder
// (written with the defaults by --init), and the files of that folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/lobby/protocol_records.h"
#include "server/password_hasher.h"

namespace orv {

constexpr const char* ServerConfigFile = "lobbyd.ctl";
constexpr const char* ServerKeyFile = "server.key";
constexpr const char* ServerDatabaseFile = "lobby.db";
constexpr const char* ServerLogFile = "lobbyd.log";
constexpr const char* PlayerConfigFile = "server.cfg";

struct TServerConfig {
    uint16_t port = 4996;
    std::string host;        // the address players reach the server at (server.cfg)
    int turnSeconds = 60;    // time for one move; a warning 15 s before the end
    int loginSeconds = 60;   // a connection that has not logged in by then is closed
    int sendBudget = 65536;  // bytes a network pass may send (payload + 60 a datagram)
    int sendQueueKB = 256;   // queued to one client and not yet taken: past it the link is cut
    int logMaxKB = 10240;    // lobbyd.log is rotated at this size
    int logFiles = 3;        // rotated logs kept
    THashSettings hash;
    // Lookup-table digests the server accepts; empty: any.
    std::vector<TLookupDigest> lookupDigests;
    int perAddress = 32;       // sessions from one IP address at a time
    int guestsPerAddress = 4;  // of them not logged in (yet)
    int accountsPerHour = 5;   // new accounts from one IP address in an hour
    int ratedPerPairDay = 3;   // rated duels of the same two accounts that count in a day
};

// Reads the settings; missing keys keep their defaults. EError when the file
// cannot be read or a value is out of range.
TServerConfig ReadServerConfig(const std::string& path);
// The settings file as --init writes it.
std::string ServerConfigText(const TServerConfig& config);

}  // namespace orv
