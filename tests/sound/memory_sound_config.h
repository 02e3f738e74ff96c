// sounds.ctl as a table in memory, for tests: typed values by path, sections
// made by naming them, names listed in the order they were added.
#pragma once

#include <map>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/text_utils.h"
#include "engine/sound/sound_config.h"

namespace orv {

// Values are keyed by upper-case path, so lookups ignore case, while order_ keeps each path as
// first written for Names to list. A read of the wrong type gives the default instead of
// converting.
class TMemorySoundConfig final : public TSoundConfig {
public:
    TMemorySoundConfig& Section(const std::string& path) { return Add(path, TSectionMark{}); }
    TMemorySoundConfig& String(const std::string& path, const std::string& v) {
        return Add(path, v);
    }
    TMemorySoundConfig& Int(const std::string& path, int v) { return Add(path, v); }
    TMemorySoundConfig& Bool(const std::string& path, bool v) { return Add(path, v); }

    // Finds direct children by cutting each path at its last backslash: Music\Menu\file belongs to
    // Music\Menu and isn't listed under Music. The parent need not have been added, but top-level
    // names, which have no backslash, are not listed.
    std::vector<std::string> Names(const std::string& section) override {
        std::vector<std::string> names;
        std::string parent = UpperCase(section);
        for (const std::string& path : order_) {
            size_t slash = path.rfind('\\');
            if (slash != std::string::npos && UpperCase(path.substr(0, slash)) == parent) {
                names.push_back(path.substr(slash + 1));
            }
        }
        return names;
    }
    int Type(const std::string& path) override {
        auto v = Find(path);
        if (!v) return ConfigNone;
        if (std::holds_alternative<TSectionMark>(*v)) return ConfigSection;
        if (std::holds_alternative<bool>(*v)) return ConfigBool;
        if (std::holds_alternative<int>(*v)) return ConfigInt;
        return ConfigString;
    }
    std::string ReadString(const std::string& path, const std::string& def) override {
        auto v = Find(path);
        return v && std::holds_alternative<std::string>(*v) ? std::get<std::string>(*v) : def;
    }
    int ReadInt(const std::string& path, int def) override {
        auto v = Find(path);
        return v && std::holds_alternative<int>(*v) ? std::get<int>(*v) : def;
    }
    bool ReadBool(const std::string& path, bool def) override {
        auto v = Find(path);
        return v && std::holds_alternative<bool>(*v) ? std::get<bool>(*v) : def;
    }

private:
    // An empty type of its own keeps a section distinct from any value, even an empty string.
    struct TSectionMark {};
    using TValue = std::variant<TSectionMark, bool, int, std::string>;

    // The first value for a path wins: emplace leaves an existing one alone, and order_ grows only
    // on a real insertion, so Names gives no duplicates.
    TMemorySoundConfig& Add(const std::string& path, TValue v) {
        if (values_.emplace(UpperCase(path), std::move(v)).second) order_.push_back(path);
        return *this;
    }
    // Null means the path was not added. The pointer stays good when more paths are added, since
    // map nodes don't move.
    const TValue* Find(const std::string& path) const {
        auto found = values_.find(UpperCase(path));
        return found == values_.end() ? nullptr : &found->second;
    }

    std::map<std::string, TValue> values_;
    std::vector<std::string> order_;
};

}  // namespace orv
