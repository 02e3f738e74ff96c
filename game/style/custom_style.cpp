/*
 * Draws buttons, edit boxes, vertical scroll bars and skinned window backgrounds from pictures and
 * script-set style groups. InitCustomStyle loads the scroll-bar pictures, then registers the
 * drawing routine and a script object whose Set writes into the shared groups. For a control to be
 * drawn, CustomStyleRoutine looks up its group, sets the painter's mask and calls the drawer for
 * its type. Groups and scroll pictures sit in one state object under the UI lock, while a button's
 * fade level is kept on the button itself between frames.
 */
#include "game/style/custom_style.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <typeinfo>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/exceptions.h"
#include "engine/core/log.h"
#include "engine/core/math_utils.h"
#include "engine/render/dx_common.h"
#include "engine/render/dx_painter.h"
#include "engine/render/image_loader.h"
#include "engine/render/large_image.h"
#include "engine/script/dictionary.h"
#include "engine/script/variables.h"
#include "engine/ui/button.h"
#include "engine/ui/control_tree.h"
#include "engine/ui/default_style.h"
#include "engine/ui/edit_box.h"
#include "engine/ui/label.h"
#include "engine/ui/scroll_bar.h"
#include "engine/ui/style_table.h"
#include "engine/ui/ui_draw.h"
#include "engine/ui/ui_lock.h"
#include "engine/ui/ui_state.h"
#include "engine/ui/window.h"
#include "game/style/style_groups.h"

