// Rebuilds messages from the payloads of one connection's data datagrams: a
// stream of (4-byte length, bytes) records whose length prefix always lies
// whole in one datagram and never exceeds MaxMessageSize.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace orv {

class TMessageAssembler {
public:
    // Whether payload can follow what came before: "" when sound, else the
    // reason (a cut length prefix, a length over the limit).
    std::string Check(const uint8_t* payload, size_t size) const;

    // Takes a payload that passed Check; completed messages are appended to out.
    void Feed(const uint8_t* payload, size_t size, std::vector<std::vector<uint8_t>>& out);

    // Forgets a message in progress (a new session).
    void Reset();

    // Bytes of the message in progress (0 between messages).
    size_t PendingBytes() const { return partial_.size(); }

private:
    bool inMessage_ = false;
    size_t expected_ = 0;           // length of the message in progress
    std::vector<uint8_t> partial_;  // its bytes so far
};

}  // namespace orv
