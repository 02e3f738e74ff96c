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
// Some hero file 1..6 does not exist yet.
bool HeroSlotFree();
// Writes a new hero into the first free hero file; none when it cannot.
std::optional<THeroEntry> CreateHeroFile(const std::string& name, int difficulty);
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
// The lobby, from the main menu, after a login.
void ShowLobbyFromMenu();
// The new-account window.
void ShowNewAccount();

}  // namespace newgame
}  // namespace orv
