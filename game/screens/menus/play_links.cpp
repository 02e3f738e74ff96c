/*
 * Hands the new-game window's requests to the hero files and to the combat, campaign, lobby and
 * account screens. The ORV_HAVE_ macros settle at compile time which body a function has; without
 * its part, a query answers empty, 0 or false, and a request either tells the player or does
 * nothing. No state is kept here between calls: heroes live in numbered files under SavesFolder,
 * and the undecided duel is fetched afresh for each question.
 */
#include "game/screens/menus/play_links.h"

#include <filesystem>

#include "engine/core/log.h"
#include "engine/ui/control_tree.h"
#include "game/screens/menus/menu_scenes.h"
#include "game/screens/msgbox/message_scene.h"
#include "game/startup/globals.h"
#ifdef ORV_HAVE_CAMPAIGN_FILES
#include "game/screens/campaign/player_file.h"
#endif
#ifdef ORV_HAVE_SCREEN_COMBAT
#include "game/screens/combat/duel_start.h"
#endif
#ifdef ORV_HAVE_SCREEN_CAMPAIGN
#include "game/screens/campaign/campaign_scenes.h"
#endif
#ifdef ORV_HAVE_SCREEN_LOBBY
#include "game/screens/lobby/lobby_scene.h"
#endif
#ifdef ORV_HAVE_SCREEN_ACCOUNTS
#include "game/screens/accounts/account_scenes.h"
#endif