namespace orv {
namespace {

// Guarded by UILock().
struct TCustomStyleState {
    TStyleGroups groups;
    // These three stay null when loading fails; DrawScrollBar then leaves out just that part of
    // the thumb.
    TDxManagedTexture* scrollTexture = nullptr;
    TDxManagedTexture* scrollTop = nullptr;
    TDxManagedTexture* scrollBottom = nullptr;
    bool objectRegistered = false;
};

// Allocated once and not deleted, so no destructor runs at program exit. The pictures are released
// by DoneCustomStyle, which has to run while the texture manager still exists.
TCustomStyleState& State() {
    static auto* state = new TCustomStyleState;
    return *state;
}

// The script object "CustomStyle": the set operation reaches the groups.
class TCustomStyleCls : public TPublishedClass {
public:
    // Reading a property gives an empty string whatever its name; the object is there for setting.
    std::string Get(const std::string&, const std::string&) override { return ""; }
    // The object name is ignored. The returned text is the groups' error message, empty when the
    // value was accepted.
    std::string Set(const std::string&, const std::string& property,
                    const std::string& value) override {
        return CustomStyleGroups().Set(property, value);
    }
};

// A picture that cannot be loaded is logged and returned as null, so a missing file does not stop
// start-up.
TDxManagedTexture* LoadScrollPicture(const std::string& folder, const std::string& name) {
    TDxTextureMan* manager = TextureManager();
    if (!manager) return nullptr;
    try {
        // Uses the alpha format the graphics layer has chosen, or FmtA8R8G8B8 when there is no
        // layer or its choice is 0.
        const TDXCommon* layer = GraphicsLayer();
        const uint8_t format =
            layer && layer->Chosen().trueColorAlpha ? layer->Chosen().trueColorAlpha : FmtA8R8G8B8;
        return LoadImageFromFile(*manager, folder + name, 512, 512, false, format);
    } catch (const std::exception& e) {
        LogLineAlways("CustomStyle: " + ExceptionMessage(e));
        return nullptr;
    }
}

// Takes the pointer by reference and nulls it, so a second call does nothing. Without a texture
// manager the pointer is simply dropped.
void FreePicture(TDxManagedTexture*& picture) {
    if (!picture) return;
    if (TDxTextureMan* manager = TextureManager()) manager->FreeImage(picture);
    picture = nullptr;
}

// A control's edges in screen coordinates with R and B inclusive: a rectangle from 100 to 200
// gives L = 100 and R = 199. W and H come from the control's own size, not from the rectangle.
struct TBox {
    int L, T, R, B, W, H;
    explicit TBox(const TUIControl& c)
        : L(c.globalRect.left),
          T(c.globalRect.top),
          R(c.globalRect.right - 1),
          B(c.globalRect.bottom - 1),
          W(c.width),
          H(c.height) {}
};

void DrawSkinnedWindow(TDXPainter8& p, TUISkinnedWindow& window) {
    if (window.backImage.Empty()) return;
    const TBox b(window);
    // The mode is painter state that outlives this call, so a switch to ModeMove has to be
    // followed by ModeAlpha after the picture. Both tests use the one stored answer, which keeps
    // the pair matched.
    const bool capture = EffectCapture();
    if (capture) p.SetMode(ModeMove);
    if (window.backImage.large)
        window.backImage.large->Draw(p, b.L, b.T, window.color);
    else
        p.DrawImage(b.L, b.T, window.backImage.texture, window.color);
    if (capture) p.SetMode(ModeAlpha);
}

// Paints the track as a gradient, then the thumb body, then its two end caps on top. Horizontal
// bars are left undrawn, and a disabled bar or one lower than 16 pixels gets the track alone.
void DrawScrollBar(TDXPainter8& p, TUIScrollBar& bar) {
    if (bar.horizontal) return;
    const TBox b(bar);
    const TColor c = Blend(bar.color, 0x40101010, 96);
    p.FillGradrect(b.L, b.T, b.R, b.B, ColorSub(c, 0x202020), ColorAdd(c, 0x202020), false);
    if (!IsEnabledChain(&bar) || b.H < 16) return;
    // Written to the control before Thumb() is called, and it stays set on the control afterwards.
    bar.minThumb = 16;
    const TUIScrollBar::TThumb thumb = bar.Thumb();
    if (!thumb.exists) return;
    // The thumb is cut to the bar, and one spanning 15 pixels or less is not drawn. At the
    // smallest drawn span, 16, the two 10-pixel caps overlap by 4 pixels.
    const int f = std::max(thumb.first, 0);
    const int e = std::min(thumb.last, b.H - 1);
    if (e - f <= 15) return;
    TColor t = Blend(bar.color, 0xFF909090, 128);
    if (bar.thumbUnderMouse && UI().hookedControl != &bar) t = ColorAdd(t, 0x101010);
    const TCustomStyleState& s = State();
    if (s.scrollTexture) {
        // Picks how much of the texture's height the thumb shows, centred on 0.5. A span of 40
        // gives 20 + 320 = 340, so k = 0.34 and rows 0.16 to 0.84 are used. The square root makes
        // short thumbs show slightly more texture per pixel than long ones.
        const double w = Round(std::sqrt((e - f) * 10.0)) + 8.0 * (e - f);
        const auto k = static_cast<float>(w / 1000);
        p.TexturedRect(b.L, b.T + f, b.R, b.T + e, s.scrollTexture, 0.02f, 0.5f - k, 0.98f,
                       0.5f - k, 0.98f, 0.5f + k, t);
    }
    // The caps are one step lighter than the body, on top of the hover step if that was applied.
    // The top cap is drawn last and covers the bottom one where they overlap.
    t = ColorAdd(t, 0x101010);
    const auto L = static_cast<float>(b.L), R = static_cast<float>(b.R);
    if (s.scrollBottom)
        p.DrawScaled(L, static_cast<float>(b.T + e - 10), R, static_cast<float>(b.T + e),
                     s.scrollBottom, t);
    if (s.scrollTop)
        p.DrawScaled(L, static_cast<float>(b.T + f), R, static_cast<float>(b.T + f + 10),
                     s.scrollTop, t);
}

// Draws the group's picture behind the box and leaves the text to the default style. With no group
// (g null) just the text part runs.
void DrawEditBox(TDXPainter8& p, TUIEditBox& box, const TButtonStyle* g) {
    if (g) {
        TDxManagedTexture* image = CustomStyleGroups().Picture(g->image);
        // A group whose image number is 0 is a set-up error and raises. A number whose picture
        // failed to load is not: the box is then drawn without a background.
        if (g->image == 0) throw EError("InpBox style has no image");
        const TBox b(box);
        if (image) p.DrawImage(b.L - g->offsetX, b.T - g->offsetY, image, 0xFF808080);
    }
    // The default style draws the text without its own frame and background.
    struct TKeep {
        TUIEditBox& box;
        bool noBorder;
        TColor backgnd;
        // Runs on return and also when DefaultStyle throws, so the box gets its own border and
        // background settings back. The copies must be taken before the two assignments below.
        ~TKeep() {
            box.noBorder = noBorder;
            box.backgnd = backgnd;
        }
    } keep{box, box.noBorder, box.backgnd};
    box.noBorder = true;
    box.backgnd = 0;
    DefaultStyle(box);
}

// The hover level: up while the enabled button is under the mouse, down otherwise.
int HoverLevel(TUIButton& button, const TButtonStyle& g, bool enabled) {
    // The level left by the previous drawing is the starting point, so a fade that is reversed
    // halfway goes back from where it stood. A disabled button drops to 0 at once.
    int h = button.styleState;
    const int o = g.opacity;
    if (!enabled) {
        h = 0;
    } else if (UI().underMouse == &button) {
        // One step per drawing: opacity 200 and timeUp 400 give 200 * 20 / 400 = 10, so the full
        // level takes 20 drawings. A time of 0 or less jumps straight to the end value.
        h = g.timeUp > 0
                ? h + static_cast<int>(Round(static_cast<double>(o) * HoverStepMs / g.timeUp))
                : o;
        h = std::min(h, o);
    } else {
        h = g.timeDown > 0
                ? h - static_cast<int>(Round(static_cast<double>(o) * HoverStepMs / g.timeDown))
                : 0;
        h = std::max(h, 0);
    }
    button.styleState = h;
    return h;
}

// Splits at "~" after translation, so the translated text decides the line breaks. The result has
// at least one element: "" gives one empty line, and "A~" gives "A" and an empty line.
std::vector<std::string> CaptionLines(const std::string& caption) {
    const std::string text = TranslateText(caption);
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find('~', start);
        lines.push_back(
            text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return lines;
        start = at + 1;
    }
}

// x is the same anchor the text was drawn with, so the left end is worked out from the alignment:
// x = 100 and width 40, centred, run from 80 to 120. The line sits at 0.96 of the font height, 24
// pixels down for a height of 25.
void Underline(TDXPainter8& p, int x, int y, int fh, int width, uint8_t align, TColor color) {
    int x1 = x;
    if (align == AlignCenter)
        x1 = x - width / 2;
    else if (align == AlignRight)
        x1 = x - width;
    const auto yy = static_cast<float>(y + Round(0.96 * fh));
    p.DrawLine(static_cast<float>(x1), yy, static_cast<float>(x1 + width), yy, color);
}

void DrawCaption(TDXPainter8& p, TUIButton& button, const TButtonStyle& g, TColor colour,
                 TColor shadow) {
    const TBox b(button);
    const std::vector<std::string> lines = CaptionLines(button.caption);
    const int count = static_cast<int>(lines.size());
    // Clipping and brightText are painter settings shared with later drawing; both are undone at
    // the end, so an early return added here would have to undo them too.
    p.SetClipping({b.L + 4, b.T + 2, b.R - 4, b.B - 2});
    p.SetFont(button.font);
    p.brightText = true;
    const int fh = p.FontHeight();
    int x, y;
    uint8_t align = AlignLeft;
    if (button.btnStyle == BtnItem) {
        x = b.L + g.textOffsetX + 24;
        y = b.T + g.textOffsetY;
    } else {
        const int d = button.pressed ? 1 : 0;
        // Centres the whole block of lines: height 40 with two lines of 15 starts 5 pixels down. d
        // moves the caption one pixel right and down while the button is pressed.
        y = b.T + g.textOffsetY + (b.H - fh * count) / 2 + d;
        if (g.alignment == CaptionLeft) {
            // The anchor depends on the alignment: for a width of 120 it is 20 for left, 105 for
            // right and 60 for centre, before the group's text offset.
            x = b.L + g.textOffsetX + b.W / 6 + d;
        } else if (g.alignment == CaptionRight) {
            x = b.L + g.textOffsetX + b.W * 7 / 8 + d;
            align = AlignRight;
        } else {
            x = b.L + g.textOffsetX + b.W / 2 + d;
            align = AlignCenter;
        }
    }
    // A glowing caption is drawn without shadow or underline. Glow 30 gives blur 3.0 and spread 1;
    // the spread is an integer division, so values below 20 give 0. A glowBoost of 0 leaves the
    // slot's present boost alone.
    if (g.glow != 0) {
        TTextEffect& glow = p.textEffects[0];
        glow.enabled = true;
        glow.blur = static_cast<float>(g.glow) / 10;
        glow.spreadX = glow.spreadY = g.glow / 20;
        glow.color = g.glowColor;
        if (g.glowBoost != 0) glow.boost = static_cast<float>(g.glowBoost) / 10;
        p.textEffects[1].enabled = false;
        for (int i = 0; i < count; ++i)
            p.TextOutEx(x, y + i * fh, colour, lines[static_cast<size_t>(i)], align, 0);
    } else {
        const TColor underline = ColorMult(colour, 0x80FFFFFF);
        for (int i = 0; i < count; ++i) {
            const std::string& line = lines[static_cast<size_t>(i)];
            const int width = g.underline ? p.TextWidth(line, 0) : 0;
            if (shadow != 0) {
                // The shadow distance grows with the font: 1 pixel for heights up to 21, 2 from 22
                // to 33.
                const int d = (fh - 10) / 12 + 1;
                p.TextOut(x + d, y + d, shadow, line, align, 0);
                if (g.underline) Underline(p, x + d, y + d, fh, width, align, shadow);
            }
            p.TextOut(x, y, colour, line, align, 0);
            if (g.underline) Underline(p, x, y, fh, width, align, underline);
            y += fh;
            if (i == 0) x += 1;
        }
    }
    p.brightText = false;
    p.RestoreClipping();
}

void DrawButton(TDXPainter8& p, TUIButton& button, const TButtonStyle& g) {
    const TStyleGroups& groups = CustomStyleGroups();
    const bool enabled = IsEnabledChain(&button);
    const bool pressed = button.pressed;
    const bool focused = UI().focusedControl == &button;
    // Called once per drawing, whatever is shown below, because the call itself advances the fade.
    const int h = HoverLevel(button, g, enabled);
    const TBox b(button);
    const int px = b.L - g.offsetX, py = b.T - g.offsetY;
    // Picture numbers that are 0 or whose image failed to load draw nothing.
    auto draw = [&](int picture, TColor colour) {
        if (TDxManagedTexture* image = groups.Picture(picture)) p.DrawImage(px, py, image, colour);
    };
    // With fading, the normal picture stays underneath while the hover picture is laid over it.
    // Without fading, a raised hover level leaves the normal picture out. It also gives way to a
    // disabled or pressed picture if the group has one.
    const bool fading = g.timeUp != 0 || g.timeDown != 0;
    if ((enabled || g.imageDisabled == 0) && g.image != 0 && (h <= 0 || !enabled || fading) &&
        (!pressed || g.imageDown == 0)) {
        draw(g.image, pressed ? g.imageColorDown : Blend(g.imageColorOver, g.imageColor, h));
    }
    if (!enabled && g.imageDisabled != 0) draw(g.imageDisabled, g.imageColor);
    if (pressed && g.imageDown != 0) draw(g.imageDown, g.imageColorDown);
    if (button.isDefault && g.imageDefault != 0) draw(g.imageDefault, g.imageColor);
    if (focused && g.imageFocused != 0) draw(g.imageFocused, g.imageColor);
    if (enabled && h > 0 && !pressed && g.imageOver != 0) {
        // The hover level becomes the alpha byte: h = 128 gives 0x80808080. The limit of 255 keeps
        // an opacity above that from overflowing the byte.
        draw(g.imageOver,
             fading ? static_cast<TColor>(std::min(h, 255)) << 24 | 0x808080 : g.imageColorOver);
    }
    // Later steps override earlier ones: group or button colour, focused, disabled, hover blend,
    // pressed. In the tests against 0, a colour of 0 means "not set". A disabled button has h = 0,
    // so its colour is not blended.
    TColor colour = g.color != 0 ? g.color : button.color;
    TColor shadow = g.shadow;
    if (focused && !pressed && g.colorFocused != 0) colour = g.colorFocused;
    if (!enabled) {
        if (g.colorDisabled != 0) colour = g.colorDisabled;
        if (g.shadowDisabled != 0) shadow = g.shadowDisabled;
    }
    if (h > 0) colour = Blend(g.colorOver, colour, h);
    if (pressed && g.colorDown != 0) colour = g.colorDown;
    if (!button.caption.empty()) DrawCaption(p, button, g, colour, shadow);
}

}  // namespace

TStyleGroups& CustomStyleGroups() {
    return State().groups;
}

void CustomStyleRoutine(TUIControl& control) {
    TDXPainter8* painter = UIPainter();
    if (!painter) return;
    TDXPainter8& p = *painter;
    // The cast also accepts classes derived from the skinned window, while the typeid tests below
    // accept the exact class alone; a subclass of the button, edit box or scroll bar is not drawn
    // by them.
    if (auto* window = dynamic_cast<TUISkinnedWindow*>(&control)) DrawSkinnedWindow(p, *window);
    if (typeid(control) == typeid(TUIScrollBar))
        DrawScrollBar(p, static_cast<TUIScrollBar&>(control));
    TStyleGroups& groups = CustomStyleGroups();
    const int number = groups.GroupOf(control);
    // Null when no group fits: a button is then not drawn here, while an edit box still gets its
    // text. The pointer goes into the groups' storage, so no group may be added while it is in
    // use.
    const TButtonStyle* g = number > 0 ? &groups.Group(number) : nullptr;
    if (g && g->alphaMode == AlphaSkip) p.SetMask(true, false);
    if (g && g->alphaMode == AlphaWrite) p.SetMask(true, true);
    if (typeid(control) == typeid(TUIEditBox))
        return DrawEditBox(p, static_cast<TUIEditBox&>(control), g);
    if (typeid(control) == typeid(TUIButton) && g)
        DrawButton(p, static_cast<TUIButton&>(control), *g);
}

void InitCustomStyle(const std::string& folder, int number) {
    std::string f = folder;
    if (!f.empty() && f.back() != '\\' && f.back() != '/') f += '\\';
    {
        // Covers the state change alone and is released before the two registrations. The old
        // scroll pictures are freed first, so a second call with another folder replaces them.
        TUILock lock;
        TCustomStyleState& s = State();
        s.groups.SetFolder(f);
        FreePicture(s.scrollTexture);
        FreePicture(s.scrollTop);
        FreePicture(s.scrollBottom);
        s.scrollTexture = LoadScrollPicture(f, "scrolltex");
        s.scrollTop = LoadScrollPicture(f, "scroll_top");
        s.scrollBottom = LoadScrollPicture(f, "scroll_bottom");
        s.objectRegistered = true;
    }
    RegisterStyle(number, CustomStyleRoutine);
    RegisterObjectClass("CustomStyle", std::make_shared<TCustomStyleCls>());
}

void DoneCustomStyle() {
    // The script object goes first, so scripts can no longer reach the groups by that name while
    // they are being emptied.
    UnregisterVariable("CustomStyle");
    TUILock lock;
    TCustomStyleState& s = State();
    // Clear takes the UI lock again while it is already held here, so the lock has to be
    // re-entrant.
    s.groups.Clear();
    FreePicture(s.scrollTexture);
    FreePicture(s.scrollTop);
    FreePicture(s.scrollBottom);
    s.objectRegistered = false;
}

}  // namespace orv
