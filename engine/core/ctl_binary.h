// The enciphered binary form of control files: a 32-byte header carrying a
// salt, then a chunk stream enciphered word by word with a GF(2) matrix derived
// from the salt and the caller's key. The reader checks every count and length.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/ctl_text.h"

namespace orv {

constexpr size_t CtlHeaderSize = 32;

// True when the first two words mark the data as the binary form (shorter
// data is text).
bool IsBinaryCtl(const std::string& data);

// The key number of a key text (0 for none).
uint32_t CtlKeyNumber(const std::string& keyText);

// Reads the binary form into a file node. EError "Invalid file header" for a
// bad header, EError naming the file and the place for damaged data, EWarning
// "Unknown chunk type - new version?" for a chunk of another version.
void ReadCtlBinary(const std::string& data, TCtlTree& file, uint32_t keyNumber,
                   const TCtlReadContext& context);

// The whole file in the binary form, with a fresh random header and salt.
// EWarning for a text longer than 65,535 bytes.
std::string WriteCtlBinary(const TCtlTree& file, uint32_t keyNumber);

// A fresh header and the enciphered body for a plain chunk stream (tests and
// tools that build damaged files on purpose).
std::string PackCtlBinary(const std::string& plainBody, uint32_t keyNumber);

}  // namespace orv
