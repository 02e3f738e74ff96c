// What a mission does to the duel and to the hero: the prepared duel of a
// mission (the hero in the tower slot with its rewards, the opponent's deck,
// board and powers, the goal) and the result of a finished mission (its state,
// the missions it opens, its rewards and the texts shown). No screen here: the
// campaign map and the balance runner both use it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/rules/card_catalogue.h"
#include "game/rules/duel.h"
#include "game/rules/random.h"
#include "game/screens/campaign/campaign_file.h"
#include "game/screens/campaign/player_file.h"

namespace orv {

// What the hero's owned rewards give in a duel.
struct THeroStats {
    int HPBonus = 0;         // added to the hero's 10 HP (earned HP included)
    int PowerBonus[6] = {};  // books 1..5
    uint32_t HeroFlags = 0;  // player 0's hero abilities
    int Attack = 0;
    uint32_t ExtraFlags = 0;  // card flags the hero gets (ranged, hardened)
    int Life() const { return 10 + HPBonus; }
};

THeroStats HeroStatsOf(const TPlayerRecord& record);
// The hero's catalogue entry for these stats (a copy of entry 119, changed).
TCardInfo HeroCardFor(const THeroStats& stats);

// The hero's spell books from its owned cards: the first towers first, then
// the others in the order of their first draw among 200000 draws of ids
// 1..146 (so a full book drops a random card), at most 9 per book, each book
// then sorted by class (towers, basic, ordinary, advanced) keeping that order.
void DealHeroBooks(TDuelPlayer& hero, const TPlayerRecord& record, TRandomGenerator& random);

// Prepares the duel of a mission that has one (EError for a deck that cannot
// be dealt, before anything changes; LoadCampaign refuses such decks): a new duel overwritten with
// the mission's set-up, the hero entry of the catalogue rebuilt, and the record's working bonuses
// updated. The record also gets the duel and the mission (the caller saves it).
void SetupMissionDuel(TDuel& duel, const TMission& mission, TPlayerRecord& record,
                      TRandomGenerator& random);

// A campaign duel read back from the player file: the catalogue with the
// hero of this record, as SetupMissionDuel made it.
void UseHeroCatalogue(TDuel& duel, const TPlayerRecord& record);

// "Unlocked" bits of game.ctl: bit m - 1 for a finished mission m of 1..16
// (won or lost).
uint32_t UnlockedAfterWin(uint32_t unlocked, int mission);

struct TMissionOutcome {
    bool Won = false;
    std::vector<std::string> Notices;  // ways to play opened by this win
    std::string MsgAfter;              // shown first when not empty
    std::string RewardText;            // shown as "YOUR REWARD~" + text when not empty
    uint32_t Unlocked = 0;             // the new "Unlocked" value
};

// Applies the end of mission m to the record: when won (a mission without a
// duel always is), it is completed, the missions it unlocks and reveals open,
// and its rewards are given; a lost one stays available and gives nothing.
// Either way the duel in progress is cleared, and missions 1..16 set their
// "Unlocked" bit with the notice of the way to play it opens.
TMissionOutcome FinishMission(TPlayerRecord& record, const TMission& mission, bool won,
                              uint32_t unlocked);

// Applies one reward item to the record and returns its text for the reward box.
// "HP+" n lasts: it adds to the record's EarnedHP (kept in the player file),
// which every later duel adds to the HP its owned rewards give the hero; it
// also adds to the working HP bonus at once.
std::string ApplyReward(TPlayerRecord& record, const TRewardItem& item);

// The notices, by mission and "Unlocked" before the win.
constexpr const char* AINotice = "Duels with AI are now available!";
constexpr const char* HotseatNotice = "Hotseat mode is now available!";
constexpr const char* InternetNotice = "Duels on the Internet are now available!";

}  // namespace orv
