// Reading and writing control-file values by full key, "FILE:\SECTION\NAME"
// (case-insensitive), for example "game.ctl:\fonts\MainFont". Safe from any
// thread. Failures raise EWarning with the "CTL2: ..." messages below; the
// forms with a default never raise.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/ctl_nodes.h"

namespace orv {

bool KeyExists(const std::string& key);
// CtlNone (0) for a missing key, else the value's type; files count as sections.
int KeyType(const std::string& key);

// Strict reads: "CTL2: key does not exists or has inproper type - " + key.
bool KeyReadBool(const std::string& key);
// An integer, or a string converted to one (0 when it is not a number).
int32_t KeyReadInt(const std::string& key);
// A string, or an integer in decimal.
std::string KeyReadString(const std::string& key);

// The value when the key exists with exactly that type, otherwise the default.
bool KeyReadBool(const std::string& key, bool defaultValue);
int32_t KeyReadInt(const std::string& key, int32_t defaultValue);
std::string KeyReadString(const std::string& key, const std::string& defaultValue);
std::string KeyReadString(const std::string& key, const char* defaultValue);

// String lists. A bad index raises "CTL2: string index out of bounds".
int KeyListCount(const std::string& key);
std::string KeyListItem(const std::string& key, int index);
std::vector<std::string> KeyReadList(const std::string& key);

// The names of the values and subsections directly in a section, in order,
// separated by single spaces.
std::string KeyNames(const std::string& sectionKey);

// Any value as the text form writes it (sections give "").
std::string KeyValueText(const std::string& key);

// Creates every missing section along the path. "CTL2: Cannot create section -
// key already exists: " + key, or "... - file " + file + " was not loaded."
void KeyCreateSection(const std::string& key);

// Set a value, creating it (and its sections) when missing: "CTL2: cannot
// create key - " + key; "CTL2: operation requires another type of key - " + key
// when the key holds another type.
void KeyWriteBool(const std::string& key, bool value);
void KeyWriteInt(const std::string& key, int32_t value);
void KeyWriteString(const std::string& key, const std::string& value);

// Sets the key to the value a file line would give it ("80", "ON", "(a, b)",
// "\"text\""), replacing a value of another type in place. Sections cannot be
// replaced. Returns the type stored.
TCtlType KeyWriteText(const std::string& key, const std::string& valueText);

}  // namespace orv
