#include "game/screens/msgbox/message_text.h"

#include "engine/core/log.h"

namespace orv {
namespace {

constexpr size_t FirstWrapSpace = 26;  // 1-based positions searched for a space, from the last
constexpr size_t HardWrapLength = 25;  // a line without a usable space is cut here

void AddWrapped(std::string part, std::vector<std::string>& lines) {
    while (part.size() >= MessageWrapLength) {
        size_t cut = HardWrapLength;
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

std::vector<std::string> PrepareMessageLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string part;
    for (char c : text) {
        if (c == '~' || c == '\r') {
            AddWrapped(part, lines);
            part.clear();
        } else if (c != '\n') {
            part += c;
        }
    }
    AddWrapped(part, lines);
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
