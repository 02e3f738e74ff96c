// The whole game run as a child process for the tests of tests/startup: an
// installation made of the repository's data (folders linked, game.ctl
// copied so the game may write it), the offscreen video driver, no sound
// device, and an input script played into the window.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/run_process.h"
#include "tests/support/test_folder.h"

namespace orv::test {

// install/ under root: data's folders and files linked, game.ctl copied with
// extra lines added at its end (settings such as "Unlocked 256").
inline std::string MakeInstall(const std::string& root, const std::string& gameCtlExtra = "") {
    namespace fs = std::filesystem;
    const std::string install = root + "/install";
    fs::create_directories(install);
    const fs::path data = fs::path(std::getenv("ORV_SOURCE_DIR")) / "data";
    for (const auto& entry : fs::directory_iterator(data)) {
        const fs::path target = fs::path(install) / entry.path().filename();
        if (entry.path().filename() == "game.ctl") {
            WriteFile(target.string(), ReadFile(entry.path().string()) + gameCtlExtra);
        } else if (entry.is_directory()) {
            fs::create_directory_symlink(entry.path(), target);
        } else {
            fs::create_symlink(entry.path(), target);
        }
    }
    return install;
}

// One run of the game in install with the input script; its data home is
// root/xdg (saves and screenshots under root/xdg/Orvandel). A run that does
// not end within the time limit is killed (exit code -1).
inline TProcessResult RunGame(const std::string& root, const std::string& install,
                              const std::string& script, int limitSeconds = 180) {
    WriteFile(root + "/input.txt", script);
    return RunProcess(
        {"/usr/bin/timeout", "-s", "KILL", std::to_string(limitSeconds), ORVANDEL_EXE, "--data",
         install, "--input", root + "/input.txt"},
        {"XDG_DATA_HOME=" + root + "/xdg", "SDL_VIDEODRIVER=offscreen", "ALSOFT_DRIVERS=null",
         // The software renderer's compiled code allocates where the leak checker cannot
         // name it (the unit tests check our own code for leaks), and the slow stack walk
         // on every allocation deadlocks in the unwinder while that code registers its frames.
         "ASAN_OPTIONS=detect_leaks=0:abort_on_error=0:fast_unwind_on_malloc=1",
         "LSAN_OPTIONS=fast_unwind_on_malloc=1"},
        root);
}

// Lines of Game.log that tell of a fault: a lock wait ran out, a thread
// ended without leaving the table, an error or exception was caught, an input
// script step waited in vain. (A thread that falls silent for a moment while a
// screen first loads is a stall, not a fault.)
inline std::string LogFaults(const std::string& log) {
    std::string faults;
    size_t start = 0;
    while (start < log.size()) {
        size_t end = log.find('\n', start);
        if (end == std::string::npos) end = log.size();
        const std::string line = log.substr(start, end - start);
        for (const char* bad :
             {"CRITICAL SECTIONS", "Critical section timeout", "unregistered at its end", "Error",
              "error", "xception", "Input script: no event"}) {
            if (line.find(bad) != std::string::npos) {
                faults += line + "\n";
                break;
            }
        }
        start = end + 1;
    }
    return faults;
}

}  // namespace orv::test
