// The lobby server's data folder: --init makes it (settings, the key pair
// with the private key readable by its owner only, the database) and the
// server.cfg players put beside their game; a start reads the key back.
#pragma once

#include <cstdint>
#include <string>

#include "game/lobby/protocol_password.h"
#include "server/server_config.h"

namespace orv {

// Creates dir (or uses one without a key) and what it lacks: the key pair,
// the settings, the database and server.cfg, which is written anew; returns
// its text. The folder is its owner's only (0700), and so is every file in it
// (0600). A folder whose key is gone (or was made by an older server) gets a
// new pair and keeps its database. EError when dir already holds a key or a
// file cannot be written.
std::string InitDataFolder(const std::string& dir, const std::string& host, uint16_t port);

// The text of server.cfg: the address on the first line, the key on the second.
std::string PlayerConfigText(const std::string& host, uint16_t port, const TServerPublicKey& key);

// Reads dir/server.key. EError when it is missing or damaged; a key file or
// folder that others may read is logged.
TServerKeyPair LoadServerKey(const std::string& dir);

}  // namespace orv
