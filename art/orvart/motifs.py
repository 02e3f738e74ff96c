"""Drawing of what each card shows, in a 160 x 176 art window (ground near y 160):
figures, beasts, golems, towers, buildings, spell effects and enchantment seals."""
import math
import random
from .svg import (rect, circle, ellipse, path, poly, text, g, line, f, mix, star_points, rune_ring,
                  GOLD, BOOKS)

AW, AH = 160, 176
GROUND = 158


def P(*pts):
    return " ".join("%s,%s" % (f(x), f(y)) for x, y in pts)


# ---- backdrops ------------------------------------------------------------------------

def backdrop(d, book, kind, seed):
    rng = random.Random(seed)
    light, main, dark = BOOKS[book]
    skies = {1: ("#1a0604", "#5a1408", "#c8501a"), 2: ("#081428", "#1a3a68", "#6aa8d8"),
             3: ("#06140a", "#143a1a", "#4a8a3a"), 4: ("#0c0812", "#2a2236", "#6a5a7a"),
             5: ("#120a04", "#3a2410", "#8a6030"), 0: ("#0c0818", "#2a1a4a", "#7a5ab0")}
    a, b, c = skies[book]
    out = [rect(0, 0, AW, AH, fill=d.linear([(0, a), (0.6, b), (1, c)], 0, 0, 0, 1))]
    if kind == 2:   # spells: a burst of light in the middle
        out.append(circle(80, 86, 90, fill=d.radial([(0, light, 0.55), (0.5, main, 0.2), (1, main, 0)])))
    else:
        out.append(circle(80, 60, 80, fill=d.radial([(0, light, 0.25), (1, light, 0)])))
    if book == 1:
        for i in range(10):
            x, y = rng.uniform(0, AW), rng.uniform(10, 120)
            out.append(circle(x, y, rng.uniform(0.8, 1.8), fill="#ffb060", fill_opacity=rng.uniform(0.3, 0.8)))
        ground = "#2a0a04"
    elif book == 2:
        for i in range(16):
            x, y = rng.uniform(0, AW), rng.uniform(0, 150)
            out.append(circle(x, y, rng.uniform(0.6, 1.6), fill="#fff", fill_opacity=rng.uniform(0.3, 0.8)))
        ground = "#c8e0f0"
    elif book == 3:
        for i in range(6):
            x = rng.uniform(-10, AW)
            h = rng.uniform(60, 110)
            out.append(poly([(x, GROUND), (x + 14, GROUND - h), (x + 28, GROUND)], fill="#0a2410", fill_opacity=0.7))
        ground = "#1a3a12"
    elif book == 4:
        for i in range(4):
            x = rng.uniform(0, AW)
            out.append(path("M%s,%s v-14 a6,6 0 0 1 12,0 v14 z" % (f(x), f(GROUND - 2)), fill="#141020", fill_opacity=0.8))
        out.append(circle(120, 34, 14, fill="#d8d0e8", fill_opacity=0.5))
        ground = "#1a1422"
    elif book == 5:
        for i in range(3):
            x, y, r = rng.uniform(10, 150), rng.uniform(20, 90), rng.uniform(14, 26)
            out.append(gear(x, y, r, "#2a1a0a", 0.6))
        ground = "#2a1e14"
    else:
        out.append(rune_ring(d, 80, 80, 60, "#c8b0ff", n=12, width=1, opacity=0.25))
        ground = "#1a1230"
    if kind != 2:
        out.append(path("M0,%s Q40,%s 80,%s T160,%s V176 H0 z" % (f(GROUND - 6), f(GROUND - 12), f(GROUND - 4),
                                                                  f(GROUND - 8)),
                        fill=d.linear([(0, mix(ground, "#fff", 0.1)), (1, mix(ground, "#000", 0.5))], 0, 0, 0, 1)))
    return "".join(out)


def gear(cx, cy, r, col, op=1.0, teeth=10):
    pts = []
    for i in range(teeth * 2):
        a = math.pi * i / teeth
        rr = r if i % 2 == 0 else r * 0.8
        for da in (-0.12, 0.12):
            pts.append((cx + rr * math.cos(a + da), cy + rr * math.sin(a + da)))
    return poly(pts, fill=col, fill_opacity=op) + circle(cx, cy, r * 0.35, fill="#000", fill_opacity=0.5 * op)


# ---- light helpers -----------------------------------------------------------------------

def shade(d, col, angle=0):
    """A body gradient: lit from the upper left."""
    return d.linear([(0, mix(col, "#fff", 0.28)), (0.55, col), (1, mix(col, "#000", 0.55))], 0, 0, 1, 1)


def flame(d, x, y, s, core="#fff4c0", mid="#ffa030", outer="#e03010"):
    dd = "M%s,%s C%s,%s %s,%s %s,%s C%s,%s %s,%s %s,%s C%s,%s %s,%s %s,%s z" % (
        f(x), f(y), f(x - 12 * s), f(y - 6 * s), f(x - 8 * s), f(y - 22 * s), f(x - 1 * s), f(y - 34 * s),
        f(x + 1 * s), f(y - 22 * s), f(x + 9 * s), f(y - 22 * s), f(x + 6 * s), f(y - 30 * s),
        f(x + 14 * s), f(y - 16 * s), f(x + 11 * s), f(y - 4 * s), f(x), f(y))
    return g(path(dd, fill=d.radial([(0, core), (0.45, mid), (1, outer)], cy=0.8, r=0.75)), filter=d.glow(2.5 * s, 0.9))


def glow_dot(d, x, y, r, col):
    return circle(x, y, r * 3, fill=d.radial([(0, col, 0.7), (1, col, 0)])) + circle(x, y, r, fill="#fff")


def eyes(d, x, y, gap, col, r=1.6):
    return glow_dot(d, x - gap, y, r, col) + glow_dot(d, x + gap, y, r, col)


# ---- figures -------------------------------------------------------------------------------

