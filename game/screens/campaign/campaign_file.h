// The campaign file ("campaign" + n + ".ctl" in the working folder): its
// missions (section "Missions\Mission" + m for m = 1, 2, ... while it exists,
// at most 120) with their texts, goal, opponent set-up, deck, the missions
// they unlock and reveal, their rewards and map place, and the map's
// decorations ("MapItems\Item" + m). Values missing from a mission take the
// defaults below; the parsers here turn the texts into what the campaign uses
// and refuse (EError) a value that breaks a rule, so a campaign that loads can
// always be played.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orv {

// The text that unlocks an enciphered campaign file (the text form needs none).
constexpr const char* CampaignKeyText = "40719";

// "campaign" + n + ".ctl".
std::string CampaignFileName(int campaign);

enum class TGoalKind : uint8_t {
    Towers,   // anything else: the towers (slot 6, the hero, and slot 12)
    KillAll,  // "KILLALL": every unit of the opponent
    Slots,    // "SLOTS:" + list: the listed slots of the opponent
    None,     // "NONE": no duel, the mission completes at once
};

struct TMissionGoal {
    TGoalKind Kind = TGoalKind::Towers;
    std::vector<int> Slots;  // Slots: the opponent's slots 7..12 (k > 6 counts as k - 6)

    // VitalSlots of the mission's duel; the hero's slot is always vital.
    uint32_t VitalSlots() const;
    bool HasDuel() const { return Kind != TGoalKind::None; }
};

// Upper-cased and trimmed first. EError for a slot list with an item that is
// not a slot 1..12, or with no slot at all.
TMissionGoal ParseGoal(const std::string& text);

struct TSlotCondition {
    int Slot = 0;  // 1..12; 7..12 belong to the opponent
    int Card = 0;
    std::optional<int> Attack;  // the catalogue attack when absent
    std::optional<int> HP;      // the catalogue life when absent
};

struct TMissionConditions {
    std::vector<TSlotCondition> Slots;
    std::optional<std::array<int, 5>> Mana;    // the opponent's powers, books 1..5
    std::optional<std::array<int, 5>> Growth;  // the opponent's growth, 0..255
    std::vector<std::string> Ignored;          // parts of another name (the game ignores them)
};

// "SLOTnn=card[/attack[/HP]]", "MANA=a,b,c,d,e", "MANAGROWTH=a,b,c,d,e",
// separated by ";", any case; parts of other names are kept in Ignored.
// EError for a slot outside 1..12 or the hero's slot 6, a card that cannot
// stand in the slot (a creature or building, or a tower in slot 12), an
// attack outside 0..127, an HP outside 1..127, powers outside 0..99 or growth
// outside 0..255, and any number that does not read.
TMissionConditions ParseConditions(const std::string& text);

// The opponent's cards in order. EError for an item that is not a number, a
// card that is not in books 1..5 (or is no card), and more than 9 cards in
// one book.
std::vector<int> ParseDeck(const std::string& text);

enum class TRewardKind : uint8_t {
    Reward,      // "R" + n: reward n (1..18) becomes owned
    Card,        // c >= 1: card c becomes owned
    RemoveCard,  // c <= 0: card -c is no longer owned
    HP,          // "HP+" + n: n more HP for the hero
};

struct TRewardItem {
    TRewardKind Kind = TRewardKind::Card;
    int Value = 0;  // the reward, the card, or the HP
    bool operator==(const TRewardItem&) const = default;
};

// ";"-separated items. EError for an item of none of the forms above, a
// reward outside 1..18, a card that is in no spell book 1..5 (or a card to
// remove above 146), and an HP+ amount outside 1..100.
std::vector<TRewardItem> ParseRewards(const std::string& text);

// Comma-separated mission numbers; EError for an item that is not a number 1..120.
std::vector<int> ParseMissionList(const std::string& text);

struct TMapPoint {
    int X = 0;
    int Y = 0;
    bool operator==(const TMapPoint&) const = default;
};

// "x,y"; EError when it is not two numbers.
TMapPoint ParseMapPoint(const std::string& text);

struct TMission {
    int Number = 0;  // 1..120
    int Face = 2;    // the opponent's portrait
    std::string Title;
    std::string Description;
    std::string MsgAfter;
    std::string Conditions;
    std::string Goal;
    std::string Deck;
    std::string Unlocks;
    std::string Reveals;
    std::string Reward;
    std::string Location = "0,0";
    // The name the opponent has in the duel (the game's own key; "Opponent" when absent).
    std::string Opponent = "Opponent";

    // Parsed when the mission is read.
    TMissionGoal ParsedGoal;
    TMissionConditions ParsedConditions;
    std::vector<int> ParsedDeck;
    std::vector<int> UnlockList;
    std::vector<int> RevealList;
    std::vector<TRewardItem> Rewards;
    TMapPoint Place;
};

struct TCampaign {
    std::vector<TMission> Missions;  // mission m at index m - 1
    std::vector<TMapPoint> MapItems;

    // Mission m, or null when there is none.
    const TMission* Mission(int m) const;
};

// Reads the campaign file. EError when it cannot be loaded, and for a value
// that breaks a rule: the message names the mission and the key, as in
// "campaign1.ctl: mission 4, Deck: more than 9 cards in book Fire". Besides
// the parsers' rules: a value of the wrong type (a list, a section), a Face
// below 1, and unlocks or reveals naming a mission the file does not have.
TCampaign LoadCampaign(const std::string& path, const std::string& keyText = CampaignKeyText);

}  // namespace orv
