/*
 * Draws one control in the default look: DefaultStyle picks a routine by the control's class, and
 * that routine paints with the shared painter from the control's last computed screen rectangle.
 * Drawing also changes state: hints are measured, placed and faded here, and edit boxes get their
 * caret and scroll settled here, since both need font widths. The hint picture is kept between
 * frames, so a hint is painted once and then only blended. SetClipping and RestoreClipping are
 * paired within each routine.
 */
#include "engine/ui/default_style.h"

#include <algorithm>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/color.h"
#include "engine/core/math_utils.h"
#include "engine/render/dx_painter.h"
#include "engine/render/image_manager.h"
#include "engine/ui/button.h"
#include "engine/ui/control_tree.h"
#include "engine/ui/edit_box.h"
#include "engine/ui/hint.h"
#include "engine/ui/label.h"
#include "engine/ui/scroll_bar.h"
#include "engine/ui/style_table.h"
#include "engine/ui/ui_draw.h"
#include "engine/ui/ui_state.h"
#include "engine/ui/window.h"

namespace orv {
namespace {

// The one hint picture, "UI_HintImage". Guarded by UILock(); made and freed on the frame thread.
TDxManagedTexture* hintPicture = nullptr;

// The control's rectangle in the notation of the drawing routines: L, T the
// top-left pixel, R, B the last column and row inside it.
struct TBox {
    // The edges come from globalRect and the sizes from the control itself, so R - L is W - 1 when
    // the two agree.
    int L, T, R, B, W, H;
    explicit TBox(const TUIControl& c)
        : L(c.globalRect.left),
          T(c.globalRect.top),
          R(c.globalRect.right - 1),
          B(c.globalRect.bottom - 1),
          W(c.width),
          H(c.height) {}
};

// Matches the class itself and not its subclasses, unlike dynamic_cast.
template <class T>
bool Exactly(const TUIControl& c) {
    return typeid(c) == typeid(T);
}

// Replaces every "~" by the two characters "\n" and splits at them.
std::vector<std::string> HintLines(std::string& text) {
    std::string marked;
    for (char ch : text) {
        if (ch == '~')
            marked += "\\n";
        else
            marked += ch;
    }
    // The caller's string is rewritten too, so the hint's text holds the two-character mark
    // afterwards.
    text = marked;
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        const size_t at = marked.find("\\n", start);
        // The last piece is added even when empty, so an empty text gives one empty line and never
        // an empty list.
        lines.push_back(
            marked.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) break;
        start = at + 2;
    }
    return lines;
}

void BuildHintPicture(TDXPainter8& p, TUIHint& hint, const std::vector<std::string>& lines,
                      int fh) {
    // There is one picture for all hints, so the previous one is released before the pointer is
    // overwritten.
    FreeHintPicture();
    const auto w = static_cast<int32_t>(NextPowerOfTwo(hint.width));
    const auto h = static_cast<int32_t>(NextPowerOfTwo(hint.height));
    hintPicture = p.textureManager->AllocImage(w, h, 0, 0, RenderTargetFormat(true),
                                               ReqRenderTarget, "UI_HintImage");
    const int width = hint.width, height = hint.height;
    p.BeginPaint(hintPicture);
    // Ends the painting on every way out of the function, including an exception from a drawing
    // call.
    struct TEnd {
        TDXPainter8& p;
        ~TEnd() { p.EndPaint(); }
    } end{p};
    p.Clear(0, -1, -1);
    p.SetMask(true, true);
    // The shadow is two overlapping fills, each a pixel shorter on a different axis, which leaves
    // its corners cut. The body painted next covers all but a strip along the right and bottom
    // edges.
    p.FillRect(3, 4, width, height - 1, 0x80000000);
    p.FillRect(4, 3, width - 1, height, 0x80000000);
    p.FillGradrect(0, 0, width - 3, height - 3, 0xFFFFFFD0, 0xFFE0E0A0, true);
    p.Rect(0, 0, width - 3, height - 3, 0xFF000000);
    p.ResetMask();
    for (size_t i = 0; i < lines.size(); ++i) {
        p.TextOut(2, static_cast<int32_t>(i) * fh + 1, 0xD0000000, lines[i], AlignLeft, 0);
    }
}

// Where a hint of a control goes so that it covers neither the control nor
// its neighbours: above it, below it, to its left or to its right, the first
// place that lies on the screen. None for a hint at a point, or when no such place exists.
std::optional<TPoint> ClearPlace(const TUIHint& hint, int mouseX, const TRect& screen) {
    const TRect o = hint.ownerRect;
    // An empty owner rectangle means the hint belongs to a point, so there is nothing to keep
    // clear of.
    if (o.Empty()) return std::nullopt;
    const int w = hint.width, h = hint.height;
    // std::clamp needs its low bound not to exceed the high one. The inner max keeps that true for
    // a hint wider than the screen, which the bounds check below then rejects.
    const int x = std::clamp(mouseX + 4, screen.left, std::max(screen.left, screen.right - w));
    const int y = std::clamp(o.top, screen.top, std::max(screen.top, screen.bottom - h));
    // Tried in this order, with a gap of 4 pixels to the owner. For an owner with top 100 and a
    // hint 30 high, the first place is at y 66 and ends at 96.
    const TPoint places[] = {
        {x, o.top - h - 4}, {x, o.bottom + 4}, {o.left - w - 4, y}, {o.right + 4, y}};
    for (const TPoint at : places) {
        const TRect r{at.x, at.y, at.x + w, at.y + h};
        if (r.left < screen.left || r.top < screen.top || r.right > screen.right ||
            r.bottom > screen.bottom)
            continue;
        // A place that avoids the owner can still cover a neighbour, so each candidate is tested
        // against both.
        bool clear = r.Intersect(o).Empty();
        for (const TRect& n : hint.neighbours)
            clear = clear && r.Intersect(n).Empty();
        if (clear) return at;
    }
    return std::nullopt;
}

void DrawHint(TDXPainter8& p, TUIHint& hint) {
    // The hint is painted into a render target, so without a usable format nothing is drawn and
    // the hint stays unplaced.
    if (RenderTargetFormat(true) == 0) return;
    // Measuring, painting and placing happen once, on the first draw after placed is cleared.
    // Later frames go straight to the fade.
    if (!hint.placed) {
        if (!hint.ownPicture) {
            const std::vector<std::string> lines = HintLines(hint.text);
            if (hint.font == 0) hint.font = 1;
            p.SetFont(hint.font);
            const int fh = p.FontHeight();
            int widest = 0;
            for (const std::string& line : lines)
                widest = std::max(widest, p.TextWidth(line, hint.font));
            // The extra pixels leave room for the margins, the frame and the shadow. Three lines
            // in a font 14 high give a height of 47.
            hint.height = static_cast<int32_t>(lines.size()) * fh + 5;
            hint.width = widest + 8;
            BuildHintPicture(p, hint, lines, fh);
        }
        // Taken before the hint is moved, so L and T are where it stands now and the shifts below
        // are measured from them.
        const TBox b(hint);
        hint.placed = true;
        if (const std::optional<TPoint> at = ClearPlace(hint, b.L, p.screenRect)) {
            // x and y are relative to the parent while the place is in screen pixels, so the
            // difference is added instead of assigning the place.
            hint.x += at->x - b.L;
            hint.y += at->y - b.T;
        } else {
            const int screenRight = p.screenRect.right;
            // Moves 4 pixels right if the hint fits, otherwise back until its right edge meets the
            // screen's. With L 750, width 100 and a screen ending at 800, the shift is -50 and the
            // hint starts at 700.
            hint.x += b.L + hint.width + 2 < screenRight ? 4 : screenRight - b.L - hint.width;
            // Goes above the point when there is room, otherwise 20 pixels below it.
            if (p.screenRect.top < b.T - hint.height - 4)
                hint.y -= hint.height + 4;
            else
                hint.y += 20;
        }
        // x and y have just changed, and the drawing below reads globalRect in this same frame.
        hint.globalRect = GetRect(&hint);
    }
    // The strength runs from 0 to 256. 50 ms after showing it is 100, and 200 ms after hiding it
    // is 156.
    const int64_t e = TickCount() - hint.stateTime;
    int64_t a = hint.Showing() ? 2 * e : 256 - e / 2;
    // A fully faded hint gives up its picture and turns itself invisible, so the fade needs no
    // timer.
    if (!hint.Showing() && a <= 0) {
        FreeHintPicture();
        hint.visible = false;
        return;
    }
    a = std::clamp<int64_t>(a, 0, 256);
    // FreeHintPicture can run while a hint is up. The hint stays placed, so the picture isn't
    // rebuilt and there is nothing to draw.
    if (!hintPicture) return;
    p.OverrideClipping();
    // The two colours differ only in the alpha byte, so the blend changes the opacity and not the
    // brightness.
    p.DrawImage(hint.globalRect.left, hint.globalRect.top, hintPicture,
                Blend(0xFF808080, 0x00808080, static_cast<int>(a)));
    p.RestoreClipping();
}

void DrawLabel(TDXPainter8& p, TUILabel& label) {
    const TBox b(label);
    p.SetFont(label.font);
    p.SetClipping(label.globalRect);
    // A positive topOffset moves the text up, and the clipping cuts off what leaves the label.
    const int y = b.T - label.topOffset;
    switch (label.align) {
        case AlignRight:
            p.TextOut(b.R, y, label.color, label.caption, AlignRight, 0);
            break;
        case AlignCenter:
            p.TextOut(b.L + b.W / 2, y, label.color, label.caption, AlignCenter, 0);
            break;
        case AlignJustify:
            // Justified text is the one case that passes a width, because it has to fill the line.
            p.TextOut(b.L, y, label.color, label.caption, AlignJustify, b.R - b.L);
            break;
        default:
            p.TextOut(b.L, y, label.color, label.caption, AlignLeft, 0);
            break;
    }
    p.RestoreClipping();
}

void DrawItemButton(TDXPainter8& p, TUIButton& button, bool enabled) {
    const TBox b(button);
    // Only a button of group 0 gets the box and tick. Others show just the caption, which keeps
    // the same indent of 20 pixels.
    if (button.group == 0) {
        const int m = (b.T + b.B) / 2;
        const TColor c = button.color;
        if (button.pressed) {
            // The tick is two strokes, each drawn twice with a small shift to make it thicker.
            const float L = static_cast<float>(b.L), M = static_cast<float>(m);
            p.DrawLine(L + 3, M, L + 6, M + 4, c);
            p.DrawLine(L + 6, M + 4, L + 14, M - 6, c);
            p.DrawLine(L + 3, M - 1, L + 7, M + 3, c);
            p.DrawLine(L + 6, M + 3, L + 13, M - 6, c);
        }
        TColor light = Blend(c, 0x80FFFFFF, 64);
        TColor dark = Blend(c, 0x80000000, 128);
        if (enabled && UI().underMouse == &button) {
            // Only the alpha byte is raised, so under the mouse the box gets more opaque and keeps
            // its hue.
            light = ColorAdd(light, 0x40000000);
            dark = ColorAdd(dark, 0x40000000);
        }
        if (!enabled) {
            light = Blend(light, 0x80808080, 200);
            dark = Blend(dark, 0x80808080, 200);
        }
        // Both edges are inclusive, so the box is 16 by 16 pixels around the middle row m.
        p.ShadedRect(b.L, m - 8, b.L + 15, m + 7, 2, dark, light);
    }
    p.SetClipping({b.L + 20, b.T, b.R, b.B});
    p.SetFont(button.font);
    if (enabled) {
        p.TextOut(b.L + 20, b.T, button.color, button.caption, AlignLeft, 0);
    } else {
        // The pale copy one pixel down and right goes first, so that the grey text over it looks
        // engraved.
        p.TextOut(b.L + 21, b.T + 1, 0x60FFFFFF, button.caption, AlignLeft, 0);
        p.TextOut(b.L + 20, b.T, Blend(button.color, 0xC0909090, 200), button.caption, AlignLeft,
                  0);
    }
    p.RestoreClipping();
}

void DrawPushButton(TDXPainter8& p, TUIButton& button, bool enabled) {
    const TBox b(button);
    const TUIState& ui = UI();
    const bool over = ui.underMouse == &button;
    TColor c = 0xFFB0A0C0;
    if (!enabled) c = Blend(c, 0xFFA0A0A0, 128);
    // Plain integer arithmetic is enough here because no channel carries into the next: 0xFFB0A0C0
    // becomes 0xFFC0B0D0 under the mouse, and 0xFF706080 when pressed without it.
    if (enabled && over) c += 0x101010;
    if (button.pressed) c -= 0x404040;
    p.FillGradrect(b.L + 1, b.T + 1, b.R - 1, b.B - 1, ColorAdd(c, 0x303030), ColorSub(c, 0x303030),
                   true);
    p.ShadedRect(b.L, b.T, b.R, b.B, 1, 0x60000000, 0x80FFFFFF);
    // The pressed bevel starts one pixel further in at the top left, in step with the caption's
    // shift by d.
    if (button.pressed)
        p.ShadedRect(b.L + 2, b.T + 2, b.R - 1, b.B - 1, 1, 0x80FFFFFF, 0x50000000);
    else if (enabled)
        p.ShadedRect(b.L + 1, b.T + 1, b.R - 1, b.B - 1, 2, 0xA0FFFFFF, 0x70000000);
    else
        p.ShadedRect(b.L + 1, b.T + 1, b.R - 1, b.B - 1, 1, 0x80FFFFFF, 0x50000000);
    // The default button keeps its highlight while the focus is on something that isn't a button,
    // such as an edit box, and loses it to another focused button. The cast accepts subclasses of
    // TUIButton too.
    const TUIControl* focused = ui.focusedControl;
    if (focused == &button ||
        (button.isDefault && (!focused || !dynamic_cast<const TUIButton*>(focused)))) {
        p.Rect(b.L - 1, b.T - 1, b.R + 1, b.B + 1, 0x80FFFF80);
    }
    if (button.caption.empty()) return;
    p.SetClipping({b.L + 4, b.T + 3, b.R - 4, b.B - 3});
    p.SetFont(button.font);
    const int fh = p.FontHeight();
    const int d = button.pressed ? 1 : 0;
    const int x = b.L + b.W / 2;
    // Centres the line and lifts it by one pixel. A button 25 high with a font of 14 puts the text
    // 4 pixels below its top.
    const int y = b.T + (b.H - fh) / 2 - 1;
    if (enabled) {
        p.TextOut(x + d, y + d, over ? 0xFF300000 : 0xFF000000, button.caption, AlignCenter, 0);
    } else {
        p.TextOut(x + 1, y + 1, 0xE0FFFFFF, button.caption, AlignCenter, 0);
        p.TextOut(x, y, 0x80000000, button.caption, AlignCenter, 0);
    }
    p.RestoreClipping();
}

void DrawPicture(TUIImage& image) {
    const TBox b(image);
    // Looked up by name on each draw, so a changed name needs no other step to take effect.
    const int handle = FindImage("images\\" + image.name);
    DrawNamedImage(handle, b.L, b.T, image.color, static_cast<float>(b.W), static_cast<float>(b.H));
}

void DrawWindow(TDXPainter8& p, TUIWindow& window) {
    const TBox b(window);
    p.FillRect(b.L, b.T, b.R, b.B, window.color);
    // The frame colour is mixed from the window's own colour, so it follows that colour while
    // still telling the active window from the others.
    const TColor f =
        Blend(window.color, UI().activeWindow == &window ? 0xFF8080E0 : 0xFFB0B0B0, 128);
    const int hh = window.headerHeight;
    if (window.sizeable) {
        const int bw = WindowBorderSizeable;
        // The header, the two sides and the bottom meet without overlapping. With a translucent
        // colour an overlap would show as a darker patch.
        p.FillRect(b.L, b.T, b.R, b.T + hh - 1, f);
        p.FillRect(b.L, b.T + hh, b.L + bw - 1, b.B, f);
        p.FillRect(b.R - bw + 1, b.T + hh, b.R, b.B, f);
        p.FillRect(b.L + bw, b.B - bw + 1, b.R - bw, b.B, f);
        p.ShadedRect(b.L + bw - 1, b.T + hh - 1, b.R - bw + 1, b.B - bw + 1, 1, 0x80000000,
                     0x80FFFFFF);
    } else {
        p.FillRect(b.L, b.T, b.R, b.T + hh - 1, f);
        p.ShadedRect(b.L + 3, b.T + hh - 1, b.R - 3, b.T + hh, 1, 0x80000000, 0x80FFFFFF);
    }
    // Drawn after the fills, which reach the outermost pixels and would cover it.
    p.ShadedRect(b.L, b.T, b.R, b.B, 2, 0xC0FFFFFF, 0xC0000000);
    // Keeps a long caption inside the header and off its bevel.
    p.SetClipping({b.L + 2, b.T + 2, b.R - 2, b.T + hh - 2});
    p.SetFont(window.font);
    const int y = b.T + (hh - p.FontHeight()) / 2;
    const int x = (b.L + b.R) / 2;
    p.TextOut(x + 1, y + 1, 0xB0000000, window.caption, AlignCenter, 0);
    p.TextOut(x, y, 0xFFFFFFD0, window.caption, AlignCenter, 0);
    p.RestoreClipping();
}

void DrawScrollBar(TDXPainter8& p, TUIScrollBar& bar) {
    const TBox b(bar);
    const bool horizontal = bar.horizontal;
    // The flag follows the bar's direction, so the shading runs across its thickness and not along
    // it.
    p.FillGradrect(b.L, b.T, b.R, b.B, ColorSub(bar.color, 0x202020), ColorAdd(bar.color, 0x202020),
                   horizontal);
    // The length along the scrolling direction. A disabled or very short bar shows only its
    // trough.
    const int n = horizontal ? b.W : b.H;
    if (!IsEnabledChain(&bar) || n < 8) return;
    // This is stored in the bar itself, so it outlasts the draw and replaces whatever value was
    // there.
    bar.minThumb = 10;
    const TUIScrollBar::TThumb thumb = bar.Thumb();
    if (!thumb.exists) return;
    TColor d = Blend(ColorAdd(bar.color, 0x80101010), 0xFF6090C0, 192);
    const TColor light = Blend(d, 0xFFFFFFFF, 160);
    const TColor dark = Blend(d, 0xFF404040, 128);
    const bool hooked = UI().hookedControl == &bar;
    // light and dark are already computed, so the highlight changes the thumb's face and leaves
    // its edges alone.
    if (bar.thumbUnderMouse && !hooked) d = ColorAdd(d, 0x101010);
    // The thumb's ends are offsets from the start of the bar, cut here to the pixels it has.
    const int f = std::max(thumb.first, 0);
    const int e = std::min(thumb.last, n - 1);
    // With f at 0 the thumb is drawn from e = 7 on. Anything shorter has no room for the bevel and
    // the two grip lines.
    if (f + 6 >= e) return;
    const TColor top = Blend(d, 0xFFC0E0F0, 192), bottom = Blend(d, 0xFF0000A0, 192);
    // While the bar is hooked both edges are dark, which makes the held thumb look flat.
    const TColor edge = hooked ? dark : light;
    if (horizontal) {
        p.FillGradrect(b.L + f, b.T, b.L + e, b.B, top, bottom, true);
        p.ShadedRect(b.L + f, b.T, b.L + e, b.B, 1, edge, dark);
        // The grip lines sit on both sides of the thumb's middle: with f 20 and e 40 they take
        // offsets 28 to 29 and 31 to 32.
        const int g = b.L + (f + e) / 2;
        p.ShadedRect(g - 2, b.T + 3, g - 1, b.B - 3, 1, dark, light);
        p.ShadedRect(g + 1, b.T + 3, g + 2, b.B - 3, 1, dark, light);
    } else {
        p.FillGradrect(b.L, b.T + f, b.R, b.T + e, top, bottom, false);
        p.ShadedRect(b.L, b.T + f, b.R, b.T + e, 1, edge, dark);
        const int g = b.T + (f + e) / 2;
        p.ShadedRect(b.L + 3, g - 2, b.R - 3, g - 1, 1, dark, light);
        p.ShadedRect(b.L + 3, g + 1, b.R - 3, g + 2, 1, dark, light);
    }
}

// Width of the first n bytes of s.
int PrefixWidth(TDXPainter8& p, const std::string& s, size_t n, int font) {
    return n == 0 ? 0 : p.TextWidth(s.substr(0, n), font);
}

// Where the text from byte i (0-based, i >= 1) starts: the width up to and
// including byte i, less the width of byte i, so kerning into it counts.
int SegmentStart(TDXPainter8& p, const std::string& s, size_t i, int font) {
    if (i == 0) return 0;
    // If "AV" measures 18 and "V" alone 10, the V starts at 8, even when "A" alone measures 10.
    return PrefixWidth(p, s, i + 1, font) - p.TextWidth(s.substr(i, 1), font);
}

// Besides painting, this settles cursorPos, scrollX and clickOffset, because turning pixels into
// text positions needs the painter's font.
void DrawEditBox(TDXPainter8& p, TUIEditBox& box) {
    const TBox b(box);
    const bool over = UI().underMouse == &box;
    if (!box.noBorder) {
        p.Rect(b.L - 1, b.T - 1, b.R + 1, b.B + 1, box.color);
        if (box.backgnd != 0)
            p.FillRect(b.L, b.T, b.R, b.B, over ? ColorAdd(box.backgnd, 0x404040) : box.backgnd);
    }
    p.SetFont(box.font);
    const int fh = p.FontHeight();
    const int y0 = b.T + (b.B - b.T - fh) / 2;
    // One star for each byte keeps cursorPos and the selection valid as indexes into the drawn
    // string.
    const std::string s = box.password ? std::string(box.text.size(), '*') : box.text;
    const int font = box.font;
    // The substring calls below rely on a caret within the text.
    if (box.cursorPos > static_cast<int32_t>(s.size()))
        box.cursorPos = static_cast<int32_t>(s.size());
    // Text that fits again, for example after a deletion, goes back to the left edge.
    if (box.scrollX > 0 && p.TextWidth(s, font) < b.R - b.L) box.scrollX = 0;
    int c = PrefixWidth(p, s, static_cast<size_t>(box.cursorPos), font);
    if (box.cursorPos != 0) c -= 1;
    // Scrolls just enough to show the caret. With R - L at 100, no scroll and c at 130, scrollX
    // becomes 35 and the caret sits at 95.
    if (c - box.scrollX < 0) box.scrollX = c;
    if (c - box.scrollX > b.R - b.L - 5) box.scrollX = c - (b.R - b.L - 5);
    p.SetClipping({b.L + 2, y0, b.R - 2, y0 + fh});
    if (box.clickOffset >= 0) {
        size_t k = 0;
        while (k < s.size() && PrefixWidth(p, s, k, font) < box.clickOffset - 3)
            ++k;
        box.cursorPos = static_cast<int32_t>(k);
        // -1 marks the click as used up. While dragging, onMouseMove waits for it before it posts
        // the next offset.
        box.clickOffset = -1;
    }
    const bool focused = box.HasFocus();
    const int base = b.L - box.scrollX + 2;
    // selStart counts from 1, with 0 for none, while string indexes count from 0.
    const size_t start = box.selStart < 1 ? 0 : static_cast<size_t>(box.selStart - 1);
    if (focused && box.selCount > 0 && start < s.size()) {
        const size_t count = std::min(static_cast<size_t>(box.selCount), s.size() - start);
        // The text is drawn in up to three pieces. SegmentStart puts the later ones where they
        // would stand in the unbroken string, so selecting doesn't make letters jump.
        if (start > 0) p.TextOut(base, y0, box.color, s.substr(0, start), AlignLeft, 0);
        const int x = base + SegmentStart(p, s, start, font);
        const std::string selected = s.substr(start, count);
        const int w = p.TextWidth(selected, font);
        p.FillRect(x, y0 + 1, x + w - 1, y0 + fh - 1, ColorSub(box.color, 0x60202020));
        p.TextOut(x, y0, 0xFF000000, selected, AlignLeft, 0);
        const size_t rest = start + count;
        if (rest < s.size()) {
            p.TextOut(base + SegmentStart(p, s, rest, font), y0, box.color, s.substr(rest),
                      AlignLeft, 0);
        }
    } else {
        p.TextOut(base, y0, box.color, s, AlignLeft, 0);
    }
    p.RestoreClipping();
    // The caret shows for the first 200 ms of each 360 ms, counted from the last key, so it is
    // visible right after typing.
    if (focused && (TickCount() - box.lastKeyTime) % 360 < 200) {
        const float x = static_cast<float>(b.L + 2 + c - box.scrollX);
        p.DrawLine(x, static_cast<float>(b.T + 2), x, static_cast<float>(b.B - 2),
                   ColorAdd(box.color, 0x404040));
    }
}

}  // namespace

