// What the new-game window (namespace newgame) asks of the screens it starts and of the hero
// files, for the screens that are part of this build: each operation logs
// that its screen is missing when it is not.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace orv {

struct THeroEntry;

namespace newgame {

// The heroes of the hero files 1..6 that load, in file order.
std::vector<THeroEntry> LoadHeroList();
// The first hero file number 1..6 without a file; 0 when every file exists.
int FreeHeroFile();
// The first hero file number whose file exists but does not load (damaged,
// or not a hero file); 0 when there is none.
int DamagedHeroFile();
// Writes a new hero into hero file `slot`, which must not hold a hero that
// loads (a listed hero is never written over); none when it cannot.
std::optional<THeroEntry> CreateHeroFile(const std::string& name, int difficulty, int slot);
void DeleteHeroFile(int slot);

// The standard computer opponent (Internet and the duels of the window).
void CreateStandardOpponent();
struct TPlayerSide {
    std::string name;
    int portrait = 1;
};
// The duels, the campaign with a hero, coming back to the main menu.
void StartComputerGame(const TPlayerSide& player, int level);
void StartHotSeatGame(const TPlayerSide& first, const TPlayerSide& second);
void StartCampaignGame(int heroSlot);
// A duel the game left undecided, in the autosave file: its two players'
// names and whether it is a hot-seat duel; none when there is no such duel.
struct TUnfinishedDuel {
    std::string player, opponent;
    bool hotSeat = false;
};
std::optional<TUnfinishedDuel> FindUnfinishedDuel();
// Takes it up again, coming back to the main menu; false when it is gone.
bool ContinueUnfinishedDuel();
// The autosave file no longer holds a duel to take up again.
void ForgetUnfinishedDuel();
// The duel of the combat screen is over (its end box was answered, or the
// game closes on it): unless it was an online duel, which writes no
// autosave, the autosave file holds no duel to take up again.
void DuelOver();
// The lobby, from the main menu, after a login.
void ShowLobbyFromMenu();
// The new-account window.
void ShowNewAccount();

}  // namespace newgame
}  // namespace orv
