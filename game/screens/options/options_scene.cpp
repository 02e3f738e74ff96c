/*
 * Runs the options window. Its controls send "UI\Options\..." events, which OnEvent turns into
 * changes of volume, switches or screen mode. Volumes go out at once, and ShowOptions notes the
 * starting values so that Cancel can put them back. Accept writes the other settings, then tries a
 * changed screen mode and asks whether to keep it; the answer or the time-out ends that trial. The
 * handlers, the host's resize call and the drawing may run in different threads, so the shown mode
 * and the resize flag are atomic and controls are read under the UI lock.
 */
#include "game/screens/options/options_scene.h"

#include <algorithm>

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/core/text_utils.h"
#include "engine/core/threads.h"
#include "engine/events/event_manager.h"
#include "engine/host/basic_game.h"
#include "engine/render/dx_painter.h"
#include "engine/render/fonts/font_slots.h"
#include "engine/render/text_align.h"
#include "engine/script/command_processor.h"
#include "engine/ui/button.h"
#include "engine/ui/control_tree.h"
#include "engine/ui/scroll_bar.h"
#include "engine/ui/show_window_effect.h"
#include "engine/ui/ui_draw.h"
#include "engine/ui/ui_lock.h"
#include "engine/ui/ui_state.h"
#include "engine/ui/window.h"
#include "game/screens/msgbox/message_scene.h"
#include "game/startup/globals.h"
#include "game/startup/video_mode.h"

