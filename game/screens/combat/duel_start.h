// Starting a duel on the combat screen, for the new-game window, the
// campaign and the lobby, and the two objects the screens share: the current
// duel and the computer opponent. Call these from the control thread (the
// screens' queued handlers). Each Start... replaces the current duel, shows
// the combat screen with a 400 ms transition from the given scene and starts
// the duel's presentation; leaving the duel ("Menu") runs the duel's leave
// step, by default a transition back to the scene it came from.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "game/rules/duel.h"

namespace orv {

class TBrain;
class TUIScene;

// The duel the combat screen shows. The screen changes it only between
// frames of the control thread's handlers; read it from that thread (the
// campaign reads Winner when the duel is over).
TDuel& CurrentDuel();

// The computer opponent: TBrain for campaign duels, TBrain2 otherwise.
// Creating one replaces the one there is (stopping a search that runs).
TBrain& CreateComputerOpponent(bool campaign);
// Start-up: the standard opponent when there is none yet.
void EnsureComputerOpponent();
// The opponent there is, or nullptr.
TBrain* ComputerOpponent();

// Start-up: the combat-music selector to "none playing" (-1), so the first
// duel picks track 1 or 2 at random.
void ResetCombatMusic();

// The program-clock time (TickCount) from which the main menu may play its
// music again, 0 for none: the combat screen stops the music when a duel
// ends and sets this 6 s later; leaving a duel for the main menu sets it to
// then. The main menu starts "Sound\PlayMusic\Menu" (3) once it has passed
// and clears it.
std::atomic<int64_t>& MenuMusicDue();

// The computer levels of the new-game window: "Novice Mage" (portrait 37),
// "Master Mage" (3), "Archmage" (38) and the Master level "Grand Master" (23).
std::string ComputerLevelName(int level);
int32_t ComputerLevelPortrait(int level);

// One side of a duel as the new-game window fills it in.
struct TDuelSide {
    std::string name;    // cut to 23 characters
    int32_t avatar = 1;  // portrait number
};

// What the screen does when the player leaves the duel; empty: back to `from`
// (or the main menu) with a 400 ms transition.
using TLeaveDuel = std::function<void()>;

// Against the computer at level 1..3 (the new-game window's levels; 4 is the
// opt-in Master level): the player is player 0, the computer player 1 with
// the level's name and portrait. A new duel is dealt.
void StartComputerDuel(const TDuelSide& player, int level, TUIScene* from, TLeaveDuel leave = {});

// Two people at this computer; the shown spell books follow the player to move.
void StartHotSeatDuel(const TDuelSide& first, const TDuelSide& second, TUIScene* from,
                      TLeaveDuel leave = {});

// The online duel of the lobby's last start message (LobbyClient().OnlineDuel()).
// Moves go to the opponent through the lobby client and arrive as
// "COMBAT\TURNDATA". Leaving sends the surrender while the duel runs, enters
// the lobby again and runs leave (default: back to `from`). False, and
// nothing changes, when the lobby holds no duel.
bool StartOnlineDuel(TUIScene* from, TLeaveDuel leave = {});

// A campaign mission's duel, prepared by the campaign (books, slots, hero,
// vital slots): player 0 is the hero, player 1 the computer (its Controller
// is the level it plays at). The computer sees the hero's books; the hints of
// the first mission are shown when "Options\ShowTips" is on.
struct TCampaignDuel {
    int mission = 1;      // the campaign mission number (1..120)
    int battlefield = 1;  // "images\Combat\background" + n and its status bar
    // After every computer move, with the duel as it is then: the campaign
    // stores it into the player file.
    std::function<void(const TDuel& duel)> afterComputerMove;
    // Leaving the duel (the Menu button, or the box at its end): back to the map.
    TLeaveDuel leave;
};
void StartCampaignDuel(const TDuel& duel, const TCampaignDuel& campaign, TUIScene* from);

// The campaign mission of the duel shown, 0 outside the campaign.
int CampaignMission();

// A duel against the computer or at this computer that the game left before
// it was decided (closed or crashed mid-duel): the last record of the
// autosave file (SavesFolder + "\Autosave.sav"), for a hot-seat duel the last
// one where the first player is to move. None without a file, for a damaged
// one, for a decided duel, and for duels that cannot be taken up again here
// (online and campaign duels).
std::optional<TDuel> UnfinishedDuel();
// Takes such a duel up again on the combat screen in its own mode (against
// the computer at the level player 1 plays, or hot seat), coming from `from`
// and going back there (or through leave) as the Start... functions do.
// False, and nothing starts, for a duel UnfinishedDuel would not give.
bool ContinueDuel(const TDuel& duel, TUIScene* from, TLeaveDuel leave = {});
// The autosave file is done with (the duel was left or ended, or the player
// declined to continue it): it is deleted, so it is not offered again.
void ForgetUnfinishedDuel();

}  // namespace orv
