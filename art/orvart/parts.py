"""Reusable interface pieces in the house style: window bodies, plaques, buttons,
edit-box troughs, arrows, check boxes, emblems of the five books."""
import math
from .svg import (Doc, rect, circle, ellipse, path, poly, text, g, line, f, mix, parchment, wood,
                  gold_rim, gold_fill, gem, rune_ring, star_points, rrect_path,
                  GOLD, PARCH, WOOD, NIGHT, BOOKS, SERIF, SANS, INK)


def window_body(d, x, y, w, h, seed=1, rim=14, rx=14, inner=True, shade=0.0):
    """Dark wood frame with an aged-gold rim around a parchment field."""
    out = [rect(x + 3, y + 5, w, h, rx, fill="#000", fill_opacity=0.45, filter=d.blur(5))]
    out.append(wood(d, x, y, w, h, rx, seed=seed))
    out.append(gold_rim(d, x + 2, y + 2, w - 4, h - 4, rx - 1, 3))
    if inner:
        out.append(parchment(d, x + rim, y + rim, w - 2 * rim, h - 2 * rim, max(rx - 8, 3),
                             seed=seed + 1, shade=shade))
        out.append(rect(x + rim, y + rim, w - 2 * rim, h - 2 * rim, max(rx - 8, 3), fill="none",
                        stroke="#3a240e", stroke_width=2, stroke_opacity=0.8))
        out.append(gold_rim(d, x + rim - 3, y + rim - 3, w - 2 * rim + 6, h - 2 * rim + 6,
                            max(rx - 6, 3), 1.6, glow=False))
    for cx, cy in ((x + 8, y + 8), (x + w - 8, y + 8), (x + 8, y + h - 8), (x + w - 8, y + h - 8)):
        out.append(corner_stud(d, cx, cy, 6))
    return "".join(out)


def corner_stud(d, cx, cy, r):
    return "".join([circle(cx, cy, r + 1, fill="#1a0e04"),
                    circle(cx, cy, r, fill=d.radial([(0, GOLD[0]), (0.5, GOLD[2]), (1, GOLD[4])],
                                                    cx=0.35, cy=0.3, r=0.8))])


def plaque(d, cx, cy, w, h, label, size=20, color=None):
    """Title plaque: a gold-edged dark banner with engraved lettering."""
    x, y = cx - w / 2, cy - h / 2
    pts = [(x, y + h / 2), (x + 14, y), (x + w - 14, y), (x + w, y + h / 2), (x + w - 14, y + h),
           (x + 14, y + h)]
    fill = d.linear([(0, "#3a2a5a"), (1, "#1c1430")], 0, 0, 0, 1)
    out = [poly(pts, fill="#000", fill_opacity=0.5, filter=d.blur(3), transform="translate(2,3)"),
           poly(pts, fill=fill, stroke=gold_fill(d), stroke_width=2.5)]
    if label:
        out.append(text(cx + 1, cy + size * 0.36 + 1, label, size, "#000", weight="bold",
                        fill_opacity=0.6))
        out.append(text(cx, cy + size * 0.36, label, size, color or GOLD[1], weight="bold",
                        filter=d.glow(2, 0.5)))
    return "".join(out)


def label(x, y, s, size=15, anchor="end", color="#3a220c", weight="bold", family=SERIF):
    return "".join([text(x + 1, y + 1, s, size, "#fff3d0", family=family, weight=weight,
                         anchor=anchor, fill_opacity=0.5),
                    text(x, y, s, size, color, family=family, weight=weight, anchor=anchor)])


def trough(d, x, y, w, h, rx=4):
    """Sunken field where an edit box or a slider sits."""
    return "".join([
        rect(x, y, w, h, rx, fill=d.linear([(0, "#1a1008"), (1, "#3a2614")], 0, 0, 0, 1)),
        rect(x + 1, y + 1, w - 2, h - 2, rx, fill="none", stroke="#000", stroke_opacity=0.6,
             stroke_width=1.5),
        rect(x - 1, y - 1, w + 2, h + 2, rx + 1, fill="none", stroke=GOLD[2], stroke_opacity=0.8,
             stroke_width=1.2),
        line(x + 3, y + h + 0.5, x + w - 3, y + h + 0.5, stroke="#fff3d0", stroke_opacity=0.35)])


