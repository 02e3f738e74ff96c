// Fixture for the tests of the game's window screens: the interface's real
// input handlers and scenes without a graphics device (effects end at their
// first frame), the game's scripts from data/ (the working folder), a copy of
// the bundled game.ctl in a scratch folder as the open game.ctl, a 1024 x 768
// screen, and a recorder of the events screens raise for others ("Test\...",
// "Sound\...").
#pragma once

#include <filesystem>
#include <string>

#include "engine/ui/ui_input.h"
#include "game/startup/globals.h"
#include "tests/support/test_folder.h"
#include "tests/ui/scene_test_support.h"

namespace orv::test {

class ScreenTest : public SceneTest {
public:
    void SetUp() override {
        SceneTest::SetUp();
        namespace fs = std::filesystem;
        folder = TestFolder();
        const fs::path data = fs::path(std::getenv("ORV_SOURCE_DIR")) / "data";
        fs::copy_file(data / "game.ctl", fs::path(folder) / "game.ctl");
        BaseFolder = folder + "/";
        OpenGameControlFile();
        oldCwd = fs::current_path();
        fs::current_path(data);
        SetUIScreen(1024, 768);
        auto record = [this](const std::string& name, TEventTag tag) {
            signals.push_back(name + " " + std::to_string(tag));
        };
        AddEventHandler("Test", record, EventImmediate, this);
        AddEventHandler("Sound", record, EventImmediate, this);
    }
    void TearDown() override {
        std::filesystem::current_path(oldCwd);
        CloseGameControlFile();
        BaseFolder.clear();
        SceneTest::TearDown();
    }

    using SceneTest::Take;
    // The recorded events that begin with prefix, taken out of the record.
    Signals Take(const std::string& prefix) {
        Signals out, rest;
        for (const std::string& s : signals)
            (s.rfind(prefix, 0) == 0 ? out : rest).push_back(s);
        signals.swap(rest);
        return out;
    }
    // A click at the middle of a control, as the host sends it, a moment
    // after the last one (a button drops clicks within 50 ms of the previous).
    void ClickOn(const std::string& name) {
        clock.Advance(100);
        TRect r;
        {
            TUILock lock;
            TUIControl* c = FindControl(name);
            ASSERT_NE(c, nullptr) << name;
            r = GetRect(c);
        }
        Move((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        Press();
        Release();
    }
    // Runs the events queued for this thread (the screens' handlers).
    void Queued() {
        while (ProcessQueuedEvents() > 0) {
        }
    }
    // The game.ctl as saved on disk.
    std::string SavedGameCtl() const { return ReadFile(folder + "/game.ctl"); }

    std::string folder;
    std::filesystem::path oldCwd;
};

}  // namespace orv::test