def figure(d, cx=80, h=120, skin="#c8a080", robe="#5a2a6a", robe2=None, head="bare", weapon=None,
           eye="#ffe080", beard=None, width=1.0, glow=None, hair=None, trim=GOLD[2], arms="robe", cape=None,
           item=None, lean=0):
    """A standing figure seen from the front, about h pixels tall, feet at GROUND."""
    robe2 = robe2 or mix(robe, "#000", 0.45)
    top = GROUND - h
    hr = h * 0.11
    hy = top + hr
    sh = top + h * 0.26          # shoulder line
    sw = h * 0.19 * width        # shoulder half width
    bw = h * 0.27 * width        # hem half width
    out = []
    if glow:
        out.append(ellipse(cx, GROUND - h * 0.5, h * 0.45, h * 0.6, fill=d.radial([(0, glow, 0.45), (1, glow, 0)])))
    out.append(ellipse(cx, GROUND, bw * 1.2, 5, fill="#000", fill_opacity=0.45))
    if cape:
        out.append(path("M%s,%s Q%s,%s %s,%s L%s,%s Q%s,%s %s,%s z" % (
            f(cx - sw * 1.1), f(sh), f(cx - bw * 1.5), f(GROUND - h * 0.3), f(cx - bw * 1.3), f(GROUND - 2),
            f(cx + bw * 1.3), f(GROUND - 2), f(cx + bw * 1.5), f(GROUND - h * 0.3), f(cx + sw * 1.1), f(sh)),
            fill=shade(d, cape)))
    body = "M%s,%s Q%s,%s %s,%s L%s,%s Q%s,%s %s,%s Q%s,%s %s,%s z" % (
        f(cx - sw), f(sh), f(cx - sw * 1.15), f(GROUND - h * 0.4), f(cx - bw), f(GROUND - 2),
        f(cx + bw), f(GROUND - 2), f(cx + sw * 1.15), f(GROUND - h * 0.4), f(cx + sw), f(sh),
        f(cx + sw * 0.2), f(sh - h * 0.04), f(cx - sw), f(sh))
    out.append(path(body, fill=d.linear([(0, mix(robe, "#fff", 0.2)), (0.5, robe), (1, robe2)], 0, 0, 1, 0.3),
                    stroke="#000", stroke_opacity=0.5, stroke_width=0.8))
    out.append(path("M%s,%s L%s,%s" % (f(cx), f(sh + 4), f(cx), f(GROUND - 3)), stroke=trim, stroke_width=1.4,
                    stroke_opacity=0.8))
    out.append(rect(cx - sw * 0.9, GROUND - h * 0.52, sw * 1.8, h * 0.035, fill=trim, fill_opacity=0.85))
    # arms
    ax = sw * 1.05
    hand_y = GROUND - h * 0.5
    for side in (-1, 1):
        hx = cx + side * (bw * 0.95)
        out.append(path("M%s,%s Q%s,%s %s,%s" % (f(cx + side * ax * 0.9), f(sh + 2), f(cx + side * ax * 1.5),
                                                  f(sh + h * 0.12), f(hx), f(hand_y)),
                        stroke=robe if arms == "robe" else skin, stroke_width=h * 0.075, fill="none",
                        stroke_linecap="round"))
        out.append(circle(hx, hand_y, h * 0.035, fill=skin))
    # head
    out.append(circle(cx, hy, hr, fill=shade(d, skin)))
    if hair:
        out.append(path("M%s,%s a%s,%s 0 0 1 %s,0 q%s,%s %s,%s q%s,%s %s,0 q%s,%s %s,%s z" % (
            f(cx - hr), f(hy), f(hr), f(hr), f(2 * hr), f(0), f(hr * 1.2), f(-hr * 0.3), f(hr * 1.6),
            f(-hr * 0.4), f(-hr * 0.6), f(-hr * 0.8), f(-hr * 0.5), f(hr * 0.1), f(-hr * 0.3), f(-hr)),
            fill=hair))
    if beard:
        out.append(path("M%s,%s Q%s,%s %s,%s Q%s,%s %s,%s z" % (
            f(cx - hr * 0.9), f(hy + hr * 0.2), f(cx - hr * 0.5), f(hy + hr * 2.6), f(cx), f(hy + hr * 2.9),
            f(cx + hr * 0.5), f(hy + hr * 2.6), f(cx + hr * 0.9), f(hy + hr * 0.2)), fill=beard))
    if eye:
        out.append(eyes(d, cx, hy - hr * 0.05, hr * 0.38, eye, r=max(hr * 0.13, 0.9)))
    out.append(headgear(d, head, cx, hy, hr, robe, robe2, trim))
    if weapon:
        out.append(weapon_draw(d, weapon, cx + bw * 0.95, hand_y, h))
    if item:
        out.append(item(d, cx - bw * 0.95, hand_y, h))
    return "".join(out)


def headgear(d, kind, cx, hy, hr, robe, robe2, trim):
    if kind == "hood":
        return path("M%s,%s Q%s,%s %s,%s Q%s,%s %s,%s Q%s,%s %s,%s Q%s,%s %s,%s z" % (
            f(cx - hr * 1.35), f(hy + hr * 1.2), f(cx - hr * 1.5), f(hy - hr * 1.4), f(cx), f(hy - hr * 1.6),
            f(cx + hr * 1.5), f(hy - hr * 1.4), f(cx + hr * 1.35), f(hy + hr * 1.2), f(cx + hr * 0.9),
            f(hy - hr * 0.9), f(cx), f(hy - hr * 1.0), f(cx - hr * 0.9), f(hy - hr * 0.9), f(cx - hr * 1.35),
            f(hy + hr * 1.2)), fill=shade(d, robe), stroke="#000", stroke_opacity=0.4, stroke_width=0.6)
    if kind == "hat":
        return (ellipse(cx, hy - hr * 0.7, hr * 1.9, hr * 0.35, fill=robe2) +
                path("M%s,%s L%s,%s Q%s,%s %s,%s z" % (f(cx - hr * 1.0), f(hy - hr * 0.7), f(cx + hr * 0.9),
                                                       f(hy - hr * 3.8), f(cx + hr * 0.7), f(hy - hr * 1.8),
                                                       f(cx + hr * 1.0), f(hy - hr * 0.7)), fill=shade(d, robe)) +
                rect(cx - hr * 0.95, hy - hr * 1.05, hr * 1.9, hr * 0.3, fill=trim))
    if kind == "helm":
        return (path("M%s,%s a%s,%s 0 0 1 %s,0 v%s h%s z" % (f(cx - hr * 1.1), f(hy), f(hr * 1.1), f(hr * 1.15),
                                                             f(hr * 2.2), f(hr * 0.1), f(-hr * 2.2)),
                     fill=shade(d, "#8a8a98")) +
                rect(cx - hr * 0.15, hy - hr * 0.6, hr * 0.3, hr * 1.3, fill="#5a5a68"))
    if kind == "horns":
        return (path("M%s,%s q%s,%s %s,%s q%s,%s %s,%s z" % (f(cx - hr * 0.7), f(hy - hr * 0.6), f(-hr * 1.2),
                                                             f(-hr * 0.4), f(-hr * 1.1), f(-hr * 1.9), f(hr * 0.2),
                                                             f(hr * 1.2), f(hr * 1.5), f(hr * 1.4)), fill="#e8d8b8") +
                path("M%s,%s q%s,%s %s,%s q%s,%s %s,%s z" % (f(cx + hr * 0.7), f(hy - hr * 0.6), f(hr * 1.2),
                                                             f(-hr * 0.4), f(hr * 1.1), f(-hr * 1.9), f(-hr * 0.2),
                                                             f(hr * 1.2), f(-hr * 1.5), f(hr * 1.4)), fill="#e8d8b8"))
    if kind == "crown":
        return poly([(cx - hr * 0.9, hy - hr * 0.6), (cx - hr * 0.9, hy - hr * 1.5), (cx - hr * 0.45, hy - hr * 1.0),
                     (cx, hy - hr * 1.7), (cx + hr * 0.45, hy - hr * 1.0), (cx + hr * 0.9, hy - hr * 1.5),
                     (cx + hr * 0.9, hy - hr * 0.6)], fill=d.linear([(0, GOLD[0]), (1, GOLD[3])], 0, 0, 0, 1),
                    stroke="#3a2008", stroke_width=0.6, filter=d.glow(1.5, 0.7))
    if kind == "ears":
        return (poly([(cx - hr * 0.8, hy - hr * 0.1), (cx - hr * 2.3, hy - hr * 0.9), (cx - hr * 0.8, hy + hr * 0.4)],
                     fill="#6a9a3a") +
                poly([(cx + hr * 0.8, hy - hr * 0.1), (cx + hr * 2.3, hy - hr * 0.9), (cx + hr * 0.8, hy + hr * 0.4)],
                     fill="#6a9a3a"))
    if kind == "leaves":
        out = []
        for i in range(7):
            a = math.radians(200 + i * 23)
            x, y = cx + hr * 1.1 * math.cos(a), hy + hr * 1.1 * math.sin(a)
            out.append(ellipse(x, y, hr * 0.5, hr * 0.28, fill="#6ac040",
                               transform="rotate(%s,%s,%s)" % (f(math.degrees(a) + 90), f(x), f(y))))
        return "".join(out)
    if kind == "cap":
        return path("M%s,%s a%s,%s 0 0 1 %s,0 z" % (f(cx - hr * 1.05), f(hy - hr * 0.2), f(hr * 1.05),
                                                    f(hr * 1.0), f(hr * 2.1)), fill=shade(d, robe2))
    return ""


