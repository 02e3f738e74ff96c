// The text form of control files, meant to be edited by hand: the reader, the
// writer, and the value grammar they share (ON/OFF, integers, reals, quoted
// strings, lists in parentheses). Used by the control-file store and tools.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/ctl_nodes.h"

namespace orv {

// Sections nest at most this deep, in both forms.
constexpr int MaxCtlDepth = 200;

// What a reader needs besides the data.
struct TCtlReadContext {
    std::string path;  // the file's path, for messages and relative includes
    // Loads an included file (name as written) and returns its handle.
    std::function<int(const std::string& fileName)> loadInclude;
};

// Reads the text form into a file node. Raises on a malformed file (EWarning
// "CTL2: unnamed section in " + path + " line: " + n, and the like).
void ReadCtlText(const std::string& data, TCtlTree& file, const TCtlReadContext& context);

// The whole file in the text form. Raises EWarning for a value the text form
// cannot hold (a line break in a string, an infinite real, a name with blanks).
std::string WriteCtlText(const TCtlTree& file);

// The value a value text stands for, typed as the reader types it.
TCtlValue ParseValueText(const std::string& text);

// The value as the writer writes it, a list on one line, for listings: it
// never raises (line breaks show as \r and \n, reals that the text form
// cannot hold as NaN or Infinity).
std::string ValueText(const TCtlValue& value);

// A real as the writer writes it: six decimals when they read back the same,
// otherwise the shortest text that does.
std::string RealText(double value);

// An integer by the reader's rule: optional sign, 1 to 10 digits, 32 bits.
bool ParseCtlInt(const std::string& text, int32_t* value);

}  // namespace orv
