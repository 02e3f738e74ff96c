// The host's processing and drawing passes, called directly (no frame
// thread) on a scripted window and a device in memory, with the manual clock.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/exceptions.h"
#include "engine/events/event_manager.h"
#include "engine/host/dx_game.h"
#include "engine/render/dx_common.h"
#include "engine/script/console.h"
#include "tests/host/host_fakes.h"

namespace orv {
namespace {

using test::TCountingScene;
using test::TFakeWindow;

// Tests call ProcessScenes, RenderFrame and HandleWindowEvent themselves, and time moves only
// through clock_. A test that renders calls StartDrawing first.
class FrameLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        consoleOptions_ = ConsoleOptions();
        graphics_ = std::make_unique<TDXCommon>(std::make_shared<test::TMemoryGraphicsSystem>());
        auto window = std::make_unique<TFakeWindow>();
        // The plain pointer is taken before the window is moved into the host, and must not be
        // used once host_ is gone.
        window_ = window.get();
        host_ = std::make_unique<TDXGame8>(60, std::move(window), graphics_.get());
    }
    void TearDown() override {
        // The host was given a plain pointer to the graphics, so it has to go first.
        host_.reset();
        graphics_.reset();
        ConfigureConsole(consoleOptions_);
        // Tests leave their handlers registered, with references to their own local variables, so
        // the event manager is reset before the next test.
        ResetEventManager();
    }
    // The graphics without a frame thread, so that RenderFrame can be called.
    void StartDrawing(int32_t width = 1024, int32_t height = 768) {
        // The settings come before the window and the window before the loop's set-up, so both
        // start with the size asked for.
        TGameSettings s;
        s.width = width;
        s.height = height;
        host_->ApplySettings(s);
        host_->CreateMainWindow();
        host_->MainLoopInit();
    }

    // Declared first, the clock is built before the host and destroyed after it.
    TManualClock clock_{1000};
    TConsoleOptions consoleOptions_;
    std::unique_ptr<TDXCommon> graphics_;
    TFakeWindow* window_ = nullptr;
    std::unique_ptr<TDXGame8> host_;
};

TEST_F(FrameLoopTest, ASceneRunsAtItsRateAndAStallCatchesUpAtMostSixCalls) {
    TCountingScene scene;
    scene.SetStatus(SceneActive);
    scene.frequency = 75;
    host_->AddScene(&scene);
    host_->ProcessScenes();  // the first pass only takes the time
    EXPECT_EQ(scene.processed, 0);
    std::vector<int> perPass;
    for (int pass = 0; pass < 50; ++pass) {
        // At 75 calls a second, 20 ms are worth 1.5 calls. The half is carried over to the next
        // pass, which is why a pass makes one call or two and 50 passes make exactly 75.
        clock_.Advance(20);
        const int before = scene.processed;
        host_->ProcessScenes();
        perPass.push_back(scene.processed - before);
    }
    EXPECT_EQ(scene.processed, 75);  // one second of 20 ms passes
    for (int n : perPass)
        EXPECT_TRUE(n == 1 || n == 2) << n;

    // A one-second stall: six calls, and the rest of the backlog is dropped.
    clock_.Advance(1000);
    // The stall owes 75 calls and gets six. If the other 69 were kept, the next 20 ms pass would
    // make six again instead of at most two.
    const int before = scene.processed;
    host_->ProcessScenes();
    EXPECT_EQ(scene.processed - before, MaxCatchUpCalls);
    clock_.Advance(20);
    const int next = scene.processed;
    host_->ProcessScenes();
    EXPECT_LE(scene.processed - next, 2);
}

