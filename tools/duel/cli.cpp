/*
 * Turns command-line text and duel files into checked values, and results into one-line JSON.
 * TArgs sorts the arguments once in its constructor, and its getters then look them up, with
 * numbers going through ParseInteger. Duel files are read whole and cut into records by ParseAt.
 * Faults in arguments and in reading or writing files come out as EBadInput, so callers have one
 * error type to report.
 */
#include "tools/duel/cli.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/core/exceptions.h"
#include "engine/core/files.h"
#include "engine/core/text_utils.h"
#include "game/rules/duel_records.h"

namespace orv::duel_tool {

TArgs::TArgs(const std::vector<std::string>& args, const std::vector<std::string>& valueOptions,
             const std::vector<std::string>& flagOptions) {
    auto known = [](const std::vector<std::string>& list, const std::string& a) {
        for (const auto& s : list)
            if (s == a) return true;
        return false;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // A dash followed by a digit, such as "-5", is a positional argument, and so is a lone
        // "-".
        if (a.size() > 1 && a[0] == '-' &&
            !(a.size() > 1 && (std::isdigit(static_cast<unsigned char>(a[1]))))) {
            if (known(valueOptions, a)) {
                if (i + 1 >= args.size()) throw EBadInput("option " + a + " needs a value");
                // The next argument is taken whatever it looks like, so "--seed -5" stores "-5". A
                // repeated option keeps its last value.
                values_[a] = args[++i];
            } else if (known(flagOptions, a)) {
                values_[a] = "";
            } else {
                throw EBadInput("unknown option " + a);
            }
        } else {
            positional_.push_back(a);
        }
    }
}

std::string TArgs::Value(const std::string& name, const std::string& fallback) const {
    auto it = values_.find(name);
    return it == values_.end() ? fallback : it->second;
}

// Only a value that was given is checked against lo..hi; the fallback is returned as it is.
int64_t TArgs::Number(const std::string& name, int64_t fallback, int64_t lo, int64_t hi) const {
    auto it = values_.find(name);
    if (it == values_.end()) return fallback;
    return ParseInteger(it->second, name, lo, hi);
}

void TArgs::ExpectPositional(size_t lo, size_t hi, const std::string& usage) const {
    if (positional_.size() < lo || positional_.size() > hi) throw EBadInput("usage: " + usage);
}

int64_t ParseInteger(const std::string& text, const std::string& what, int64_t lo, int64_t hi) {
    // strtoll sets errno only on failure, so an old ERANGE must be cleared first. An overflowing
    // number is clamped to the largest long long, which would pass when hi is INT64_MAX; the
    // ERANGE test catches it.
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, 10);
    // Empty text leaves end on the terminator just as a good number does, so it needs its own
    // test. "12x" stops at the x and is refused.
    if (text.empty() || *end != '\0') throw EBadInput(what + ": not a number: " + text);
    if (errno == ERANGE || v < lo || v > hi)
        throw EBadInput(what + ": " + text + " is outside " + std::to_string(lo) + ".." +
                        std::to_string(hi));
    return v;
}

std::string TJson::Quote(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

void TJson::Name(const std::string& name) {
    if (!body_.empty()) body_ += ",";
    body_ += Quote(name) + ":";
}

TJson& TJson::Field(const std::string& name, int64_t v) {
    Name(name);
    body_ += std::to_string(v);
    return *this;
}

TJson& TJson::Field(const std::string& name, const std::string& v) {
    Name(name);
    body_ += Quote(v);
    return *this;
}

// A plain int fits the int64_t, bool and double overloads equally well and does not compile, so
// callers cast it to int64_t.
TJson& TJson::Field(const std::string& name, bool v) {
    Name(name);
    body_ += v ? "true" : "false";
    return *this;
}

TJson& TJson::Field(const std::string& name, double v) {
    Name(name);
    char buf[32];
    // JSON has no NaN or infinity, so these are written as 0.000.
    std::snprintf(buf, sizeof buf, "%.3f", std::isfinite(v) ? v : 0.0);
    body_ += buf;
    return *this;
}

// The text goes in unquoted and unchecked, so it must already be valid JSON.
TJson& TJson::Raw(const std::string& name, const std::string& json) {
    Name(name);
    body_ += json;
    return *this;
}

namespace {

std::string ReadFileOrFail(const std::string& path) {
    if (!FileExists(path)) throw EBadInput("no such file: " + path);
    try {
        return ReadWholeFile(path);
    } catch (const TBaseException& e) {
        throw EBadInput("cannot read " + path + ": " + e.Text());
    }
}

TDuel ParseAt(const std::string& data, int64_t offset, const std::string& path) {
    // The comparison is made in signed 64-bit numbers so that a negative offset is seen as such.
    // The last offset accepted is the file size less SaveRecordSize.
    if (offset < 0 ||
        offset + static_cast<int64_t>(SaveRecordSize) > static_cast<int64_t>(data.size()))
        throw EBadInput(path + ": no duel record at offset " + std::to_string(offset) +
                        " (file has " + std::to_string(data.size()) + " bytes)");
    TDuel d;
    try {
        ParseSaveRecord(reinterpret_cast<const uint8_t*>(data.data()) + offset, SaveRecordSize, d);
    } catch (const TBaseException& e) {
        throw EBadInput(path + " at offset " + std::to_string(offset) + ": " + e.Text());
    }
    return d;
}

}  // namespace

TDuel ReadDuel(const std::string& path, int64_t offset) {
    return ParseAt(ReadFileOrFail(path), offset, path);
}

std::vector<std::pair<int64_t, TDuel>> ReadAllDuels(const std::string& path) {
    std::string data = ReadFileOrFail(path);
    std::vector<std::pair<int64_t, TDuel>> duels;
    // Any start below the file size must hold a whole record, so a short tail after the last
    // stride makes the whole read fail.
    for (int64_t offset = 0; offset < static_cast<int64_t>(data.size()); offset += AutosaveStride)
        duels.emplace_back(offset, ParseAt(data, offset, path));
    if (duels.empty()) throw EBadInput(path + ": the file is empty");
    return duels;
}

void WriteDuel(const std::string& path, const TDuel& d) {
    auto record = BuildSaveRecord(d);
    try {
        WriteFileAtomic(path, std::string(record.begin(), record.end()));
    } catch (const TBaseException& e) {
        throw EBadInput("cannot write " + path + ": " + e.Text());
    }
}

int ParseCard(const std::string& text) {
    if (SameText(text, "pass") || SameText(text, "skip")) return SkipCard;
    // Text that starts with a digit or a minus is read only as an id and never tried as a name.
    if (!text.empty() && (std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '-'))
        return static_cast<int>(ParseInteger(text, "card", FirstCardId, LastCardId));
    for (int id = 1; id <= LastCardId; ++id)
        if (SameText(CardInfo(id).Name, text)) return id;
    throw EBadInput("unknown card: " + text);
}

}  // namespace orv::duel_tool
