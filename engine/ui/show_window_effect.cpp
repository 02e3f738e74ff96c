/*
 * Plays a window in or out. The constructor applies the lasting changes at once (scene status,
 * order, focus, modal stack), and DrawScene then animates until Finish. The first DrawScene has
 * MakePicture allocate the render target; while the effect runs, Capture paints the live scene
 * into it and DrawStyle puts that picture on screen. Progress is elapsed over duration, and
 * Visibility reports it so that a following effect can start from the same point. A failure in
 * MakePicture or Capture sets skip, which leads DrawScene to Finish. The constructor's signals
 * wait in pending_ until they can go out without the lock.
 */
#include "engine/ui/show_window_effect.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/exceptions.h"
#include "engine/core/log.h"
#include "engine/core/math_utils.h"
#include "engine/events/event_manager.h"
#include "engine/render/dx_painter.h"
#include "engine/script/console.h"
#include "engine/ui/control.h"
#include "engine/ui/control_tree.h"
#include "engine/ui/modal_stack.h"
#include "engine/ui/ui_draw.h"
#include "engine/ui/ui_lock.h"
#include "engine/ui/ui_scene.h"
#include "engine/ui/ui_state.h"

namespace orv {
namespace {

// alpha must lie in 0..255, as it is shifted straight into the top byte.
TColor Faded(int alpha) {
    return static_cast<TColor>(alpha) << 24 | 0x808080;
}

}  // namespace

// Unknown modes read as "Show", in step with the constructor, which turns them into ShowWindow.
const char* ShowModeName(uint8_t mode) {
    switch (mode) {
        case ShowWindowModal:
            return "ShowModal";
        case HideWindow:
            return "Hide";
        default:
            return "Show";
    }
}

TShowWindowEffect::TShowWindowEffect(TUIScene& scene, int32_t style_, uint8_t mode_,
                                     int32_t duration_)
    : TUISceneEffect(scene, duration_), uiScene_(scene) {
    {
        // This lock ends with the block, before the signals are sent; only a caller's own lock can
        // still be held then.
        TUILock lock;
        TUIState& ui = UI();
        TUIControl* root = scene.Root();
        rootName_ = ControlName(root);
        ConsoleWrite("WndEffStart(" + rootName_ + "," + std::to_string(mode_) + "," +
                     std::to_string(style_) + ")");
        // With skip set here, the first DrawScene ends the effect instead of playing it.
        skip = LegacyAdapter() || RenderTargetFormat(true) == 0;
        mode = mode_ > HideWindow ? static_cast<uint8_t>(ShowWindow) : mode_;
        savedShadow = scene.shadowColor;
        // An effect still running here gives way, and this one goes on from
        // where that one had brought the window.
        double shown = scene.status == SceneActive && root && root->visible ? 1.0 : 0.0;
        if (std::shared_ptr<TSceneEffect> old = RunningEffect(scene)) {
            LogLineAlways("WARN! Scene already has an effect; the new one takes over");
            if (auto* ours = dynamic_cast<TUISceneEffect*>(old.get());
                ours && !ours->Superseded()) {
                shown = ours->Visibility();
                // The old effect may have zeroed or blended scene.shadowColor already, so the
                // colour it saved is the one to carry on.
                if (auto* window = dynamic_cast<TShowWindowEffect*>(ours))
                    savedShadow = window->savedShadow;
                ours->Supersede();
            }
            // elapsed counts towards the end of the new mode, so for a hide it is the hidden part.
            // A show stopped at 0.75 and replaced by a hide of 200 ms gives progress 0.25 and
            // elapsed 50.
            const double progress = mode == HideWindow ? 1.0 - shown : shown;
            elapsed = static_cast<int32_t>(Round(progress * duration));
        }
        if (mode != HideWindow && scene.status != SceneActive) scene.SetStatus(SceneActive);
        // A hide that this show takes over has already marked the scene inactive.
        if (mode != HideWindow) scene.activated = true;
        root = scene.Root();
        // A hide disables the root at its start, although the window is still drawn until the end.
        if (root) root->enabled = mode != HideWindow;
        if (root && mode == ShowWindowModal) {
            scene.shadowColor = 0;
            SetFocusedControl(nullptr);
            if (TUIControl* m = ui.modalControl ? GetRoot(ui.modalControl) : nullptr) {
                // Only a modal window with the same bits 16 to 23 in its order is overtaken: with
                // m at 0x20005, a root at 0x20001 moves to 0x20006.
                if ((m->order & 0xFF0000) == (root->order & 0xFF0000) && root->order < m->order) {
                    root->order = m->order + 1;
                }
            } else {
                // The tag holds the duration above a low byte of 255: 300 ms gives 300 * 256 + 255
                // = 77055. The hide below sends 0 in that byte, so 76800.
                pending_.emplace_back("UI\\SetGlobalShadow",
                                      static_cast<intptr_t>(duration) * 256 + 255);
            }
            // Scene and root end up with the same order, the higher of the two, before the root
            // goes on the modal stack.
            if (root->order > scene.zOrder)
                scene.zOrder = root->order;
            else
                root->order = scene.zOrder;
            PushModal(root);
        }
        if (root && mode == HideWindow) {
            // Focus held by another window is left where it is.
            if (ui.focusedControl && GetRoot(ui.focusedControl) == root) SetFocusedControl(nullptr);
            scene.activated = false;
            if (RemoveModal(root))
                pending_.emplace_back("UI\\SetGlobalShadow", static_cast<intptr_t>(duration) * 256);
        }
        style = style_;
        // No frame is needed here: a hide has frozen the scene before the constructor returns.
        if (duration <= 0) Finish();
    }
    if (!UILock().HeldByCurrentThread()) SendPendingSignals();
}

TShowWindowEffect::~TShowWindowEffect() {
    // Without a painter the picture goes back through the global texture manager instead.
    if (picture) {
        TDXPainter8* p = UIPainter();
        if (TDxTextureMan* manager = p ? p->textureManager : TextureManager())
            manager->FreeImage(picture);
    }
    ConsoleWrite("WndEffDone(" + rootName_ + ")");
}

// Swapping the list out under the lock means each signal is sent once, and that a second call
// finds nothing to send.
void TShowWindowEffect::SendPendingSignals() {
    std::vector<std::pair<std::string, intptr_t>> signals;
    {
        TUILock lock;
        signals.swap(pending_);
    }
    for (const auto& [name, tag] : signals)
        Signal(name, tag);
}

// 1 is fully shown, 0 fully hidden. A hide of 400 ms at elapsed 100 gives 0.75; with no duration
// the end state counts as reached.
double TShowWindowEffect::Visibility() const {
    const double p =
        duration > 0 ? std::clamp(static_cast<double>(elapsed) / duration, 0.0, 1.0) : 1.0;
    return mode == HideWindow ? 1.0 - p : p;
}

// A superseded hide must not freeze the scene, because the effect that took over may be showing it
// again.
void TShowWindowEffect::Finish() {
    TUILock lock;
    if (!Superseded() && mode == HideWindow && uiScene_.status != SceneFrozen)
        uiScene_.SetStatus(SceneFrozen);
    done = true;
}

void TShowWindowEffect::MakePicture(TDXPainter8& p) {
    Signal("UI\\onEffect\\" + std::string(ShowModeName(mode)) + "\\" + uiScene_.name, 0);
    TUIControl* root = uiScene_.Root();
    // Set before anything can fail, so the signal and the allocation are not repeated on the next
    // frame.
    prepared = true;
    if (!root) {
        skip = true;
        return;
    }
    savedX = root->x;
    savedY = root->y;
    width = root->width;
    height = root->height;
    if (skip) return;
    try {
        picture = p.textureManager->AllocImage(width, height, 0, 0, RenderTargetFormat(true),
                                               ReqRenderTarget, "WndEffect");
    } catch (const std::exception& e) {
        LogLine("ERROR: eff allocation - " + ExceptionMessage(e));
        // DrawScene tests skip right after this call, so the effect finishes in the same frame.
        skip = true;
        duration = 1;
    }
}

void TShowWindowEffect::Capture(TDXPainter8& p) {
    TUIControl* root = uiScene_.Root();
    if (!root) {
        skip = true;
        return;
    }
    // The window stands where the screen has it now (it may have been moved
    // since the effect began); it is drawn into the picture at the origin.
    savedX = root->x;
    savedY = root->y;
    root->x = root->y = 0;
    TUIState& ui = UI();
    TUIControl* under = ui.underMouse;
    try {
        // Kept outside the inner try, since EndPaint is owed only after BeginPaint has succeeded.
        p.BeginPaint(picture);
        try {
            p.Clear(0, -1, -1);
            uiScene_.Process();
            // Processing hit-tested the window at the origin; hover stays as the screen has it.
            ui.underMouse = under && !under->Released() ? under : nullptr;
            SetEffectCapture(true);
            uiScene_.Render();
        } catch (...) {
            // Capture mode has to be switched off on this path too, or later drawing would still
            // run in it.
            SetEffectCapture(false);
            p.EndPaint();
            throw;
        }
        SetEffectCapture(false);
        p.EndPaint();
    } catch (const std::exception& e) {
        LogLineAlways("WndEff error: " + ExceptionMessage(e));
        skip = true;
    }
    // The root may have been released while the scene was processed or drawn, and is then left
    // alone.
    if (!root->Released()) {
        root->x = savedX;
        root->y = savedY;
        root->globalRect = GetRect(root);
    }
}

// g runs from 0 (hidden) to 255 (shown); a hide passes falling values, so each style plays
// backwards.
void TShowWindowEffect::DrawStyle(TDXPainter8& p, int g) {
    const int32_t w = width, h = height, x = savedX, y = savedY;
    const int32_t cx = x + w / 2, cy = y + h / 2;
    auto scaled = [&](double x1, double y1, double x2, double y2, TColor c) {
        p.DrawScaled(static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2),
                     static_cast<float>(y2), picture, c);
    };
    switch (style) {
        case EffectFade:
            p.DrawImage(x, y, picture, Faded(g));
            return;
        case EffectOpenFromLine: {
            // The width opens before the height. For a 400 by 204 window, g = 0 gives no width and
            // hh = 2; g = 128 gives hw = 168 but hh only 18.
            const double u = g * std::numbers::pi / 512;
            const auto hw = Round(std::sqrt(std::sin(u)) * w / 2);
            const auto hh = Round((1 - std::sqrt(std::cos(u))) * (h - 4) / 2) + 2;
            scaled(cx - hw, cy - hh, cx + hw, cy + hh, Faded(std::min(g, 255)));
            return;
        }
        case EffectFlash: {
            // t is the distance from fully shown. At t = 0 the picture has its own size, as exp(2)
            // is about 7.4 and the 7 cancels it. At t = 128 a 400 by 200 window has hw = 255 and
            // hh = 16: wide, flat and brighter. Alpha starts to fall once t passes 125.
            const int t = 255 - g;
            const TColor c =
                ColorSub(ColorAdd(0xFF808080, static_cast<TColor>(Round(0.9 * t)) * 0x010101),
                         static_cast<TColor>(Clamp(2 * t - 250, 0, 255)) << 24);
            const auto hh = Round(std::exp(-t / 70.0) * h / 2);
            const auto hw = Round(std::exp(t / 60.0 + 2) + w / 2.0 - 7);
            scaled(cx - hw, cy - hh, cx + hw, cy + hh, c);
            return;
        }
        default:
            break;
    }
    // A style outside the known range draws nothing, but the effect still runs its time and
    // finishes.
    if (style < EffectRise || style > EffectFromRightSoft) return;
    // Opacity runs ahead of the movement and is full from g = 213 on.
    const TColor c = Faded(static_cast<int>(Clamp<int64_t>(Round(1.2 * g), 0, 255)));
    const double e = CubicEase(g / 256.0, 0, 0, 1, 0, 0.7);
    // A parabola in pixels: -64 at g = 0, 0 at 64, a peak of 36 at 160 and about 1 at 255. The
    // window thus starts on one side of its place, overshoots and settles; the soft styles use a
    // third of it.
    const double swing = 36 - (g - 160.0) * (g - 160.0) / 256;
    const auto o = Round(style <= EffectFromRight ? swing : swing / 3);
    switch (style) {
        case EffectRise:
        case EffectRiseSoft: {
            // The bottom edge follows the swing while the top grows away from it, m pixels up; the
            // other directions do the same from their own edge.
            const auto m = Round(e * h);
            scaled(x, y + h - m - o, x + w, y + h - o, c);
            break;
        }
        case EffectDrop:
        case EffectDropSoft: {
            const auto m = Round(e * h);
            scaled(x, y + o, x + w, y + o + m, c);
            break;
        }
        case EffectFromLeft:
        case EffectFromLeftSoft: {
            const auto l = Round(e * w);
            scaled(x + o, y, x + o + l, y + h, c);
            break;
        }
        default: {
            const auto l = Round(e * w);
            scaled(x + w - o - l, y, x + w - o, y + h, c);
            break;
        }
    }
}

