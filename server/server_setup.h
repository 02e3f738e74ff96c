// The lobby server's data folder: --init makes it (settings, the key pair
// with the private key readable by its owner only, the database) and the
// server.cfg players put beside their game; a start reads the key back.
#pragma once

#include <cstdint>
#include <string>

#include "game/lobby/protocol_password.h"
#include "server/server_config.h"

namespace orv {

// Creates dir (or uses an empty one) and its files; returns the text of
// server.cfg. EError when dir already holds a server or a file cannot be
// written.
std::string InitDataFolder(const std::string& dir, const std::string& host, uint16_t port);

// The text of server.cfg: the address on the first line, the key on the second.
std::string PlayerConfigText(const std::string& host, uint16_t port, const TServerPublicKey& key);

// Reads dir/server.key. EError when it is missing or damaged; a key file that
// others may read is logged.
TServerKeyPair LoadServerKey(const std::string& dir);

}  // namespace orv
