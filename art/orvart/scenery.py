"""Large painted scenes: the mage's study at night (menu and lobby backgrounds), the
duel hall, the village under attack (campaign intro), small still lifes."""
import math
import random
from .svg import (rect, circle, ellipse, path, poly, text, g, line, f, mix, parchment, wood,
                  gold_rim, gold_fill, night_sky, star_points, rune_ring, GOLD, PARCH, WOOD, NIGHT, BOOKS)


def study(d, W, H, seed=1, dim=0.0):
    """A tall arched window onto the night sky, shelves of books, a desk with a candle
    and an open book; the lower right is kept calm for the menu."""
    rng = random.Random(seed)
    out = [rect(0, 0, W, H, fill=d.linear([(0, "#1a1228"), (1, "#0c0814")], 0, 0, 0, 1))]
    # wall: dark wood panelling
    out.append(wood(d, 0, 0, W, H, 0, seed=seed, vertical=True, dark=0.35))
    # arched window in the middle-left
    wx, ww, wy, wh = W * 0.30, W * 0.30, H * 0.08, H * 0.66
    arch = "M%s,%s V%s A%s,%s 0 0 1 %s,%s V%s z" % (f(wx), f(wy + wh), f(wy + ww / 2), f(ww / 2), f(ww / 2),
                                                  f(wx + ww), f(wy + ww / 2), f(wy + wh))
    cp = d.clip(path(arch))
    sky = night_sky(d, wx, wy, ww, wh, seed=seed + 1, stars=90,
                    glow_at=(wx + ww * 0.66, wy + wh * 0.25, ww * 0.45, "#b8b0ff"))
    moon = circle(wx + ww * 0.66, wy + wh * 0.25, ww * 0.09, fill=d.radial([(0, "#fffbe8"), (0.8, "#e8e0ff"),
                                                                               (1, "#b8b0e0")]))
    hills = path("M%s,%s Q%s,%s %s,%s T%s,%s V%s H%s z" % (
        f(wx), f(wy + wh * 0.82), f(wx + ww * 0.3), f(wy + wh * 0.7), f(wx + ww * 0.55), f(wy + wh * 0.8),
        f(wx + ww), f(wy + wh * 0.74), f(wy + wh), f(wx)), fill="#0a0816")
    tower = path("M%s,%s v%s l%s,%s l%s,%s v%s z" % (f(wx + ww * 0.2), f(wy + wh), f(-wh * 0.28), f(ww * 0.03),
                                                   f(-wh * 0.06), f(ww * 0.03), f(wh * 0.06), f(wh * 0.28)),
                 fill="#07050e")
    light = circle(wx + ww * 0.23, wy + wh * 0.78, 2.5, fill="#ffd080", filter=d.glow(3, 1))
    out.append(g([sky, moon, hills, tower, light], clip_path=cp))
    bars = []
    for i in range(1, 4):
        x = wx + ww * i / 4
        bars.append(line(x, wy + ww * 0.1, x, wy + wh, stroke="#2a1a10", stroke_width=5))
    for j in range(1, 4):
        y = wy + ww / 2 + (wh - ww / 2) * j / 4
        bars.append(line(wx, y, wx + ww, y, stroke="#2a1a10", stroke_width=5))
    out.append(g(bars, clip_path=cp))
    out.append(path(arch, fill="none", stroke="#1a0e06", stroke_width=18))
    out.append(path(arch, fill="none", stroke=gold_fill(d), stroke_width=3, stroke_opacity=0.7))
    # moonlight on the floor
    out.append(poly([(wx, wy + wh), (wx + ww, wy + wh), (wx + ww * 1.5, H), (wx - ww * 0.2, H)],
                    fill="#a8a0ff", fill_opacity=0.07))
    # shelves left and right
    for sx, sw in ((W * 0.02, W * 0.24), (W * 0.64, W * 0.34)):
        out.append(shelves(d, sx, H * 0.05, sw, H * 0.62, rng))
    # desk with candle and book in the foreground left
    dy = H * 0.74
    out.append(wood(d, 0, dy, W, H - dy, 0, seed=seed + 3, dark=0.1))
    out.append(line(0, dy, W, dy, stroke=GOLD[3], stroke_width=2, stroke_opacity=0.6))
    out.append(candle(d, W * 0.12, dy + 6, 1.3))
    out.append(candle(d, W * 0.57, dy + 4, 0.9))
    out.append(open_book(d, W * 0.30, dy + H * 0.05, W * 0.2))
    out.append(crystal_ball(d, W * 0.47, dy - 6, 28 * W / 1024))
    # warm candle light and vignette
    out.append(circle(W * 0.12, dy - 40, H * 0.5, fill=d.radial([(0, "#ffb060", 0.22), (1, "#ff8030", 0)])))
    out.append(rect(0, 0, W, H, fill=d.radial([(0.45, "#000", 0), (1, "#000", 0.75)], r=0.75)))
    if dim:
        out.append(rect(0, 0, W, H, fill="#06040c", fill_opacity=dim))
    return "".join(out)