namespace orv {
namespace {

constexpr int32_t OptionsZOrder = 30;
constexpr int32_t ShowMs = 450, HideMs = 400;
constexpr int32_t BelowMiddle = 80;
constexpr int32_t BarWidth = 200, BarHeight = 20, KnobWidth = 8;
constexpr TColor ModeTextColor = 0xF0FFC27C, ModeShadowColor = 0x80000000;
constexpr int32_t ModeTextX = 438, ModeTextY = 150;
constexpr int64_t VkEnter = 13, VkEscape = 27;  // virtual keys of "UI\...\KeyDown"

const char* const SoundBar = "Options\\SoundScroll";
const char* const MusicBar = "Options\\MusicScroll";

// The window that OptionsScene and ShowOptions reach; atomic, so it can be read without the UI
// lock.
std::atomic<TOptionsScene*> theWindow{nullptr};

// Keeps a volume within 0 to 100, whether it comes from game.ctl or from a scroll bar.
int32_t ClampVolume(int32_t v) {
    return v < 0 ? 0 : v > 100 ? 100 : v;
}

}  // namespace

std::string VideoModeText(int mode) {
    switch (mode) {
        case 1:
            return "1024x768";
        case 2:
            return "1280x800";
        case 3:
            return "1360x768";
        default:
            return "Auto";
    }
}

TOptionsScene::TOptionsScene()
    : TWindowScene("Options", OptionsWidth, OptionsHeight, OptionsZOrder) {
    SetMouseMask("images\\options\\mask.bmp", 2);
    if (GameControlFileOpen()) {
        TControlFile& ctl = GameControlFile();
        musicVolume_ = ClampVolume(ctl.ReadInt("Options\\MusicVolume", 100));
        soundVolume_ = ClampVolume(ctl.ReadInt("Options\\SoundVolume", 100));
    }
    {
        // Window() takes the UI lock again while it is held here, so this relies on the lock being
        // re-entrant within a thread.
        TUILock lock;
        auto* sound = NewControl<TUIScrollBar>(0, 0, BarWidth, BarHeight, SoundBar, 0, VolumeBarMax,
                                               soundVolume_, Window());
        sound->pageSize = VolumePage;
        auto* music = NewControl<TUIScrollBar>(0, 40, BarWidth, BarHeight, MusicBar, 0,
                                               VolumeBarMax, musicVolume_, Window());
        music->pageSize = VolumePage;
    }
    // Passing this as the owner lets the destructor remove the handler with
    // RemoveEventHandlers(this).
    AddEventHandler(
        "UI\\Options", [this](const std::string& name, TEventTag tag) { OnEvent(name, tag); },
        EventQueued, this);
    base_ = LoadPicture("images\\Options\\base");
    knob_ = LoadPicture("images\\Options\\scroll");
    knobOver_ = LoadPicture("images\\Options\\scroll_over");
    RunScriptFile("Scripts\\InitOptions.txt");
    // Published last, so other code cannot reach a window whose pictures or script failed to load.
    theWindow = this;
}

TOptionsScene::~TOptionsScene() {
    TOptionsScene* self = this;
    // Clears the pointer only if it still names this window; one created later stays reachable.
    theWindow.compare_exchange_strong(self, nullptr);
    RemoveEventHandlers(this);
}

void TOptionsScene::ShowOptions() {
    // On a 1024x768 screen the window goes to x = (1024 - 675) / 2 = 174 and y = (768 - 479) / 2 +
    // 80 = 224.
    PlaceWindow((ScreenWidth() - OptionsWidth) / 2,
                (ScreenHeight() - OptionsHeight) / 2 + BelowMiddle);
    // These values stand when game.ctl is not open, and match the defaults of the reads below.
    bool music = true, sound = true, full = false, tips = true, undo = false;
    if (GameControlFileOpen()) {
        const TControlFile& ctl = GameControlFile();
        music = ctl.ReadBool("Options\\MusicEnabled", true);
        sound = ctl.ReadBool("Options\\SoundEnabled", true);
        full = ctl.ReadBool("Options\\FullScreen", false);
        tips = ctl.ReadBool("Options\\ShowTips", true);
        undo = ctl.ReadBool(UndoInCampaignKey, false);
    }
    musicEnabled_ = music;
    soundEnabled_ = sound;
    shownMusicEnabled_ = music;
    shownSoundEnabled_ = sound;
    // The volumes are not read again: the members already hold the latest ones, since SetVolume
    // updates them along with game.ctl.
    shownMusicVolume_ = musicVolume_;
    shownSoundVolume_ = soundVolume_;
    {
        TUILock lock;
        const std::pair<const char*, bool> switches[] = {{"Options\\MusicEnabled", music},
                                                         {"Options\\SoundEnabled", sound},
                                                         {"Options\\Fullscreen", full},
                                                         {"Options\\ShowTips", tips},
                                                         {"Options\\UndoInCampaign", undo}};
        for (const auto& [name, on] : switches) {
            // A name that gives no button is passed over, so the window also opens without that
            // switch.
            if (auto* b = dynamic_cast<TUIButton*>(FindControl(name))) b->pressed = on;
        }
    }
    // Drops a mode picked with the arrows but left with Escape, which Cancel does not reset.
    mode_ = VideoMode;
    StartShowWindowEffect(*this, EffectRise, ShowWindow, ShowMs);
    Signal("Sound\\Play\\WndShow", 0);
}

void TOptionsScene::CloseOptions() {
    StartShowWindowEffect(*this, EffectRise, HideWindow, HideMs);
    Signal("Sound\\Play\\WndClose", 0);
}

void TOptionsScene::onResize() {
    // The flag is set after the window has moved, so ApplyScreenMode goes on with the new place
    // already in effect.
    TWindowScene::onResize();
    modeChangeDone_ = true;
}

// A switch that is missing, or is no button, counts as off.
bool TOptionsScene::ButtonPressed(const char* name) const {
    TUILock lock;
    const auto* b = dynamic_cast<const TUIButton*>(FindControl(name));
    return b && b->pressed;
}

void TOptionsScene::OnEvent(const std::string& name, int64_t tag) {
    // Cuts off "UI\Options\", 11 characters, so "UI\Options\KeyDown" becomes "KEYDOWN". The min
    // keeps substr from throwing on a shorter name, which then matches nothing.
    const std::string what = UpperCase(name.substr(std::min<size_t>(name.size(), 11)));
    if (what == "KEYDOWN") {
        if (tag == VkEnter) Accept();
        if (tag == VkEscape) Cancel();
    } else if (what == "RESLEFT\\CLICK") {
        // The smaller mode, down to the smallest (the arrows do not wrap round).
        mode_ = std::max(1, mode_ - 1);
    } else if (what == "RESRIGHT\\CLICK") {
        // From Auto (0) either arrow leads to mode 1: left gives max(1, -1), right gives min(3,
        // 1).
        mode_ = std::min(3, mode_ + 1);
    } else if (what == "KEEPMODE") {
        KeepScreenMode();
    } else if (what == "RESTOREMODE") {
        RestoreScreenMode(false);
    } else if (what == "MODETIMEOUT") {
        // The tag tells which question the time-out belongs to. If question 1 was answered and
        // question 2 is open, the late time-out of 1 does not end the trial of 2.
        if (tag == modeQuestion_) RestoreScreenMode(true);
    } else if (what == "MUSICSCROLL\\CHANGED") {
        SetVolume(true, static_cast<int32_t>(tag));
    } else if (what == "SOUNDSCROLL\\CHANGED") {
        SetVolume(false, static_cast<int32_t>(tag));
    } else if (what == "MUSICENABLED\\CLICK") {
        SetEnabled(true);
    } else if (what == "SOUNDENABLED\\CLICK") {
        SetEnabled(false);
    } else if (what == "OK\\CLICK") {
        Accept();
    }
}

// The value is stored and written even while the switch is off, but 0 is sent as the volume. With
// the music off, a bar moved to 40 stays silent, and SetEnabled sends the 40 once it is switched
// on.
void TOptionsScene::SetVolume(bool music, int32_t value) {
    value = ClampVolume(value);
    (music ? musicVolume_ : soundVolume_) = value;
    const bool on = music ? musicEnabled_ : soundEnabled_;
    WriteGameSetting(music ? "Options\\MusicVolume" : "Options\\SoundVolume", value);
    Signal(music ? "Sound\\SetVolume\\Music" : "Sound\\SetVolume\\Sound", on ? value : 0);
}

void TOptionsScene::SetEnabled(bool music) {
    // The button holds the new state, so the member and the setting follow it. The volume itself
    // is left alone, which is what lets it come back.
    const bool on = ButtonPressed(music ? "Options\\MusicEnabled" : "Options\\SoundEnabled");
    (music ? musicEnabled_ : soundEnabled_) = on;
    WriteGameSetting(music ? "options\\MusicEnabled" : "options\\SoundEnabled", on);
    const int32_t volume = music ? musicVolume_ : soundVolume_;
    Signal(music ? "Sound\\SetVolume\\Music" : "Sound\\SetVolume\\Sound", on ? volume : 0);
}

void TOptionsScene::SetBar(const char* name, int32_t value) {
    TUILock lock;
    if (auto* bar = dynamic_cast<TUIScrollBar*>(FindControl(name))) bar->value = value;
}

void TOptionsScene::Cancel() {
    // A second Escape, or one after OK, finds the window closed and must not restore the volumes
    // again.
    if (!Shown()) return;
    CloseOptions();
    // The switches are only read by OK; the volumes went out at once and go back.
    const std::pair<bool, int32_t> music{shownMusicEnabled_, shownMusicVolume_};
    const std::pair<bool, int32_t> sound{shownSoundEnabled_, shownSoundVolume_};
    // Switch and volume are compared together, so a change in either puts both back, and an
    // untouched channel sends no signal.
    if (music != std::pair{musicEnabled_, musicVolume_}) {
        // The button's own pressed state is not changed here; ShowOptions sets it from game.ctl at
        // the next opening.
        musicEnabled_ = music.first;
        musicVolume_ = music.second;
        WriteGameSetting("options\\MusicEnabled", musicEnabled_);
        WriteGameSetting("Options\\MusicVolume", musicVolume_);
        SetBar(MusicBar, musicVolume_);
        Signal("Sound\\SetVolume\\Music", musicEnabled_ ? musicVolume_ : 0);
    }
    if (sound != std::pair{soundEnabled_, soundVolume_}) {
        soundEnabled_ = sound.first;
        soundVolume_ = sound.second;
        WriteGameSetting("options\\SoundEnabled", soundEnabled_);
        WriteGameSetting("Options\\SoundVolume", soundVolume_);
        SetBar(SoundBar, soundVolume_);
        Signal("Sound\\SetVolume\\Sound", soundEnabled_ ? soundVolume_ : 0);
    }
}

void TOptionsScene::Accept() {
    if (!Shown()) return;  // Enter and a click together: one close
    CloseOptions();
    const bool full = ButtonPressed("Options\\Fullscreen");
    const int mode = mode_;
    WriteGameSetting("Options\\ShowTips", ButtonPressed("Options\\ShowTips"));
    WriteGameSetting(UndoInCampaignKey, ButtonPressed("Options\\UndoInCampaign"));
    // VideoMode is still the mode in use here, not the chosen one, so the file saved before the
    // trial does not name an unconfirmed mode.
    WriteGameSetting("options\\vidmode", static_cast<int32_t>(VideoMode));
    SaveGameSettings();
    // Without a change of mode or full screen there is nothing to try and no question to ask.
    if (mode == VideoMode && full == FullScreenOption) return;
    // The new mode is written once the player keeps it.
    oldMode_ = VideoMode;
    oldFullScreen_ = FullScreenOption;
    if (!ApplyScreenMode(mode, full)) {
        ApplyScreenMode(oldMode_, oldFullScreen_);
        ShowMessage("The screen mode " + VideoModeText(mode) +
                    " could not be set. The old one is back.");
        return;
    }
    // The counter starts at 0 and is raised first, so a question's number is at least 1 and 0 can
    // mean that none is open.
    modeQuestion_ = ++questionsAsked_;
    AskYesNo("Keep the screen mode " + VideoModeText(mode) +
                 "?~Without an answer the old one comes back in 15 seconds.",
             "UI\\Options\\KeepMode", "UI\\Options\\RestoreMode");
    // The time-out carries the question's number as its tag. The 15 seconds are also spelled out
    // in the question above and in RestoreScreenMode's log line, so a change of ModeConfirmMs has
    // to reach those texts too.
    SignalDelayed("UI\\Options\\ModeTimeout", ModeConfirmMs, modeQuestion_);
}

void TOptionsScene::KeepScreenMode() {
    // An answer that comes after the trial has ended changes nothing.
    if (modeQuestion_ == 0) return;
    modeQuestion_ = 0;
    // ApplyScreenMode left the tried mode in these globals, so writing them now makes it the mode
    // kept.
    WriteGameSetting("options\\fullscreen", FullScreenOption);
    WriteGameSetting("options\\vidmode", static_cast<int32_t>(VideoMode));
    SaveGameSettings();
}

void TOptionsScene::RestoreScreenMode(bool timedOut) {
    if (modeQuestion_ == 0) return;
    // Clearing the number first closes the trial, so a later answer or time-out returns at the
    // check above.
    modeQuestion_ = 0;
    // The question goes with the mode it asked about.
    if (timedOut) {
        // Another message may have taken the box meanwhile. The event of its button 1 shows
        // whether it is still this question, and other messages stay open.
        if (const TMessageScene* box = MessageScene();
            box && box->Shown() && box->ButtonEvent(1) == "UI\\Options\\KeepMode") {
            CloseMessage();
        }
    }
    LogLineAlways(std::string("Options: the old screen mode is back") +
                  (timedOut ? " (not kept within 15 s)" : ""));
    // Nothing has to be written back: the tried mode goes into game.ctl only through
    // KeepScreenMode.
    ApplyScreenMode(oldMode_, oldFullScreen_);
}

bool TOptionsScene::ApplyScreenMode(int mode, bool fullScreen) {
    LogLineAlways("Options: screen mode " + VideoModeText(mode) +
                  (fullScreen ? ", full screen" : ", in a window"));
    // The globals are set before the host is looked at, so the choice holds even when no host is
    // running, which counts as success.
    FullScreenOption = fullScreen;
    VideoMode = mode;
    TBasicGame* host = GameHost();
    if (!host || !host->Running()) return true;
    TGameSettings settings = host->Settings();
    const TScreenSize size = VideoModeSize(mode);
    settings.width = size.width;
    settings.height = size.height;
    // Cleared before the host is asked: an onResize arriving early would otherwise be wiped out,
    // and the loop below would wait its full time.
    modeChangeDone_ = false;
    host->SetFullScreen(fullScreen);
    host->ApplySettings(settings);
    // The host restores the graphics in its own thread and then calls
    // onResize; the window waits for that (never under the UI lock).
    const int64_t end = TickCount() + ModeChangeWaitMs;
    // The wait ends when onResize has come, when the 5000 ms are over or when the host stops. The
    // short sleep keeps the loop from using a whole processor core.
    while (!modeChangeDone_ && TickCount() < end && host->Running()) {
        ReportAlive();
        SleepMs(20);
    }
    // Only the flag decides: a wait cut short by a stopping host also fails unless onResize had
    // come.
    if (!modeChangeDone_) {
        LogLineAlways("Options: the host did not report the new screen mode within " +
                      std::to_string(ModeChangeWaitMs) + " ms");
        return false;
    }
    return true;
}

void TOptionsScene::Render() {
    TDXPainter8* p = UIPainter();
    if (p) {
        const TRect r = WindowRect();
        // The order of drawing sets the layers: the base picture, the mode text, the controls
        // drawn by the base class, and the knobs on top.
        DrawPicture(*p, base_, r.left, r.top);
        if (MainFont.font > 0) {
            p->SetFont(MainFont.font);
            const std::string text = VideoModeText(mode_);
            // The shadow is the same text one pixel to the right and down, drawn first so that the
            // coloured text covers it.
            p->TextOut(r.left + ModeTextX + 1, r.top + ModeTextY + 1, ModeShadowColor, text,
                       AlignCenter, 0);
            p->TextOut(r.left + ModeTextX, r.top + ModeTextY, ModeTextColor, text, AlignCenter, 0);
        }
    }
    TWindowScene::Render();
    if (!p || !knob_) return;
    // Keeps the bars from changing or being freed while their knobs are placed. WindowRect takes
    // the lock again inside this one.
    TUILock lock;
    const TRect r = WindowRect();
    for (const char* name : {SoundBar, MusicBar}) {
        const auto* bar = dynamic_cast<const TUIScrollBar*>(FindControl(name));
        if (!bar || !bar->visible) continue;
        // The highlighted knob needs both the mouse on this bar and a loaded picture, else the
        // plain one is drawn.
        TDxManagedTexture* knob = UI().underMouse == bar && knobOver_ ? knobOver_ : knob_;
        // The knob travels over the bar's width less its own. For a bar 200 wide at value 50 it is
        // 192 * 50 / 115 = 83 pixels from the left; dividing first would give 0 in whole numbers.
        DrawPicture(*p, knob,
                    r.left + bar->x + (bar->width - KnobWidth) * bar->value / VolumeBarMax,
                    r.top + bar->y);
    }
}

std::unique_ptr<TGameScene> MakeOptionsScene() {
    return std::make_unique<TOptionsScene>();
}

TOptionsScene* OptionsScene() {
    return theWindow.load();
}

void ShowOptions() {
    // The pointer is loaded once, so the test and the call use the same value even if theWindow
    // changes in between.
    if (TOptionsScene* w = theWindow.load()) w->ShowOptions();
}

}  // namespace orv
