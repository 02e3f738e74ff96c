#include "game/startup/program_entry.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "engine/core/desktop_size.h"
#include "engine/core/exceptions.h"
#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/core/message_box.h"
#include "engine/core/timing.h"
#include "engine/platform/window/window_layer.h"
#include "engine/script/script_module.h"
#include "game/startup/game_startup.h"
#include "game/startup/globals.h"
#include "game/startup/video_mode.h"

namespace orv {
namespace {

// The user's data folder for the game: the XDG data home (or the working
// folder when neither XDG_DATA_HOME nor HOME is set) + "Orvandel/".
std::string UserGameFolder() {
    return JoinPath(UserDataHome(), "Orvandel/");
}

// The working folder: --data, or the program's own folder.
void SetWorkingFolder(const TCommandLine& cmd) {
    const std::string folder = cmd.dataFolder.empty() ? ExecutableFolder() : cmd.dataFolder;
    if (::chdir(folder.c_str()) != 0) {
        throw EFatalError("Cannot use the folder " + folder + ": " + std::strerror(errno));
    }
}

// A working folder that cannot be written sends the log, the working
// copy of game.ctl and the Inf folder to the user's data folder.
void WriteTest() {
    if (FILE* f = std::fopen("writetest", "wb")) {
        std::fclose(f);  // left in place
        return;
    }
    BaseFolder = UserGameFolder();
    MakeDirectories(BaseFolder);
    MakeDirectories(BaseFolder + "Inf");
    MakeDirectories(BaseFolder + "Saves");
    ReadOnlyFileMode = true;
    CopyFileNoOverwrite("game.ctl", BaseFolder + "game.ctl");  // never over an existing copy
}

// The screen mode and full screen from game.ctl, the desktop and -FULLSCREEN.
void ChooseScreenMode(const TCommandLine& cmd) {
    TControlFile& ctl = GameControlFile();
    int configured = ctl.ReadInt("options\\vidmode", 0);
    FullScreenOption = ctl.ReadBool("options\\FullScreen", false);
    TDesktopSize desktop = DesktopSize();
    VideoMode = ChooseVideoMode(configured, FullScreenOption, desktop.width, desktop.height);
    if (configured < 0 || configured > 3) {
        LogLineAlways("options\\vidmode " + std::to_string(configured) +
                      " names no screen mode; chosen automatically");
    }
    if (cmd.fullScreen) FullScreenOption = true;
}

}  // namespace

void RunProgramBody(const TCommandLine& cmd) {
    SetWorkingFolder(cmd);
    WriteTest();
    StartLog(BaseFolder + "Game.log");
    SetLogCaching(false, false, false);
    LogGroupsText = cmd.logGroups;
    DebugMode = cmd.debug;
    SetLogMode(2, LogGroupsText + "268");  // textures, network and frame statistics always
    SavesFolder = UserGameFolder() + "Saves";
    MakeDirectories(SavesFolder);
    char cwd[4096] = "?";
    if (!::getcwd(cwd, sizeof cwd)) std::strcpy(cwd, "?");
    LogLine(std::string("Working folder: ") + cwd + ", base folder: " +
            (BaseFolder.empty() ? "(working folder)" : BaseFolder) + ", saves: " + SavesFolder);
    OpenGameControlFile();
    ChooseScreenMode(cmd);
    // Keyboard-layout switches need the window, which the host creates later.
    std::srand(static_cast<unsigned>(std::time(nullptr)) ^
               static_cast<unsigned>(MillisecondsSinceStart()));
}

int ProgramMain(int argc, char** argv) {
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    TCommandLine cmd = ParseCommandLine(args);
    if (cmd.help) {
        std::fputs(CommandLineUsage().c_str(), stdout);
        return 0;
    }
    if (cmd.version) {
        std::fputs(VersionText().c_str(), stdout);
        return 0;
    }
    if (!cmd.error.empty()) {
        std::fprintf(stderr, "orvandel: %s\n%s", cmd.error.c_str(), CommandLineUsage().c_str());
        return 1;
    }
    if (!cmd.inputScript.empty()) {
        // Named from where the program was started, before the working folder changes.
        std::error_code ec;
        const std::filesystem::path full = std::filesystem::absolute(cmd.inputScript, ec);
        if (!ec) cmd.inputScript = full.string();
    }
    // The window system first: the program body reads the desktop's size.
    std::string windowError;
    try {
        InitWindowLayer();
    } catch (const std::exception& e) {
        windowError = ExceptionMessage(e);
    }
    int exitCode = 0;
    try {
        RunProgramBody(cmd);
        if (!windowError.empty()) LogLineAlways("Window system: " + windowError);
        TScreenSize size = VideoModeSize(VideoMode);
        LogLineAlways("Screen mode " + std::to_string(VideoMode) + " (" +
                      std::to_string(size.width) + "x" + std::to_string(size.height) + "), " +
                      (FullScreenOption ? "full screen" : "windowed") +
                      (DebugMode ? ", debug" : ""));
        if (cmd.check) {
            LogLineAlways("Check done; exiting.");
        } else {
            if (!windowError.empty()) throw EFatalError("No window system: " + windowError);
            InitScriptModule();
            exitCode = RunGame(cmd);
            LogLineAlways(exitCode == 0 ? "Game ended" : "Game ended after an error");
        }
    } catch (const std::exception& e) {
        const std::string message = ExceptionMessage(e);
        LogLineAlways("Error during start-up: " + message);
        ShowErrorBox(message);
        exitCode = 1;
    }
    CloseGameControlFile();
    DoneWindowLayer();
    StopLog();
    return exitCode;
}

}  // namespace orv
