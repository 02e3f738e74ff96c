#include "game/startup/game_startup.h"

#include <atomic>
#include <cctype>
#include <ctime>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/timing.h"
#include "engine/core/exceptions.h"
#include "engine/core/files.h"
#include "engine/core/lock.h"
#include "engine/core/log.h"
#include "engine/core/message_box.h"
#include "engine/core/text_utils.h"
#include "engine/core/threads.h"
#include "engine/events/event_manager.h"
#include "engine/host/dx_game.h"
#include "engine/host/keyboard_input.h"
#include "engine/platform/gl/gl_device.h"
#include "engine/platform/window/input_script.h"
#include "engine/platform/window/key_tables.h"
#include "engine/platform/window/sdl_window.h"
#include "engine/platform/window/window_layer.h"
#include "engine/render/dx_common.h"
#include "engine/render/fonts/font_slots.h"
#include "engine/render/fonts/inline_pictures.h"
#include "engine/render/texture_manager.h"
#include "engine/script/command_processor.h"
#include "engine/script/console.h"
#include "engine/script/dictionary.h"
#include "engine/sound/sound_thread.h"
#include "engine/ui/clipboard.h"
#include "engine/ui/control.h"
#include "engine/ui/control_tree.h"
#include "engine/ui/scene_effect_base.h"
#include "engine/ui/ui_input.h"
#include "engine/ui/ui_lock.h"
#include "engine/ui/virtual_keys.h"
#include "game/lobby/lobby_client.h"
#include "game/startup/console_scene.h"
#include "game/startup/cursor_images.h"
#include "game/startup/globals.h"
#include "game/startup/scene_table.h"
#ifdef ORV_HAVE_SCREEN_COMMON
#include "game/screens/common/portraits.h"
#endif
#ifdef ORV_HAVE_SCREEN_MSGBOX
#include "game/screens/msgbox/message_scene.h"
#endif
#ifdef ORV_HAVE_SCREEN_MENUS
#include "game/screens/menus/menu_scenes.h"
#include "game/screens/menus/play_links.h"
#endif
#ifdef ORV_HAVE_SCREEN_COMBAT
#include "game/screens/combat/duel_start.h"
#endif
#include "game/startup/video_mode.h"
#include "game/style/custom_style.h"

