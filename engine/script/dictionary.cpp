/*
 * Translates keys between carets with a table parsed from a text file. A table does not change
 * once it is published: SetDictionary swaps the shared pointer under a short lock, and readers
 * copy that pointer with CurrentDictionary and search without locking. TranslateText keeps one
 * such copy for a whole text, so a reload in between cannot mix two languages.
 */
#include "engine/script/dictionary.h"

#include <algorithm>
#include <mutex>

#include "engine/core/files.h"
#include "engine/core/log.h"

namespace orv {
namespace {

constexpr size_t MaxEntryText = 255;

struct TCurrentDictionary {
    std::mutex lock;  // guards table (the pointer only: a table never changes once built)
    std::shared_ptr<const TDictionary> table = std::make_shared<const TDictionary>();
};

TCurrentDictionary& Current() {
    static auto* current = new TCurrentDictionary;
    return *current;
}

}  // namespace

// "^Play^^Spielen^" has carets at 0, 5, 6 and 14, which gives the key "Play" and the text
// "Spielen". Whatever stands before the first, between the second and third or after the fourth
// caret is ignored.
std::shared_ptr<const TDictionary> TDictionary::Parse(const std::string& data) {
    auto dict = std::make_shared<TDictionary>();
    size_t pos = 0;
    while (pos < data.size()) {
        size_t end = data.find_first_of("\r\n", pos);
        if (end == std::string::npos) end = data.size();
        std::string_view line(data.data() + pos, end - pos);
        pos = end;
        if (pos < data.size() && data[pos] == '\r') ++pos;
        if (pos < data.size() && data[pos] == '\n') ++pos;

        // Tested on each line, not just the first; one such line marks the entire table.
        if (line.starts_with("\xEF\xBB\xBF")) {
            line.remove_prefix(3);
            dict->utf8_ = true;
        }
        size_t c1 = line.find('^');
        // Each search depends on the one before: npos + 1 would wrap to 0 and find the first caret
        // again.
        size_t c2 = c1 == line.npos ? line.npos : line.find('^', c1 + 1);
        size_t c3 = c2 == line.npos ? line.npos : line.find('^', c2 + 1);
        size_t c4 = c3 == line.npos ? line.npos : line.find('^', c3 + 1);
        if (c4 == line.npos) continue;
        std::string key(line.substr(c1 + 1, std::min(c2 - c1 - 1, MaxEntryText)));
        std::string text(line.substr(c3 + 1, std::min(c4 - c3 - 1, MaxEntryText)));
        dict->entries_.emplace_back(std::move(key), std::move(text));
    }
    // Stable, so of two entries with one key the first in the file is found.
    std::stable_sort(dict->entries_.begin(), dict->entries_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    return dict;
}

// A binary search that relies on the sorting in Parse and compares bytes, so case matters. The
// result points into the table and is valid only while the caller keeps the dictionary alive.
const std::string* TDictionary::Find(std::string_view key) const {
    auto it =
        std::lower_bound(entries_.begin(), entries_.end(), key,
                         [](const auto& entry, std::string_view k) { return entry.first < k; });
    if (it == entries_.end() || it->first != key) return nullptr;
    return &it->second;
}

size_t LoadDictionary(const std::string& path) {
    std::shared_ptr<const TDictionary> dict;
    if (FileExists(path)) {
        try {
            dict = TDictionary::Parse(ReadWholeFile(path));
        } catch (const std::exception& e) {
            LogLineAlways("Cannot read dictionary " + path + ": " + e.what());
        }
    }
    if (!dict) dict = std::make_shared<const TDictionary>();
    // Taken now because dict is null after the move.
    size_t size = dict->Size();
    SetDictionary(std::move(dict));
    return size;
}

void SetDictionary(std::shared_ptr<const TDictionary> dictionary) {
    // Null becomes an empty table, so readers can use CurrentDictionary without a check.
    if (!dictionary) dictionary = std::make_shared<const TDictionary>();
    std::shared_ptr<const TDictionary> old;
    {
        TCurrentDictionary& c = Current();
        std::lock_guard guard(c.lock);
        old = std::move(c.table);
        c.table = std::move(dictionary);
    }
    // The old table goes when its last reader lets it go, outside the lock.
}

std::shared_ptr<const TDictionary> CurrentDictionary() {
    TCurrentDictionary& c = Current();
    std::lock_guard guard(c.lock);
    return c.table;
}

namespace {

// found is only ever set to true, so one flag can collect the result of several keys. An unknown
// "MainMenu`Play" comes back as "MainMenu".
std::string TranslateWith(const TDictionary& dict, std::string_view key, bool& found) {
    if (const std::string* t = dict.Find(key)) {
        found = true;
        return *t;
    }
    size_t tick = key.find('`');
    return std::string(tick == key.npos ? key : key.substr(0, tick));
}

}  // namespace

std::string Translate(const std::string& key, bool* found) {
    bool f = false;
    // The temporary pointer lives until the end of this statement and keeps the table alive during
    // the search.
    std::string result = TranslateWith(*CurrentDictionary(), key, f);
    if (found) *found = f;
    return result;
}

std::string TranslateText(const std::string& text, bool* found, bool* utf8) {
    bool f = false;
    size_t first = text.find('^');
    // Fewer than two carets hold no key, so the text goes back unchanged.
    if (first == std::string::npos || text.find('^', first + 1) == std::string::npos) {
        if (found) *found = false;
        if (utf8) *utf8 = CurrentDictionary()->Utf8();
        return text;
    }
    std::shared_ptr<const TDictionary> dict = CurrentDictionary();
    std::string result;
    size_t pos = 0;
    while (true) {
        // "A ^x^ B ^y" gives "A ", the translation of "x", and then " B ^y" as it stands, because
        // its caret has no partner. Only the source is scanned, so carets inside a translation are
        // not replaced again.
        size_t a = text.find('^', pos);
        size_t b = a == std::string::npos ? a : text.find('^', a + 1);
        if (b == std::string::npos) {
            result.append(text, pos, std::string::npos);
            break;
        }
        result.append(text, pos, a - pos);
        result += TranslateWith(*dict, std::string_view(text).substr(a + 1, b - a - 1), f);
        pos = b + 1;
    }
    if (found) *found = f;
    if (utf8) *utf8 = dict->Utf8();
    return result;
}

}  // namespace orv
