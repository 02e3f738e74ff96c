/*
 * Applies a line-based text of "KEY: value" statements to the card catalogue in use. LoadCardInfo
 * reads the file and hands its text to LoadCardInfoText, which cuts it into lines and passes each
 * key and value to Apply. An ID statement selects a card, and the statements after it change that
 * card until the next ID, so the order of lines matters. A bad statement throws, is logged with
 * its line number and counted, and reading goes on with the next line. Changes made by earlier
 * lines stay in place.
 */
#include "game/rules/card_info_file.h"

#include <cerrno>
#include <cstdlib>

#include "engine/core/exceptions.h"
#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/core/text_utils.h"
#include "game/rules/card_catalogue.h"

namespace orv {
namespace {

// Accepts a decimal number that fills the whole value and lies in lo..hi, both included. Callers
// choose bounds that fit the target field, so their casts lose nothing.
long ParseNumber(const std::string& value, long lo, long hi) {
    if (value.empty()) throw EError("Missing number");
    // strtol sets errno on overflow but does not clear it on success, so an older ERANGE would
    // otherwise reject a good number.
    errno = 0;
    char* end = nullptr;
    long n = std::strtol(value.c_str(), &end, 10);
    // end marks the first character not consumed: "12x" stops at the x and is refused, as is
    // "abc", where nothing was read.
    if (*end != '\0' || end == value.c_str()) throw EError("Bad number: " + value);
    if (errno == ERANGE || n < lo || n > hi) throw EError("Number out of range: " + value);
    return n;
}

// Expects a trimmed, upper-case word. A word outside the list yields 0, so it adds nothing to the
// card's flags and raises no error.
uint32_t FlagValue(const std::string& word) {
    static const struct {
        const char* name;
        uint32_t value;
    } flags[] = {
        {"FDERIVED", FDERIVED},
        {"FRANGEATTACK", FRANGEATTACK},
        {"FATTACKSALL", FATTACKSALL},
        {"FSIEGEATTACK", FSIEGEATTACK},
        {"FBUILDINGSONLY", FBUILDINGSONLY},
        {"FTOWERONLY", FTOWERONLY},
        {"FONFIRSTLINE", FONFIRSTLINE},
        {"FATTACKFIRSTLINE", FATTACKFIRSTLINE},
    };
    for (const auto& f : flags)
        if (word == f.name) return f.value;
    return 0;
}

// One statement for the selected id (-1: none selected).
void Apply(const std::string& key, const std::string& value, int& id) {
    if (key == "ID") {
        // Cleared before parsing, so after a bad ID the following statements fail instead of
        // changing the card selected before it.
        id = -1;
        long n = -1;
        try {
            // The lower bound is 0, so the Skip entry, id -1, cannot be selected from the file; -1
            // is free to mean that no card is selected.
            n = ParseNumber(value, 0, LastCardId);
        } catch (const EError&) {
            throw EError("ID not defined");
        }
        id = static_cast<int>(n);
        return;
    }
    static const char* const known[] = {"NAME", "DESC",    "COST",     "ATTACK",
                                        "LIFE", "ELEMENT", "CARDTYPE", "FLAGS"};
    bool isKnown = false;
    for (const char* k : known)
        isKnown = isKnown || key == k;
    // Tested before the id, so an unknown key is ignored even when no card is selected and does
    // not count as an error.
    if (!isKnown) return;
    if (id < 0) throw EError("ID not defined");
    TCardInfo& card = MutableCardInfo(id);
    if (key == "NAME") {
        // Cuts a long name to the limit without an error; a description is stored at full length.
        card.Name = value.substr(0, MaxNameLength);
    } else if (key == "DESC") {
        card.Description = value;
    } else if (key == "COST") {
        // Limited to 255 because the rules read only the low byte of Cost. ParseNumber throws
        // before the assignment, so a refused value leaves the old cost; the other numeric fields
        // behave the same way.
        card.Cost = static_cast<uint16_t>(ParseNumber(value, 0, 255));
    } else if (key == "ATTACK") {
        card.Attack = static_cast<int16_t>(ParseNumber(value, -32768, 32767));
    } else if (key == "LIFE") {
        card.Life = static_cast<int16_t>(ParseNumber(value, -32768, 32767));
    } else if (key == "ELEMENT") {
        // Books beyond 5 have no power and no spell book: refused.
        card.Book = static_cast<uint8_t>(ParseNumber(value, 0, 5));
    } else if (key == "CARDTYPE") {
        static const struct {
            const char* name;
            uint8_t kind;
        } kinds[] = {{"CREATURE", ckCreature},
                     {"SPELL", ckSpell},
                     {"BUILDING", ckBuilding},
                     {"ENCHANTMENT", ckEnchantment},
                     {"TOWER", ckTower}};
        // A word that matches no kind leaves Kind as it was and is not reported.
        for (const auto& k : kinds)
            if (SameText(value, k.name)) card.Kind = k.kind;
    } else if (key == "FLAGS") {
        // Starts from 0, so the statement replaces the card's whole flag set: flags it does not
        // name are cleared, including those of the compiled table.
        uint32_t flags = 0;
        for (const std::string& word : SplitText(',', value))
            flags += FlagValue(UpperCase(TrimText(word)));
        card.Flags = flags;
    }
}

}  // namespace

// Carries the selected id from line to line, starting with none, and returns how many statements
// threw. Skipped lines are numbered too, so the logged number matches the line in an editor.
int LoadCardInfoText(const std::string& text) {
    int errors = 0;
    int id = -1;
    int lineNumber = 0;
    size_t pos = 0;
    // The bound includes size() so that a last line without a newline is still read; end then
    // becomes size(), pos becomes size() + 1 and the loop ends. Empty text gives one empty line,
    // which is skipped.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNumber;
        // Removes the carriage return left by Windows line ends.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The blank test comes first, so line[0] exists when it is read. A '#' marks a comment
        // only in the first column.
        if (TrimText(line).empty() || line[0] == '#') continue;
        size_t colon = line.find(':');
        // At most nine characters may stand before the colon, enough for CARDTYPE with one space.
        // A line with no colon, or a later one, is skipped without counting as an error.
        if (colon == std::string::npos || colon >= 10) continue;
        std::string key = UpperCase(TrimText(line.substr(0, colon)));
        // Only the first colon separates, so a description may contain more of them.
        std::string value = TrimText(line.substr(colon + 1));
        try {
            Apply(key, value, id);
        } catch (const TBaseException& e) {
            ++errors;
            LogLine("Error in cardinfo, line " + std::to_string(lineNumber) + ": " + e.Text());
        }
    }
    return errors;
}

// The result tells only whether the file could be read: it is true even when statements failed,
// since those are logged one by one and their count is dropped here. When reading fails, the
// catalogue is left as it was.
bool LoadCardInfo(const std::string& path) {
    std::string text;
    try {
        text = ReadWholeFile(path);
    } catch (const TBaseException& e) {
        LogLine("Error in cardinfo: " + e.Text());
        return false;
    }
    LoadCardInfoText(text);
    return true;
}

}  // namespace orv
