"""Duel screen pictures: hall, battlefield sockets, book panels, status panels, bottom
bar, card frames, markers, arrows, particles."""
import math
import random
from .job import Job
from .svg import (Doc, rect, circle, ellipse, path, poly, text, g, line, f, mix, parchment, wood,
                  gold_rim, gold_fill, gem, rune_ring, star_points, rrect_path, GOLD, PARCH, WOOD,
                  NIGHT, BOOKS, BOOK_KEYS, SERIF)
from . import parts, scenery
from . import layout as L
from .ui import padlock

C = "images/Combat/"


def jobs():
    out = []
    d = Doc(1360, 800, 200)
    d.add(scenery.duel_hall(d, 1360, 800, seed=200))
    out.append(Job(C + "background1.jpg", d.svg(), 1360, 800, "jpg", group="combat"))
    out += book_panels()
    out.append(Job(C + "enemy_stat.png", status_panel().svg(), L.STATUS_W, L.STATUS_H, group="combat"))
    back, front = status_bar()
    out.append(Job(C + "statusBack1.png", back.svg(), L.BAR_W, L.BAR_H, group="combat"))
    out.append(Job(C + "statusFront1.png", front.svg(), L.BAR_W, L.BAR_H, group="combat"))
    for name, lit in (("mana1", False), ("mana2", True)):
        d = Doc(36, 36, 210)
        d.add(circle(18, 18, 16, fill=d.radial([(0, "#4a3a7a" if not lit else "#fff0c0", 0.9),
                                                 (1, "#0c0818", 0.9)], cx=0.4, cy=0.35)))
        d.add(circle(18, 18, 16, fill="none", stroke=gold_fill(d), stroke_width=2,
                     filter=d.glow(3, 1.2) if lit else None))
        out.append(Job(C + name + ".png", d.svg(), 36, 36, group="combat"))
    for name, numeral in (("1st_line", "I"), ("2nd_line", "II")):
        out.append(Job(C + name + ".png", line_marker(numeral).svg(), 106, 419, group="combat"))
    fw, fh = L.FIELD_W + 2 * L.FIELD_PAD, L.FIELD_H + 2 * L.FIELD_PAD
    out.append(Job(C + "battlefield.png", battlefield().svg(), fw, fh, group="combat"))
    out.append(Job(C + "attack_life.png", frame("none").svg(), 98, 127, group="combat"))
    out.append(Job(C + "card_green.png", frame("green").svg(), 98, 127, group="combat"))
    out.append(Job(C + "card_red.png", frame("red").svg(), 98, 127, group="combat"))
    out.append(Job(C + "ramka.png", frame("gold").svg(), 98, 127, group="combat"))
    out.append(Job(C + "highlight.png", highlight().svg(), 98, 127, group="combat"))
    out.append(Job(C + "arrow.png", arrow().svg(), 128, 32, group="combat"))
    out.append(Job(C + "arrow2.png", pointer().svg(), 48, 64, group="combat"))
    d = Doc(40, 34, 220)
    d.add(circle(20, 19, 16, fill="#000", fill_opacity=0.5, filter=d.blur(2)))
    d.add(padlock(d, 20, 16, 0.9))
    out.append(Job(C + "locked.png", d.svg(), 40, 34, group="combat"))
    out.append(Job(C + "particles.png", particles().svg(), 384, 64, group="combat"))
    return out


