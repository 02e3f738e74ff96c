/*
 * Reads a campaign's control file into missions with their goals, conditions, decks, rewards and
 * map places. LoadCampaign goes through the numbered sections, a TSectionReader fetches the text
 * of each key or its default, and the Parse functions turn the texts into values. The parsers know
 * nothing of the file, so their errors name only the bad value; TSectionReader::Parse catches them
 * and throws again with the file, mission and key in front. A malformed number ends the whole
 * load, while an unknown condition is just logged.
 */
#include "game/screens/campaign/campaign_file.h"

#include <cctype>
#include <charconv>
#include <cstdint>

#include "engine/core/control_file.h"
#include "engine/core/exceptions.h"
#include "engine/core/log.h"
#include "engine/core/text_utils.h"
#include "game/rules/card_catalogue.h"
#include "game/rules/duel.h"
#include "game/screens/campaign/player_file.h"

namespace orv {
namespace {

// A whole trimmed text as a signed decimal number.
std::optional<int> ParseNumber(const std::string& text) {
    std::string s = TrimText(text);
    // std::from_chars accepts a leading minus but no plus, so the plus is removed here.
    if (!s.empty() && s[0] == '+') s.erase(0, 1);
    // Eleven characters are enough for the longest int, -2147483648. Ten digits can still be too
    // large, and from_chars reports that as an error.
    if (s.empty() || s.size() > 11) return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    // Comparing the end pointer refuses text after the number, so "12" gives 12 but "12x" gives
    // nothing.
    if (error != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return value;
}

// There is always one part more than there are separators, so the result is never empty: "" gives
// one empty part, and "1,,2" gives "1", "" and "2". ReadSlotValue relies on this when it takes the
// first item. Whether an empty part is skipped or refused is up to the caller.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : text) {
        if (c == separator) {
            parts.push_back(TrimText(part));
            part.clear();
        } else {
            part += c;
        }
    }
    parts.push_back(TrimText(part));
    return parts;
}

std::string Number(int v) {
    return std::to_string(v);
}

// A number of the text within low..high; EError naming what it is otherwise.
int ReadNumber(const std::string& text, int low, int high, const std::string& what) {
    // Both limits are allowed values. An empty text counts as no number, so a caller that permits
    // gaps must skip them before calling.
    std::optional<int> v = ParseNumber(text);
    if (!v) throw EError(what + " is not a number: \"" + text + "\"");
    if (*v < low || *v > high)
        throw EError(what + " " + Number(*v) + " is outside " + Number(low) + ".." + Number(high));
    return *v;
}

std::array<int, 5> ReadFive(const std::string& name, const std::string& text, int low, int high) {
    const std::vector<std::string> items = Split(text, ',');
    // The count includes empty parts, so "1,2,3,4," passes here with five and is then refused
    // because its last part is no number.
    if (items.size() != 5)
        throw EError(name + " needs five numbers, one per book: \"" + text + "\"");
    std::array<int, 5> values{};
    for (size_t i = 0; i < 5; ++i)
        values[i] = ReadNumber(items[i], low, high, name + " of book " + BookName(i + 1));
    return values;
}

// "card[/attack[/HP]]" for the slot.
TSlotCondition ReadSlotValue(int slot, const std::string& value) {
    // Rebuilds the two-digit key for the messages, so slot 7 is reported as SLOT07.
    const std::string name = "SLOT" + std::string(slot < 10 ? "0" : "") + Number(slot);
    const std::vector<std::string> items = Split(value, '/');
    if (items.size() > 3) throw EError(name + ": more than card/attack/HP: \"" + value + "\"");
    TSlotCondition c;
    c.Slot = slot;
    // The range is checked before CardInfo is asked about the card.
    c.Card = ReadNumber(items[0], 0, LastCardId, name + " card");
    const TCardInfo& info = CardInfo(c.Card);
    const bool unit = info.Kind == ckCreature || info.Kind == ckBuilding;
    // Creatures and buildings may stand in any slot the caller lets through, a tower in slot 12
    // alone.
    if (!unit && !(info.Kind == ckTower && slot == 12))
        throw EError(name + ": card " + Number(c.Card) +
                     (info.Kind == ckTower ? " is a tower, which only slot 12 takes"
                                           : " is no creature or building"));
    // Parts left off keep the defaults of TSlotCondition. "12/3" sets card 12 and attack 3 and
    // leaves HP alone, while "12//5" is refused for its empty attack. Attack may be 0, but HP must
    // be at least 1.
    if (items.size() > 1) c.Attack = ReadNumber(items[1], 0, 127, name + " attack");
    if (items.size() > 2) c.HP = ReadNumber(items[2], 1, 127, name + " HP");
    return c;
}

}  // namespace

