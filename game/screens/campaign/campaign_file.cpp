#include "game/screens/campaign/campaign_file.h"

#include <cctype>
#include <charconv>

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
    if (!s.empty() && s[0] == '+') s.erase(0, 1);
    if (s.empty() || s.size() > 11) return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (error != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return value;
}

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

std::optional<std::array<int, 5>> ParseFive(const std::string& text, int low, int high) {
    const std::vector<std::string> items = Split(text, ',');
    if (items.size() != 5) return std::nullopt;
    std::array<int, 5> values{};
    for (size_t i = 0; i < 5; ++i) {
        std::optional<int> v = ParseNumber(items[i]);
        if (!v || *v < low || *v > high) return std::nullopt;
        values[i] = *v;
    }
    return values;
}

// "card[/attack[/HP]]".
std::optional<TSlotCondition> ParseSlotValue(int slot, const std::string& value) {
    const std::vector<std::string> items = Split(value, '/');
    if (items.empty() || items.size() > 3) return std::nullopt;
    TSlotCondition c;
    c.Slot = slot;
    std::optional<int> card = ParseNumber(items[0]);
    if (!card || *card < 0 || *card > LastCardId) return std::nullopt;
    const uint8_t kind = CardInfo(*card).Kind;
    if (kind != ckCreature && kind != ckBuilding && kind != ckTower) return std::nullopt;
    c.Card = *card;
    if (items.size() > 1) {
        c.Attack = ParseNumber(items[1]);
        if (!c.Attack || *c.Attack < 0 || *c.Attack > 127) return std::nullopt;
    }
    if (items.size() > 2) {
        c.HP = ParseNumber(items[2]);
        if (!c.HP || *c.HP < 1 || *c.HP > 127) return std::nullopt;
    }
    return c;
}

}  // namespace

std::string CampaignFileName(int campaign) {
    return "campaign" + std::to_string(campaign) + ".ctl";
}

uint32_t TMissionGoal::VitalSlots() const {
    switch (Kind) {
        case TGoalKind::KillAll:
            return 0x203F;
        case TGoalKind::Slots: {
            uint32_t v = 0x2000;
            for (int k : Slots) v |= 1u << ((k > 6 ? k - 6 : k) - 1);
            return v;
        }
        default:
            return 0x2020;
    }
}

TMissionGoal ParseGoal(const std::string& text) {
    const std::string goal = UpperCase(TrimText(text));
    TMissionGoal g;
    if (goal == "KILLALL") {
        g.Kind = TGoalKind::KillAll;
    } else if (goal == "NONE") {
        g.Kind = TGoalKind::None;
    } else if (goal.rfind("SLOTS:", 0) == 0) {
        g.Kind = TGoalKind::Slots;
        for (const std::string& item : Split(goal.substr(6), ',')) {
            std::optional<int> k = ParseNumber(item);
            if (!k || *k < 1 || *k > SlotCount) {
                if (!item.empty()) LogLine("Campaign: goal slot ignored: " + item);
                continue;
            }
            const int slot = *k > 6 ? *k : *k + 6;
            bool seen = false;
            for (int s : g.Slots) seen = seen || s == slot;
            if (!seen) g.Slots.push_back(slot);
        }
    }
    return g;
}

TMissionConditions ParseConditions(const std::string& text) {
    TMissionConditions c;
    for (const std::string& part : Split(UpperCase(text), ';')) {
        if (part.empty()) continue;
        const size_t eq = part.find('=');
        const std::string name = TrimText(part.substr(0, eq));
        const std::string value = eq == std::string::npos ? "" : TrimText(part.substr(eq + 1));
        bool known = false;
        if (name.size() == 6 && name.rfind("SLOT", 0) == 0 && eq != std::string::npos) {
            std::optional<int> slot = ParseNumber(name.substr(4));
            if (slot && *slot >= 1 && *slot <= SlotCount && std::isdigit(static_cast<unsigned char>(name[4])) &&
                std::isdigit(static_cast<unsigned char>(name[5]))) {
                if (std::optional<TSlotCondition> s = ParseSlotValue(*slot, value)) {
                    c.Slots.push_back(*s);
                    known = true;
                }
            }
        } else if (name == "MANA") {
            c.Mana = ParseFive(value, 0, 99);
            known = c.Mana.has_value();
        } else if (name == "MANAGROWTH") {
            c.Growth = ParseFive(value, 0, 255);
            known = c.Growth.has_value();
        }
        if (!known) c.Ignored.push_back(part);
    }
    return c;
}

std::vector<int> ParseDeck(const std::string& text) {
    std::vector<int> deck;
    int perBook[BookCount + 1] = {};
    if (TrimText(text).empty()) return deck;
    for (const std::string& item : Split(text, ',')) {
        if (item.empty()) continue;
        std::optional<int> card = ParseNumber(item);
        if (!card) throw ERangeError("Deck: not a card id: " + item);
        if (*card < 1 || *card > LastCardId) throw ERangeError("Deck: card out of range: " + item);
        const TCardInfo& info = CardInfo(*card);
        if (info.Kind == ckNone || info.Book < 1 || info.Book > BookCount)
            throw ERangeError("Deck: card " + item + " is in no spell book");
        if (++perBook[info.Book] > BookSize)
            throw ERangeError("Deck: more than 9 cards in book " + BookName(info.Book));
        deck.push_back(*card);
    }
    return deck;
}