def shelves(d, x, y, w, h, rng):
    out = [rect(x, y, w, h, 0, fill="#140a06")]
    rows = 4
    for r in range(rows):
        by = y + h * (r + 1) / rows
        cx = x + 6
        while cx < x + w - 14:
            bw = rng.uniform(7, 16)
            bh = h / rows * rng.uniform(0.55, 0.85)
            col = rng.choice(["#5a1a14", "#1a3a5a", "#2a4a1a", "#3a2a4a", "#5a4020", "#4a1a3a", "#203a3a"])
            if rng.random() < 0.08:
                out.append(poly([(cx, by - 4), (cx + bh * 0.9, by - 4), (cx + bh * 0.9, by - 4 - bw),
                                 (cx, by - 4 - bw)], fill=col))
                cx += bh * 0.9 + 3
                continue
            out.append(rect(cx, by - 4 - bh, bw, bh, 1, fill=col, filter=None))
            out.append(rect(cx + bw * 0.2, by - 4 - bh * 0.8, bw * 0.6, 2, fill=GOLD[2], fill_opacity=0.6))
            out.append(rect(cx + bw * 0.2, by - 4 - bh * 0.3, bw * 0.6, 1.5, fill=GOLD[2], fill_opacity=0.5))
            cx += bw + rng.uniform(0.5, 2)
        out.append(rect(x, by - 5, w, 7, fill=d.linear([(0, WOOD[4]), (1, WOOD[1])], 0, 0, 0, 1)))
    out.append(rect(x, y, w, h, fill=d.linear([(0, "#000", 0.45), (0.5, "#000", 0.1), (1, "#000", 0.5)],
                                                0, 0, 1, 0)))
    out.append(rect(x - 6, y, 8, h, fill=WOOD[2]))
    out.append(rect(x + w - 2, y, 8, h, fill=WOOD[2]))
    return "".join(out)


def candle(d, x, y, s):
    return "".join([
        circle(x, y - 70 * s, 60 * s, fill=d.radial([(0, "#ffc070", 0.45), (1, "#ff9040", 0)])),
        ellipse(x, y, 16 * s, 5 * s, fill=GOLD[3]),
        rect(x - 7 * s, y - 46 * s, 14 * s, 46 * s, 2, fill=d.linear([(0, "#fff4dc"), (1, "#d8c8a8")], 0, 0, 1, 0)),
        path("M%s,%s q%s,%s 0,%s q%s,%s 0,%s z" % (f(x), f(y - 66 * s), f(7 * s), f(10 * s), f(20 * s),
                                                   f(-7 * s), f(-10 * s), f(-20 * s)),
             fill=d.radial([(0, "#fffbe0"), (0.5, "#ffd060"), (1, "#ff7020")], cy=0.7), filter=d.glow(3 * s, 1))])