def weapon_draw(d, kind, x, y, h):
    s = h / 120
    steel = d.linear([(0, "#f0f4ff"), (1, "#7a8090")], 0, 0, 1, 0)
    wood_ = "#6a4020"
    if kind == "staff":
        return (line(x, y + 30 * s, x, y - 62 * s, stroke=wood_, stroke_width=3 * s) +
                glow_dot(d, x, y - 64 * s, 3.5 * s, "#c0a0ff"))
    if kind == "firestaff":
        return line(x, y + 30 * s, x, y - 58 * s, stroke=wood_, stroke_width=3 * s) + flame(d, x, y - 56 * s, 0.6 * s)
    if kind == "skullstaff":
        return (line(x, y + 30 * s, x, y - 56 * s, stroke="#3a3040", stroke_width=3 * s) +
                circle(x, y - 62 * s, 6 * s, fill="#e8e0d0") + eyes(d, x, y - 62 * s, 2 * s, "#80ff80", 0.8 * s))
    if kind == "leafstaff":
        return (line(x, y + 30 * s, x, y - 56 * s, stroke=wood_, stroke_width=3 * s) +
                ellipse(x, y - 62 * s, 4 * s, 9 * s, fill="#8ae04a", filter=d.glow(2, 0.8)))
    if kind == "sword":
        return (poly([(x - 2 * s, y), (x - 2 * s, y - 52 * s), (x, y - 58 * s), (x + 2 * s, y - 52 * s), (x + 2 * s, y)],
                     fill=steel) + rect(x - 7 * s, y - 2 * s, 14 * s, 3 * s, fill=GOLD[2]))
    if kind == "axe":
        return (line(x, y + 20 * s, x, y - 40 * s, stroke=wood_, stroke_width=3 * s) +
                path("M%s,%s q%s,%s 0,%s q%s,%s 0,%s z" % (f(x), f(y - 40 * s), f(18 * s), f(4 * s), f(24 * s),
                                                         f(-4 * s), f(-12 * s), f(-24 * s)), fill=steel))
    if kind == "spear":
        return (line(x, y + 30 * s, x, y - 60 * s, stroke=wood_, stroke_width=2.5 * s) +
                poly([(x - 4 * s, y - 58 * s), (x, y - 74 * s), (x + 4 * s, y - 58 * s)], fill=steel))
    if kind == "bow":
        return (path("M%s,%s Q%s,%s %s,%s" % (f(x), f(y - 40 * s), f(x + 22 * s), f(y), f(x), f(y + 40 * s)),
                     stroke="#8a5a2a", stroke_width=3 * s, fill="none") +
                line(x, y - 40 * s, x, y + 40 * s, stroke="#e8e0c0", stroke_width=0.8))
    if kind == "dagger":
        return poly([(x - 1.5 * s, y), (x, y - 22 * s), (x + 1.5 * s, y)], fill=steel) + \
            rect(x - 4 * s, y - 1, 8 * s, 2.5 * s, fill=GOLD[3])
    if kind == "scythe":
        return (line(x, y + 36 * s, x - 6 * s, y - 64 * s, stroke="#2a2030", stroke_width=3 * s) +
                path("M%s,%s Q%s,%s %s,%s Q%s,%s %s,%s z" % (f(x - 6 * s), f(y - 64 * s), f(x - 40 * s), f(y - 70 * s),
                                                           f(x - 50 * s), f(y - 40 * s), f(x - 34 * s), f(y - 58 * s),
                                                           f(x - 6 * s), f(y - 58 * s)), fill=steel))
    if kind == "hammer":
        return (line(x, y + 20 * s, x, y - 34 * s, stroke=wood_, stroke_width=3 * s) +
                rect(x - 10 * s, y - 44 * s, 20 * s, 12 * s, 2, fill=d.linear([(0, "#b0b0b8"), (1, "#5a5a68")], 0, 0, 0, 1)))
    if kind == "flask":
        return (circle(x, y - 6 * s, 7 * s, fill=d.radial([(0, "#c0ffa0"), (1, "#40a020")]), filter=d.glow(2, 0.8)) +
                rect(x - 2 * s, y - 19 * s, 4 * s, 8 * s, fill="#c0d0d0"))
    if kind == "wrench":
        return (line(x, y + 10 * s, x, y - 28 * s, stroke="#9a9aa8", stroke_width=3.5 * s) +
                path("M%s,%s a%s,%s 0 1 1 %s,0" % (f(x - 6 * s), f(y - 30 * s), f(6 * s), f(6 * s), f(12 * s)),
                     stroke="#9a9aa8", stroke_width=3 * s, fill="none"))
    if kind == "pitchfork":
        return (line(x, y + 30 * s, x, y - 50 * s, stroke=wood_, stroke_width=2.5 * s) +
                path("M%s,%s v%s M%s,%s v%s M%s,%s v%s M%s,%s h%s" % (
                    f(x - 6 * s), f(y - 50 * s), f(-14 * s), f(x), f(y - 50 * s), f(-16 * s), f(x + 6 * s), f(y - 50 * s),
                    f(-14 * s), f(x - 6 * s), f(y - 50 * s), f(12 * s)), stroke="#b0b0b8", stroke_width=1.8 * s, fill="none"))
    if kind == "net":
        return "".join(line(x - 16 * s + i * 8 * s, y - 30 * s, x - 10 * s + i * 8 * s, y + 10 * s,
                            stroke="#c8b890", stroke_width=1) for i in range(5)) + \
            "".join(line(x - 18 * s, y - 30 * s + i * 10 * s, x + 20 * s, y - 30 * s + i * 10 * s,
                         stroke="#c8b890", stroke_width=1) for i in range(5))
    if kind == "bomb":
        return circle(x, y - 4 * s, 8 * s, fill="#202028") + line(x + 4 * s, y - 10 * s, x + 8 * s, y - 16 * s,
                                                                   stroke="#c0a060", stroke_width=1.5) + \
            glow_dot(d, x + 8 * s, y - 17 * s, 1.5 * s, "#ffc040")
    if kind == "club":
        return path("M%s,%s L%s,%s L%s,%s L%s,%s z" % (f(x - 2 * s), f(y + 8 * s), f(x - 8 * s), f(y - 40 * s),
                                                     f(x + 8 * s), f(y - 40 * s), f(x + 2 * s), f(y + 8 * s)),
                    fill=shade(d, "#8a6a4a"))
    if kind == "lantern":
        return (line(x, y, x, y + 10 * s, stroke="#3a3030", stroke_width=1.5) +
                rect(x - 5 * s, y + 10 * s, 10 * s, 13 * s, 2, fill="#a0ffe0", fill_opacity=0.8, filter=d.glow(3, 1)))
    if kind == "gear":
        return gear(x, y - 4 * s, 9 * s, "#c0a060")
    if kind == "twin":
        return weapon_draw(d, "dagger", x, y, h) + weapon_draw(d, "dagger", x - 70 * s, y, h)
    return ""


