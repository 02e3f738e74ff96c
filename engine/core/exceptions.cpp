/*
 * Builds the text and address of an exception as it is constructed: the public constructor walks
 * the stack once and passes both results to the private one, which keeps the bare message beside
 * the prefixed what() text.
 */
#include "engine/core/exceptions.h"

#include <execinfo.h>

#include <cstdint>
#include <cstdio>

namespace orv {
namespace {

// "[" + up to three caller addresses, outermost first, joined by "->" + "] " + message.
std::string WithCallers(const std::string& message, const void** address) {
    void* frames[6] = {};
    // Frame 0 is this function, frame 1 the constructor, 2.. its callers.
    int n = backtrace(frames, 6);
    std::string prefix = "[";
    int first = 2;
    // At most three frames are named: with n = 6 last is 4, so frames 4, 3 and 2 are printed; with
    // n = 2 the loop is skipped and the prefix is "[] ".
    int last = n - 1 < first + 2 ? n - 1 : first + 2;
    *address = n > first ? frames[first] : nullptr;
    for (int i = last; i >= first; --i) {
        char buf[24];
        // Only the low 32 bits are shown: 0x7F12345678 prints as 12345678.
        std::snprintf(buf, sizeof buf, "%08llX",
                      static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(frames[i])) &
                          0xFFFFFFFFull);
        if (i != last) prefix += "->";
        prefix += buf;
    }
    return prefix + "] " + message;
}

}  // namespace

TBaseException::TBaseException(const std::string& message)
    : TBaseException(message, [&] {
          TPrefixed p;
          p.full = WithCallers(message, &p.address);
          return p;
      }()) {}

TBaseException::TBaseException(const std::string& message, TPrefixed prefixed)
    : std::runtime_error(prefixed.full), text_(message), address_(prefixed.address) {}

std::string ExceptionText(const std::exception& e) {
    return e.what();
}

std::string ExceptionMessage(const std::exception& e) {
    if (auto* own = dynamic_cast<const TBaseException*>(&e)) return own->Text();
    return e.what();
}

}  // namespace orv