def book_panels():
    out = []
    w, h = L.BOOK_W, L.BOOK_H
    for b in range(1, 6):
        light, main, dark = BOOKS[b]
        d = Doc(w, h, 230 + b)
        d.add(rect(0, 0, w, h, 10, fill=d.linear([(0, mix(dark, "#000", 0.2)), (1, mix(dark, "#000", 0.6))],
                                                  0, 0, 0, 1)))
        d.add(rect(0, 0, w, h, 10, fill="#000", fill_opacity=0.001, filter=d.texture(0.03, 3, b, light, 0.15)))
        d.add(rect(L.BOOK_CARDS_X, 2, w - L.BOOK_CARDS_X - 3, h - 4, 6, fill="#06040c", fill_opacity=0.55))
        for n in range(9):
            x = L.BOOK_CARDS_X + 2 + 47 * n
            d.add(rect(x, 2, 45, 60, 4, fill="none", stroke=light, stroke_opacity=0.15, stroke_width=1,
                       stroke_dasharray="3,3"))
        d.add(rect(0, 0, L.BOOK_CARDS_X - 2, h, 10, fill=d.linear([(0, mix(main, dark, 0.3)), (1, dark)], 0, 0, 0, 1)))
        d.add(parts.book_emblem(d, 22, 22, 16, b))
        d.add(circle(46, 44, 15, fill="#0c0818", fill_opacity=0.8, stroke=gold_fill(d), stroke_width=1.5))
        out.append(Job(C + "spellbook_%s.png" % BOOK_KEYS[b], d.svg(), w, h, group="combat"))
    for name, lit in (("spellbook", False), ("spellbook_over", True)):
        d = Doc(w, h, 240)
        d.add(rect(1.5, 1.5, w - 3, h - 3, 9, fill="none", stroke="#1a0e04", stroke_width=3))
        d.add(rect(1.5, 1.5, w - 3, h - 3, 9, fill="none", stroke=gold_fill(d), stroke_width=2 if not lit else 2.6,
                   filter=d.glow(3, 1.3) if lit else None))
        d.add(line(L.BOOK_CARDS_X - 1, 4, L.BOOK_CARDS_X - 1, h - 4, stroke=GOLD[2], stroke_width=1.2))
        if lit:
            d.add(rect(3, 3, w - 6, h - 6, 8, fill=d.linear([(0, "#fff0c0", 0.18), (0.5, "#fff0c0", 0)], 0, 0, 0, 1)))
        out.append(Job(C + name + ".png", d.svg(), w, h, group="combat"))
    return out


def status_panel():
    w, h = L.STATUS_W, L.STATUS_H
    d = Doc(w, h, 250)
    d.add(rect(2, 3, w - 2, h - 2, 12, fill="#000", fill_opacity=0.5, filter=d.blur(3)))
    d.add(rect(0, 0, w, h, 12, fill=d.linear([(0, "#2a2046", 0.92), (1, "#120c22", 0.94)], 0, 0, 0, 1)))
    d.add(gold_rim(d, 1.5, 1.5, w - 3, h - 3, 11, 2))
    p = L.status_parts((0, 0))
    x1, y1, x2, y2 = p["Portrait"]
    d.add(rect(x1 - 3, y1 - 3, x2 - x1 + 6, y2 - y1 + 6, 4, fill="#06040c", stroke=gold_fill(d), stroke_width=2))
    d.add(rect(96, 42, 112, 1.5, fill=GOLD[3], fill_opacity=0.7))
    d.add(tower_icon(d, 104, 52, 0.9))
    for i, (a, b, c_, e) in enumerate(p["Powers"]):
        d.add(parts.book_emblem(d, (a + c_) / 2, (b + e) / 2, 17, i + 1, glow=False))
        d.add(circle((a + c_) / 2, (b + e) / 2, 11, fill="#06040c", fill_opacity=0.75))
    for (a, b, c_, e) in p["Enchantments"]:
        d.add(rect(a - 2, b - 2, c_ - a + 4, e - b + 4, 5, fill="#06040c", fill_opacity=0.8,
                   stroke=GOLD[3], stroke_width=1, stroke_dasharray="2,2"))
    return d


def tower_icon(d, x, y, s):
    return g(path("M0,18 v-14 h3 v3 h3 v-3 h3 v3 h3 v-3 h3 v14 z", fill=gold_fill(d), stroke="#2a1606",
                  stroke_width=0.6), transform="translate(%s,%s) scale(%s)" % (f(x), f(y), f(s)))


