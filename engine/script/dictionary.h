// The language dictionary ("language.dic"): texts shown on screen carry keys
// between two carets ("^MainMenu`Play^"); TranslateText replaces each by its
// translation. Loading builds a new table and swaps it in as a whole, so
// threads that translate meanwhile keep the table they started with.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orv {

class TDictionary {
public:
    TDictionary() = default;
    // Lines holding four carets are entries: key between the first two,
    // translation between the third and fourth. A line starting with the UTF-8
    // byte order mark loses it and marks the dictionary UTF-8.
    static std::shared_ptr<const TDictionary> Parse(const std::string& data);

    // The translation, or nullptr.
    const std::string* Find(std::string_view key) const;
    bool Utf8() const { return utf8_; }
    size_t Size() const { return entries_.size(); }

private:
    std::vector<std::pair<std::string, std::string>> entries_;  // sorted by key
    bool utf8_ = false;
};

// Reads the file (resolved; any case) and replaces the dictionary; a missing
// or unreadable file leaves it empty. Returns the number of entries.
size_t LoadDictionary(const std::string& path = "language.dic");
void SetDictionary(std::shared_ptr<const TDictionary> dictionary);
// The table in use (never null).
std::shared_ptr<const TDictionary> CurrentDictionary();

// The translation when found; otherwise the key, cut before its first "`".
std::string Translate(const std::string& key, bool* found = nullptr);
// Every "^key^" replaced through Translate. found: some key was translated;
// utf8: the table used is UTF-8 (both from the same table).
std::string TranslateText(const std::string& text, bool* found = nullptr, bool* utf8 = nullptr);

}  // namespace orv