def skeleton(d, cx=80, h=118, weapon=None, crown=False, robe=None, eye="#80ff80", shield=False, armour=None):
    bone = "#e8e0cc"
    top = GROUND - h
    hr = h * 0.1
    hy = top + hr
    out = [ellipse(cx, GROUND, 24, 4, fill="#000", fill_opacity=0.4)]
    if robe:
        out.append(path("M%s,%s L%s,%s L%s,%s L%s,%s z" % (f(cx - 14), f(top + h * 0.24), f(cx - 30), f(GROUND - 2),
                                                       f(cx + 30), f(GROUND - 2), f(cx + 14), f(top + h * 0.24)),
                        fill=shade(d, robe)))
    sw = 2.4 * h / 118
    sp = top + h * 0.22
    out.append(line(cx, sp, cx, top + h * 0.58, stroke=bone, stroke_width=sw * 1.6))
    for i in range(4):
        y = sp + 6 + i * 7 * h / 118
        out.append(path("M%s,%s q%s,%s %s,%s M%s,%s q%s,%s %s,%s" % (
            f(cx), f(y), f(-12), f(-1), f(-13), f(6), f(cx), f(y), f(12), f(-1), f(13), f(6)),
            stroke=bone, stroke_width=sw, fill="none"))
    if armour:
        out.append(path("M%s,%s h%s l%s,%s h%s z" % (f(cx - 16), f(sp), f(32), f(-4), f(h * 0.3), f(-24)),
                        fill=shade(d, armour), stroke="#000", stroke_width=0.6))
    out.append(ellipse(cx, top + h * 0.6, 11, 5, fill="none", stroke=bone, stroke_width=sw))
    for side in (-1, 1):
        out.append(path("M%s,%s L%s,%s L%s,%s" % (f(cx + side * 6), f(top + h * 0.62), f(cx + side * 10),
                                                   f(top + h * 0.8), f(cx + side * 9), f(GROUND - 2)),
                        stroke=bone, stroke_width=sw * 1.2, fill="none"))
        out.append(path("M%s,%s L%s,%s L%s,%s" % (f(cx + side * 13), f(sp + 2), f(cx + side * 22),
                                                   f(top + h * 0.4), f(cx + side * 26), f(top + h * 0.52)),
                        stroke=bone, stroke_width=sw * 1.1, fill="none"))
    out.append(line(cx - 14, sp + 2, cx + 14, sp + 2, stroke=bone, stroke_width=sw))
    out.append(path("M%s,%s a%s,%s 0 1 1 %s,0 v%s h%s z" % (f(cx - hr), f(hy + hr * 0.2), f(hr), f(hr * 1.05),
                                                          f(hr * 2), f(hr * 0.6), f(-hr * 2)), fill=shade(d, bone)))
    out.append(eyes(d, cx, hy, hr * 0.42, eye, r=hr * 0.18))
    out.append(circle(cx - hr * 0.42, hy, hr * 0.3, fill="#1a1020", fill_opacity=0.6))
    out.append(circle(cx + hr * 0.42, hy, hr * 0.3, fill="#1a1020", fill_opacity=0.6))
    out.append(eyes(d, cx, hy, hr * 0.42, eye, r=hr * 0.15))
    if crown:
        out.append(headgear(d, "crown", cx, hy, hr, "", "", GOLD[2]))
    if weapon:
        out.append(weapon_draw(d, weapon, cx + 26, top + h * 0.52, h))
    if shield:
        out.append(path("M%s,%s h%s v%s q%s,%s %s,%s q%s,%s %s,%s z" % (
            f(cx - 38), f(top + h * 0.36), f(20), f(16), f(0), f(12), f(-10), f(18), f(-10), f(-6), f(-10), f(-18)),
            fill=shade(d, "#5a4a6a"), stroke=GOLD[3], stroke_width=1))
    return "".join(out)


# ---- beasts ----------------------------------------------------------------------------------

