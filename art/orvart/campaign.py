"""Campaign pictures: the world map (2048 x 1536) with its places, the side paper, the
hero page, mission dots, map frame pieces, reward icons, map decorations."""
import math
import random
from .job import Job
from .svg import (Doc, rect, circle, ellipse, path, poly, text, g, line, f, mix, parchment, wood, gold_rim,
                  gold_fill, gem, star_points, rune_ring, GOLD, PARCH, BOOKS, SERIF)
from . import layout as L
from . import parts, faces
from .motifs import figure, tower, tree, flame
from .svg import Doc as _Doc

CP = "images/campaign/"


def jobs():
    out = [Job(CP + "map.jpg", world_map().svg(), *L.CAMPAIGN_MAP, fmt="jpg", group="campaign")]
    d = Doc(L.PAPER_W, 800, 400)
    d.add(wood(d, 0, 0, L.PAPER_W, 800, 0, seed=400, vertical=True))
    d.add(parchment(d, 14, 60, L.PAPER_W - 28, 800 - 74, 10, seed=401))
    d.add(parts.plaque(d, L.PAPER_W / 2, 34, 220, 34, "Mission", 17))
    d.add(line(30, 130, L.PAPER_W - 30, 130, stroke="#7d5b30", stroke_opacity=0.5))
    d.add(line(0, 0, 0, 800, stroke=gold_fill(d), stroke_width=3))
    out.append(Job(CP + "paper.png", d.svg(), L.PAPER_W, 800, group="campaign"))
    w, h = L.HERO_PAPER
    d = Doc(w, h, 402)
    d.add(parchment(d, 0, 0, w, h, 0, seed=402))
    d.add(parts.plaque(d, 178, 30, 260, 34, "", 1))
    d.add(text(700, 52, "Rewards and spells of the hero", 18, "#5a3a18", style="italic"))
    out.append(Job(CP + "hero_paper.jpg", d.svg(), w, h, "jpg", group="campaign"))
    d = Doc(300, 420, 403)
    d.add(ellipse(150, 400, 100, 14, fill="#000", fill_opacity=0.35))
    d.add(g(figure(d, cx=80, h=150, skin="#f2d2b6", robe="#2a4a9a", head="hat", weapon="staff", eye=None,
                   glow="#a0c0ff", cape="#1a2a6a"), transform="translate(-10,84) scale(2.0)"))
    out.append(Job(CP + "hero.png", d.svg(), 300, 420, group="campaign"))
    for name, col, ring in (("dot", "#f0c040", True), ("dot_completed", "#60c060", False), ("dot_selected", "#ff6030", True)):
        d = Doc(32, 32, 404)
        d.add(circle(16, 16, 15, fill=d.radial([(0, col, 0.7), (1, col, 0)])))
        d.add(circle(16, 16, 8, fill=d.radial([(0, "#fff"), (0.5, col), (1, mix(col, "#000", 0.5))]),
                     stroke="#2a1606", stroke_width=1.5))
        if name == "dot_completed":
            d.add(path("M11,16 l4,4 l7,-8", stroke="#fff", stroke_width=2.2, fill="none"))
        if name == "dot_selected":
            d.add(circle(16, 16, 13, fill="none", stroke="#fff6c0", stroke_width=2, filter=d.glow(2, 1)))
        out.append(Job(CP + name + ".png", d.svg(), 32, 32, group="campaign"))
    d = Doc(256, 16, 405)
    d.add(wood(d, 0, 0, 256, 16, 0, seed=405))
    d.add(line(0, 14, 256, 14, stroke=gold_fill(d), stroke_width=2))
    out.append(Job(CP + "border_top.png", d.svg(), 256, 16, group="campaign"))
    d = Doc(16, 256, 406)
    d.add(wood(d, 0, 0, 16, 256, 0, seed=406, vertical=True))
    d.add(line(14, 0, 14, 256, stroke=gold_fill(d), stroke_width=2))
    out.append(Job(CP + "border.png", d.svg(), 16, 256, group="campaign"))
    d = Doc(32, 32, 407)
    d.add(wood(d, 0, 0, 32, 32, 6, seed=407))
    d.add(parts.corner_stud(d, 16, 16, 9))
    out.append(Job(CP + "corner.png", d.svg(), 32, 32, group="campaign"))
    out.append(Job(CP + "skills.png", skills().svg(), 384, 192, group="campaign"))
    d = Doc(480, 340, 408)
    d.add(rect(0, 0, 480, 340, 12, fill="#2a1a0c", fill_opacity=0.5))
    d.add(gold_rim(d, 1, 1, 478, 338, 12, 2))
    for b in range(5):
        d.add(rect(60, 8 + b * 66, 414, 62, 6, fill=mix(BOOKS[b + 1][2], "#000", 0.3), fill_opacity=0.75))
        d.add(parts.book_emblem(d, 30, 39 + b * 66, 18, b + 1))
    out.append(Job(CP + "spells.png", d.svg(), 480, 340, group="campaign"))
    d = Doc(48, 64, 409)
    d.add(ellipse(24, 58, 16, 4, fill="#000", fill_opacity=0.4))
    d.add(path("M12,58 L14,14 Q24,2 34,14 L36,58 z", fill=d.linear([(0, "#9a9488"), (1, "#4a4640")], 0, 0, 1, 0)))
    d.add(path("M20,24 l4,8 l4,-8 M24,32 v14", stroke="#a0c8ff", stroke_width=2, fill="none", filter=d.glow(2, 1)))
    out.append(Job(CP + "item.png", d.svg(), 48, 64, group="campaign"))
    return out


