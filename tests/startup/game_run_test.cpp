// The whole game run as a child process on the offscreen video driver, with
// the repository's data and an input script: it starts, opens the console
// with its key, runs typed commands, takes screenshots and ends cleanly when
// its window is closed.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "engine/render/png_reader.h"
#include "tests/startup/game_process.h"

namespace fs = std::filesystem;

namespace orv {
namespace {

using test::MakeInstall;
using test::ReadFile;
using test::RunGame;

// The pixel at (x, y) of a PNG file, as A8R8G8B8.
uint32_t PixelOf(const std::string& path, int x, int y, int* width = nullptr) {
    const std::string bytes = ReadFile(path);
    auto picture = DecodePNG(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    if (width) *width = picture->width;
    const uint8_t* p = picture->Row(y) + x * 4;
    return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

TEST(GameRun, TheConsoleRunsTypedCommandsAndTheGameEndsCleanly) {
    const std::string root = test::TestFolder();
    const std::string install = MakeInstall(root);
    const test::TProcessResult r = RunGame(root, install, R"(# the window gets the keyboard
focus
wait 400
key Win+Grave
wait 500
text ShowDebugInfo=0
key Enter
text ShowDebugInfo?
key Enter
wait 300
key F11
wait 500
text SIGNAL Engine\Cmd\MakeScreenshot
key Enter
wait 500
key Ctrl+Shift+Grave
wait 400
close
)");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string log = ReadFile(install + "/Game.log");
    for (const char* line :
         {"Running in cooperative mode", "Loading completed", "First frame presented",
          "Scene CONSOLE status changed to active", "Scene CONSOLE status changed to frozen",
          "Thread MainThread unregistered", "Thread ControlThread unregistered", "Game ended"}) {
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    }
    // The typed query and its answer, one after the other.
    EXPECT_TRUE(std::regex_search(log, std::regex(R"(ShowDebugInfo\?\r\n[0-9:. ]+ 0\r\n)"))) << log;
    // No lock wait ran out, no thread ended without leaving the table, nothing failed.
    EXPECT_EQ(test::LogFaults(log), "") << log;
    // F11, then the typed command: two numbered pictures of the frame with the console on it.
    const std::string shots = root + "/xdg/Orvandel/Screenshots/";
    for (const char* name : {"screenshot0001.png", "screenshot0002.png"}) {
        ASSERT_TRUE(fs::exists(shots + name)) << name << "\n" << log;
        EXPECT_NE(log.find("Screenshot saved: " + shots + name), std::string::npos) << log;
        int width = 0;
        // The console's title strip at the top left, over the main menu.
        EXPECT_NE(PixelOf(shots + name, 100, 20, &width) & 0xFFFFFF, 0u) << name;
        EXPECT_NE(PixelOf(shots + name, 800, 600) & 0xFFFFFF, 0u) << name;
        EXPECT_EQ(width, 1024);
    }
}

}  // namespace
}  // namespace orv