def open_book(d, x, y, w):
    h = w * 0.35
    return "".join([
        path("M%s,%s q%s,%s %s,%s q%s,%s %s,%s v%s q%s,%s %s,%s q%s,%s %s,%s z" % (
            f(x), f(y), f(w * 0.25), f(-h * 0.25), f(w * 0.5), f(0), f(w * 0.25), f(-h * 0.25), f(w * 0.5), f(0),
            f(h), f(-w * 0.25), f(-h * 0.2), f(-w * 0.5), f(0), f(-w * 0.25), f(-h * 0.2), f(-w * 0.5), f(0)),
             fill=d.linear([(0, PARCH[1]), (0.5, PARCH[3]), (1, PARCH[1])], 0, 0, 1, 0), stroke="#3a2008"),
        "".join(line(x + w * 0.06, y + h * (0.25 + k * 0.12), x + w * 0.44, y + h * (0.25 + k * 0.12),
                     stroke="#5a3a18", stroke_opacity=0.4) for k in range(5)),
        "".join(line(x + w * 0.56, y + h * (0.25 + k * 0.12), x + w * 0.94, y + h * (0.25 + k * 0.12),
                     stroke="#5a3a18", stroke_opacity=0.4) for k in range(5))])


def crystal_ball(d, x, y, r):
    return "".join([
        circle(x, y - r, r * 1.6, fill=d.radial([(0, "#9a80ff", 0.35), (1, "#6040ff", 0)])),
        path("M%s,%s h%s l%s,%s h%s z" % (f(x - r * 0.7), f(y), f(r * 1.4), f(-r * 0.2), f(-r * 0.35), f(-r)),
             fill=GOLD[3]),
        circle(x, y - r * 1.2, r, fill=d.radial([(0, "#e8e0ff"), (0.5, "#7a60d0"), (1, "#2a1a60")], cx=0.4, cy=0.35)),
        ellipse(x - r * 0.35, y - r * 1.6, r * 0.3, r * 0.18, fill="#fff", fill_opacity=0.6)])


def quill_and_book(d, cx, cy):
    return "".join([
        rect(cx - 34, cy - 20, 68, 84, 4, fill=d.linear([(0, "#5a1a2a"), (1, "#2a0a14")], 0, 0, 1, 1),
             stroke=gold_fill(d), stroke_width=2),
        rect(cx - 26, cy - 12, 52, 68, 2, fill="none", stroke=GOLD[2], stroke_opacity=0.6),
        g(poly(star_points(cx, cy + 22, 12, 5, 5), fill=GOLD[1]), filter=d.glow(2, 0.8)),
        path("M%s,%s q30,-40 46,-86 q-24,30 -40,80 z" % (f(cx + 6), f(cy - 10)), fill="#f4ecd8",
             stroke="#8a7a60", stroke_width=0.8),
        line(cx + 6, cy - 10, cx + 2, cy + 4, stroke="#2a1a0a", stroke_width=2)])


