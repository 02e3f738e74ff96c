// The program's exception classes: EWarning for recoverable oddities, EError for
// a failed operation, EFatalError for a state the program cannot go on from.
// Every message carries the code addresses of the frames that raised it.
#pragma once

#include <stdexcept>
#include <string>

namespace orv {

class TBaseException : public std::runtime_error {
public:
    explicit TBaseException(const std::string& message);

    // The message as given, without the address prefix that what() carries.
    const std::string& Text() const noexcept { return text_; }
    // The code address from which the exception was constructed.
    const void* Address() const noexcept { return address_; }

private:
    struct TPrefixed {
        std::string full;
        const void* address;
    };
    TBaseException(const std::string& message, TPrefixed prefixed);

    std::string text_;
    const void* address_;
};

class EWarning : public TBaseException {
public:
    using TBaseException::TBaseException;
};

class EError : public TBaseException {
public:
    using TBaseException::TBaseException;
};

class EFatalError : public TBaseException {
public:
    using TBaseException::TBaseException;
};

// Thrown by range-checked accessors (ids, slots, positions out of range).
class ERangeError : public EError {
public:
    using EError::EError;
};

// Text of any exception for a log line: the full what() of ours, or the
// standard message of others.
std::string ExceptionText(const std::exception& e);
// The message alone: Text() of ours (without the address prefix), what() of others.
std::string ExceptionMessage(const std::exception& e);

}  // namespace orv
