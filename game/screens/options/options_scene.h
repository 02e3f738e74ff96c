// The options window (scene "Options"): music and sound volumes (two
// horizontal bars drawn with a knob picture) and their on/off switches,
// the screen mode (1024x768, 1280x800, 1360x768), full screen, tips and
// whether campaign duels allow taking moves back.
// Volumes act at once and are written into game.ctl; the rest is written and
// game.ctl saved when the window is closed with OK or Enter, while Escape
// closes it and puts the volumes back as they were. A new screen mode or
// full-screen choice is then handed to the game host and kept only when the
// player says so within 15 s; one the host cannot set, or one not confirmed,
// gives way to the old one again. Opened from the main menu, the lobby and
// the duel screen.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "game/screens/msgbox/window_scene.h"

namespace orv {

class TDxManagedTexture;
class TGameScene;
class TUIButton;
class TUIScrollBar;

constexpr int32_t OptionsWidth = 675, OptionsHeight = 479;
// game.ctl: campaign duels allow Undo (off unless the player turns it on).
constexpr const char* UndoInCampaignKey = "Options\\UndoInCampaign";
constexpr int32_t VolumeBarMax = 115, VolumePage = 15;  // values 0..100
// How long OK waits for the host to report the new screen mode.
constexpr int64_t ModeChangeWaitMs = 5000;
// How long a new screen mode waits for the player to keep it.
constexpr int64_t ModeConfirmMs = 15000;

// "1024x768", "1280x800", "1360x768"; "Auto" for 0.
std::string VideoModeText(int mode);

class TOptionsScene : public TWindowScene {
public:
    // The window, its pictures, the two volume bars, the script and the
    // handler of its events (queued to the calling thread). Frozen.
    TOptionsScene();
    ~TOptionsScene() override;

    // Places the window (centred, 80 pixels below the middle), sets the
    // switches from game.ctl and the mode to the one in use, and opens it.
    void ShowOptions();
    void CloseOptions();
    bool Shown() const { return activated; }

    // The host restored the graphics after a settings change.
    void onResize() override;
    void Render() override;
    const char* ClassName() const override { return "TOptionsScene"; }

    // The mode the window shows (1..3).
    int ChosenMode() const { return mode_; }
    // A new screen mode waits for the player to keep it.
    bool ModeQuestionOpen() const { return modeQuestion_ != 0; }

private:
    void OnEvent(const std::string& name, int64_t tag);
    void Accept();
    void Cancel();
    void SetVolume(bool music, int32_t value);
    void SetEnabled(bool music);
    // True when the host took the mode (or will at the next start, without a running host).
    bool ApplyScreenMode(int mode, bool fullScreen);
    void KeepScreenMode();
    void RestoreScreenMode(bool timedOut);
    bool ButtonPressed(const char* name) const;
    void SetBar(const char* name, int32_t value);

    TDxManagedTexture* base_ = nullptr;
    TDxManagedTexture* knob_ = nullptr;
    TDxManagedTexture* knobOver_ = nullptr;
    // Written by the control thread's handlers; the frame thread draws the mode.
    std::atomic<int> mode_{1};
    int32_t musicVolume_ = 100, soundVolume_ = 100;
    bool musicEnabled_ = true, soundEnabled_ = true;
    // As the window found them, for Escape.
    int32_t shownMusicVolume_ = 100, shownSoundVolume_ = 100;
    bool shownMusicEnabled_ = true, shownSoundEnabled_ = true;
    std::atomic<bool> modeChangeDone_{false};
    // The control thread's: the question about a new mode (0: none asked, else
    // its number, the tag of its time-out) and the mode it replaced.
    int64_t modeQuestion_ = 0, questionsAsked_ = 0;
    int oldMode_ = 1;
    bool oldFullScreen_ = false;
};

std::unique_ptr<TGameScene> MakeOptionsScene();
// The game's options window, or nullptr.
TOptionsScene* OptionsScene();
// Opens the game's options window (nothing without one).
void ShowOptions();

}  // namespace orv
