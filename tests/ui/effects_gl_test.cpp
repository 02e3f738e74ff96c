// Scene effects on the real back end: every show style lands where its
// curve puts it half-way, ends exactly when its time is up and leaves the
// window drawn as it draws itself; a hide fades out as it should; a
// transition cross-fades two screens.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/math_utils.h"
#include "engine/events/event_manager.h"
#include "engine/render/dx_painter.h"
#include "engine/ui/default_style.h"
#include "engine/ui/modal_stack.h"
#include "engine/ui/show_window_effect.h"
#include "engine/ui/transition_effect.h"
#include "engine/ui/ui_draw.h"
#include "engine/ui/ui_input.h"
#include "engine/ui/ui_lock.h"
#include "engine/ui/ui_scene.h"
#include "engine/ui/ui_state.h"
#include "engine/ui/window.h"
#include "tests/ui/gl_ui_support.h"

namespace orv {
namespace {

constexpr TColor Background = 0xFF102030;
constexpr TColor WindowColor = 0xFFC08040;

// Draws the scenes as the host does: effects timed and ended, then every
// active scene bottom first, in a paint of its own or by its effect. A
// window being hidden keeps its status (and is drawn) until its effect ends.
void HostFrame(const std::vector<TUIScene*>& scenes, int32_t ms) {
    for (TUIScene* s : scenes) {
        if (std::shared_ptr<TSceneEffect> e = s->Effect()) {
            e->elapsed += ms;
            if (e->done) s->ClearEffect(e.get());
        }
    }
    std::vector<TUIScene*> drawn;
    for (TUIScene* s : scenes) {
        if (s->status == SceneActive) drawn.push_back(s);
    }
    std::stable_sort(drawn.begin(), drawn.end(),
                     [](TUIScene* a, TUIScene* b) { return a->zOrder < b->zOrder; });
    test::BeginTestFrame(Background);
    test::EndTestFrame();
    TDXPainter8& p = *test::UIGraphics().painter;
    for (TUIScene* s : drawn) {
        std::shared_ptr<TSceneEffect> e = s->Effect();
        if (!e) {
            p.BeginPaint(nullptr);
            s->Render();
            p.EndPaint();
        } else {
            e->DrawScene();
        }
    }
}

// The box of the pixels that differ from the background, or an empty one.
TRect Drawn(const TRect& area) {
    const std::vector<uint32_t> s = test::ReadScreen(area);
    TRect box{area.right, area.bottom, area.left, area.top};
    for (int y = 0; y < area.Height(); ++y) {
        for (int x = 0; x < area.Width(); ++x) {
            if (test::ChannelDifference(s[static_cast<size_t>(y * area.Width() + x)], Background) <=
                3)
                continue;
            box.left = std::min(box.left, area.left + x);
            box.top = std::min(box.top, area.top + y);
            box.right = std::max(box.right, area.left + x + 1);
            box.bottom = std::max(box.bottom, area.top + y + 1);
        }
    }
    return box;
}

// The window: where it stands and its outer size.
constexpr int X = 100, Y = 60, W = 120, H = 80;

class EffectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::UIGraphics();
        ResetUI();
        ResetModalStack();
        InstallDefaultStyle();
        UIInput() = TUIInputState{};
        scene = std::make_unique<TUIScene>("Wnd", "");
        TUILock lock;
        window = NewControl<TUIWindow>(X, Y, W - 4, H - 26, false, "Wnd", "",
                                       test::UIGraphics().font, nullptr);
        window->color = WindowColor;
        scene->SetRoot(window);
        scene->zOrder = 30;
        scene->UpdateRootOrder();
        scene->SetStatus(SceneFrozen);
    }
    void TearDown() override {
        test::EndTestFrame();
        scene.reset();
        ResetUI();
    }

    std::unique_ptr<TUIScene> scene;
    TUIWindow* window = nullptr;
};

// Where each style puts the picture at level g (0..255), from its curve.
struct TPlace {
    double x1, y1, x2, y2;
};