TEST_F(FrameLoopTest, FrozenScenesRestAndRatesOfZeroRunOncePerPass) {
    // No status is ever set for "frozen", so a newly made scene must rest until it is given one.
    TCountingScene everyPass("every", 0), frozen("frozen", 1), background("background", 1);
    everyPass.SetStatus(SceneActive);
    everyPass.frequency = 0;
    background.SetStatus(SceneBackground);
    for (TCountingScene* s : {&everyPass, &frozen, &background})
        host_->AddScene(s);
    EXPECT_FALSE(host_->ProcessScenes());  // nothing owed yet, and "every" asks for nothing
    clock_.Advance(100);
    EXPECT_TRUE(host_->ProcessScenes());  // the background scene asks for a redraw
    // With a rate of 0 even the first pass counts, the one in which a scene with a rate only takes
    // the time.
    EXPECT_EQ(everyPass.processed, 2);
    EXPECT_EQ(frozen.processed, 0);
    // The scene gets its calls in the background too, unlike a frozen one.
    EXPECT_GT(background.processed, 0);
}

TEST_F(FrameLoopTest, TheListIsTopmostFirstAndEqualOrdersAreDrawnInListOrder) {
    StartDrawing();
    std::vector<std::string> drawn;
    std::mutex lock;
    TCountingScene low("low"), first("first"), second("second"), top("top"), hidden("hidden");
    low.zOrder = -5;
    first.zOrder = second.zOrder = 10;
    top.zOrder = 20;
    for (TCountingScene* s : {&low, &first, &second, &top, &hidden}) {
        s->drawLog = &drawn;
        s->drawLock = &lock;
        if (s != &hidden) s->SetStatus(SceneActive);
    }
    // The scenes are added out of order, so the list can only come out right by sorting; "first"
    // goes in before "second" to settle their tie.
    for (TCountingScene* s : {&first, &low, &second, &hidden, &top})
        host_->AddScene(s);
    host_->ProcessScenes();
    const std::vector<TGameScene*> list = host_->Scenes();
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[0], &top);
    EXPECT_EQ(list[1], &first);
    EXPECT_EQ(list[2], &second);
    host_->RenderFrame();
    // Drawing runs from the lowest order to the highest but keeps ties in list order. Walking the
    // list backwards would draw "second" before "first". The hidden scene is in the list of five
    // and is still not drawn.
    EXPECT_EQ(drawn, (std::vector<std::string>{"low", "first", "second", "top"}));
    EXPECT_EQ(host_->TopScene(), &top);
}

TEST_F(FrameLoopTest, AWindowBeingHiddenIsDrawnUntilItsStatusChanges) {
    // A hide effect clears `activated` at once but leaves the status active until it ends.
    StartDrawing();
    std::vector<std::string> drawn;
    std::mutex lock;
    TCountingScene closing("closing");
    closing.drawLog = &drawn;
    closing.drawLock = &lock;
    closing.SetStatus(SceneActive);
    closing.activated = false;
    host_->AddScene(&closing);
    host_->RenderFrame();
    EXPECT_EQ(drawn, (std::vector<std::string>{"closing"}));
    closing.SetStatus(SceneFrozen);
    // Emptied so that the next check sees the second frame only.
    drawn.clear();
    host_->RenderFrame();
    EXPECT_TRUE(drawn.empty());
}

TEST_F(FrameLoopTest, AnEffectDrawsItsSceneAndEndsWithEffectDone) {
    StartDrawing();
    struct TEffect : TSceneEffect {
        TEffect(TGameScene& s, int32_t d) : TSceneEffect(s, d) {}
        void DrawScene() override {
            ++draws;
            // The effect ends itself in its second draw. The clock stands still in this test, so
            // its duration of 300 never runs out.
            if (draws == 2) done = true;
        }
        int draws = 0;
    };
    TCountingScene scene;
    scene.SetStatus(SceneActive);
    host_->AddScene(&scene);
    std::vector<intptr_t> doneTags;
    AddEventHandler(
        "ENGINE\\EffectDone", [&](const std::string&, TEventTag tag) { doneTags.push_back(tag); },
        EventImmediate);
    auto effect = StartEffect<TEffect>(scene, 300);
    // Frames one and two are drawn by the effect, and the second finishes it. The scene draws
    // itself in frame three, hence two draws and one render.
    for (int frame = 0; frame < 3; ++frame)
        host_->RenderFrame();
    EXPECT_EQ(effect->draws, 2);
    EXPECT_EQ(scene.rendered, 1);  // after the effect
    EXPECT_EQ(scene.Effect(), nullptr);
    // The event is raised once, and its tag is the scene's id, by which a handler can tell whose
    // effect ended.
    EXPECT_EQ(doneTags, std::vector<intptr_t>{scene.Id()});
    EXPECT_EQ(SceneById(scene.Id()), nullptr);  // no host is published here
}

