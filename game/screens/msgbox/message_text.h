// The text of a message box: lines broken at "~" and carriage returns and
// wrapped to the box's width, and the check of hero names the new-game window
// uses.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace orv {

constexpr int MaxMessageLines = 15;
// Without a font to measure with: a line of 45 characters or more is wrapped
// at a space between positions 26 and 45, else after 25 characters.
constexpr size_t MessageWrapLength = 45;
// With one: lines are wrapped at the paper's width, less a margin on either side.
constexpr int MessageTextWidth = 460;

// The width of a text in pixels, in the box's font.
using TMessageMeasure = std::function<int(const std::string& text)>;

// "~" and carriage returns break lines, line feeds are dropped; long lines
// are wrapped: at the last space that keeps a line within width pixels when
// there is a measure (a word wider than that is cut), else by the character
// rule above. At most MaxMessageLines lines; the rest is dropped.
std::vector<std::string> PrepareMessageLines(const std::string& text,
                                             const TMessageMeasure& measure = {},
                                             int width = MessageTextWidth);

// 1 to 19 characters, each a letter A-Z or a-z, a digit, "-" or "_".
bool IsValidHeroName(const std::string& name);

}  // namespace orv
