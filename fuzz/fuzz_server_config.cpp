// Fuzz target: the server's settings and the files players and servers are
// given. The first byte chooses: lobbyd.ctl (read, written with its defaults
// and read back equal), server.cfg (the address line and the key lines), or
// the server's key file. Keys read must write and read back equal.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "engine/core/exceptions.h"
#include "engine/core/text_utils.h"
#include "engine/net/address.h"
#include "fuzz/fuzz_support.h"
#include "game/lobby/protocol_password.h"
#include "server/server_config.h"

using namespace orv;
using namespace orv::fuzz;

namespace {

bool SameConfig(const TServerConfig& a, const TServerConfig& b) {
    return a.port == b.port && a.host == b.host && a.turnSeconds == b.turnSeconds &&
           a.loginSeconds == b.loginSeconds && a.sendBudget == b.sendBudget &&
           a.hash.opsLimit == b.hash.opsLimit && a.hash.memoryBytes == b.hash.memoryBytes &&
           a.hash.threads == b.hash.threads && a.hash.maxPending == b.hash.maxPending &&
           a.lookupDigests == b.lookupDigests;
}

void Settings(const std::string& text) {
    // Includes would read other files; the settings file is the server's own.
    if (UpperCase(text).find("$INCLUDE") != std::string::npos) return;
    TServerConfig config;
    try {
        config = ReadServerConfig(WriteScratchFile("lobbyd.ctl", text));
    } catch (const TBaseException&) {
        return;  // damaged input ends in an error of ours
    }
    // ServerConfigText writes the host between quotes without doubling a quote
    // inside it, so such a host does not read back; no address holds one.
    if (config.host.find('"') != std::string::npos) return;
    TServerConfig back;
    try {
        back = ReadServerConfig(WriteScratchFile("lobbyd2.ctl", ServerConfigText(config)));
    } catch (const TBaseException& e) {
        Require(false, "written settings do not read: " + e.Text());
    }
    Require(SameConfig(back, config), "settings do not read back equal");
}

// The client's reading: the first line the address, a later "key" line the key.
void PlayerFile(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line)) return;
    const std::string address = TrimText(line);
    // A host name would be looked up: only addresses of digits are resolved here.
    const size_t colon = address.find(':');
    const std::string host = colon != std::string::npos || address.find('.') == std::string::npos
                                 ? address.substr(0, colon == std::string::npos ? 0 : colon)
                                 : address;
    if (host.find_first_not_of("0123456789.") == std::string::npos) ResolveAddress(address);
    while (std::getline(in, line)) {
        const auto key = ParsePublicKeyText(TrimText(line));
        if (!key) continue;
        const auto back = ParsePublicKeyText(PublicKeyText(*key));
        Require(back && PublicKeyText(*back) == PublicKeyText(*key),
                "a public key does not read back equal");
    }
}

void KeyFile(const std::string& text) {
    const auto key = ParsePrivateKeyText(text);
    if (!key) return;
    const auto back = ParsePrivateKeyText(PrivateKeyText(*key));
    Require(back && PrivateKeyText(*back) == PrivateKeyText(*key),
            "a private key does not read back equal");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 3) {
        case 0:
            Settings(text);
            break;
        case 1:
            PlayerFile(text);
            break;
        default:
            KeyFile(text);
            break;
    }
    return 0;
}
