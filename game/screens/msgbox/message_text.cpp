/*
 * Turns a message into the lines a box shows. The text is first cut into parts at its break
 * characters, and every part goes through one of two wrappers: by measured pixels when the caller
 * passes a measure, else by counting characters. Both append to the same list, so the line limit
 * is applied once, after the last part. The hero name check stands apart from this.
 */
#include "game/screens/msgbox/message_text.h"

#include "engine/core/log.h"

namespace orv {
namespace {

constexpr size_t FirstWrapSpace = 26;  // 1-based positions searched for a space, from the last
constexpr size_t HardWrapLength = 25;  // a line without a usable space is cut here

// The longest start of part (at least one character) that measures within width.
size_t FittingLength(const std::string& part, const TMessageMeasure& measure, int width) {
    // Starting at 1 lets AddMeasured shorten its text on every pass, even when a single character
    // is wider than the width.
    size_t n = 1;
    while (n < part.size() && measure(part.substr(0, n + 1)) <= width)
        ++n;
    return n;
}

void AddMeasured(std::string part, std::vector<std::string>& lines, const TMessageMeasure& measure,
                 int width) {
    while (measure(part) > width) {
        // The last space that keeps the line (with it) within the width.
        size_t cut = 0;
        for (size_t pos = part.find(' '); pos != std::string::npos; pos = part.find(' ', pos + 1)) {
            if (measure(part.substr(0, pos)) > width) break;
            cut = pos + 1;
        }
        if (cut == 0) cut = FittingLength(part, measure, width);
        lines.push_back(part.substr(0, cut));
        part.erase(0, cut);
    }
    lines.push_back(part);
}

void AddWrapped(std::string part, std::vector<std::string>& lines) {
    while (part.size() >= MessageWrapLength) {
        size_t cut = HardWrapLength;
        // Searching backwards finds the last space, which stays on the finished line: 50
        // characters with spaces at 30 and 40 give lines of 40 and 10.
        for (size_t pos = MessageWrapLength; pos >= FirstWrapSpace; --pos) {
            if (part[pos - 1] == ' ') {
                cut = pos;
                break;
            }
        }
        lines.push_back(part.substr(0, cut));
        part.erase(0, cut);
    }
    lines.push_back(part);
}

}  // namespace

std::vector<std::string> PrepareMessageLines(const std::string& text,
                                             const TMessageMeasure& measure, int width) {
    std::vector<std::string> lines;
    auto add = [&](const std::string& part) {
        if (measure)
            AddMeasured(part, lines, measure, width);
        else
            AddWrapped(part, lines);
    };
    std::string part;
    for (char c : text) {
        // A break closes the part even when it is empty, so "a~~b" gives three lines with a blank
        // one between.
        if (c == '~' || c == '\r') {
            add(part);
            part.clear();
        } else if (c != '\n') {
            part += c;
        }
    }
    // The text after the last break is added too, so an empty text still gives one empty line.
    add(part);
    if (lines.size() > MaxMessageLines) {
        LogLine("MsgBox: " + std::to_string(lines.size()) + " lines, the box shows the first " +
                std::to_string(MaxMessageLines));
        lines.resize(MaxMessageLines);
    }
    return lines;
}

bool IsValidHeroName(const std::string& name) {
    if (name.empty() || name.size() > 19) return false;
    for (unsigned char c : name) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                        (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!ok) return false;
    }
    return true;
}

}  // namespace orv