def wolf(d, col="#e8eef4", eye="#80c8ff"):
    c2 = mix(col, "#000", 0.35)
    return "".join([
        ellipse(80, GROUND, 52, 5, fill="#000", fill_opacity=0.4),
        path("M36,150 L42,118 M56,152 L58,120 M104,152 L102,118 M120,150 L116,116", stroke=c2, stroke_width=7,
             stroke_linecap="round"),
        path("M30,112 Q28,88 60,86 Q96,80 118,90 Q132,96 128,120 Q110,128 70,126 Q38,128 30,112 z", fill=shade(d, col)),
        path("M30,104 Q10,96 4,70 Q18,94 32,96 z", fill=col),
        path("M112,92 Q118,62 132,56 L138,44 L142,58 L150,54 L148,70 Q158,78 158,86 Q146,92 134,96 Q124,100 112,92 z",
             fill=shade(d, col)),
        poly([(148, 82), (158, 86), (148, 88)], fill="#202028"),
        glow_dot(d, 140, 70, 1.6, eye)])


def mammoth(d):
    col = "#7a5a3a"
    return "".join([
        ellipse(80, GROUND, 66, 6, fill="#000", fill_opacity=0.45),
        path("M26,154 V116 M50,156 V118 M104,156 V118 M126,154 V116", stroke=mix(col, "#000", 0.4), stroke_width=14,
             stroke_linecap="round"),
        path("M14,118 Q10,60 70,54 Q118,50 132,70 Q140,86 134,122 Q90,134 40,130 Q16,128 14,118 z", fill=shade(d, col)),
        path("M126,64 Q156,60 156,96 Q156,122 146,140 Q140,146 136,138 Q146,112 138,92 z", fill=shade(d, col)),
        path("M136,102 Q112,128 92,118 Q110,116 128,96 z", fill="#f4ecd8", stroke="#8a7a60", stroke_width=0.8),
        glow_dot(d, 134, 80, 1.4, "#c0e0ff"),
        "".join(path("M%d,60 q-4,30 2,64" % (30 + i * 12), stroke="#5a3a20", stroke_width=1.5, fill="none",
                     stroke_opacity=0.6) for i in range(8)),
        path("M20,70 Q40,50 80,52", stroke="#e8f4ff", stroke_width=4, fill="none", stroke_opacity=0.6)])


def dragon(d, col="#c03018", belly="#f0b060", eye="#ffe040", horn="#f0e0c0", wings=True, size=1.0, breath=None,
           crest=None):
    s = size
    out = [ellipse(80, GROUND, 60 * s, 5, fill="#000", fill_opacity=0.45)]
    wingc = mix(col, "#000", 0.3)
    if wings:
        out.append(path("M70,80 L16,14 L30,46 L6,40 L26,70 L4,76 L40,96 z", fill=d.linear([(0, mix(col, "#fff", 0.2)),
                                                                                           (1, wingc)], 0, 0, 1, 1),
                        stroke=mix(col, "#000", 0.6), stroke_width=1, transform="scale(%s) translate(%s,0)" % (f(s), f((1 - s) * 40))))
        out.append(path("M96,80 L150,20 L140,50 L158,50 L136,74 L154,84 L118,96 z", fill=wingc, fill_opacity=0.85,
                        stroke=mix(col, "#000", 0.6), stroke_width=1))
    out.append(path("M40,150 Q20,150 10,134 Q24,140 40,138 z", fill=col))
    out.append(path("M34,140 Q30,100 70,96 Q110,92 118,120 Q120,146 96,152 Q60,156 34,140 z", fill=shade(d, col)))
    out.append(path("M52,144 Q70,120 100,128 Q98,146 78,150 z", fill=belly, fill_opacity=0.85))
    out.append(path("M96,108 Q96,70 110,52 Q116,44 126,44 Q142,44 150,52 L158,58 Q150,64 140,62 Q128,64 122,76 "
                    "Q116,92 116,112 z", fill=shade(d, col)))
    out.append(path("M122,46 L114,26 L128,42 M136,44 L140,24 L142,46", stroke=horn, stroke_width=3, fill="none",
                    stroke_linecap="round"))
    out.append(glow_dot(d, 136, 52, 1.8, eye))
    out.append(path("M50,152 v6 M64,154 v5 M92,154 v5 M104,150 v6", stroke=mix(col, "#000", 0.5), stroke_width=7,
                    stroke_linecap="round"))
    if crest:
        for i in range(5):
            out.append(poly([(60 + i * 12, 98 - i), (66 + i * 12, 84 - i * 2), (70 + i * 12, 98 - i)], fill=crest))
    if breath:
        out.append(path("M156,60 Q170,56 176,70 Q166,64 156,66 z", fill=breath, filter=d.glow(3, 1)))
    return "".join(out)


def hydra(d):
    col = "#3a8a4a"
    out = [ellipse(80, GROUND, 60, 6, fill="#000", fill_opacity=0.45),
           path("M30,156 Q20,120 50,110 Q80,100 110,110 Q140,120 130,156 z", fill=shade(d, col))]
    for i, (hx, hy) in enumerate(((30, 40), (58, 24), (90, 20), (122, 30), (146, 54))):
        out.append(path("M%d,%d Q%d,%d %d,%d" % (60 + i * 10, 116, 50 + i * 14, 80, hx, hy + 8), stroke=col,
                        stroke_width=10, fill="none", stroke_linecap="round"))
        out.append(ellipse(hx, hy, 11, 7, fill=shade(d, mix(col, "#fff", 0.1))))
        out.append(glow_dot(d, hx + 3, hy - 2, 1.2, "#ffe040"))
        out.append(poly([(hx + 8, hy + 2), (hx + 16, hy + 4), (hx + 8, hy + 5)], fill="#801010"))
    return "".join(out)