namespace orv::newgame {
namespace {

// ShowMessage looks up the whole composed sentence in the dictionary, name included. The argument
// has to read as its subject: "The lobby" gives "Sorry! The lobby is not part of this game yet."
void Missing(const std::string& what) {
    LogLineAlways("NewGame: " + what + " is not part of this build");
    ShowMessage("Sorry! " + what + " is not part of this game yet.");
}

}  // namespace

std::vector<THeroEntry> LoadHeroList() {
    std::vector<THeroEntry> heroes;
#ifdef ORV_HAVE_CAMPAIGN_FILES
    for (int slot = 1; slot <= MaxHeroSlots; ++slot) {
        // Slots that do not load are skipped, so a position in the list is no slot number: with
        // heroes in files 1 and 3 only, the second entry has slot 3.
        if (std::optional<TPlayerRecord> record = LoadPlayer(SavesFolder, slot))
            heroes.push_back({record->Name(), slot});
    }
#endif
    return heroes;
}

int FreeHeroFile() {
#ifdef ORV_HAVE_CAMPAIGN_FILES
    for (int slot = 1; slot <= MaxHeroSlots; ++slot) {
        // A file that exists but does not load still counts as taken.
        if (!PlayerFileExists(SavesFolder, slot)) return slot;
    }
#endif
    return 0;
}

int DamagedHeroFile() {
#ifdef ORV_HAVE_CAMPAIGN_FILES
    for (int slot = 1; slot <= MaxHeroSlots; ++slot) {
        // Existence is tested first, since an empty slot loads no hero either and must not be
        // reported as damaged.
        if (PlayerFileExists(SavesFolder, slot) && !LoadPlayer(SavesFolder, slot)) return slot;
    }
#endif
    return 0;
}

std::optional<THeroEntry> CreateHeroFile(const std::string& name, int difficulty, int slot) {
#ifdef ORV_HAVE_CAMPAIGN_FILES
    // This also turns away the 0 with which FreeHeroFile says that no file is free.
    if (slot < 1 || slot > MaxHeroSlots) return std::nullopt;
    // Only a hero that loads blocks the slot, so a file reported by DamagedHeroFile can be
    // replaced.
    if (LoadPlayer(SavesFolder, slot)) {
        LogLineAlways("NewGame: hero file " + std::to_string(slot) +
                      " holds a hero; the new hero is not written over it");
        return std::nullopt;
    }
    TPlayerRecord record = NewHero(name, difficulty);
    // SavePlayer is given no slot of its own, so the record must carry it before the save.
    record.SetSlot(slot);
    if (!SavePlayer(SavesFolder, record)) return std::nullopt;
    LogLine("NewGame: hero " + record.Name() + " in file " + std::to_string(record.Slot()));
    return THeroEntry{record.Name(), record.Slot()};
#else
    (void)name;
    (void)difficulty;
    (void)slot;
    return std::nullopt;
#endif
}

void DeleteHeroFile(int slot) {
#ifdef ORV_HAVE_CAMPAIGN_FILES
    std::error_code ec;
    // The error_code form does not throw, and a file already gone leaves ec clear, so only a real
    // failure is logged.
    std::filesystem::remove(PlayerFilePath(SavesFolder, slot), ec);
    if (ec)
        LogLineAlways("NewGame: cannot delete hero file " + std::to_string(slot) + ": " +
                      ec.message());
#else
    (void)slot;
#endif
}

void CreateStandardOpponent() {
#ifdef ORV_HAVE_SCREEN_COMBAT
    CreateComputerOpponent(false);
#endif
}

void StartComputerGame(const TPlayerSide& player, int level) {
#ifdef ORV_HAVE_SCREEN_COMBAT
    StartComputerDuel({player.name, player.portrait}, level, MainMenuScene());
#else
    (void)player;
    (void)level;
    Missing("The duel screen");
#endif
}

void StartHotSeatGame(const TPlayerSide& first, const TPlayerSide& second) {
#ifdef ORV_HAVE_SCREEN_COMBAT
    StartHotSeatDuel({first.name, first.portrait}, {second.name, second.portrait}, MainMenuScene());
#else
    (void)first;
    (void)second;
    Missing("The duel screen");
#endif
}

void StartCampaignGame(int heroSlot) {
#ifdef ORV_HAVE_SCREEN_CAMPAIGN
    TMainMenuScene* menu = MainMenuScene();
    // Both scenes are checked before the opponent is created, so a refused start leaves the
    // current opponent as it was.
    if (!menu || !CampaignScene()) {
        Missing("The campaign");
        return;
    }
    // The campaign's duels are played by the campaign's kind of opponent.
    CreateComputerOpponent(true);
    ShowCampaign(heroSlot, *menu);
#else
    (void)heroSlot;
    Missing("The campaign");
#endif
}

std::optional<TUnfinishedDuel> FindUnfinishedDuel() {
#ifdef ORV_HAVE_SCREEN_COMBAT
    const std::optional<TDuel> duel = UnfinishedDuel();
    if (!duel) return std::nullopt;
    return TUnfinishedDuel{duel->Players[0].PlayerName.Str(), duel->Players[1].PlayerName.Str(),
                           duel->Players[1].Controller == HumanController};
#else
    return std::nullopt;
#endif
}

bool ContinueUnfinishedDuel() {
#ifdef ORV_HAVE_SCREEN_COMBAT
    const std::optional<TDuel> duel = UnfinishedDuel();
    return duel && ContinueDuel(*duel, MainMenuScene());
#else
    return false;
#endif
}

void ForgetUnfinishedDuel() {
#ifdef ORV_HAVE_SCREEN_COMBAT
    // The qualifier is needed: unqualified, the name would find this very function and recurse
    // without end.
    orv::ForgetUnfinishedDuel();
#endif
}

void DuelOver() {
#ifdef ORV_HAVE_SCREEN_COMBAT
    const TDuel& duel = CurrentDuel();
    for (const TDuelPlayer& p : duel.Players) {
        // One remote player is enough to leave the autosave alone; it may still hold an earlier
        // local duel.
        if (p.Controller == RemoteController) return;
    }
    orv::ForgetUnfinishedDuel();
#endif
}

void ShowLobbyFromMenu() {
#ifdef ORV_HAVE_SCREEN_LOBBY
    if (TMainMenuScene* menu = MainMenuScene()) ShowLobby(*menu);
#else
    Missing("The lobby");
#endif
}

void ShowNewAccount() {
#ifdef ORV_HAVE_SCREEN_ACCOUNTS
    orv::ShowNewAccount();
#else
    Missing("Creating accounts");
#endif
}

}  // namespace orv::newgame

namespace orv {

std::string ComputerLevelTitle(int level) {
#ifdef ORV_HAVE_SCREEN_COMBAT
    return level >= 1 && level <= ComputerLevels ? ComputerLevelName(level) : "";
#else
    // Index 0 only fills the place, so that levels 1 to 4 index directly. A larger ComputerLevels
    // needs more entries here, or the range check would let an index past the end.
    constexpr const char* names[] = {"", "Novice Mage", "Master Mage", "Archmage", "Grand Master"};
    return level >= 1 && level <= ComputerLevels ? names[level] : "";
#endif
}

int ComputerLevelFace(int level) {
#ifdef ORV_HAVE_SCREEN_COMBAT
    return level >= 1 && level <= ComputerLevels ? ComputerLevelPortrait(level) : 0;
#else
    constexpr int faces[] = {0, 37, 3, 38, 23};
    return level >= 1 && level <= ComputerLevels ? faces[level] : 0;
#endif
}

}  // namespace orv
