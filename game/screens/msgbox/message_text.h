// The text of a message box: lines broken at "~" and carriage returns and
// wrapped to the box's width, and the check of hero names the new-game window
// uses.
#pragma once

#include <string>
#include <vector>

namespace orv {

constexpr int MaxMessageLines = 15;
// A line of 45 characters or more is wrapped at a space between positions 26
// and 45, else after 25 characters.
constexpr size_t MessageWrapLength = 45;

// "~" and carriage returns break lines, line feeds are dropped; long lines
// are wrapped. At most MaxMessageLines lines; the rest is dropped.
std::vector<std::string> PrepareMessageLines(const std::string& text);

// 1 to 19 characters, each a letter A-Z or a-z, a digit, "-" or "_".
bool IsValidHeroName(const std::string& name);

}  // namespace orv
