// Shared pieces of the server tests: a key pair made once per test program,
// settings that hash passwords cheaply, and the stored form of a move list.
#pragma once

#include <sodium.h>

#include <string>
#include <vector>

#include "game/lobby/protocol_password.h"
#include "game/rules/duel.h"
#include "server/level_rule.h"
#include "server/server_config.h"

namespace orv::test {

inline const TServerKeyPair& TestServerKey() {
    static const TServerKeyPair key = GenerateServerKey();
    return key;
}

// The least Argon2id work, so that tests log in in microseconds.
inline TServerConfig FastServerConfig() {
    TServerConfig c;
    c.hash.opsLimit = crypto_pwhash_OPSLIMIT_MIN;
    c.hash.memoryBytes = crypto_pwhash_MEMLIMIT_MIN;
    c.hash.threads = 1;
    return c;
}

inline std::string MovesText(const std::vector<TMove>& moves) {
    std::string s;
    for (const TMove& m : moves) {
        if (!s.empty()) s += ' ';
        s += std::to_string(m.Card);
        s += ':';
        s += std::to_string(m.Slot);
    }
    return s;
}

}  // namespace orv::test
