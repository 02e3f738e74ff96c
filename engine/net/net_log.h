// Log helpers of the net module: exception texts, the per-datagram trace
// switch and short hex dumps. Internal to the net module.
#pragma once

#include <algorithm>
#include <cstdint>
#include <exception>
#include <string>

#include "engine/core/exceptions.h"
#include "engine/core/log.h"
#include "engine/core/text_utils.h"

namespace orv {

// The message of an exception without the address prefix of ours.
inline std::string ErrorMessage(const std::exception& e) {
    if (auto* b = dynamic_cast<const TBaseException*>(&e)) return b->Text();
    return e.what();
}

// Whether per-datagram lines (group 6) are written, so they are only built then.
inline bool NetTraceOn() {
    return LogMode() == 2 && LogGroupEnabled(LogNetwork);
}

inline std::string ShortDump(const uint8_t* p, size_t n, size_t most) {
    return HexDump(p, std::min(n, most));
}

// What a trace line shows in place of the dump of bytes it must not show.
inline std::string WithheldText(size_t n) {
    std::string text(1, '(');
    text += std::to_string(n);
    text += " bytes withheld)";
    return text;
}

inline std::string DumpUnless(bool withhold, const uint8_t* p, size_t n, size_t most) {
    return withhold ? WithheldText(n) : ShortDump(p, n, most);
}

}  // namespace orv