std::string CampaignFileName(int campaign) {
    return "campaign" + std::to_string(campaign) + ".ctl";
}

// Returns a bit mask in which slots 1..6 and 7..12 share the bits 0..5, and bit 13 is set for
// every goal. Slots 7 and 9 give 0x2000 | 1 | 4 = 0x2005. KillAll sets all six slot bits, and the
// remaining goals just bit 5, the one for slot 12.
uint32_t TMissionGoal::VitalSlots() const {
    switch (Kind) {
        case TGoalKind::KillAll:
            return 0x203F;
        case TGoalKind::Slots: {
            uint32_t v = 0x2000;
            for (int k : Slots)
                v |= 1u << ((k > 6 ? k - 6 : k) - 1);
            return v;
        }
        default:
            return 0x2020;
    }
}

TMissionGoal ParseGoal(const std::string& text) {
    // Upper case makes the words match however they are written. A text that matches none of them,
    // such as an empty one, returns the goal with the defaults of TMissionGoal.
    const std::string goal = UpperCase(TrimText(text));
    TMissionGoal g;
    if (goal == "KILLALL") {
        g.Kind = TGoalKind::KillAll;
    } else if (goal == "NONE") {
        g.Kind = TGoalKind::None;
    } else if (goal.rfind("SLOTS:", 0) == 0) {
        g.Kind = TGoalKind::Slots;
        for (const std::string& item : Split(goal.substr(6), ',')) {
            if (item.empty()) continue;
            const int k = ReadNumber(item, 1, SlotCount, "SLOTS: slot");
            // Slots 1..6 are moved to 7..12, so both ways of naming a slot store the same number.
            // "SLOTS:3,9,10" therefore keeps 9 and 10, since 3 also becomes 9.
            const int slot = k > 6 ? k : k + 6;
            bool seen = false;
            for (int s : g.Slots)
                seen = seen || s == slot;
            if (!seen) g.Slots.push_back(slot);
        }
        // Empty items are skipped above, so "SLOTS:" and "SLOTS:," both end here.
        if (g.Slots.empty()) throw EError("SLOTS: names no slot");
    }
    return g;
}

TMissionConditions ParseConditions(const std::string& text) {
    TMissionConditions c;
    for (const std::string& part : Split(UpperCase(text), ';')) {
        if (part.empty()) continue;
        const size_t eq = part.find('=');
        // Without an equals sign, eq is npos and substr returns the whole part as the name.
        const std::string name = TrimText(part.substr(0, eq));
        const std::string value = eq == std::string::npos ? "" : TrimText(part.substr(eq + 1));
        // Exactly two digits are required, so "SLOT7" is not a slot name and ends up among the
        // ignored parts. The length is tested first, which makes the two index accesses valid. The
        // casts are needed because isdigit is undefined for negative char values.
        const bool slotName = name.size() == 6 && name.rfind("SLOT", 0) == 0 &&
                              std::isdigit(static_cast<unsigned char>(name[4])) &&
                              std::isdigit(static_cast<unsigned char>(name[5]));
        if (slotName) {
            // Both characters are known to be digits, so stoi cannot fail here.
            const int slot = std::stoi(name.substr(4));
            if (slot < 1 || slot > SlotCount) throw EError(name + ": no such slot (1..12)");
            if (slot == 6) throw EError(name + ": slot 6 holds the hero");
            if (eq == std::string::npos) throw EError(name + " has no card (" + name + "=card)");
            // A second entry for the same slot is refused, so neither silently replaces the other.
            for (const TSlotCondition& seen : c.Slots)
                if (seen.Slot == slot) throw EError(name + " is given twice");
            c.Slots.push_back(ReadSlotValue(slot, value));
        } else if (name == "MANA") {
            // If the value is missing, the text is empty and ReadFive refuses it.
            c.Mana = ReadFive(name, value, 0, 99);
        } else if (name == "MANAGROWTH") {
            c.Growth = ReadFive(name, value, 0, 255);
        } else {
            // The whole part is kept, value included, so that LoadCampaign can log it.
            c.Ignored.push_back(part);
        }
    }
    return c;
}

std::vector<int> ParseDeck(const std::string& text) {
    std::vector<int> deck;
    // Indexed directly by book number, so entry 0 stays unused. The check of info.Book below must
    // come before the count, as it keeps the index within the array.
    int perBook[BookCount + 1] = {};
    if (TrimText(text).empty()) return deck;
    for (const std::string& item : Split(text, ',')) {
        if (item.empty()) continue;
        const int card = ReadNumber(item, 1, LastCardId, "card");
        const TCardInfo& info = CardInfo(card);
        if (info.Kind == ckNone || info.Book < 1 || info.Book > BookCount)
            throw EError("card " + item + " is in no spell book");
        // The count is raised before the comparison, so BookSize cards pass and the next one
        // throws. Repeated cards are kept in the deck, and each copy counts.
        if (++perBook[info.Book] > BookSize)
            throw EError("more than 9 cards in book " + BookName(info.Book));
        deck.push_back(card);
    }
    return deck;
}