def golem(d, body="#8a8070", glow="#ffb040", size=1.0, cracks="#2a2018", plates=None, head_glow=None, arms_up=False):
    s = size
    cx = 80
    out = [ellipse(cx, GROUND, 50 * s, 6, fill="#000", fill_opacity=0.45)]
    top = GROUND - 140 * s
    fill = shade(d, body)
    out.append(rect(cx - 18 * s, GROUND - 46 * s, 14 * s, 44 * s, 3, fill=fill))
    out.append(rect(cx + 4 * s, GROUND - 46 * s, 14 * s, 44 * s, 3, fill=fill))
    out.append(path("M%s,%s L%s,%s L%s,%s L%s,%s z" % (f(cx - 34 * s), f(top + 34 * s), f(cx + 34 * s), f(top + 34 * s),
                                                   f(cx + 24 * s), f(GROUND - 42 * s), f(cx - 24 * s), f(GROUND - 42 * s)),
                    fill=fill, stroke="#000", stroke_opacity=0.4))
    ay = top + 40 * s
    for side in (-1, 1):
        if arms_up:
            out.append(path("M%s,%s L%s,%s" % (f(cx + side * 34 * s), f(ay), f(cx + side * 56 * s), f(ay - 30 * s)),
                            stroke=body, stroke_width=16 * s, stroke_linecap="round"))
        else:
            out.append(path("M%s,%s L%s,%s L%s,%s" % (f(cx + side * 34 * s), f(ay), f(cx + side * 50 * s),
                                                       f(ay + 36 * s), f(cx + side * 46 * s), f(ay + 64 * s)),
                            stroke=body, stroke_width=15 * s, stroke_linecap="round", stroke_linejoin="round", fill="none"))
            out.append(circle(cx + side * 46 * s, ay + 68 * s, 10 * s, fill=fill))
    out.append(rect(cx - 16 * s, top + 6 * s, 32 * s, 28 * s, 5, fill=fill))
    out.append(eyes(d, cx, top + 20 * s, 7 * s, head_glow or glow, r=2 * s))
    out.append(glow_dot(d, cx, top + 62 * s, 4 * s, glow))
    out.append(path("M%s,%s l8,10 l-4,12 l6,8 M%s,%s l-6,10 l4,10" % (f(cx - 20 * s), f(top + 44 * s), f(cx + 16 * s),
                                                                       f(top + 70 * s)),
                    stroke=cracks, stroke_width=1.5, fill="none"))
    if plates:
        out.append(rect(cx - 26 * s, top + 40 * s, 52 * s, 8 * s, 2, fill=plates))
        out.append(rect(cx - 22 * s, top + 80 * s, 44 * s, 6 * s, 2, fill=plates))
        for i in range(3):
            out.append(circle(cx - 16 * s + i * 16 * s, top + 44 * s, 1.6 * s, fill="#e0d0a0"))
    return "".join(out)


def elemental(d, kind="ice", size=1.0):
    s = size
    out = [ellipse(80, GROUND, 40 * s, 5, fill="#000", fill_opacity=0.4)]
    if kind == "ice":
        cols = ("#eaf8ff", "#8ac8f0", "#3a78b0")
        for i, (x, y, w, h) in enumerate(((80, 150, 30, 100), (56, 120, 18, 60), (104, 118, 18, 62), (80, 70, 24, 44),
                                          (62, 150, 14, 40), (98, 150, 14, 40))):
            x2 = 80 + (x - 80) * s
            out.append(poly([(x2 - w * s / 2, GROUND - (GROUND - y) * s * 0 - 0 if False else y), (x2, y - h * s),
                             (x2 + w * s / 2, y)], fill=d.linear([(0, cols[0]), (0.5, cols[1]), (1, cols[2])], 0, 0, 1, 1),
                            stroke="#fff", stroke_opacity=0.6, stroke_width=0.8, filter=d.glow(2, 0.5)))
        out.append(eyes(d, 80, 56 + (1 - s) * 40, 6 * s, "#ffffff", r=1.8))
    elif kind == "earth":
        out.append(golem(d, "#6a5238", "#80e060", size=s * 1.05, cracks="#3a2a18"))
        for i in range(5):
            out.append(ellipse(50 + i * 16, 40 + (i % 2) * 10, 5, 3, fill="#5ab040"))
    return "".join(out)


def tree(d, face=True, size=1.0, leaves="#3a8a2a", trunk="#5a3a20", lights=False):
    s = size
    cx = 80
    out = [ellipse(cx, GROUND, 50 * s, 6, fill="#000", fill_opacity=0.45)]
    out.append(path("M%s,%s Q%s,%s %s,%s L%s,%s Q%s,%s %s,%s z" % (
        f(cx - 30 * s), f(GROUND), f(cx - 14 * s), f(GROUND - 40 * s), f(cx - 14 * s), f(GROUND - 90 * s),
        f(cx + 14 * s), f(GROUND - 90 * s), f(cx + 14 * s), f(GROUND - 40 * s), f(cx + 30 * s), f(GROUND)),
        fill=shade(d, trunk)))
    for side in (-1, 1):
        out.append(path("M%s,%s Q%s,%s %s,%s" % (f(cx + side * 10 * s), f(GROUND - 80 * s), f(cx + side * 40 * s),
                                                  f(GROUND - 86 * s), f(cx + side * 56 * s), f(GROUND - 110 * s)),
                        stroke=trunk, stroke_width=7 * s, fill="none", stroke_linecap="round"))
    for (x, y, r) in ((0, -118, 42), (-36, -104, 30), (36, -104, 30), (-20, -140, 28), (22, -138, 28)):
        out.append(circle(cx + x * s, GROUND + y * s, r * s, fill=shade(d, leaves)))
    if face:
        out.append(eyes(d, cx, GROUND - 66 * s, 6 * s, "#e0ff80", r=1.8 * s))
        out.append(path("M%s,%s q%s,%s %s,0" % (f(cx - 7 * s), f(GROUND - 50 * s), f(7 * s), f(5 * s), f(14 * s)),
                        stroke="#1a0e04", stroke_width=2, fill="none"))
    if lights:
        rng = random.Random(5)
        for i in range(10):
            out.append(glow_dot(d, cx + rng.uniform(-50, 50) * s, GROUND - rng.uniform(90, 160) * s, 1.2, "#fff0a0"))
    return "".join(out)


def siege(d, kind="catapult", crew=None):
    wood_ = "#7a5030"
    out = [ellipse(80, GROUND, 60, 6, fill="#000", fill_opacity=0.45)]
    out.append(rect(26, 128, 108, 12, 2, fill=shade(d, wood_)))
    for x in (40, 120):
        out.append(circle(x, 146, 12, fill="#3a2410", stroke=wood_, stroke_width=3))
        out.append(circle(x, 146, 3, fill="#9a9aa0"))
    if kind == "catapult":
        out.append(poly([(60, 128), (80, 86), (100, 128)], fill="none", stroke=wood_, stroke_width=5))
        out.append(line(40, 120, 130, 40, stroke=shade(d, wood_), stroke_width=6, stroke_linecap="round"))
        out.append(circle(130, 36, 9, fill="#8a4a1a"))
        out.append(flame(d, 130, 34, 0.6))
    else:
        out.append(poly([(50, 128), (80, 50), (110, 128)], fill="none", stroke=wood_, stroke_width=5))
        out.append(line(30, 100, 140, 30, stroke=shade(d, wood_), stroke_width=5, stroke_linecap="round"))
        out.append(rect(22, 90, 18, 18, 2, fill="#6a6a70"))
        out.append(path("M140,30 L150,60", stroke="#c8b890", stroke_width=1.5))
        out.append(circle(150, 64, 7, fill="#7a7a80"))
    if crew:
        out.append(g(crew, transform="translate(-44,14) scale(0.8)"))
    return "".join(out)


