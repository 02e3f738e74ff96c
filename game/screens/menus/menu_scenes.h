// The main menu (scene "MainMenu"), the screen the game opens on: its
// background for the screen mode, the splash over its first seconds, and the
// buttons Start game, Options, Help and Exit. The new-game window (scene
// "NewGame") chooses one of the ways to play (campaign with one of six
// heroes, Internet, against the computer, hot seat), the heroes, portraits,
// names and the computer's level, and starts the game; the difficulty window
// (scene "Difficulty") asks how hard a new hero's campaign is.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/screens/msgbox/window_scene.h"

namespace orv {

class TDxManagedTexture;
class TGameScene;

// ---- main menu ----

constexpr int64_t MenuSplashMs = 2500;
constexpr int64_t MenuSplashShortenedMs = 250;

class TMainMenuScene : public TUIScene {
public:
    // Active from the start: the script, the splash, the background of the
    // screen mode, the digest of lookup.dat for the lobby, and the handlers of
    // its buttons (queued to the calling thread) and of the splash.
    TMainMenuScene();
    ~TMainMenuScene() override;

    // After a change of the screen mode: the background of the new mode, and
    // the menu in the bottom right corner.
    void onResize() override;
    void Render() override;
    const char* ClassName() const override { return "TMainMenuScene"; }

    // The splash ends at this tick (0 before the menu was first drawn).
    int64_t SplashEnd() const { return splashEnd_; }
    // A key or button press: the splash ends within 250 ms.
    void ShortenSplash();

private:
    void OnEvent(const std::string& name);
    void PlaceMenu();

    TDxManagedTexture* splash_ = nullptr;
    TDxManagedTexture* background_ = nullptr;  // the frame thread swaps it on resize
    std::atomic<int64_t> splashEnd_{0};
    int backgroundMode_ = 0;
};

// The digest of "lookup.dat" as the main menu read it (zeros without one),
// for the lobby's login.
std::array<uint8_t, 16> MenuLookupDigest();

// The tick at which the menu music starts again (0: none); other screens set
// it when they leave the music off for a while (after a duel).
void SetMenuMusicTime(int64_t tick);
int64_t MenuMusicTime();

// ---- new game ----

enum TPlayMode : int {
    PlayCampaign = 1,
    PlayInternet = 2,
    PlayComputer = 3,
    PlayHotSeat = 4,
};
// "Unlocked" bits that open the modes 2, 3 and 4 (missions 3 or 7, 9, 15).
constexpr int32_t InternetUnlockBits = 0x44;
constexpr int32_t ComputerUnlockBits = 0x100;
constexpr int32_t HotSeatUnlockBits = 0x4000;
// Modes open for an "Unlocked" value: bit 2 Internet, 4 computer, 8 hot seat.
int UnlockedModes(int32_t unlocked);
constexpr const char* LockedModeHint = "Pass few missions in the campaign to unlock";

// The computer's levels the arrows step through: 1 "Novice Mage" (portrait
// 37), 2 "Master Mage" (3), 3 "Archmage" (38) and 4, the Master level of the
// strongest search, "Grand Master" (23).
constexpr int ComputerLevels = 4;
std::string ComputerLevelTitle(int level);
int ComputerLevelFace(int level);

constexpr int MaxNewGameHeroes = 6;
constexpr int NewGameNameLength = 16;  // the name, login and password boxes
constexpr int64_t HeroDoubleClickMs = 500;
constexpr int64_t NewGameSlideInMs = 600, NewGameSlideOutMs = 500, NewGamePortraitSlideMs = 100;

// A hero of the list: its name and the number of its file.
struct THeroEntry {
    std::string name;
    int slot = 0;
};

class TNewGameScene : public TWindowScene {
public:
    // The window (1024 x 550, zOrder 20, mouse by images\NewGame\mask.bmp),
    // its pictures, the script, and the handler of its events (queued to the
    // calling thread). Frozen.
    TNewGameScene();
    ~TNewGameScene() override;

    // Ignored while the window slides or is shown: slides the window in and
    // reads the heroes, portraits, names and the last way to play; once a run
    // it offers to continue a duel the game left undecided (autosave).
    void ShowNewGame();