TPlace StylePlace(int style, int g) {
    const double x = X, y = Y, w = W, h = H;
    const double cx = x + W / 2, cy = y + H / 2;
    if (style == 1) return {x, y, x + w, y + h};
    if (style == 2) {
        const double u = g * std::numbers::pi / 512;
        const double hw = Round(std::sqrt(std::sin(u)) * w / 2),
                     hh = Round((1 - std::sqrt(std::cos(u))) * (h - 4) / 2) + 2;
        return {cx - hw, cy - hh, cx + hw, cy + hh};
    }
    if (style == 3) {
        const int t = 255 - g;
        const double hh = Round(std::exp(-t / 70.0) * h / 2),
                     hw = Round(std::exp(t / 60.0 + 2) + w / 2 - 7);
        return {cx - hw, cy - hh, cx + hw, cy + hh};
    }
    const double e = CubicEase(g / 256.0, 0, 0, 1, 0, 0.7);
    const double swing = 36 - (g - 160.0) * (g - 160.0) / 256;
    const double o = static_cast<double>(Round(style <= 7 ? swing : swing / 3));
    const double m = static_cast<double>(Round(e * h)), l = static_cast<double>(Round(e * w));
    switch ((style - 4) % 4) {
        case 0:
            return {x, y + h - m - o, x + w, y + h - o};
        case 1:
            return {x, y + o, x + w, y + o + m};
        case 2:
            return {x + o, y, x + o + l, y + h};
        default:
            return {x + w - o - l, y, x + w - o, y + h};
    }
}

TEST_F(EffectsTest, EveryShowStyleLandsOnItsCurveAndEndsOnTime) {
    // The window as it draws itself.
    scene->SetStatus(SceneActive);
    HostFrame({scene.get()}, 0);
    const TRect area{0, 0, test::ScreenWidth, test::ScreenHeight};
    const std::vector<uint32_t> itself = test::ReadScreen(area);
    scene->SetStatus(SceneFrozen);
    constexpr int32_t Duration = 300;
    for (int style = 1; style <= 11; ++style) {
        SCOPED_TRACE("style " + std::to_string(style));
        StartShowWindowEffect(*scene, style, ShowWindow, Duration);
        std::shared_ptr<TSceneEffect> effect = scene->Effect();
        HostFrame({scene.get()}, 0);  // the picture is made
        // Half-way: level 128 (150 of 300 ms, 127.5 rounds to even).
        HostFrame({scene.get()}, 150);
        const TPlace place = StylePlace(style, 128);
        const TRect box = Drawn(area);
        const TRect clipped{std::max(0, static_cast<int>(std::floor(place.x1))),
                            std::max(0, static_cast<int>(std::floor(place.y1))),
                            std::min(test::ScreenWidth, static_cast<int>(std::ceil(place.x2))),
                            std::min(test::ScreenHeight, static_cast<int>(std::ceil(place.y2)))};
        EXPECT_LE(std::abs(box.left - clipped.left), 1) << box.left;
        EXPECT_LE(std::abs(box.top - clipped.top), 1) << box.top;
        EXPECT_LE(std::abs(box.right - clipped.right), 1) << box.right;
        EXPECT_LE(std::abs(box.bottom - clipped.bottom), 1) << box.bottom;
        // At its time it has not ended; the next frame past it ends it.
        HostFrame({scene.get()}, Duration - 150);
        EXPECT_FALSE(effect->done);
        HostFrame({scene.get()}, 1);
        EXPECT_TRUE(effect->done);
        // Then the host drops it and the window draws itself.
        HostFrame({scene.get()}, 20);
        EXPECT_EQ(scene->Effect(), nullptr);
        EXPECT_EQ(test::ReadScreen(area), itself);
        // Hidden the same way: still there when its time is up, frozen the frame after.
        StartShowWindowEffect(*scene, style, HideWindow, Duration);
        effect = scene->Effect();
        HostFrame({scene.get()}, 0);
        HostFrame({scene.get()}, Duration);
        EXPECT_EQ(scene->status, SceneActive);
        HostFrame({scene.get()}, 1);
        EXPECT_TRUE(effect->done);
        EXPECT_EQ(scene->status, SceneFrozen);
        HostFrame({scene.get()}, 20);
        EXPECT_EQ(test::ReadScreen(area), std::vector<uint32_t>(itself.size(), Background));
    }
}

TEST_F(EffectsTest, OnTheLegacyAdapterEffectsEndAtOnceWithoutDrawing) {
    std::vector<std::string> events;
    AddEventHandler(
        "UI\\onEffect", [&](const std::string& name, TEventTag) { events.push_back(name); },
        EventImmediate, this);
    SetLegacyAdapter(true);
    StartShowWindowEffect(*scene, EffectFade, ShowWindowModal, 450);
    HostFrame({scene.get()}, 20);
    EXPECT_TRUE(scene->Effect()->done);
    for (uint32_t p : test::ReadScreen({X, Y, X + W, Y + H}))
        ASSERT_EQ(p, Background);
    // The window is open and modal all the same, and closes the same way.
    EXPECT_EQ(UI().modalControl, window);
    HostFrame({scene.get()}, 20);
    EXPECT_NE(test::ReadScreen({X + 30, Y + 40, X + 31, Y + 41})[0], Background);
    StartShowWindowEffect(*scene, EffectFade, HideWindow, 400);
    HostFrame({scene.get()}, 20);
    EXPECT_EQ(scene->status, SceneFrozen);
    EXPECT_EQ(UI().modalControl, nullptr);
    SetLegacyAdapter(false);
    // Without it, the picture is made at the first frame and says so.
    StartShowWindowEffect(*scene, EffectFade, ShowWindow, 450);
    HostFrame({scene.get()}, 0);
    EXPECT_EQ(events,
              (std::vector<std::string>{"UI\\onEffect\\ShowModal\\Wnd", "UI\\onEffect\\Hide\\Wnd",
                                        "UI\\onEffect\\Show\\Wnd"}));
    RemoveEventHandlers(this);
}