std::vector<TRewardItem> ParseRewards(const std::string& text) {
    std::vector<TRewardItem> items;
    for (const std::string& raw : Split(text, ';')) {
        const std::string item = UpperCase(raw);
        if (item.empty()) continue;
        TRewardItem r;
        // The prefixes are tested before the plain number: "HP+5" gives HP with 5, "R3" gives
        // Reward with 3. The test for an empty item above has to come first, because item[0] is
        // read below.
        if (item.rfind("HP+", 0) == 0) {
            r.Kind = TRewardKind::HP;
            r.Value = ReadNumber(item.substr(3), 1, 100, "HP+ amount");
        } else if (item[0] == 'R') {
            r.Kind = TRewardKind::Reward;
            r.Value = ReadNumber(item.substr(1), 1, CampaignRewardCount, "reward");
        } else {
            const int n = ReadNumber(item, -LastCardId, LastCardId, "reward card");
            // The sign chooses the kind and is then dropped: "12" becomes Card with 12, "-12"
            // becomes RemoveCard with 12. Only a card that is given must belong to a spell book.
            r.Kind = n >= 1 ? TRewardKind::Card : TRewardKind::RemoveCard;
            r.Value = n >= 1 ? n : -n;
            const TCardInfo& info = CardInfo(r.Value);
            if (r.Kind == TRewardKind::Card &&
                (info.Kind == ckNone || info.Book < 1 || info.Book > BookCount))
                throw EError("reward card " + Number(n) + " is in no spell book");
        }
        items.push_back(r);
    }
    return items;
}

// The order and any repeats are kept. The number of missions in the file is not known here, so
// MaxMissions is the limit and LoadCampaign later compares with the real count.
std::vector<int> ParseMissionList(const std::string& text) {
    std::vector<int> list;
    for (const std::string& item : Split(text, ','))
        if (!item.empty()) list.push_back(ReadNumber(item, 1, MaxMissions, "mission"));
    return list;
}

// Any int is accepted, negative ones too. An empty text splits into one item and is refused.
TMapPoint ParseMapPoint(const std::string& text) {
    const std::vector<std::string> items = Split(text, ',');
    if (items.size() != 2) throw EError("a map position is x,y: \"" + text + "\"");
    return {ReadNumber(items[0], INT32_MIN, INT32_MAX, "x"),
            ReadNumber(items[1], INT32_MIN, INT32_MAX, "y")};
}

// Missions are numbered from 1 and must be stored without gaps for this index to be right, which
// LoadCampaign ensures. The pointer leads into the vector and becomes invalid when Missions is
// changed. Callers may pass 0 and get null.
const TMission* TCampaign::Mission(int m) const {
    if (m < 1 || m > static_cast<int>(Missions.size())) return nullptr;
    return &Missions[m - 1];
}

namespace {

// The values of one section, read as the game reads them: a missing key takes
// its default, a key of a type that cannot hold the value is refused.
class TSectionReader {
public:
    // The file is kept by reference and must outlive the reader; the two strings are the reader's
    // own.
    TSectionReader(const TControlFile& file, std::string where, std::string section)
        : file_(file), where_(std::move(where)), section_(std::move(section)) {}

    std::string Text(const std::string& key, const std::string& fallback) const {
        const std::string path = section_ + "\\" + key;
        const int type = file_.KeyType(path);
        // Type 0 is treated as a missing key, and only then is the fallback used in place of a
        // check.
        if (type == 0) return fallback;
        if (type != 2 && type != 4) Fail(key, "is not a text (a list or section?)");
        return file_.ReadString(path, fallback);
    }
    int Integer(const std::string& key, int fallback) const {
        const std::string path = section_ + "\\" + key;
        const int type = file_.KeyType(path);
        if (type == 0) return fallback;
        if (type != 2 && type != 4) Fail(key, "is not a number");
        // Read with an empty fallback, so a key that is present but blank is refused and does not
        // quietly take the default.
        const std::string text = file_.ReadString(path, "");
        if (!ParseNumber(text)) Fail(key, "is not a number: \"" + text + "\"");
        return *ParseNumber(text);
    }
    // Runs a parser of the key's text, naming the key in its error.
    template <typename F>
    auto Parse(const std::string& key, const std::string& text, F parse) const {
        // Returns whatever type the parser returns. The catch branch needs no value because Fail
        // never returns, so its noreturn mark must stay.
        try {
            return parse(text);
        } catch (const TBaseException& e) {
            Fail(key, e.Text());
        }
    }
    [[noreturn]] void Fail(const std::string& key, const std::string& why) const {
        throw EError(where_ + ", " + key + ": " + why);
    }

private:
    const TControlFile& file_;
    std::string where_;
    std::string section_;
};

}  // namespace

