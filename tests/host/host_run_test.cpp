// The host with its frame thread on a scripted window and a device in memory:
// it starts, draws and presents, takes settings and commands from other
// threads, flips full screen on Alt+Enter, writes screenshots and ends when
// the window is closed.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/events/event_manager.h"
#include "engine/host/dx_game.h"
#include "engine/host/keyboard_input.h"
#include "engine/render/dx_common.h"
#include "engine/script/console.h"
#include "tests/host/host_fakes.h"
#include "tests/support/test_folder.h"

namespace fs = std::filesystem;

namespace orv {
namespace {

using test::TFakeWindow;

template <typename F>
bool Eventually(F&& condition) {
    for (int i = 0; i < 10000 && !condition(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return condition();
}

class HostRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        consoleOptions_ = ConsoleOptions();
        system_ = std::make_shared<test::TMemoryGraphicsSystem>();
        graphics_ = std::make_unique<TDXCommon>(system_);
        auto window = std::make_unique<TFakeWindow>();
        window_ = window.get();
        host_ = std::make_unique<TDXGame8>(60, std::move(window), graphics_.get());
        folder_ = test::TestFolder();
        host_->SetScreenshotFolder(folder_ + "/Screenshots");
        TGameSettings s;
        s.caption = "Test";
        host_->ApplySettings(s);
    }
    void TearDown() override {
        host_.reset();
        graphics_.reset();
        ConfigureConsole(consoleOptions_);
        ResetEventManager();
    }
    int Presents() { return system_->lastDevice ? system_->lastDevice->CountCalls("Present") : 0; }
    // Holds the keys for a few keyboard readings (or window pumps while the
    // host reads no keys), then lets go.
    void Press(std::initializer_list<uint8_t> keys, bool read = true) {
        auto count = [&] { return read ? window_->Reads() : window_->Pumps(); };
        const int before = count();
        for (uint8_t k : keys)
            window_->SetKey(k, true);
        Eventually([&] { return count() > before + 2; });
        for (uint8_t k : keys)
            window_->SetKey(k, false);
        const int after = count();
        Eventually([&] { return count() > after + 2; });
    }

    TConsoleOptions consoleOptions_;
    std::shared_ptr<test::TMemoryGraphicsSystem> system_;
    std::unique_ptr<TDXCommon> graphics_;
    TFakeWindow* window_ = nullptr;
    std::unique_ptr<TDXGame8> host_;
    std::string folder_;
};

TEST_F(HostRunTest, ItRunsDrawsTakesCommandsAndEndsWhenTheWindowCloses) {
    test::TCountingScene scene("scene", 1);  // always asks for a redraw
    scene.SetStatus(SceneActive);
    std::atomic<int> afterLoop{0};
    AddEventHandler(
        "Engine\\AfterMainLoop", [&](const std::string&, TEventTag) { ++afterLoop; },
        EventImmediate);
    host_->Run();
    EXPECT_EQ(GameHost(), host_.get());
    EXPECT_TRUE(window_->Snapshot().shown);
    host_->AddScene(&scene);
    EXPECT_EQ(Presents(), 0);  // nothing is presented before the program is ready
    host_->SetReadyToDraw(true);
    ASSERT_TRUE(Eventually([&] { return Presents() >= 3 && scene.rendered >= 3; }));
    EXPECT_GT(host_->FirstFrameMs(), 0);

    // Settings from another thread: the frame thread re-initialises the graphics.
    TGameSettings s = host_->Settings();
    s.width = 1280;
    s.height = 800;
    host_->ApplySettings(s);
    EXPECT_TRUE(host_->resolutionChanged);
    ASSERT_TRUE(Eventually([&] { return scene.resized == 1; }));
    EXPECT_EQ(host_->OutputRect(), (TRect{0, 0, 1280, 800}));

    // The console's command and the window's close button.
    Signal("Engine\\Cmd\\MakeScreenshot", 0);
    ASSERT_TRUE(Eventually([&] { return !host_->LastScreenshot().empty(); }));
    EXPECT_TRUE(fs::exists(folder_ + "/Screenshots/screenshot0001.png"));
    window_->Push({WinClose});
    ASSERT_TRUE(Eventually([&] { return host_->LoopFinished(); }));
    host_->Stop();
    EXPECT_EQ(afterLoop, 1);
    EXPECT_FALSE(host_->Running());
    const TFakeWindow::TState w = window_->Snapshot();
    EXPECT_FALSE(w.exists);
    EXPECT_EQ(w.calls.back(), "Destroy");
    host_.reset();
    EXPECT_EQ(GameHost(), nullptr);
}

TEST_F(HostRunTest, AltEnterFlipsBetweenAWindowAndTheWholeDesktopAndF11TakesAScreenshot) {
    test::TCountingScene scene("scene", 1);
    scene.SetStatus(SceneActive);
    host_->Run();
    host_->AddScene(&scene);
    host_->SetReadyToDraw(true);
    window_->Push({WinActivate, 1});
    ASSERT_TRUE(Eventually([&] { return host_->WindowActive() && Presents() > 0; }));
    EXPECT_EQ(host_->OutputRect(), (TRect{0, 0, 1024, 768}));

    Press({56, KeyEnter});  // Alt+Enter
    ASSERT_TRUE(Eventually([&] { return host_->FullScreen(); }));
    EXPECT_TRUE(window_->Snapshot().desktopFullScreen);
    EXPECT_EQ(host_->OutputRect(), (TRect{240, 0, 1680, 1080}));  // 4:3 on a 16:9 desktop, centred
    const TPoint origin = window_->Position();
    EXPECT_EQ(host_->ScreenToGame({origin.x + 960, origin.y + 540}), (TPoint{512, 384}));

    Press({184, KeyPadEnter});  // the right Alt and the keypad's Enter
    ASSERT_TRUE(Eventually([&] { return !host_->FullScreen(); }));
    EXPECT_FALSE(window_->Snapshot().desktopFullScreen);
    EXPECT_EQ(host_->OutputRect(), (TRect{0, 0, 1024, 768}));

    Press({KeyF11});
    ASSERT_TRUE(
        Eventually([&] { return fs::exists(folder_ + "/Screenshots/screenshot0001.png"); }));
    window_->Push({WinQuit});
    ASSERT_TRUE(Eventually([&] { return host_->LoopFinished(); }));
}

TEST_F(HostRunTest, KeyEventsAreSentOnlyWhileTheWindowIsActive) {
    std::vector<intptr_t> downs;
    std::mutex lock;
    AddEventHandler(
        "KBD\\KeyDown",
        [&](const std::string&, TEventTag tag) {
            std::lock_guard g(lock);
            downs.push_back(tag);
        },
        EventImmediate);
    host_->Run();
    Press({0x1E}, false);  // not active yet: nothing
    window_->Push({WinActivate, 1});
    ASSERT_TRUE(Eventually([&] { return host_->WindowActive(); }));
    Press({29, 56, 0x1E});  // Ctrl+Alt+A
    window_->Push({WinClose});
    ASSERT_TRUE(Eventually([&] { return host_->LoopFinished(); }));
    std::lock_guard g(lock);
    // Ctrl (29), A and Alt (56) were read in one frame; the modifiers of all three are in every
    // tag.
    EXPECT_EQ(downs, (std::vector<intptr_t>{29 + (6 << 16), 0x1E + (6 << 16), 56 + (6 << 16)}));
}

}  // namespace
}  // namespace orv