void TShowWindowEffect::DrawScene() {
    TUILock lock;
    if (Superseded()) return DrawReplacement();
    TDXPainter8* p = UIPainter();
    if (!p) return Finish();
    if (!prepared) MakePicture(*p);
    if (skip) return Finish();
    Capture(*p);
    // Nothing was captured, so this frame draws nothing and the next call finishes.
    if (skip) return;
    // 256 is reached only past the end: with 400 ms, elapsed 400 still gives 255 and 401 rounds to
    // 256. The closing frame is then drawn at 255.
    int g = duration > 0 ? static_cast<int>(Round(elapsed * 255.0 / duration)) : 256;
    g = std::max(g, 0);
    if (g > 255) {
        Finish();
        g = 255;
    }
    if (mode == HideWindow) g = 255 - g;
    if (savedShadow != 0) uiScene_.shadowColor = Blend(savedShadow, savedShadow & 0x00FFFFFF, g);
    try {
        TScreenPaint screen(*p);
        DrawStyle(*p, g);
    } catch (const std::exception& e) {
        // A failed draw costs only this frame; skip stays false and the effect runs on to its end.
        LogLineAlways("WndEff error: " + ExceptionMessage(e));
    }
}

std::shared_ptr<TShowWindowEffect> StartShowWindowEffect(TUIScene& scene, int32_t style,
                                                         uint8_t mode, int32_t duration) {
    std::shared_ptr<TShowWindowEffect> effect;
    {
        // Building and installing share one lock, so no other holder of it sees the scene between
        // the two. The constructor must come first, as it looks up the effect that SetEffect
        // replaces.
        TUILock lock;
        effect = std::make_shared<TShowWindowEffect>(scene, style, mode, duration);
        scene.SetEffect(effect);
    }
    effect->SendPendingSignals();
    return effect;
}

}  // namespace orv
