/*
 * Fades a new screen in over the old one. The constructor activates the new scene and puts it on
 * top, the first DrawScene only calls Prepare, and later ones render the scene into the picture
 * and draw it with rising alpha. However the effect ends, by time, failure or replacement, it goes
 * through Complete, which settles both scenes.
 */
#include "engine/ui/transition_effect.h"

#include "engine/core/exceptions.h"
#include "engine/core/log.h"
#include "engine/core/math_utils.h"
#include "engine/render/dx_painter.h"
#include "engine/ui/control.h"
#include "engine/ui/control_tree.h"
#include "engine/ui/ui_draw.h"
#include "engine/ui/ui_lock.h"
#include "engine/ui/ui_scene.h"
#include "engine/ui/ui_state.h"

namespace orv {

TTransitionEffect::TTransitionEffect(TUIScene& scene, int32_t duration_, TUIScene& from)
    : TUISceneEffect(scene, duration_), fromScene(from), uiScene_(scene) {
    TUILock lock;
    if (std::shared_ptr<TSceneEffect> old = RunningEffect(scene)) {
        LogLineAlways("Scene already has an effect!");
        if (auto* ours = dynamic_cast<TUISceneEffect*>(old.get()); ours && !ours->Superseded())
            ours->Supersede();
    }
    scene.SetStatus(SceneActive);
    // The new scene is drawn above the old one (equal orders would leave that to the host's list).
    if (fromScene.zOrder > scene.zOrder) {
        // The orders are swapped: old 7 and new 3 become old 3 and new 7. Equal orders of 5 leave
        // the new scene at 6.
        const int32_t z = fromScene.zOrder;
        fromScene.zOrder = scene.zOrder.load();
        scene.zOrder = z;
    } else if (fromScene.zOrder == scene.zOrder) {
        scene.zOrder = fromScene.zOrder + 1;
    }
    skip = LegacyAdapter() || RenderTargetFormat(false) == 0;
}

TTransitionEffect::~TTransitionEffect() {
    if (!picture) return;
    TDXPainter8* p = UIPainter();
    if (TDxTextureMan* manager = p ? p->textureManager : TextureManager())
        manager->FreeImage(picture);
}

void TTransitionEffect::Complete() {
    TUILock lock;
    fromScene.SetStatus(SceneFrozen);
    if (TUIControl* root = uiScene_.Root()) root->enabled = true;
}

// A replaced fade never reaches its own last frame, so without this its old scene would stay
// unfrozen.
void TTransitionEffect::Supersede() {
    TUISceneEffect::Supersede();
    Complete();
}

// The old screen loses focus and input before the first faded frame. If the picture can't be made,
// skip lets the next DrawScene complete the switch without a fade.
void TTransitionEffect::Prepare() {
    TUILock lock;
    TUIControl* oldRoot = fromScene.Root();
    if (UI().focusedControl && oldRoot && GetRoot(UI().focusedControl) == oldRoot)
        SetFocusedControl(nullptr);
    if (oldRoot) oldRoot->enabled = false;
    prepared = true;
    TDXPainter8* p = UIPainter();
    try {
        if (!p) throw EError("no painter");
        const TRect& screen = p->screenRect;
        picture = p->textureManager->AllocImage(screen.Width(), screen.Height(), 0, 0,
                                                RenderTargetFormat(false), ReqRenderTarget,
                                                "TransEffect");
    } catch (const std::exception& e) {
        LogLine("ERROR: eff allocation - " + ExceptionMessage(e));
        skip = true;
        duration = 1;
    }
}

void TTransitionEffect::DrawScene() {
    TUILock lock;
    if (Superseded()) return DrawReplacement();
    TDXPainter8* p = UIPainter();
    if (skip || !p) {
        done = true;
        Complete();
        return;
    }
    if (!prepared) return Prepare();
    try {
        p->BeginPaint(picture);
        try {
            uiScene_.Render();
        } catch (...) {
            p->EndPaint();
            throw;
        }
        p->EndPaint();
        // 256 comes only after the full time: at 400 ms, elapsed 401 gives 255.6, rounded to 256.
        // A duration of 0 completes on the first faded frame.
        int64_t a = duration > 0 ? Round(elapsed * 255.0 / duration) : 256;
        if (a >= 256) {
            done = true;
            Complete();
            a = 255;
        }
        TScreenPaint screen(*p);
        p->DrawImage(0, 0, picture, static_cast<TColor>(a < 0 ? 0 : a) << 24 | 0x808080);
    } catch (const std::exception& e) {
        LogLineAlways("TransEff error: " + ExceptionMessage(e));
        // The next DrawScene sees skip and completes the switch.
        skip = true;
    }
    lastElapsed = elapsed;
}

std::shared_ptr<TTransitionEffect> StartTransition(TUIScene& scene, int32_t duration,
                                                   TUIScene& fromScene) {
    // The lock spans both steps, because the constructor has to find the running effect before
    // SetEffect replaces it.
    TUILock lock;
    auto effect = std::make_shared<TTransitionEffect>(scene, duration, fromScene);
    scene.SetEffect(effect);
    return effect;
}

}  // namespace orv