namespace orv {
namespace {

constexpr int32_t TextureBudgetMB = 60;
constexpr int64_t ExitSoundMs = 250;  // the exit sound is about a fifth of a second

// Cursor ids.
enum : int32_t {
    CursorDefault = 1,
    CursorHand = 2,
    CursorClock = 3,
    CursorResizeNS = 11,
    CursorResizeWE = 12,
    CursorResizeAll = 13
};

struct TCursorEntry {
    int32_t id, priority;
    const char* image;
};
constexpr TCursorEntry GameCursors[] = {
    {CursorDefault, 1, "cursors\\default"},   {CursorClock, 3, "cursors\\clock"},
    {CursorHand, 5, "cursors\\hand"},         {CursorResizeNS, 6, "cursors\\resizeNS"},
    {CursorResizeWE, 6, "cursors\\resizeWE"}, {CursorResizeAll, 6, "cursors\\resizeALL"},
};

// Edit boxes copy to and paste from the desktop's clipboard.
class TDesktopClipboard : public TClipboard {
public:
    std::optional<std::string> GetText() override { return GetClipboardText(); }
    void SetText(const std::string& text) override { SetClipboardText(text); }
};

// What the handlers of this unit reach; set while the game runs (the control
// thread writes them before the handlers are bound and after they are gone).
std::atomic<TDXGame8*> game{nullptr};
std::atomic<TConsoleScene*> console{nullptr};
std::unique_ptr<TConsoleScene> consoleScene;          // the control thread's
std::vector<std::unique_ptr<TGameScene>> gameScenes;  // the control thread's, in creation order

std::string LaunchTime() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[64];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

// The key left of "1" with the Windows key, or with Ctrl and Shift (many
// desktops keep the Windows key for themselves): the console. F12: the
// texture manager's report.
void OnKeyDown(const std::string&, TEventTag tag) {
    const uint8_t key = static_cast<uint8_t>(tag & 0xFF);
    const uint8_t mods = static_cast<uint8_t>((tag >> 16) & 0xFF);
    if (key == KeyLeftOfOne &&
        ((mods & ModWindows) || (mods & (ModControl | ModShift)) == (ModControl | ModShift))) {
        if (TConsoleScene* c = console.load()) c->Toggle();
    } else if (key == KeyF12) {
        if (TDxTextureMan* manager = TextureManager()) manager->Dump("");
    }
}

void OnActivate(const std::string&, TEventTag tag) {
    TDXGame8* host = game.load();
    if (tag == 0 && host && host->FullScreen()) host->Minimize();
}

// "UI\Cursor\ON" / "UI\Cursor\OFF" with the cursor code of the control under the mouse.
void OnCursor(const std::string& name, TEventTag tag) {
    TDXGame8* host = game.load();
    if (!host || name.empty()) return;
    const bool on = std::toupper(static_cast<unsigned char>(name.back())) == 'N';
    int32_t id = 0;
    switch (tag) {
        case 2:
            id = CursorHand;
            break;
        case -1:
            id = CursorResizeNS;
            break;
        case -2:
            id = CursorResizeWE;
            break;
        case -3:
            id = CursorResizeAll;
            break;
        default:
            return;
    }
    host->ToggleCursor(id, on);
}

// Chooses the mode again on a desktop smaller than the smallest mode.
void CheckDesktopForMode(const TDXCommon& graphics) {
    const TDisplayMode& d = graphics.Info().desktop;
    if ((d.width >= 1024 && d.height >= 768) || d.height <= 0) return;
    const double r = static_cast<double>(d.width) / d.height;
    VideoMode = r < 1.5 ? 1 : 2;
    if (r > 1.7) VideoMode = 3;
    LogLineAlways("Desktop " + std::to_string(d.width) + "x" + std::to_string(d.height) +
                  ": screen mode " + std::to_string(VideoMode));
}

void CheckPrimaryAdapter(const TDXCommon& graphics) {
    std::string description = graphics.Info().primary.description;
    description = UpperCase(description.substr(0, description.find('\0'))).substr(0, 250);
    LogLineAlways("Primary adapter: " + description);
    if (description.find("RIVA TNT") != std::string::npos) SetLegacyAdapter(true);
}

void RunScriptIfPresent(const std::string& path) {
    if (FileExists(path)) RunScriptFile(path, false);
}

std::string ScreenshotFolder() {
    return (std::filesystem::path(SavesFolder).parent_path() / "Screenshots").string();
}

// What every screen needs before it is built: the key, activation and cursor
// handlers, the fonts, the cursors, the custom style, the ready-to-draw flag
// and the console. An error here ends the program.
void LoadBasics(TDXGame8& host) {
    AddEventHandler("KBD\\KeyDown", OnKeyDown, EventImmediate);
    AddEventHandler("Engine\\ActivateWnd", OnActivate, EventImmediate);
    TPainter* painter = GamePainter();
    if (!painter) throw EError("No painter");
    LoadGameFonts(GameControlFile(), *painter);
    RegisterCursorImages();
    RegisterInlinePictureDrawer();
    for (const TCursorEntry& c : GameCursors)
        host.RegisterCursor(c.id, c.priority, c.image);
    AddEventHandler("UI\\Cursor", OnCursor, EventImmediate);
    CheckPrimaryAdapter(*host.Graphics());
    InitCustomStyle("images\\cstyle\\", 1);
    host.SetReadyToDraw(true);
    InitUI();
    SetClipboard(std::make_shared<TDesktopClipboard>());
    SetScanToVirtualKey(VirtualKeyOfScanCode);  // hot keys follow the keyboard's layout
    consoleScene = std::make_unique<TConsoleScene>(ConsoleFont.font);
    console = consoleScene.get();
    host.AddScene(consoleScene.get());
}

// The portraits ("images\\faces\\face" + n), counted as they load.
void LoadPortraitsStep() {
#ifdef ORV_HAVE_SCREEN_COMMON
    if (TDxTextureMan* manager = TextureManager()) LoadPortraits(*manager);
#endif
}

// The screens, in the table's order, with the portraits and the end of the
// loading look (no clock cursor, the main menu's buttons) on the way.
void CreateScenes(TDXGame8& host) {
    TSceneBuildSteps steps;
    steps.add = [&host](std::unique_ptr<TGameScene> scene) {
        host.AddScene(scene.get());
        gameScenes.push_back(std::move(scene));
    };
    steps.processQueued = [] { ProcessQueuedEvents(); };
    steps.loadPortraits = LoadPortraitsStep;
    steps.loaded = [&host] {
        host.ToggleCursor(CursorClock, false);
        {
            TUILock lock;
            if (TUIControl* menu = FindControl("MainMenu\\Menu")) menu->visible = true;
        }
        LogLine("Main menu ready " + std::to_string(MillisecondsSinceStart()) +
                " ms after the start");
    };
    BuildScenes(GameSceneTable(), steps);
}

// The program's lobby client: its messages go to the game's message box, a
// login is kept in game.ctl, the digest of lookup.dat goes with the login,
// and a new account's login goes into the new-game window.
void ConnectLobbyClient() {
    TLobbyClient& client = LobbyClient();
    TLobbyHooks hooks;
#ifdef ORV_HAVE_SCREEN_MSGBOX
    hooks.showMessage = [](const std::string& text) { ShowMessage(text); };
    hooks.closeMessage = [] {
        if (MessageShown()) CloseMessage();
    };
#endif
#ifdef ORV_HAVE_SCREEN_MENUS
    hooks.accountCreated = [](const std::string& login) { PutAccountLogin(login); };
    client.SetLookupDigest(MenuLookupDigest());
#endif
    client.SetHooks(hooks);
    client.SetSettings(&GameControlFile());
}

void Shutdown(std::unique_ptr<TDXGame8>& host) {
    Signal("Sound\\Play\\ExitGame", 0);
    Signal("Sound\\PlayMusic\\None", 0);
    // A connection to the lobby server is closed (with a moment for the
    // goodbye to leave) and the network stopped.
    try {
        LobbyClient().ShutdownNetwork();
    } catch (const std::exception& e) {
        LogLineAlways("Network shutdown: " + ExceptionMessage(e));
    }
    // Let the short exit sound be heard: wait until the sound thread has started it, then for
    // about its length, before the mixer stops.
    if (RunOnSoundThread([](TMixer&) {}) && !SoundIsSilent()) {
        for (int64_t end = TickCount() + ExitSoundMs; TickCount() < end;) {
            ReportAlive();  // the frame thread still watches this thread
            SleepMs(10);
        }
    }
    StopSound();
#if defined(ORV_HAVE_SCREEN_MENUS) && defined(ORV_HAVE_SCREEN_COMBAT)
    // Closed on the end box of a duel: its autosave holds no duel to take up again.
    if (CurrentDuel().Winner >= 0) newgame::DuelOver();
#endif
    RemoveEventHandlers(reinterpret_cast<const void*>(OnKeyDown));
    RemoveEventHandlers(reinterpret_cast<const void*>(OnActivate));
    RemoveEventHandlers(reinterpret_cast<const void*>(OnCursor));
    // The scenes and the interface go while the graphics are still there
    // (their pictures belong to the texture manager); the frame loop has ended.
    console = nullptr;
    consoleScene.reset();
    while (!gameScenes.empty()) {  // the last made goes first
        host->RemoveScene(gameScenes.back().get());
        gameScenes.pop_back();
    }
    DoneCustomStyle();
    DoneUI();
    SetClipboard(nullptr);
    SetScanToVirtualKey(nullptr);
    host->Stop();
    game = nullptr;
    host.reset();
    ReleaseCursorImages();
}

}  // namespace

void ControlThreadLoop() {
    TBasicGame* host = GameHost();
    while (host && !host->LoopFinished()) {
        try {
            ReportAlive();
            CheckLockTimeouts();
            host->WaitWithEvents(10);
        } catch (const std::exception& e) {
            LogLineAlways("Error in Control Thread: " + ExceptionMessage(e));
        }
    }
}

int RunGame(const TCommandLine& cmd) {
    std::unique_ptr<TDXCommon> graphics;
    try {
        graphics = std::make_unique<TDXCommon>(CreateGLGraphicsSystem());
    } catch (const std::exception& e) {
        LogLineAlways("Graphics: " + ExceptionMessage(e));
        ShowMessageBox("Failed to init D3D8 object!\n" + ExceptionMessage(e), "Failure",
                       MbOk | MbIconError);
        return 1;
    }
    SetGraphicsLayer(graphics.get());
    std::shared_ptr<TInputScript> script;
    if (!cmd.inputScript.empty()) script = TInputScript::Load(cmd.inputScript);

    // The console keeps its lines and copies them into the log; the launch time.
    TConsoleOptions options;
    options.keepLines = true;
    options.copyToLog = true;
    options.copyToStdout = false;
    options.errorBoxes = false;
    options.showDebugEvents = options.showErrorEvents = true;
    ConfigureConsole(options);
    ConsoleWrite("Game launched at " + LaunchTime(), true);

    int exitCode = 0;
    {
        // This thread is the control thread; the game host with its texture budget.
        TThreadRegistration controlThread("ControlThread");
        auto host = std::make_unique<TDXGame8>(TextureBudgetMB, CreateSdlWindow(), graphics.get());
        game = host.get();
        // The screen mode (chosen again on a desktop smaller than it) and the settings.
        CheckDesktopForMode(*graphics);
        const TScreenSize size = VideoModeSize(VideoMode);
        TGameSettings settings;
        settings.caption = "Orvandel";
        settings.width = size.width;
        settings.height = size.height;
        settings.colorDepth = 32;
        settings.refreshRate = 0;
        settings.windowed = true;
        settings.systemCursor = true;
        settings.depthBits = 0;
        settings.stencil = false;
        settings.mixedVertexProcessing = true;
        settings.noCursorRedraw = false;  // a changed cursor shows at once
        LogLineAlways("Running in cooperative mode");
        host->SetFullScreen(FullScreenOption);
        host->SetDiagnosticsFolder(BaseFolder);
        host->SetScreenshotFolder(ScreenshotFolder());
        if (script) SetWindowInputScript(host->Window(), script);
        // The frame thread starts the graphics and places the window.
        host->ApplySettings(settings);
        try {
            host->Run();
        } catch (const std::exception& e) {
            LogLineAlways("Run: " + ExceptionMessage(e));
            ShowErrorBox("Failed to run game with these settings, please try something else...");
            game = nullptr;
            host.reset();
            SetGraphicsLayer(nullptr);
            return 1;
        }
        try {
            try {
                LoadBasics(*host);
            } catch (const std::exception& e) {
                const std::string text = "Exception during loading: " + ExceptionMessage(e);
                ConsoleWrite(text, true, ConsoleForced);
                throw EFatalError(text);
            }
            // The clock cursor while loading, the styles, sound and its volumes, the
            // menu music, the sounds and the dictionary; the main menu loads the
            // pictures of the screen mode when it is first shown.
            host->ToggleCursor(CursorClock, true);
            RunScriptIfPresent("Scripts\\InitStyles.txt");
            StartSound(host->Window().NativeHandle());
            TControlFile& ctl = GameControlFile();
            Signal("Sound\\SetVolume\\Music", ctl.ReadInt("options\\MusicVolume", 80));
            Signal("Sound\\SetVolume\\Sound", ctl.ReadInt("options\\SoundVolume", 80));
            if (!ctl.ReadBool("options\\MusicEnabled", true)) Signal("Sound\\SetVolume\\Music", 0);
            if (!ctl.ReadBool("options\\SoundEnabled", true)) Signal("Sound\\SetVolume\\Sound", 0);
            Signal("Sound\\PlayMusic\\Menu", 0);
#ifdef ORV_HAVE_SCREEN_COMBAT
            ResetCombatMusic();  // no combat music playing yet
#endif
            RunScriptIfPresent("Scripts\\InitSounds.txt");
            LoadDictionary();
            host->resolutionChanged = true;
            // The screens, the lobby client and the computer opponent.
            CreateScenes(*host);
            ConnectLobbyClient();
#ifdef ORV_HAVE_SCREEN_COMBAT
            EnsureComputerOpponent();
#endif
            host->ToggleCursor(CursorClock, false);
            LogLine("Loading completed");
            if (script) script->Start();
            // Until the frame loop ends.
            ControlThreadLoop();
        } catch (const std::exception& e) {
            LogLineAlways("Start-up failed: " + ExceptionMessage(e));
            ShowErrorBox(ExceptionMessage(e));
            exitCode = 1;
        }
        // Sound off, the network closed, the screens freed.
        Shutdown(host);
    }
    SetGraphicsLayer(nullptr);
    graphics.reset();
    return exitCode;
}

}  // namespace orv
