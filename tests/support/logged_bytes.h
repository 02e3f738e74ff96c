// Reading back a test's log: its text, and the bytes its hex dumps show, so
// that a test can tell whether some bytes (a password, a key) ever reached it.
#pragma once

#include <cctype>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/core/log.h"

namespace orv::test {

inline std::string LogText() {
    FlushLog();
    std::ifstream in(LogFileName(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every word of the log that is two hex digits, in order, as bytes: the
// dumps' bytes without their spacing and line breaks (and a few numbers of
// the text between them).
inline std::vector<uint8_t> LoggedBytes(const std::string& text) {
    std::vector<uint8_t> bytes;
    std::istringstream words(text);
    std::string w;
    while (words >> w) {
        if (w.size() == 2 && std::isxdigit(static_cast<unsigned char>(w[0])) &&
            std::isxdigit(static_cast<unsigned char>(w[1]))) {
            bytes.push_back(static_cast<uint8_t>(std::stoi(w, nullptr, 16)));
        }
    }
    return bytes;
}

// Whether any run of `run` consecutive bytes of secret (all of it when it is
// shorter) shows among the logged bytes.
inline bool ShowsAnyRun(const std::vector<uint8_t>& logged, const std::vector<uint8_t>& secret,
                        size_t run = 8) {
    if (secret.size() < run) run = secret.size();
    if (run == 0 || logged.size() < run) return false;
    std::unordered_set<std::string> seen;
    for (size_t i = 0; i + run <= logged.size(); ++i)
        seen.emplace(logged.begin() + i, logged.begin() + i + run);
    for (size_t i = 0; i + run <= secret.size(); ++i)
        if (seen.count(std::string(secret.begin() + i, secret.begin() + i + run))) return true;
    return false;
}

}  // namespace orv::test
