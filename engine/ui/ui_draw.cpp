#include "engine/ui/ui_draw.h"

#include <atomic>
#include <thread>
#include <vector>

#include "engine/core/exceptions.h"
#include "engine/core/log.h"
#include "engine/render/dx_common.h"
#include "engine/render/dx_painter.h"
#include "engine/ui/control.h"
#include "engine/ui/control_tree.h"
#include "engine/ui/default_style.h"
#include "engine/ui/style_table.h"

namespace orv {
namespace {

std::atomic<TDXPainter8*> uiPainter{nullptr};
std::atomic<bool> effectCapture{false};

// Puts the painter's stacks back to where they stood when the guard was made:
// open paints ended, clip rectangles and write masks popped, the clip
// rectangle, blend mode and bright-text flag restored. A routine that threw
// half-way, or forgot a RestoreClipping or ResetMask, thus costs nothing to
// the controls drawn after it.
class TPainterState {
public:
    explicit TPainterState(TDXPainter8& p)
        : p_(p),
          paint_(p.paintDepth),
          clip_(p.clipCount),
          mask_(p.maskDepth),
          clipRect_(p.clipRect),
          writeMask_(p.writeMask),
          blend_(p.blendMode),
          bright_(p.brightText) {}
    ~TPainterState() {
        try {
            Restore();
        } catch (const std::exception& e) {
            LogLineAlways("UI drawing: painter state not restored - " + ExceptionMessage(e));
        }
    }
    TPainterState(const TPainterState&) = delete;
    TPainterState& operator=(const TPainterState&) = delete;

    void Restore() {
        while (p_.paintDepth > paint_)
            p_.EndPaint();
        while (p_.clipCount > clip_)
            p_.RestoreClipping();
        // Popped too far (a RestoreClipping without its SetClipping): the entries
        // below were not overwritten, so the depth can simply be set back.
        if (p_.clipCount < clip_) p_.clipCount = static_cast<uint8_t>(clip_);
        p_.clipRect = clipRect_;
        while (p_.maskDepth > mask_)
            p_.ResetMask();
        while (p_.maskDepth < mask_) {
            p_.SetMask((writeMask_ & 7) != 0, (writeMask_ & 8) != 0);
        }
        if (p_.blendMode != blend_) p_.SetMode(blend_);
        p_.brightText = bright_;
    }

private:
    TDXPainter8& p_;
    int paint_, clip_, mask_;
    TRect clipRect_;
    int writeMask_;
    uint8_t blend_;
    bool bright_;
};

void DrawTree(TDXPainter8& p, TUIControl& c) {
    if (!c.visible || c.width <= 0 || c.height <= 0) return;
    c.globalRect = GetRect(&c);
    TPainterState outer(p);
    // Children of an opaque or shaped parent leave the target's alpha alone.
    // Nested protection is one mask: the stack stays shallow in deep trees.
    const TUIControl* parent = c.Parent();
    if (parent && parent->transpMode != TranspTransparent && p.writeMask != 7)
        p.SetMask(true, false);
    {
        TPainterState own(p);
        try {
            const TStyleRoutine* routine = StyleRoutine(c.style);
            if (!routine && c.style == 0)
                DefaultStyle(c);
            else if (routine)
                (*routine)(c);
        } catch (const std::exception& e) {
            LogLineAlways("Error drawing control " + c.name + " - " + ExceptionMessage(e));
            std::this_thread::yield();
        }
    }
    if (!c.Children().empty()) {
        TPainterState clip(p);
        const TRect& g = c.globalRect;
        p.SetClipping({g.left + c.clientLeft, g.top + c.clientTop, g.right - c.clientRight,
                       g.bottom - c.clientBottom});
        c.SortChildrenByOrder();
        // A copy: a routine may free controls (they leave the tree at once).
        const std::vector<TUIControl*> children = c.Children();
        for (TUIControl* child : children) {
            if (!child->Released()) DrawTree(p, *child);
        }
    }
}

}  // namespace

TDXPainter8* UIPainter() {
    if (TDXPainter8* own = uiPainter.load()) return own;
    return dynamic_cast<TDXPainter8*>(Painter());
}

void SetUIPainter(TDXPainter8* painter) {
    uiPainter.store(painter);
}

void DrawControl(TUIControl& control) {
    if (TDXPainter8* p = UIPainter()) DrawTree(*p, control);
}

bool EffectCapture() {
    return effectCapture.load();
}

void SetEffectCapture(bool on) {
    effectCapture.store(on);
}

TScreenPaint::TScreenPaint(TDXPainter8& painter) : painter_(painter) {
    if (painter_.paintDepth > 0 && !painter_.curTarget) return;
    painter_.BeginPaint(nullptr);
    opened_ = true;
}

TScreenPaint::~TScreenPaint() {
    if (opened_) painter_.EndPaint();
}

uint8_t RenderTargetFormat(bool withAlpha) {
    const TDXCommon* layer = GraphicsLayer();
    if (!layer) return 0;
    return withAlpha ? layer->Chosen().alphaNormal : layer->Chosen().high;
}

}  // namespace orv
