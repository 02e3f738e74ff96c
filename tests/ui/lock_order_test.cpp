// The lock order of the interface: the frame thread holds the host's lock
// ("GameObj") and then takes "UI"; so nothing done with "UI" held may wait for
// "GameObj", or for the frame thread. Here another thread holds the host's
// lock throughout while this one does, under "UI", what screens and scripts
// do: it must all finish (a wait would hang the test).
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/host/dx_game.h"
#include "engine/render/dx_common.h"
#include "engine/ui/button.h"
#include "engine/ui/show_window_effect.h"
#include "engine/ui/transition_effect.h"
#include "engine/ui/ui_dump.h"
#include "engine/ui/ui_lock.h"
#include "engine/ui/window.h"
#include "tests/host/host_fakes.h"
#include "tests/ui/scene_test_support.h"

namespace orv {
namespace {

class LockOrderTest : public test::SceneTest {};

TEST_F(LockOrderTest, NothingUnderTheUILockWaitsForTheHostsLock) {
    TDXCommon graphics(std::make_shared<test::TMemoryGraphicsSystem>());
    TDXGame8 host(60, std::make_unique<test::TFakeWindow>(), &graphics);
    std::mutex m;
    std::condition_variable cv;
    bool held = false, finished = false;
    std::thread frame([&] {
        TLockGuard hostLock(host.Lock());
        std::unique_lock lock(m);
        held = true;
        cv.notify_all();
        cv.wait(lock, [&] { return finished; });
    });
    {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return held; });
    }
    // Scenes go away outside the UI lock (leaving the host takes its lock).
    TUIScene menu("Menu", ""), box("MsgBox", "");
    {
        TUILock ui;
        InstallUIHooks(host);
        menu.SetStatus(SceneActive);
        auto* window = NewControl<TUIWindow>(0, 0, 200, 100, false, "MsgBox", "", 1, nullptr);
        NewControl<TUIButton>(10, 10, 50, 20, "MsgBox\\Ok", "", 1, window);
        box.SetRoot(window);
        StartShowWindowEffect(box, EffectOpenFromLine, ShowWindowModal, 350);
        Move(20, 20);
        Press();
        Release();
        menu.Process();
        box.Process();
        menu.Render();
        box.Effect()->DrawScene();
        ShowHint("HINT", nullptr, -1, -1, 1000);
        DumpUI(std::string(std::getenv("ORV_TEST_TMP")) + "-UIdata.log");
        StartShowWindowEffect(box, EffectOpenFromLine, HideWindow, 250);
        StartTransition(box, ScreenTransitionMs, menu);
        box.SetEffect(nullptr);
    }
    {
        std::lock_guard lock(m);
        finished = true;
    }
    cv.notify_all();
    frame.join();
    SUCCEED();
}

}  // namespace
}  // namespace orv
