// The card catalogue: one record per card id -1..146, the book names, the
// campaign rewards and the card sets the rules name. Read by the rules, the
// computer opponent, the duel and help screens and the campaign.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace orv {

enum TCardKind : uint8_t {
    ckNone = 0,
    ckCreature = 1,
    ckSpell = 2,
    ckBuilding = 3,
    ckEnchantment = 4,
    ckTower = 5,
};

// Card flag bits.
constexpr uint32_t FDERIVED = 0x1;            // never dealt: tokens and second levels
constexpr uint32_t FRANGEATTACK = 0x2;        // attacks from the back line; no Stakes retaliation
constexpr uint32_t FATTACKSALL = 0x4;         // hits every enemy unit
constexpr uint32_t FSIEGEATTACK = 0x8;        // full damage to buildings and towers
constexpr uint32_t FBUILDINGSONLY = 0x10;     // attacks only buildings and towers
constexpr uint32_t FTOWERONLY = 0x40;         // attacks only magic towers
constexpr uint32_t FONFIRSTLINE = 0x80;       // read by no rule
constexpr uint32_t FATTACKFIRSTLINE = 0x100;  // read by no rule
constexpr uint32_t FNOTOWERTARGET = 0x200;    // never attacks a tower slot
constexpr uint32_t FBASIC = 0x400;            // dealt first, kept in place by the shuffle
constexpr uint32_t FADVANCED = 0x800;         // dealt last, into the hidden part of a book
constexpr uint32_t FCAMPAIGN = 0x1000;        // campaign only
constexpr uint32_t FUNDEAD = 0x2000;
constexpr uint32_t FHARDENED = 0x10000;   // takes 1 less damage from every hit
constexpr uint32_t FOWNSOUND = 0x100000;  // the screen plays the card's own attack sound

struct TCardInfo {
    std::string Name;         // at most 23 characters
    std::string Description;  // may be empty
    uint8_t Kind = ckNone;
    uint8_t Book = 0;   // 0 Special, 1 Fire, 2 Ice, 3 Nature, 4 Death, 5 Craft
    uint16_t Cost = 0;  // the rules read the low byte
    int16_t Attack = 0;
    int16_t Life = 0;
    uint32_t Upgrade = 0;  // low byte: the card this one turns into; 0 none
    uint32_t Flags = 0;
    int8_t AIValue = 0;  // read only by the computer opponent
};

constexpr int FirstCardId = -1;
constexpr int LastCardId = 146;
constexpr int CardCount = LastCardId - FirstCardId + 1;  // 148
constexpr int MaxNameLength = 23;

constexpr int SkipCard = -1;
constexpr int MageTowerCard = 0;
constexpr int HeroCard = 118;  // rebuilt before every campaign duel
constexpr int HeroTemplateCard = 119;
constexpr int HealingAuraCard = 145;  // source shown for the Healing Aura reward

// The catalogue in use (cardinfo.dat applied, the hero entry of the current
// campaign duel). ERangeError for an id outside -1..146.
const TCardInfo& CardInfo(int id);
// Write access: only for the hero entry, the AI values and the card data file.
TCardInfo& MutableCardInfo(int id);
// The compiled catalogue, never changed; online duels play with it.
const TCardInfo& CompiledCardInfo(int id);
// The first entry (id -1) of each table, for duels that index them directly.
const TCardInfo* ActiveCatalogue();
const TCardInfo* CompiledCatalogue();
// Restores the catalogue in use to the compiled values.
void ResetCardCatalogue();
// The catalogue of a campaign duel: the one in use with the hero entry (118)
// replaced. Equal tables are shared, and every table lives until the program
// ends, so duel copies on any thread may keep pointing at one; the catalogue
// in use is never changed by it.
const TCardInfo* HeroCatalogue(const TCardInfo& hero);

// Book names 0..5; ERangeError outside.
extern const std::array<std::string, 6> BookNames;
const std::string& BookName(int book);

struct TReward {
    std::string Name;
    std::string Description;
};
constexpr int RewardCount = 18;
extern const std::array<TReward, RewardCount> Rewards;
const TReward& Reward(int r);  // ERangeError outside 0..17

// Card sets used by the rules.
constexpr std::array<int, 3> DemonCards = {14, 17, 18};
// Buildable on the Mage Tower (103 has kind 0 and so is never playable).
constexpr std::array<int, 6> FirstTowers = {6, 28, 51, 75, 102, 103};
// The next tower of each line, 0 after the last one or for a card outside the lines.
int NextTowerOf(int tower);
// True when card may be built on tower by the tower-line rule.
bool IsNextTower(int tower, int card);
constexpr bool IsFirstElementTower(int c) {
    return c == 6 || c == 28 || c == 51 || c == 75;
}
constexpr bool IsLastTower(int c) {
    return c == 21 || c == 43 || c == 66 || c == 90 || c == 107;
}

}  // namespace orv
