/*
 * Splits one connection's byte stream back into length-prefixed messages. Check walks a payload
 * without changing any state; Feed repeats the walk and keeps the bytes, so it needs the same
 * payload right after a Check that passed. An unfinished message carries over to the next payload.
 */
#include "engine/net/message_assembler.h"

#include <algorithm>

#include "engine/net/datagram.h"
#include "engine/net/net_types.h"

namespace orv {

std::string TMessageAssembler::Check(const uint8_t* payload, size_t size) const {
    // Bytes the message in progress still lacks: 100 expected with 60 held leaves 40.
    size_t need = inMessage_ ? expected_ - partial_.size() : 0;
    size_t at = 0;
    for (;;) {
        size_t take = std::min(need, size - at);
        at += take;
        need -= take;
        if (at == size) return "";
        if (size - at < LengthPrefixSize) {
            return "length prefix cut at byte " + std::to_string(at);
        }
        uint32_t length = ReadU32(payload + at);
        if (length > MaxMessageSize) {
            return "message length " + std::to_string(length) + " over " +
                   std::to_string(MaxMessageSize);
        }
        at += LengthPrefixSize;
        need = length;
    }
}

void TMessageAssembler::Feed(const uint8_t* payload, size_t size,
                             std::vector<std::vector<uint8_t>>& out) {
    size_t at = 0;
    for (;;) {
        if (inMessage_) {
            size_t take = std::min(expected_ - partial_.size(), size - at);
            partial_.insert(partial_.end(), payload + at, payload + at + take);
            at += take;
            // Tested before the end of the payload is, so a message of length 0 completes along
            // with its prefix.
            if (partial_.size() == expected_) {
                out.push_back(std::move(partial_));
                // A moved-from vector has unspecified contents; this makes it surely empty for the
                // next message.
                partial_ = {};
                inMessage_ = false;
            }
        }
        if (at == size) return;
        // Check has made sure the prefix is whole and within the limit.
        if (size - at < LengthPrefixSize) return;
        expected_ = std::min<size_t>(ReadU32(payload + at), MaxMessageSize);
        at += LengthPrefixSize;
        inMessage_ = true;
        partial_.reserve(expected_);
    }
}

void TMessageAssembler::Reset() {
    inMessage_ = false;
    expected_ = 0;
    partial_ = {};
}

}  // namespace orv