def status_bar():
    W, H = L.BAR_W, L.BAR_H
    px1, px2 = W // 2 + L.INFO_PLATE[0], W // 2 + L.INFO_PLATE[1]
    back = Doc(W, H, 260)
    back.add(rect(0, 8, W, H - 8, fill="#000", fill_opacity=0.5, filter=back.blur(5)))
    back.add(wood(back, 0, 12, W, H - 12, 0, seed=260))
    back.add(line(0, 13, W, 13, stroke=gold_fill(back), stroke_width=2.5))
    back.add(parchment(back, px1, 4, px2 - px1, H - 4, 10, seed=261))
    back.add(parts.book_emblem(back, W // 2 - 330, 70, 22, 0))
    front = Doc(W, H, 262)
    front.add(rect(px1, 4, px2 - px1, H + 10, 10, fill="none", stroke="#1a0e04", stroke_width=5))
    front.add(rect(px1, 4, px2 - px1, H + 10, 10, fill="none", stroke=gold_fill(front), stroke_width=3))
    for cx in (px1, px2):
        front.add(parts.corner_stud(front, cx, 6, 7))
    front.add(gem(front, (px1 + px2) / 2, 5, 6, BOOKS[0]))
    return back, front


def line_marker(numeral):
    w, h = 106, 419
    d = Doc(w, h, 270)
    d.add(rect(4, 10, w - 8, h - 12, 12, fill=d.linear([(0, "#b8a0ff", 0.10), (0.5, "#b8a0ff", 0.03),
                                                          (1, "#b8a0ff", 0.10)], 0, 0, 1, 0)))
    d.add(rect(4, 10, w - 8, h - 12, 12, fill="none", stroke="#c8b0ff", stroke_opacity=0.35, stroke_width=1.5,
               stroke_dasharray="6,4"))
    d.add(circle(w / 2, 10, 9, fill="#1a1230", stroke=gold_fill(d), stroke_width=1.5))
    d.add(text(w / 2, 14, numeral, 10, GOLD[0], weight="bold"))
    return d


def battlefield():
    pad = L.FIELD_PAD
    w, h = L.FIELD_W + 2 * pad, L.FIELD_H + 2 * pad
    d = Doc(w, h, 280)
    d.add(rect(4, 4, w - 8, h - 8, 26, fill="#0a0716", fill_opacity=0.35, filter=d.blur(6)))
    cx = pad + (L.COLS[1] + L.FRAME_W + L.COLS[2]) / 2
    d.add(rect(cx - 10, pad - 6, 20, L.FIELD_H + 12, 8, fill=d.linear([(0, "#c8b0ff", 0), (0.5, "#c8b0ff", 0.25),
                                                                        (1, "#c8b0ff", 0)], 0, 0, 0, 1)))
    for i in range(9):
        yy = pad + L.FIELD_H * (i + 0.5) / 9
        d.add(poly(star_points(cx, yy, 5, 1.8, 4), fill="#d8c8ff", fill_opacity=0.5))
    for s, (c, r) in L.SLOT_CELL.items():
        x, y = pad + L.COLS[c], pad + L.ROWS[r]
        own = s <= 6
        tint = "#6ad06a" if own else "#e06050"
        tower = s in (6, 12)
        d.add(rect(x - 3, y + 4, 104, 127, 10, fill="#000", fill_opacity=0.55, filter=d.blur(3)))
        d.add(rect(x - 2, y - 1, 102, 131, 10, fill=d.linear([(0, "#4a4468"), (1, "#1e1a30")], 0, 0, 0, 1),
                   filter=d.texture(0.08, 3, s, "#000", 0.35)))
        d.add(rect(x + 2, y + 2, 94, 123, 7, fill="#0c0a18", fill_opacity=0.85))
        d.add(rect(x - 2, y - 1, 102, 131, 10, fill="none", stroke=tint, stroke_opacity=0.5, stroke_width=1.5))
        if tower:
            d.add(rect(x - 2, y - 1, 102, 131, 10, fill="none", stroke=gold_fill(d), stroke_width=2.2))
            d.add(g(tower_icon(d, x + 37, y + 48, 1.4), opacity=0.35))
        else:
            d.add(g(rune_ring(d, x + 49, y + 63, 24, tint, n=8, width=1, opacity=0.3)))
    return d


def frame(kind):
    """Card frame (98 x 127) with the attack badge at the bottom left and the life plate at
    the bottom right, where the card drawing writes the numbers."""
    d = Doc(98, 127, 290)
    rims = {"green": ("#9af08a", "#2f8a2a"), "red": ("#ff9a80", "#a02a1a"), "gold": (GOLD[0], GOLD[3])}
    if kind != "none":
        hi, lo = rims[kind]
        grad = d.linear([(0, hi), (0.5, lo), (1, hi)], 0, 0, 1, 1)
        d.add(rect(2.5, 1.5, 93, 124, 6, fill="none", stroke="#0a0604", stroke_width=5))
        d.add(rect(2.5, 1.5, 93, 124, 6, fill="none", stroke=grad, stroke_width=3))
        d.add(rect(4.5, 3.5, 89, 120, 4, fill="none", stroke="#fff", stroke_opacity=0.25, stroke_width=0.8))
    # attack badge
    d.add(circle(14, 117, 11, fill=d.radial([(0, "#a02818"), (1, "#3a0804")], cx=0.4, cy=0.35),
                 stroke=gold_fill(d), stroke_width=1.5))
    # life plate
    d.add(rect(63, 108, 34, 18, 8, fill=d.radial([(0, "#1e6a1e"), (1, "#062006")], cx=0.4, cy=0.35),
               stroke=gold_fill(d), stroke_width=1.5))
    return d


def highlight():
    d = Doc(98, 127, 300)
    d.add(rect(3, 3, 92, 121, 8, fill="none", stroke="#fff0a0", stroke_width=5, filter=d.blur(3)))
    d.add(rect(3, 3, 92, 121, 8, fill=d.radial([(0.4, "#fff0a0", 0), (1, "#fff0a0", 0.35)], r=0.7),
               stroke="#fff6c8", stroke_width=1.5))
    return d


def arrow():
    d = Doc(128, 32, 310)
    body = "M4,12 H96 V4 L124,16 L96,28 V20 H4 Q0,16 4,12 z"
    d.add(path(body, fill="#ff8040", fill_opacity=0.6, filter=d.blur(3)))
    d.add(path(body, fill=d.linear([(0, "#ffb060", 0.1), (0.6, "#ffd080"), (1, "#fff4d0")], 0, 0, 1, 0),
               stroke="#7a2a08", stroke_width=1))
    return d


def pointer():
    d = Doc(48, 64, 320)
    shape = "M24,62 L6,36 H16 V4 H32 V36 H42 z"
    d.add(path(shape, fill="#ffe080", fill_opacity=0.7, filter=d.blur(3)))
    d.add(path(shape, fill=d.linear([(0, "#fff6d0"), (1, GOLD[2])], 0, 0, 0, 1), stroke="#5a3a08", stroke_width=1.5))
    return d


def particles():
    """24 cells of 32 px: sparkles, embers, snow, leaves, motes, smoke, sparks, runes.
    Column 11 of row 1 (zero-based) is the sparkle that rings a card; so is column 10 of row 0."""
    d = Doc(384, 64, 330)
    rng = random.Random(330)

    def sparkle(cx, cy, col="#fff8e0"):
        return g([circle(cx, cy, 10, fill=d.radial([(0, col, 0.9), (0.4, col, 0.35), (1, col, 0)])),
                  poly(star_points(cx, cy, 14, 1.6, 4), fill=col),
                  poly(star_points(cx, cy, 7, 1.2, 4, rot=-45), fill=col, fill_opacity=0.8)])

    cells = []
    for c in range(12):
        for r in range(2):
            cx, cy = c * 32 + 16, r * 32 + 16
            k = (c + r * 12)
            if (c, r) in ((11, 1), (10, 0)):
                cells.append(sparkle(cx, cy))
            elif k % 6 == 0:
                cells.append(circle(cx, cy, 12, fill=d.radial([(0, "#fff0c0"), (0.3, "#ff9030", 0.8), (1, "#ff4010", 0)])))
            elif k % 6 == 1:
                cells.append(g(
                               "".join(line(cx, cy, cx + 12 * math.cos(a), cy + 12 * math.sin(a), stroke="#e8f8ff",
                                            stroke_width=2, stroke_linecap="round")
                                       for a in [i * math.pi / 3 for i in range(6)])))
            elif k % 6 == 2:
                cells.append(path("M%d,%d c-10,-4 -10,-16 2,-20 c8,6 8,16 -2,20 z" % (cx - 2, cy + 10),
                                  fill="#7ad04a"))
            elif k % 6 == 3:
                cells.append(circle(cx, cy, 13, fill=d.radial([(0, "#b0a0c0", 0.7), (1, "#5a4a6a", 0)])))
            elif k % 6 == 4:
                cells.append(sparkle(cx, cy, "#c8e8ff"))
            else:
                cells.append(circle(cx, cy, 6, fill=d.radial([(0, "#fff"), (1, "#c0a0ff", 0)]),
                                    filter=d.glow(2, 1)))
    d.add(*cells)
    return d