BUTTON_STATES = ("normal", "over", "down", "disabled")


def button(w, h, state, caption=None, accent=None, icon=None, rx=None, size=None, seed=1):
    """A button face. accent: a book colour triple or None for gold on wood."""
    d = Doc(w, h, seed)
    rx = rx if rx is not None else min(10, h / 3)
    pad = 2
    lit = {"normal": 0.0, "over": 0.35, "down": -0.15, "disabled": 0.0}[state]
    if accent:
        top, mid, bot = accent[0], accent[1], accent[2]
        base = d.linear([(0, mix(mid, "#fff", 0.15 + lit * 0.3)), (0.5, mix(mid, bot, 0.35 - lit * 0.3)),
                         (1, bot)], 0, 0, 0, 1)
    else:
        base = d.linear([(0, mix(WOOD[4], "#ffb060", lit * 0.5)), (0.45, mix(WOOD[2], "#803010", lit * 0.3)),
                         (1, WOOD[0])], 0, 0, 0, 1)
    if state == "disabled":
        base = d.linear([(0, "#6a6258"), (1, "#2e2a26")], 0, 0, 0, 1)
    off = 1 if state == "down" else 0
    body = [rect(pad, pad + 1, w - 2 * pad, h - 2 * pad, rx, fill="#000", fill_opacity=0.5,
                 filter=d.blur(1.5))]
    body.append(rect(pad, pad + off, w - 2 * pad, h - 2 * pad - 1, rx, fill=base,
                     filter=d.texture("0.02 0.3", 2, seed, "#000", 0.25)))
    if state == "over":
        body.append(rect(pad, pad, w - 2 * pad, h - 2 * pad - 1, rx,
                         fill=d.radial([(0, "#ffe6a0", 0.55), (1, "#ffb040", 0)], cy=0.6, r=0.7)))
    if state == "down":
        body.append(rect(pad, pad + off, w - 2 * pad, h - 2 * pad - 1, rx,
                         fill=d.linear([(0, "#000", 0.45), (0.4, "#000", 0)], 0, 0, 0, 1)))
    else:
        body.append(rect(pad + 3, pad + 2, w - 2 * pad - 6, (h - 2 * pad) * 0.42, rx * 0.7,
                         fill=d.linear([(0, "#fff", 0.28 if state != "disabled" else 0.1),
                                        (1, "#fff", 0)], 0, 0, 0, 1)))
    rim = gold_fill(d) if state != "disabled" else "#8a8072"
    body.append(rect(pad, pad + off, w - 2 * pad, h - 2 * pad - 1, rx, fill="none", stroke="#1a0e04",
                     stroke_width=2.6))
    body.append(rect(pad, pad + off, w - 2 * pad, h - 2 * pad - 1, rx, fill="none", stroke=rim,
                     stroke_width=1.7, filter=d.glow(2, 0.9) if state == "over" else None))
    if icon:
        body.append(g(icon(d, state), transform="translate(0,%d)" % off))
    if caption:
        size = size or min(h * 0.46, 19)
        col = {"normal": GOLD[0], "over": "#fffbe8", "down": GOLD[1], "disabled": "#bdb3a4"}[state]
        cx, cy = w / 2, h / 2 + size * 0.36 + off
        body.append(text(cx + 1, cy + 1.5, caption, size, "#000", weight="bold", fill_opacity=0.7))
        body.append(text(cx, cy, caption, size, col, weight="bold",
                         filter=d.glow(2.2, 0.7) if state == "over" else None))
    d.add(*body)
    return d