std::vector<TRewardItem> ParseRewards(const std::string& text) {
    std::vector<TRewardItem> items;
    for (const std::string& raw : Split(text, ';')) {
        const std::string item = UpperCase(raw);
        if (item.empty()) continue;
        TRewardItem r;
        std::optional<int> n;
        if (item.rfind("HP+", 0) == 0) {
            r.Kind = TRewardKind::HP;
            n = ParseNumber(item.substr(3));
            if (n && *n >= 0) {
                r.Value = *n;
                items.push_back(r);
                continue;
            }
        } else if (item[0] == 'R') {
            r.Kind = TRewardKind::Reward;
            n = ParseNumber(item.substr(1));
            if (n && *n >= 1 && *n <= CampaignRewardCount) {
                r.Value = *n;
                items.push_back(r);
                continue;
            }
        } else if ((n = ParseNumber(item))) {
            r.Kind = *n >= 1 ? TRewardKind::Card : TRewardKind::RemoveCard;
            r.Value = *n >= 1 ? *n : -*n;
            if (r.Value <= LastCardId) {
                items.push_back(r);
                continue;
            }
        }
        LogLine("Campaign: reward item ignored: " + raw);
    }
    return items;
}

std::vector<int> ParseMissionList(const std::string& text) {
    std::vector<int> list;
    for (const std::string& item : Split(text, ',')) {
        std::optional<int> m = ParseNumber(item);
        if (m && *m >= 1 && *m <= MaxMissions) list.push_back(*m);
        else if (!item.empty()) LogLine("Campaign: mission number ignored: " + item);
    }
    return list;
}

TMapPoint ParseMapPoint(const std::string& text) {
    const std::vector<std::string> items = Split(text, ',');
    if (items.size() != 2) return {};
    std::optional<int> x = ParseNumber(items[0]), y = ParseNumber(items[1]);
    if (!x || !y) return {};
    return {*x, *y};
}

const TMission* TCampaign::Mission(int m) const {
    if (m < 1 || m > static_cast<int>(Missions.size())) return nullptr;
    return &Missions[m - 1];
}

TCampaign LoadCampaign(const std::string& path, const std::string& keyText) {
    TControlFile file(path, keyText);
    TCampaign campaign;
    for (int m = 1; m <= MaxMissions; ++m) {
        const std::string section = "Missions\\Mission" + std::to_string(m);
        if (file.KeyType(section) != 6) break;
        auto text = [&](const char* key, const std::string& fallback) {
            return file.ReadString(section + "\\" + key, fallback);
        };
        TMission mission;
        mission.Number = m;
        mission.Face = file.ReadInt(section + "\\Face", 2);
        mission.Title = text("Title", "");
        mission.Description = text("Description", "");
        mission.MsgAfter = text("msgAfter", "");
        mission.Conditions = text("Conditions", "");
        mission.Goal = text("Goal", "");
        mission.Deck = text("Deck", "");
        mission.Unlocks = text("unlocks", "");
        mission.Reveals = text("reveals", "");
        mission.Reward = text("reward", "");
        mission.Location = text("location", "0,0");
        mission.Opponent = text("Opponent", "Opponent");
        if (mission.Opponent.empty()) mission.Opponent = "Opponent";

        mission.ParsedGoal = ParseGoal(mission.Goal);
        mission.ParsedConditions = ParseConditions(mission.Conditions);
        for (const std::string& part : mission.ParsedConditions.Ignored)
            LogLine("Campaign: mission " + std::to_string(m) + " condition ignored: " + part);
        try {
            mission.ParsedDeck = ParseDeck(mission.Deck);
        } catch (const std::exception& e) {
            mission.DeckError = ExceptionMessage(e);
            LogLine("Campaign: mission " + std::to_string(m) + ": " + mission.DeckError);
        }
        mission.UnlockList = ParseMissionList(mission.Unlocks);
        mission.RevealList = ParseMissionList(mission.Reveals);
        mission.Rewards = ParseRewards(mission.Reward);
        mission.Place = ParseMapPoint(mission.Location);
        campaign.Missions.push_back(std::move(mission));
    }
    // A decoration per mission at most; each a position, or a section holding one.
    for (int m = 1; m <= static_cast<int>(campaign.Missions.size()); ++m) {
        const std::string key = "MapItems\\Item" + std::to_string(m);
        const int type = file.KeyType(key);
        if (type == 4) campaign.MapItems.push_back(ParseMapPoint(file.ReadString(key, "")));
        else if (type == 6)
            campaign.MapItems.push_back(ParseMapPoint(file.ReadString(key + "\\location", "")));
    }
    return campaign;
}

}  // namespace orv