void DefaultStyle(TUIControl& control) {
    TDXPainter8* painter = UIPainter();
    if (!painter) return;
    TDXPainter8& p = *painter;
    const bool enabled = IsEnabledChain(&control);
    // Hints and labels are matched together with their subclasses, the other classes only exactly.
    // A subclass of a button, say, draws nothing here unless it has a style of its own.
    if (auto* hint = dynamic_cast<TUIHint*>(&control)) return DrawHint(p, *hint);
    if (auto* label = dynamic_cast<TUILabel*>(&control)) return DrawLabel(p, *label);
    if (Exactly<TUIButton>(control)) {
        auto& button = static_cast<TUIButton&>(control);
        if (button.btnStyle == BtnItem) return DrawItemButton(p, button, enabled);
        return DrawPushButton(p, button, enabled);
    }
    if (Exactly<TUIImage>(control)) return DrawPicture(static_cast<TUIImage&>(control));
    if (Exactly<TUIWindow>(control)) return DrawWindow(p, static_cast<TUIWindow&>(control));
    if (Exactly<TUIScrollBar>(control))
        return DrawScrollBar(p, static_cast<TUIScrollBar&>(control));
    if (Exactly<TUIEditBox>(control)) return DrawEditBox(p, static_cast<TUIEditBox&>(control));
}

void InstallDefaultStyle() {
    SetDefaultStyleRoutine(DefaultStyle);
}

void FreeHintPicture() {
    if (!hintPicture) return;
    // Without a painter the global texture manager is asked instead. If there is none either, only
    // the pointer is dropped.
    TDXPainter8* p = UIPainter();
    if (TDxTextureMan* manager = p ? p->textureManager : TextureManager())
        manager->FreeImage(hintPicture);
    hintPicture = nullptr;
}

}  // namespace orv