# ---- towers and buildings ------------------------------------------------------------------------

def tower(d, stone="#8a8098", roof="cone", roofc="#5a3a8a", window="#ffd070", width=44, height=120, extra=None,
          banner=None, base_w=None, orb=None):
    cx = 80
    w = width
    top = GROUND - height
    out = [ellipse(cx, GROUND, w * 1.1, 6, fill="#000", fill_opacity=0.45)]
    bw = base_w or w * 1.15
    out.append(path("M%s,%s L%s,%s L%s,%s L%s,%s z" % (f(cx - bw / 2), f(GROUND), f(cx - w / 2), f(top + 24),
                                                   f(cx + w / 2), f(top + 24), f(cx + bw / 2), f(GROUND)),
                    fill=d.linear([(0, mix(stone, "#fff", 0.25)), (0.6, stone), (1, mix(stone, "#000", 0.6))], 0, 0, 1, 0),
                    filter=d.texture(0.15, 2, 3, "#000", 0.3)))
    for r in range(int((GROUND - top - 24) / 12)):
        y = top + 30 + r * 12
        out.append(line(cx - w / 2 - r * (bw - w) / 2 / ((GROUND - top) / 12), y, cx + w / 2 + r * (bw - w) / 2 / ((GROUND - top) / 12), y,
                        stroke="#000", stroke_opacity=0.25, stroke_width=0.8))
    out.append(rect(cx - w / 2 - 4, top + 18, w + 8, 8, 1, fill=mix(stone, "#000", 0.2)))
    if roof == "cone":
        out.append(poly([(cx - w / 2 - 6, top + 20), (cx, top - 40), (cx + w / 2 + 6, top + 20)],
                        fill=d.linear([(0, mix(roofc, "#fff", 0.3)), (1, mix(roofc, "#000", 0.5))], 0, 0, 1, 0)))
    elif roof == "crenel":
        for i in range(4):
            out.append(rect(cx - w / 2 - 4 + i * (w + 8) / 3.5, top + 6, (w + 8) / 7, 14, fill=mix(stone, "#000", 0.1)))
    elif roof == "spire":
        out.append(poly([(cx - w / 2 - 2, top + 20), (cx - 4, top - 54), (cx + 4, top - 54), (cx + w / 2 + 2, top + 20)],
                        fill=d.linear([(0, mix(roofc, "#fff", 0.3)), (1, mix(roofc, "#000", 0.6))], 0, 0, 1, 0)))
        for side in (-1, 1):
            out.append(poly([(cx + side * (w / 2 + 2), top + 40), (cx + side * (w / 2 + 16), top + 6),
                             (cx + side * (w / 2 + 10), top + 44)], fill=roofc))
    elif roof == "crystal":
        out.append(poly([(cx - 16, top + 20), (cx - 6, top - 50), (cx + 6, top - 40), (cx + 16, top + 20)],
                        fill=d.linear([(0, "#f0fbff"), (1, "#5aa0d8")], 0, 0, 1, 1), filter=d.glow(3, 0.7)))
        out.append(poly([(cx - 22, top + 20), (cx - 26, top - 10), (cx - 12, top + 20)], fill="#bfe6ff"))
        out.append(poly([(cx + 22, top + 20), (cx + 28, top - 14), (cx + 12, top + 20)], fill="#bfe6ff"))
    elif roof == "dome":
        out.append(path("M%s,%s a%s,%s 0 0 1 %s,0 z" % (f(cx - w / 2 - 4), f(top + 20), f(w / 2 + 4), f(w / 2),
                                                        f(w + 8)), fill=shade(d, roofc)))
    for wy in (top + 44, top + 80):
        if wy < GROUND - 20:
            out.append(path("M%s,%s v-10 a5,5 0 0 1 10,0 v10 z" % (f(cx - 5), f(wy)), fill=window, filter=d.glow(2.5, 1)))
    out.append(path("M%s,%s v-18 a8,8 0 0 1 16,0 v18 z" % (f(cx - 8), f(GROUND - 1)), fill="#1a0e08"))
    if banner:
        out.append(line(cx + w / 2 - 2, top + 18, cx + w / 2 - 2, top - 14, stroke="#3a2a1a", stroke_width=1.5))
        out.append(poly([(cx + w / 2 - 2, top - 14), (cx + w / 2 + 18, top - 9), (cx + w / 2 - 2, top - 4)], fill=banner))
    if orb:
        out.append(glow_dot(d, cx, top - 48, 5, orb))
    if extra:
        out.append(extra)
    return "".join(out)


def flames_around(d, n=5, y0=120, spread=60, seed=1, s=0.8):
    rng = random.Random(seed)
    return "".join(flame(d, 80 + rng.uniform(-spread, spread), y0 + rng.uniform(-30, 30), s * rng.uniform(0.7, 1.2))
                   for _ in range(n))


def icicles(top, w, cx=80):
    return "".join(poly([(cx - w / 2 + i * w / 6, top), (cx - w / 2 + i * w / 6 + 3, top + 12 + (i % 2) * 6),
                         (cx - w / 2 + i * w / 6 + 6, top)], fill="#e0f4ff") for i in range(7))


def vines(d, cx, top, bottom):
    out = []
    for i in range(10):
        y = top + (bottom - top) * i / 10
        out.append(ellipse(cx - 22 + (i % 3) * 20, y, 6, 3, fill="#6ac040", transform="rotate(%d,%s,%s)" % (
            30 * (i % 4), f(cx - 22 + (i % 3) * 20), f(y))))
    return "".join(out)


def bats(d, n=3, seed=2):
    rng = random.Random(seed)
    out = []
    for _ in range(n):
        x, y = rng.uniform(20, 140), rng.uniform(10, 60)
        out.append(path("M%s,%s q4,-6 8,0 q4,-6 8,0 q-4,0 -8,4 q-4,-4 -8,-4 z" % (f(x), f(y)), fill="#08060c"))
    return "".join(out)


def wall_of_ice(d):
    out = [ellipse(80, GROUND, 70, 6, fill="#000", fill_opacity=0.4)]
    for r in range(3):
        for c in range(4 - (r % 2)):
            x = 14 + c * 34 + (17 if r % 2 else 0)
            y = 118 - r * 30
            out.append(rect(x, y, 32, 28, 3, fill=d.linear([(0, "#f0fbff"), (1, "#7ab8e8")], 0, 0, 1, 1),
                            stroke="#fff", stroke_opacity=0.7, stroke_width=1))
    out.append(icicles(146, 130))
    return "".join(out)