def round_button(w, h, state, glyph, seed=1):
    """Round gold-rimmed button with a glyph: close, arrows."""
    d = Doc(w, h, seed)
    r = min(w, h) / 2 - 2
    cx, cy = w / 2, h / 2 + (1 if state == "down" else 0)
    lit = {"normal": 0, "over": 0.4, "down": -0.2, "disabled": 0}[state]
    fill = d.radial([(0, mix("#5a3a7a", "#a070d0", lit)), (1, "#160e26")], cx=0.4, cy=0.35, r=0.7)
    if state == "disabled":
        fill = "#3a3632"
    d.add(circle(w / 2, h / 2 + 1.5, r, fill="#000", fill_opacity=0.5, filter=d.blur(1.5)),
          circle(cx, cy, r, fill=fill),
          circle(cx, cy, r, fill="none", stroke=gold_fill(d) if state != "disabled" else "#7a7268",
                 stroke_width=2.2, filter=d.glow(2, 0.8) if state == "over" else None))
    col = GOLD[0] if state != "disabled" else "#9a9088"
    s = r * 0.45
    if glyph == "close":
        d.add(path("M%s,%s L%s,%s M%s,%s L%s,%s" % (f(cx - s), f(cy - s), f(cx + s), f(cy + s),
                                                      f(cx + s), f(cy - s), f(cx - s), f(cy + s)),
                   stroke=col, stroke_width=3, stroke_linecap="round", fill="none"))
    return d


def arrow_button(w, h, state, direction, seed=1):
    """Tall arrow for the portrait choosers and page turning: a gold-rimmed arrowhead."""
    d = Doc(w, h, seed)
    lit = {"normal": 0, "over": 0.5, "down": -0.25, "disabled": 0}[state]
    sx = 1 if direction == "right" else -1
    cx, cy = w / 2, h / 2 + (1 if state == "down" else 0)
    hw, hh = w * 0.38, h * 0.40
    pts = [(cx - sx * hw, cy - hh), (cx + sx * hw, cy), (cx - sx * hw, cy + hh),
           (cx - sx * hw * 0.45, cy)]
    fill = d.linear([(0, mix(GOLD[1], "#fff6d0", lit)), (0.5, mix(GOLD[3], GOLD[1], lit)),
                     (1, GOLD[4])], 0, 0, 0, 1)
    if state == "disabled":
        fill = "#6a645c"
    d.add(poly([(x + 1.5, y + 2) for x, y in pts], fill="#000", fill_opacity=0.55, filter=d.blur(1.6)),
          poly(pts, fill=fill, stroke="#2a1606", stroke_width=1.6, stroke_linejoin="round",
               filter=d.glow(3, 1.0) if state == "over" else None),
          poly([(cx - sx * hw * 0.6, cy - hh * 0.55), (cx + sx * hw * 0.45, cy - hh * 0.05),
                (cx - sx * hw * 0.35, cy - hh * 0.05)], fill="#fff", fill_opacity=0.3))
    return d


def checkbox(w, h, state, checked, seed=1):
    d = Doc(w, h, seed)
    lit = 0.35 if state == "over" else 0
    d.add(rect(2, 3, w - 4, h - 4, 5, fill="#000", fill_opacity=0.5, filter=d.blur(1.2)),
          rect(2, 2, w - 4, h - 4, 5, fill=d.linear([(0, mix("#2a1a10", "#6a4020", lit)),
                                                      (1, "#120a04")], 0, 0, 0, 1)),
          rect(2, 2, w - 4, h - 4, 5, fill="none", stroke=gold_fill(d), stroke_width=1.8,
               filter=d.glow(1.8, 0.8) if state == "over" else None))
    if checked:
        d.add(path("M%s,%s L%s,%s L%s,%s" % (f(w * 0.24), f(h * 0.52), f(w * 0.43), f(h * 0.72),
                                              f(w * 0.8), f(h * 0.26)),
                   fill="none", stroke="#ffe39a", stroke_width=3.4, stroke_linecap="round",
                   stroke_linejoin="round", filter=d.glow(1.6, 0.9)))
    return d


# ---- emblems of the books ---------------------------------------------------