def village_attack(d, x, y, w, h):
    """Night village with burning roofs and undead shapes climbing the hill."""
    rng = random.Random(77)
    out = [night_sky(d, x, y, w, h, seed=78, stars=80, glow_at=(x + w * 0.7, y + h * 0.8, w * 0.3, "#ff6020"))]
    out.append(circle(x + w * 0.18, y + h * 0.2, h * 0.08, fill="#f4f0ff", filter=d.glow(6, 0.7)))
    out.append(path("M%s,%s Q%s,%s %s,%s T%s,%s V%s H%s z" % (
        f(x), f(y + h * 0.72), f(x + w * 0.25), f(y + h * 0.55), f(x + w * 0.5), f(y + h * 0.68),
        f(x + w), f(y + h * 0.6), f(y + h), f(x)), fill="#120a1a"))
    for i in range(7):
        hx = x + w * (0.45 + i * 0.07)
        hy = y + h * (0.66 + (i % 3) * 0.04)
        out.append(rect(hx, hy, 26, 20, fill="#1e1410"))
        out.append(poly([(hx - 4, hy), (hx + 13, hy - 16), (hx + 30, hy)], fill="#2a1a12"))
        out.append(rect(hx + 9, hy + 8, 6, 6, fill="#ffc060", filter=d.glow(2, 1)))
        if i % 2 == 0:
            out.append(path("M%s,%s q6,-20 0,-34 q14,14 8,34 z" % (f(hx + 10), f(hy - 8)),
                            fill="#ff8030", fill_opacity=0.85, filter=d.glow(4, 1)))
    out.append(path("M%s,%s q%s,%s %s,%s" % (f(x + w * 0.6), f(y + h * 0.5), f(w * 0.05), f(-h * 0.3),
                                             f(-w * 0.02), f(-h * 0.48)),
                    stroke="#3a3040", stroke_width=18, stroke_opacity=0.5, fill="none", filter=d.blur(6)))
    for i in range(9):
        sx = x + w * (0.05 + i * 0.045)
        sy = y + h * (0.8 + rng.uniform(-0.05, 0.05))
        s = rng.uniform(0.8, 1.2)
        out.append(g([circle(0, -30, 5), rect(-3, -25, 6, 16), line(-3, -22, -10, -10, stroke="#c8d0c0", stroke_width=2),
                      line(3, -22, 11, -30, stroke="#c8d0c0", stroke_width=2), line(-2, -9, -6, 4, stroke="#c8d0c0", stroke_width=2),
                      line(2, -9, 5, 4, stroke="#c8d0c0", stroke_width=2)],
                     fill="#c8d0c0", transform="translate(%s,%s) scale(%s)" % (f(sx), f(sy), f(s)),
                     filter=d.glow(1.5, 0.5)))
        out.append(circle(sx + 1.5 * s, sy - 31 * s, 1.2, fill="#80ff80"))
    out.append(rect(x, y, w, h, fill=d.radial([(0.5, "#000", 0), (1, "#000", 0.6)], r=0.8)))
    return "".join(out)


def duel_hall(d, W, H, seed=1):
    """The duel floor: a vaulted hall of grey-blue stone lit by two braziers, a great
    rune circle on the floor between the two sides."""
    rng = random.Random(seed)
    out = [rect(0, 0, W, H, fill=d.linear([(0, "#141026"), (0.5, "#1e1838"), (1, "#0e0a1c")], 0, 0, 0, 1))]
    tiles = d.texture(0.012, 4, seed, "#000", 0.45)
    out.append(rect(0, 0, W, H, fill="#2a2648", filter=tiles, fill_opacity=0.8))
    for y in range(0, H, 64):
        out.append(line(0, y, W, y, stroke="#0a0816", stroke_opacity=0.6, stroke_width=2))
        off = 0 if (y // 64) % 2 == 0 else 48
        for x in range(-off, W, 96):
            out.append(line(x, y, x, y + 64, stroke="#0a0816", stroke_opacity=0.5, stroke_width=2))
    cx, cy = W * 0.34, H * 0.34
    out.append(circle(cx, cy, H * 0.34, fill=d.radial([(0, "#6a50c0", 0.18), (1, "#3a2a80", 0)])))
    out.append(rune_ring(d, cx, cy, H * 0.30, "#b8a0ff", n=24, width=2.2, opacity=0.35))
    out.append(rune_ring(d, cx, cy, H * 0.22, "#b8a0ff", n=16, width=1.6, opacity=0.25))
    for bx, col in ((W * 0.03, "#ff8a40"), (W * 0.64, "#80b8ff")):
        out.append(circle(bx, H * 0.1, H * 0.3, fill=d.radial([(0, col, 0.22), (1, col, 0)])))
    out.append(rect(0, 0, W, H, fill=d.radial([(0.4, "#000", 0), (1, "#000", 0.65)], r=0.75)))
    return "".join(out)