def totem(d, sign, col):
    out = [ellipse(80, GROUND, 30, 5, fill="#000", fill_opacity=0.4),
           rect(66, 46, 28, 112, 4, fill=shade(d, "#6a4a2a")),
           rect(58, 70, 44, 8, 2, fill=shade(d, "#4a3018"))]
    for y in (92, 122):
        out.append(rect(70, y, 20, 14, 3, fill="#2a1a0c"))
        out.append(eyes(d, 80, y + 6, 5, col, r=1.4))
    if sign == "fire":
        out.append(flame(d, 80, 50, 1.2))
    else:
        out.append(g(poly(star_points(80, 34, 18, 6, 6), fill="#e8f8ff"), filter=d.glow(3, 1)))
    return "".join(out)


def building(d, kind):
    if kind == "watch":
        return tower(d, stone="#7a5a3a", roof="cone", roofc="#8a2a1a", width=34, height=110, banner="#e85020")
    if kind == "storms":
        cloud = "".join(circle(60 + i * 14, 26 + (i % 2) * 4, 14, fill="#3a4a6a") for i in range(4))
        bolt = path("M86,36 L74,62 L86,62 L70,92", stroke="#e8f4ff", stroke_width=3, fill="none", filter=d.glow(3, 1))
        return tower(d, stone="#6a7a90", roof="crenel", width=40, height=100, extra=cloud + bolt)
    if kind == "circle":
        out = [ellipse(80, GROUND - 6, 70, 14, fill="#000", fill_opacity=0.3),
               ellipse(80, GROUND - 10, 40, 8, fill="#a0ff80", fill_opacity=0.3, filter=d.glow(4, 1))]
        for i, (x, h) in enumerate(((14, 62), (42, 80), (80, 92), (118, 80), (146, 62))):
            out.append(path("M%s,%s q-2,-%s 10,-%s q12,2 10,%s z" % (f(x - 10), f(GROUND - 4), f(h * 0.6), f(h), f(h)),
                            fill=shade(d, "#8a8a80")))
            out.append(path("M%s,%s l4,8 l-4,8" % (f(x), f(GROUND - h * 0.6)), stroke="#a0ff80", stroke_width=1.5,
                            fill="none", filter=d.glow(2, 1)))
        return "".join(out)
    if kind == "cemetery":
        out = [ellipse(80, GROUND, 70, 6, fill="#000", fill_opacity=0.4)]
        for x, h in ((30, 36), (62, 46), (98, 40), (128, 32)):
            out.append(path("M%s,%s v-%s a12,12 0 0 1 24,0 v%s z" % (f(x - 12), f(GROUND - 4), f(h), f(h)),
                            fill=shade(d, "#6a6478")))
            out.append(path("M%s,%s v16 M%s,%s h10" % (f(x), f(GROUND - h - 2), f(x - 5), f(GROUND - h + 4)),
                            stroke="#2a2430", stroke_width=2))
        for x in range(6, 160, 12):
            out.append(line(x, GROUND - 2, x, GROUND - 26, stroke="#1a1420", stroke_width=2))
        out.append(line(0, GROUND - 20, 160, GROUND - 20, stroke="#1a1420", stroke_width=2))
        out.append(ellipse(80, 130, 70, 16, fill="#a0ffa0", fill_opacity=0.12, filter=d.blur(4)))
        return "".join(out)
    if kind == "forge":
        out = [ellipse(80, GROUND, 66, 6, fill="#000", fill_opacity=0.4),
               rect(20, 80, 120, 78, 3, fill=shade(d, "#6a5a4a")),
               poly([(12, 84), (80, 44), (148, 84)], fill=shade(d, "#5a2a1a")),
               rect(110, 30, 18, 40, fill="#4a3a30"),
               circle(119, 24, 10, fill="#3a3030", fill_opacity=0.7, filter=d.blur(3)),
               path("M56,158 v-34 a24,24 0 0 1 48,0 v34 z", fill="#2a0a04"),
               ellipse(80, 150, 22, 12, fill="#ff8030", filter=d.glow(5, 1)),
               flame(d, 80, 150, 0.9),
               rect(34, 132, 20, 8, 2, fill="#3a3a40"), rect(40, 140, 8, 16, fill="#3a3a40")]
        return "".join(out)
    if kind == "workshop":
        out = [ellipse(80, GROUND, 66, 6, fill="#000", fill_opacity=0.4),
               rect(24, 76, 112, 82, 3, fill=shade(d, "#7a6040")),
               poly([(16, 80), (80, 48), (144, 80)], fill=shade(d, "#4a5a3a")),
               gear(56, 108, 16, "#c0a060"), gear(96, 116, 20, "#a08040"), gear(120, 60, 12, "#c0a060"),
               rect(70, 128, 20, 30, fill="#2a1a0a")]
        return "".join(out)
    if kind == "fortified":
        wall = rect(14, 118, 132, 40, 2, fill=shade(d, "#7a7068")) + "".join(
            rect(14 + i * 18, 110, 10, 10, fill="#6a6058") for i in range(8))
        return tower(d, stone="#8a8078", roof="crenel", width=56, height=124, base_w=66, extra=wall, banner="#c08030")
    if kind == "ancient":
        return tree(d, face=False, size=1.05, leaves="#2a7a2a", trunk="#4a2e18", lights=True) + \
            ellipse(80, 150, 50, 8, fill="#a0ff80", fill_opacity=0.2, filter=d.glow(4, 1))
    if kind == "wall":
        return wall_of_ice(d)
    if kind == "firetotem":
        return totem(d, "fire", "#ffb040")
    if kind == "icetotem":
        return totem(d, "ice", "#a0e0ff")
    if kind == "altar":
        return "".join([ellipse(80, GROUND, 60, 6, fill="#000", fill_opacity=0.45),
                        rect(34, 112, 92, 46, 3, fill=shade(d, "#4a4058")),
                        rect(26, 104, 108, 10, 2, fill=shade(d, "#5a5068")),
                        circle(80, 90, 12, fill="#e8e0d0"), eyes(d, 80, 90, 4, "#ff4040", 1.3),
                        flame(d, 40, 104, 0.7, "#f0ffe0", "#80ff60", "#207020"),
                        flame(d, 120, 104, 0.7, "#f0ffe0", "#80ff60", "#207020"),
                        path("M44,130 h72 M52,140 h56", stroke="#a03030", stroke_width=2)])
    raise KeyError(kind)
