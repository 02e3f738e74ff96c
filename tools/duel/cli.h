// Command-line plumbing of orvandel-duel: arguments, the bad-input error,
// text or JSON lines output, and reading and writing duel files.
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/rules/duel.h"

namespace orv::duel_tool {

// Bad input: printed as one line and the tool exits with 1.
class EBadInput : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Options ("--name value", "--flag", "-o value") and positional arguments.
class TArgs {
public:
    // valueOptions take a value; flagOptions stand alone; anything else is refused.
    TArgs(const std::vector<std::string>& args, const std::vector<std::string>& valueOptions,
          const std::vector<std::string>& flagOptions);
    bool Has(const std::string& name) const { return values_.count(name) > 0; }
    std::string Value(const std::string& name, const std::string& fallback = "") const;
    int64_t Number(const std::string& name, int64_t fallback, int64_t lo, int64_t hi) const;
    const std::vector<std::string>& Positional() const { return positional_; }
    // Exactly n positional arguments, else EBadInput with the usage line.
    void ExpectPositional(size_t lo, size_t hi, const std::string& usage) const;

private:
    std::map<std::string, std::string> values_;
    std::vector<std::string> positional_;
};

int64_t ParseInteger(const std::string& text, const std::string& what, int64_t lo, int64_t hi);

// A JSON object written one field at a time, on one line.
class TJson {
public:
    TJson& Field(const std::string& name, int64_t v);
    TJson& Field(const std::string& name, const std::string& v);
    TJson& Field(const std::string& name, const char* v) { return Field(name, std::string(v)); }
    TJson& Field(const std::string& name, bool v);
    TJson& Field(const std::string& name, double v);
    TJson& Raw(const std::string& name, const std::string& json);  // an array or object
    std::string Str() const { return "{" + body_ + "}"; }
    static std::string Quote(const std::string& s);

private:
    void Name(const std::string& name);
    std::string body_;
};

// The tool's output mode, set from --json.
struct TOutput {
    bool json = false;
};

// A duel read from a save record in a file (offset in bytes).
TDuel ReadDuel(const std::string& path, int64_t offset);
// Every record of an autosave file, with its offset.
std::vector<std::pair<int64_t, TDuel>> ReadAllDuels(const std::string& path);
// Writes the save record at offset 0 as the whole file.
void WriteDuel(const std::string& path, const TDuel& d);

// A card given by id or by name (case ignored); -1 for "pass" or "skip".
int ParseCard(const std::string& text);

}  // namespace orv::duel_tool