    // Moves the window as the slides go (also in Render) and freezes it at
    // the end of the slide-out.
    int32_t Process() override;
    void Render() override;
    const char* ClassName() const override { return "TNewGameScene"; }

    // State, for the screens' tests (the control thread's handlers change it).
    int Mode() const { return mode_; }
    int Slide() const { return slide_; }  // 1 in, -1 out, 0 still
    std::vector<THeroEntry> Heroes() const;
    int SelectedHero() const { return selected_; }
    int HoveredHero() const { return hovered_; }
    int PlayerPortrait() const { return avatar_; }
    int Portrait1() const { return avatar1_; }
    int Portrait2() const { return avatar2_; }
    int ComputerLevel() const { return aiLevel_; }

private:
    void OnEvent(const std::string& name, int64_t tag);
    void SetMode(int mode);
    void UpdateControls();
    // Presses the mode's button alone in its group and, with click, raises its click.
    void PressModeButton(int mode, bool click = true);
    void MouseMoved();
    void MouseDown();
    void LeftSide(int direction);
    void RightSide(int direction);
    void CreateHero();
    void AskDifficulty();
    void FinishHero(int difficulty);
    void AskDeleteHero();
    void DeleteHero();
    void OfferUnfinishedDuel();
    void ContinueDuel();
    void Close();
    void Play();
    void StartSlideOut();
    void LoadHeroes();
    void UpdateSlide(int64_t now);
    void SaveSettings();
    void StartSideSlide(int side, int direction, int previous);

    TDxManagedTexture *base_ = nullptr, *overlay_ = nullptr, *portraitBase_ = nullptr,
                      *portraitOver_ = nullptr, *versus_ = nullptr, *inputField_ = nullptr,
                      *loginLabels_ = nullptr, *heroList_ = nullptr, *newHero_ = nullptr,
                      *lock_ = nullptr;

    // Changed by the control thread's handlers under the UI lock; the frame
    // thread reads them under it to draw.
    std::atomic<int> mode_{PlayCampaign};
    std::vector<THeroEntry> heroes_;
    std::atomic<int> selected_{0}, hovered_{0};
    int64_t lastClick_ = 0;
    std::atomic<int> avatar_{1}, avatar1_{1}, avatar2_{2}, aiLevel_{1};
    struct TSideSlide {
        int direction = 0;  // +1, -1, 0
        int previous = 0;   // the portrait sliding out
        int64_t start = 0;
    } sides_[2];
    std::atomic<int> slide_{0};
    std::atomic<int64_t> slideStart_{0};
    std::atomic<int> unlocked_{0};  // UnlockedModes
    // Under the UI lock: the hero being made, the damaged file the player is
    // asked to give it and the one he agreed to give (0 none), whether the
    // difficulty window was opened for it, and the hero file the delete
    // question is about (0 none).
    std::string pendingHero_;
    int replaceFile_ = 0, pendingFile_ = 0;
    bool difficultyAsked_ = false;
    int pendingDelete_ = 0;
    bool continueOffered_ = false;  // once a run: the control thread's
    std::vector<std::pair<std::string, std::string>> scriptHints_;  // the mode buttons' own hints
};

// ---- difficulty ----

class TDifficultyScene : public TWindowScene {
public:
    // The window (234 x 172, zOrder 80), its picture, script and handler.
    TDifficultyScene();
    ~TDifficultyScene() override;

    // Centred over the screen, modal.
    void ShowDifficulty();
    void CloseDifficulty();
    bool Shown() const { return activated; }

    void Render() override;
    const char* ClassName() const override { return "TDifficultyScene"; }

private:
    void OnEvent(const std::string& name, int64_t tag);

    TDxManagedTexture* base_ = nullptr;
};

// The factories start-up calls, in the order of its scene table.
std::unique_ptr<TGameScene> MakeMainMenuScene();
std::unique_ptr<TGameScene> MakeNewGameScene();
std::unique_ptr<TGameScene> MakeDifficultyScene();

// The game's scenes (nullptr when there is none).
TMainMenuScene* MainMenuScene();
TNewGameScene* NewGameScene();
TDifficultyScene* DifficultyScene();
void ShowNewGame();
void ShowDifficulty();
// An account was made: its login goes into "NewGame\Login", the focus to the password.
void PutAccountLogin(const std::string& login);

}  // namespace orv