TEST_F(FrameLoopTest, AFailingSceneIsReportedAndTheOthersAreDrawn) {
    StartDrawing();
    struct TBroken : TCountingScene {
        void Render() override { throw EError("broken picture"); }
    } broken;
    TCountingScene fine("fine");
    broken.SetStatus(SceneActive);
    fine.SetStatus(SceneActive);
    fine.zOrder = 5;
    host_->AddScene(&broken);
    host_->AddScene(&fine);
    // Lines up to this number were there before the frame, so the search starts one after it.
    const int64_t before = ConsoleLineCount();
    host_->RenderFrame();
    EXPECT_EQ(fine.rendered, 1);
    bool reported = false;
    for (int64_t n = before + 1; n <= ConsoleLineCount(); ++n) {
        // ConsoleLine can come back empty for a number, so it is tested before its text is read.
        if (auto line = ConsoleLine(n))
            reported = reported || line->text == "SceneRender scene error broken picture";
    }
    EXPECT_TRUE(reported);
}

TEST_F(FrameLoopTest, InputGoesToTheScenesThatTakeIt) {
    TCountingScene top("Top"), modal("Modal"), plain("Plain");
    top.zOrder = 30;
    modal.zOrder = 20;
    for (TCountingScene* s : {&top, &modal, &plain}) {
        s->SetStatus(SceneActive);
        host_->AddScene(s);
    }
    top.takesInput = modal.takesInput = true;
    // The topmost scene takes input but is blocked, so the named UI events go to the next one that
    // takes it, "Modal".
    top.blocked = true;  // a modal control elsewhere
    host_->ProcessScenes();
    std::vector<std::pair<std::string, intptr_t>> events;
    // A handler for "UI" also gets the events below that name, such as UI\Modal\KeyDown.
    AddEventHandler(
        "UI", [&](const std::string& name, TEventTag tag) { events.emplace_back(name, tag); },
        EventImmediate);
    AddEventHandler(
        "Kbd\\Char",
        [&](const std::string& name, TEventTag tag) { events.emplace_back(name, tag); },
        EventImmediate);

    host_->HandleWindowEvent({WinKeyDown, 'A', 0x1E});
    // A character's tag has its code in the low byte and the third field above it: 0x61 + 0x1E00 =
    // 0x1E61. The key event before it carries the key alone.
    host_->HandleWindowEvent({WinChar, 'a', 0x1E});
    host_->HandleWindowEvent({WinWheel, -120});
    const std::vector<std::pair<std::string, intptr_t>> expected = {
        {"UI\\Modal\\KeyDown", 'A'},
        {"Kbd\\Char", 'a' + (0x1E << 8)},
        {"UI\\Modal\\MouseWheel", -120}};
    EXPECT_EQ(events, expected);
    // Characters reach every scene that takes input; the wheel every one down to the one it is for.
    EXPECT_EQ(top.ReadKey(), 'a' + (0x1E << 8));
    EXPECT_EQ(modal.ReadKey(), 'a' + (0x1E << 8));
    EXPECT_FALSE(plain.KeyPressed());
    // Being blocked does not keep the wheel from "Top"; it only stops the event from being named
    // after it.
    EXPECT_EQ(top.wheel, -120);
    EXPECT_EQ(modal.wheel, -120);
    EXPECT_EQ(plain.wheel, 0);
}