TCampaign LoadCampaign(const std::string& path, const std::string& keyText) {
    TControlFile file(path, keyText);
    // Without a slash, find_last_of gives npos, and adding 1 wraps to 0, so the whole path is used
    // as the name.
    const std::string fileName = path.substr(path.find_last_of("/\\") + 1);
    TCampaign campaign;
    for (int m = 1; m <= MaxMissions; ++m) {
        const std::string section = "Missions\\Mission" + std::to_string(m);
        // The first number without a section ends the list, so missions after a gap are not read.
        // Mission m thus always lies at index m - 1.
        if (file.KeyType(section) != 6) break;
        const TSectionReader read(file, fileName + ": mission " + std::to_string(m), section);
        TMission mission;
        mission.Number = m;
        mission.Face = read.Integer("Face", 2);
        if (mission.Face < 1)
            read.Fail("Face", "portrait " + std::to_string(mission.Face) + " is below 1");
        mission.Title = read.Text("Title", "");
        mission.Description = read.Text("Description", "");
        mission.MsgAfter = read.Text("msgAfter", "");
        mission.Conditions = read.Text("Conditions", "");
        mission.Goal = read.Text("Goal", "");
        mission.Deck = read.Text("Deck", "");
        mission.Unlocks = read.Text("unlocks", "");
        mission.Reveals = read.Text("reveals", "");
        mission.Reward = read.Text("reward", "");
        mission.Location = read.Text("location", "0,0");
        mission.Opponent = read.Text("Opponent", "Opponent");
        // The default above covers a missing key; this covers one that is present but empty.
        if (mission.Opponent.empty()) mission.Opponent = "Opponent";

        // The raw texts stay in the mission beside the parsed values.
        mission.ParsedGoal = read.Parse("Goal", mission.Goal, ParseGoal);
        mission.ParsedConditions = read.Parse("Conditions", mission.Conditions, ParseConditions);
        for (const std::string& part : mission.ParsedConditions.Ignored)
            LogLine("Campaign: mission " + std::to_string(m) + " condition ignored: " + part);
        mission.ParsedDeck = read.Parse("Deck", mission.Deck, ParseDeck);
        mission.UnlockList = read.Parse("unlocks", mission.Unlocks, ParseMissionList);
        mission.RevealList = read.Parse("reveals", mission.Reveals, ParseMissionList);
        mission.Rewards = read.Parse("reward", mission.Reward, ParseRewards);
        mission.Place = read.Parse("location", mission.Location, ParseMapPoint);
        campaign.Missions.push_back(std::move(mission));
    }
    // Missions may only open missions the file has.
    const int count = static_cast<int>(campaign.Missions.size());
    // The lists can name later missions, so this waits until all are read. ParseMissionList has
    // already refused numbers below 1, which leaves the upper end: with 10 missions, an unlock of
    // 11 throws.
    for (const TMission& mission : campaign.Missions) {
        const std::string where = fileName + ": mission " + std::to_string(mission.Number);
        for (int u : mission.UnlockList)
            if (u > count)
                throw EError(where + ", unlocks: mission " + std::to_string(u) + " does not exist");
        for (int r : mission.RevealList)
            if (r > count)
                throw EError(where + ", reveals: mission " + std::to_string(r) + " does not exist");
    }
    // A decoration per mission at most; each a position, or a section holding one.
    for (int m = 1; m <= count; ++m) {
        const std::string key = "MapItems\\Item" + std::to_string(m);
        const int type = file.KeyType(key);
        // A missing item is skipped and the search goes on, unlike with missions. An index in
        // MapItems therefore need not match the item's number.
        if (type == 0) continue;
        const std::string where = fileName + ": map item " + std::to_string(m);
        // For a section, the reader is placed inside it and reads "location". Otherwise it reads
        // the key itself: for item 3, "Item3" within "MapItems".
        const TSectionReader read(file, where, type == 6 ? key : "MapItems");
        const std::string name = type == 6 ? "location" : "Item" + std::to_string(m);
        const std::string text = read.Text(name, "");
        // Gives an absent or empty location a clear message. An empty item that is no section is
        // refused by ParseMapPoint instead.
        if (type == 6 && text.empty()) read.Fail(name, "missing");
        campaign.MapItems.push_back(read.Parse(name, text, ParseMapPoint));
    }
    return campaign;
}

}  // namespace orv