TEST_F(EffectsTest, AFadingHideDrawsTheWindowAtTheFallingAlpha) {
    StartShowWindowEffect(*scene, EffectFade, ShowWindow, 0);
    HostFrame({scene.get()}, 20);
    HostFrame({scene.get()}, 20);
    const TRect inside{X + 30, Y + 40, X + 31, Y + 41};
    const uint32_t full = test::ReadScreen(inside)[0];
    StartShowWindowEffect(*scene, EffectFade, HideWindow, 250);
    HostFrame({scene.get()}, 0);
    for (int elapsed : {50, 100, 200, 250}) {
        HostFrame({scene.get()}, elapsed - scene->Effect()->elapsed);
        const int alpha = 255 - static_cast<int>(Round(elapsed * 255.0 / 250));
        uint32_t expected = 0xFF000000;
        for (int shift = 0; shift < 24; shift += 8) {
            const int f = static_cast<int>(full >> shift & 0xFF),
                      b = static_cast<int>(Background >> shift & 0xFF);
            expected |= static_cast<uint32_t>((f * alpha + b * (255 - alpha) + 127) / 255) << shift;
        }
        EXPECT_LE(test::ChannelDifference(test::ReadScreen(inside)[0], expected), 2) << elapsed;
    }
    HostFrame({scene.get()}, 1);
    EXPECT_EQ(scene->status, SceneFrozen);
}

TEST_F(EffectsTest, ATransitionCrossFadesTwoScreens) {
    TUIScene menu("MainMenu", ""), lobby("Lobby", "");
    TUIWindow* a;
    TUIWindow* b;
    {
        TUILock lock;
        a = NewControl<TUIWindow>(0, 0, test::ScreenWidth, test::ScreenHeight, false, "MainMenu",
                                  "", test::UIGraphics().font, nullptr);
        a->color = 0xFFE04020;
        menu.SetRoot(a);
        b = NewControl<TUIWindow>(0, 0, test::ScreenWidth, test::ScreenHeight, false, "Lobby", "",
                                  test::UIGraphics().font, nullptr);
        b->color = 0xFF2040E0;
        lobby.SetRoot(b);
    }
    menu.zOrder = 10;
    lobby.zOrder = 10;
    menu.SetStatus(SceneActive);
    const std::vector<TUIScene*> both = {&menu, &lobby};
    const TRect probe{160, 150, 161, 151};
    HostFrame(both, 20);
    const uint32_t from = test::ReadScreen(probe)[0];
    StartTransition(lobby, ScreenTransitionMs, menu);
    EXPECT_GT(lobby.zOrder, menu.zOrder);
    HostFrame(both, 0);  // prepares: the old screen stops taking input
    EXPECT_FALSE(a->enabled);
    EXPECT_EQ(test::ReadScreen(probe)[0], from);
    lobby.Effect()->elapsed = 0;
    HostFrame(both, 0);
    HostFrame(both, ScreenTransitionMs);
    HostFrame(both, 20);  // past its time: done, the old screen frozen
    const uint32_t to = test::ReadScreen(probe)[0];
    EXPECT_EQ(menu.status, SceneFrozen);
    EXPECT_TRUE(b->enabled);
    EXPECT_NE(from, to);
    // Half-way, each channel half of the one and half of the other.
    StartTransition(menu, ScreenTransitionMs, lobby);
    HostFrame(both, 0);
    menu.Effect()->elapsed = 0;
    HostFrame(both, ScreenTransitionMs / 2);
    const uint32_t mid = test::ReadScreen(probe)[0];
    const int a128 = 128;
    for (int shift = 0; shift < 24; shift += 8) {
        const int f = static_cast<int>(from >> shift & 0xFF),
                  t = static_cast<int>(to >> shift & 0xFF);
        const int expected = (f * a128 + t * (255 - a128) + 127) / 255;
        EXPECT_LE(std::abs(static_cast<int>(mid >> shift & 0xFF) - expected), 2) << shift;
    }
}

}  // namespace
}  // namespace orv