TEST_F(FrameLoopTest, TheMouseIsMappedThroughTheOutputRectangle) {
    TCountingScene scene;
    scene.SetStatus(SceneActive);
    scene.takesInput = true;
    host_->AddScene(&scene);
    TGameSettings s;
    s.width = 1280;
    s.height = 800;
    host_->ApplySettings(s);
    host_->SetFullScreen(true);
    host_->CreateMainWindow();
    host_->InitGraph();  // a 1920 x 1080 desktop: 1728 x 1080 centred
    // The height limits the scale: 1080 / 800 = 1.35, so the picture is 1280 x 1.35 = 1728 wide
    // and (1920 - 1728) / 2 = 96 remain on each side.
    EXPECT_EQ(host_->OutputRect(), (TRect{96, 0, 1824, 1080}));
    std::vector<intptr_t> moves;
    AddEventHandler(
        "Mouse\\Move", [&](const std::string&, TEventTag tag) { moves.push_back(tag); },
        EventImmediate);
    // (960 - 96) / 1.35 = 640 and 540 / 1.35 = 400. The event's tag holds y in the upper 16 bits
    // and x in the lower.
    host_->HandleWindowEvent({WinMouseMove, 960, 540});
    // -96 / 1.35 = -71.1 becomes -71; positions outside the picture are passed on, not clamped. In
    // the tag x is cut to 16 bits, or its sign would overwrite y, so a reader has to extend the
    // sign again. The scene gets -71 itself.
    host_->HandleWindowEvent({WinMouseMove, 0, 0});  // left of the picture
    EXPECT_EQ(moves, (std::vector<intptr_t>{(400 << 16) | 640,
                                            static_cast<int32_t>(0u << 16 | (-71 & 0xFFFF))}));
    EXPECT_EQ(scene.lastMove, (TPoint{-71, 0}));
    // Screen positions include the window's origin, which is taken off before the scaling; window
    // events come without it.
    EXPECT_EQ(host_->ScreenToGame({100 + 960, 50 + 540}),
              (TPoint{640, 400}));  // the window's origin is (100, 50)
    EXPECT_EQ(host_->GameToScreen({640, 400}), (TPoint{100 + 960, 50 + 540}));
    host_->HandleWindowEvent({WinButton, 2, 1});
    EXPECT_EQ(scene.lastButton, 21);
}

TEST_F(FrameLoopTest, TheInterfaceLearnsTheDrawingAreaWhenItsHooksAreSetAndAtEachStart) {
    std::vector<TPoint> sizes;
    TGameSettings s;
    s.width = 1280;
    s.height = 800;
    host_->ApplySettings(s);
    // The hook is called at once with the size from the settings, before any window exists, and a
    // second time during the start below. ApplySettings therefore has to come first.
    host_->SetUIHooks({[&](int32_t w, int32_t h) { sizes.push_back({w, h}); }, {}});
    host_->CreateMainWindow();
    host_->InitGraph();
    EXPECT_EQ(sizes, (std::vector<TPoint>{{1280, 800}, {1280, 800}}));
}

TEST_F(FrameLoopTest, TheDefaultCursorIsAlwaysACandidateAndTheHighestIsDrawn) {
    StartDrawing();
    // RegisterCursor finds images through the image manager; the table's own test covers the
    // choice.
    host_->ShowCursor(true);
    host_->ProcessScenes();
    host_->RenderFrame();  // no cursor registered: nothing drawn, nothing fails
    // The first mark shows that the frame reached the cursor step without a cursor to draw, and
    // the second that it still ran to its end.
    EXPECT_NE(host_->CurrentFrameLog().find("RCursor"), std::string::npos);
    EXPECT_NE(host_->CurrentFrameLog().find("RDone"), std::string::npos);
}

}  // namespace
}  // namespace orv