def book_emblem(d, cx, cy, r, book, glow=True):
    """The sign of a book in its colour: flame, snowflake, leaf, skull, gear; a star for Special."""
    light, main, dark = BOOKS[book]
    out = [circle(cx, cy, r, fill=d.radial([(0, mix(main, "#fff", 0.25)), (0.7, main), (1, dark)],
                                           cx=0.4, cy=0.35, r=0.75)),
           circle(cx, cy, r, fill="none", stroke=gold_fill(d), stroke_width=max(1.2, r * 0.1))]
    s = r * 0.62
    col = mix(light, "#fff", 0.5)
    sign = []
    if book == 1:
        sign.append(path("M%s,%s C%s,%s %s,%s %s,%s C%s,%s %s,%s %s,%s C%s,%s %s,%s %s,%s z" % (
            f(cx), f(cy + s), f(cx - s * 0.9), f(cy + s * 0.6), f(cx - s * 0.5), f(cy - s * 0.3),
            f(cx - s * 0.05), f(cy - s), f(cx + s * 0.1), f(cy - s * 0.45), f(cx + s * 0.6), f(cy - s * 0.4),
            f(cx + s * 0.4), f(cy - s * 0.8), f(cx + s * 1.0), f(cy + s * 0.2), f(cx + s * 0.7),
            f(cy + s * 0.7), f(cx), f(cy + s)), fill=col))
    elif book == 2:
        for i in range(6):
            a = math.radians(i * 60)
            x2, y2 = cx + s * math.cos(a), cy + s * math.sin(a)
            sign.append(line(cx, cy, x2, y2, stroke=col, stroke_width=r * 0.12, stroke_linecap="round"))
            for k in (0.55,):
                bx, by = cx + s * k * math.cos(a), cy + s * k * math.sin(a)
                for da in (-40, 40):
                    b = a + math.radians(da)
                    sign.append(line(bx, by, bx + s * 0.32 * math.cos(b), by + s * 0.32 * math.sin(b),
                                     stroke=col, stroke_width=r * 0.09, stroke_linecap="round"))
    elif book == 3:
        sign.append(path("M%s,%s C%s,%s %s,%s %s,%s C%s,%s %s,%s %s,%s z" % (
            f(cx - s * 0.75), f(cy + s * 0.75), f(cx - s * 0.9), f(cy - s * 0.4), f(cx + s * 0.1),
            f(cy - s), f(cx + s * 0.85), f(cy - s * 0.85), f(cx + s * 0.8), f(cy + s * 0.1),
            f(cx + s * 0.1), f(cy + s * 0.9), f(cx - s * 0.75), f(cy + s * 0.75)), fill=col))
        sign.append(path("M%s,%s Q%s,%s %s,%s" % (f(cx - s * 0.75), f(cy + s * 0.75), f(cx), f(cy),
                                                   f(cx + s * 0.55), f(cy - s * 0.55)),
                         stroke=dark, stroke_width=r * 0.08, fill="none"))
    elif book == 4:
        sign.append(path("M%s,%s a%s,%s 0 1 1 %s,0 v%s h%s v%s h%s v%s h%s v%s z" % (
            f(cx - s * 0.7), f(cy + s * 0.1), f(s * 0.7), f(s * 0.7), f(s * 1.4), f(s * 0.35),
            f(-s * 0.3), f(s * 0.35), f(-s * 0.8), f(-s * 0.35), f(-s * 0.3), f(-s * 0.35)), fill=col))
        sign.append(circle(cx - s * 0.3, cy - s * 0.05, s * 0.2, fill=dark))
        sign.append(circle(cx + s * 0.3, cy - s * 0.05, s * 0.2, fill=dark))
    elif book == 5:
        teeth = []
        n = 8
        for i in range(n * 2):
            a = math.radians(i * 180 / n)
            rr = s if i % 2 == 0 else s * 0.75
            for da in (-9, 9):
                teeth.append((cx + rr * math.cos(a + math.radians(da)), cy + rr * math.sin(a + math.radians(da))))
        sign.append(poly(teeth, fill=col))
        sign.append(circle(cx, cy, s * 0.32, fill=dark))
    else:
        sign.append(poly(star_points(cx, cy, s, s * 0.42, 5), fill=col))
    out.append(g(sign, filter=d.glow(r * 0.08, 0.8) if glow else None))
    return "".join(out)