REWARD_SIGNS = ["heart", "heart", "heart", "regen", 1, 2, 3, 4, 5, "missile", "shield", "firemastery", "banner",
                "aura", "missile2", "skull", "heart", "star"]


def skills():
    """18 reward icons in cells of 64 px, 6 per row: reward r in cell r - 1."""
    d = Doc(384, 192, 410)
    for i, s in enumerate(REWARD_SIGNS):
        cx, cy = (i % 6) * 64 + 32, (i // 6) * 64 + 32
        d.add(circle(cx, cy, 28, fill=d.radial([(0, "#3a2a5a"), (1, "#120c22")]), stroke=gold_fill(d), stroke_width=2.5))
        if isinstance(s, int):
            d.add(parts.book_emblem(d, cx, cy, 20, s))
            d.add(text(cx + 14, cy + 22, "+1", 11, "#fff", weight="bold"))
        elif s == "heart":
            k = [4, 6, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 15][i]
            d.add(path("M%s,%s c-10,-14 -24,-2 -14,10 l14,14 l14,-14 c10,-12 -4,-24 -14,-10 z" % (f(cx), f(cy - 6)),
                       fill="#d03040", filter=d.glow(2, 0.7)))
            d.add(text(cx, cy + 6, "+%d" % k, 12, "#fff", weight="bold"))
        elif s == "regen":
            d.add(path("M%s,%s c-10,-14 -24,-2 -14,10 l14,14 l14,-14 c10,-12 -4,-24 -14,-10 z" % (f(cx), f(cy - 6)),
                       fill="#40a040"))
            d.add(path("M%s,%s v12 M%s,%s h12" % (f(cx), f(cy - 4), f(cx - 6), f(cy + 2)), stroke="#fff", stroke_width=3))
        elif s in ("missile", "missile2"):
            col = "#a0c0ff" if s == "missile" else "#e0a0ff"
            d.add(path("M%s,%s L%s,%s" % (f(cx - 16), f(cy + 16), f(cx + 12), f(cy - 12)), stroke=col, stroke_width=4,
                       filter=d.glow(3, 1)))
            d.add(circle(cx + 12, cy - 12, 6, fill="#fff", filter=d.glow(3, 1)))
        elif s == "shield":
            d.add(path("M%s,%s h28 v10 q0,16 -14,22 q-14,-6 -14,-22 z" % (f(cx - 14), f(cy - 16)),
                       fill=d.linear([(0, "#c0d8ff"), (1, "#4060a0")], 0, 0, 0, 1), stroke=GOLD[1]))
        elif s == "firemastery":
            d.add(flame(d, cx, cy + 16, 0.9))
        elif s == "banner":
            d.add(line(cx - 10, cy + 20, cx - 10, cy - 20, stroke=GOLD[1], stroke_width=2.5))
            d.add(path("M%s,%s h22 l-6,8 l6,8 h-22 z" % (f(cx - 10), f(cy - 20)), fill="#c03020"))
        elif s == "aura":
            d.add(circle(cx, cy, 16, fill="none", stroke="#a0ff80", stroke_width=3, filter=d.glow(3, 1)))
            d.add(path("M%s,%s v14 M%s,%s h14" % (f(cx), f(cy - 7), f(cx - 7), f(cy)), stroke="#a0ff80", stroke_width=3))
        elif s == "skull":
            d.add(parts.book_emblem(d, cx, cy, 20, 4))
            d.add(text(cx + 14, cy + 22, "-1", 11, "#fff", weight="bold"))
        else:
            d.add(g(poly(star_points(cx, cy, 18, 7, 5), fill=GOLD[0]), filter=d.glow(3, 1)))
    return d


def world_map():
    W, H = L.CAMPAIGN_MAP
    d = Doc(W, H, 420)
    rng = random.Random(420)
    d.add(parchment(d, 0, 0, W, H, 0, seed=421))
    # sea along the east and south-west
    d.add(path("M%d,0 Q1900,300 1960,700 Q2010,1100 1880,1536 H2048 V0 z" % 1930,
               fill="#6a8aa0", fill_opacity=0.35, filter=d.texture(0.01, 3, 9, "#203040", 0.3)))
    d.add(path("M0,1400 Q200,1380 300,1536 H0 z", fill="#6a8aa0", fill_opacity=0.35))
    # regions: northern ice, fire mountains, forests, dead lands, dwarf hills
    regions = [((330, 300), 300, "#e8f4ff", 0.45), ((1080, 440), 320, "#c84a20", 0.22),
               ((440, 1050), 360, "#4a8a2a", 0.25), ((1700, 800), 360, "#5a4a6a", 0.28),
               ((1300, 820), 220, "#8a6a3a", 0.25)]
    for (x, y), r, col, op in regions:
        d.add(circle(x, y, r, fill=d.radial([(0, col, op), (1, col, 0)])))
    # mountains
    for i in range(40):
        x, y = rng.uniform(700, 1500), rng.uniform(280, 700)
        s = rng.uniform(30, 60)
        d.add(poly([(x - s, y), (x, y - s * 1.2), (x + s, y)], fill="#8a6a4a", stroke="#4a3018", stroke_width=2))
        d.add(poly([(x - s * 0.3, y - s * 0.85), (x, y - s * 1.2), (x + s * 0.3, y - s * 0.85)], fill="#c84a20" if y < 500 else "#f0e8d8"))
    for i in range(25):
        x, y = rng.uniform(120, 700), rng.uniform(80, 560)
        s = rng.uniform(26, 50)
        d.add(poly([(x - s, y), (x, y - s * 1.2), (x + s, y)], fill="#b8c8d8", stroke="#4a5a6a", stroke_width=2))
    # forests
    for i in range(180):
        x, y = rng.uniform(80, 900), rng.uniform(720, 1400)
        if (x - 470) ** 2 + (y - 1150) ** 2 < 60 ** 2:
            continue
        s = rng.uniform(10, 18)
        d.add(poly([(x - s * 0.7, y), (x, y - s * 1.8), (x + s * 0.7, y)], fill="#3a6a2a", stroke="#1a3a12", stroke_width=1.2))
    # dead trees and graves in the east
    for i in range(60):
        x, y = rng.uniform(1500, 1900), rng.uniform(300, 1300)
        d.add(path("M%s,%s v-18 l-6,-8 M%s,%s l6,-10" % (f(x), f(y), f(x), f(y - 12)), stroke="#3a3040", stroke_width=2, fill="none"))
    # roads and river
    d.add(path("M470,1150 Q640,1270 820,1120 T1120,1200 T1420,1220 T1780,1030 M820,1120 Q780,980 780,870 "
               "T600,640 M780,870 Q860,700 860,560 T1080,430 T1500,380 M1200,760 Q1420,820 1600,950 "
               "M600,640 Q400,600 300,520 T260,180 M1820,700 Q1760,560 1700,480 T1860,260 M470,1150 L250,1330 "
               "M470,1150 Q300,1000 300,1000 M1010,960 L780,870 M1270,1020 L1010,960 M160,760 L300,1000",
               fill="none", stroke="#7a5a30", stroke_width=5, stroke_dasharray="14,8", stroke_opacity=0.8))
    d.add(path("M420,330 Q560,600 700,760 T960,1000 T1200,1300 T1400,1536", fill="none", stroke="#4a7aa0",
               stroke_width=14, stroke_opacity=0.7))
    # places
    for name, x, y in L.PLACES:
        d.add(circle(x, y, 22, fill="#5a3a18", fill_opacity=0.18))
        d.add(place_sign(d, name, x, y))
        label = "".join((" " + c if c.isupper() and i else c) for i, c in enumerate(name))
        d.add(text(x + 1, y + 44, label, 20, "#fff4d8", style="italic", fill_opacity=0.6))
        d.add(text(x, y + 43, label, 20, "#3a2008", style="italic"))
    # compass
    d.add(g([circle(1850, 1380, 70, fill="none", stroke="#5a3a18", stroke_width=3),
             poly(star_points(1850, 1380, 64, 12, 4), fill="#7a5a30"),
             text(1850, 1300, "N", 26, "#3a2008", weight="bold")]))
    d.add(text(1024, 90, "The Realm of Orvandel", 64, "#3a2008", style="italic", fill_opacity=0.75))
    d.add(rect(0, 0, W, H, fill=d.radial([(0.6, "#3a2008", 0), (1, "#3a2008", 0.45)], r=0.75)))
    return d


def place_sign(d, name, x, y):
    k = sum(map(ord, name)) % 4
    if name in ("CircleTower", "NorthWatch", "RavenKeep", "BlackSpire", "LichCrown"):
        return g([rect(x - 7, y - 26, 14, 26, fill="#5a4a3a", stroke="#2a1a0a"),
                  poly([(x - 10, y - 26), (x, y - 40), (x + 10, y - 26)], fill="#8a2a1a")])
    if k == 0:
        return g([rect(x - 14, y - 10, 12, 10, fill="#8a6a4a", stroke="#3a2008"),
                  poly([(x - 16, y - 10), (x - 8, y - 18), (x, y - 10)], fill="#a03a1a"),
                  rect(x + 2, y - 12, 12, 12, fill="#8a6a4a", stroke="#3a2008"),
                  poly([(x, y - 12), (x + 8, y - 21), (x + 16, y - 12)], fill="#a03a1a")])
    if k == 1:
        return g([circle(x, y - 8, 10, fill="#3a6a2a"), rect(x - 2, y - 2, 4, 8, fill="#5a3a1a")])
    if k == 2:
        return g([path("M%s,%s v-12 a6,6 0 0 1 12,0 v12 z" % (f(x - 6), f(y)), fill="#7a7080", stroke="#2a2030")])
    return g([poly([(x - 14, y), (x - 4, y - 22), (x + 4, y - 8), (x + 10, y - 16), (x + 16, y)], fill="#8a6a4a",
                   stroke="#3a2008")])
