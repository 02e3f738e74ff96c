"""Card pictures: one master per card (book colour, kind, what it shows), rendered to
the board picture (90 x 120), the large picture (180 x 240), the enchantment icon
(35 x 35) and the 47 x 60 cell of the small-card sheet cards/smallcards.tga."""
import math
import os
import random
from .job import Job
from .svg import (Doc, rect, circle, ellipse, path, poly, text, g, line, f, mix, gold_fill, star_points,
                  rune_ring, GOLD, BOOKS, SERIF_CONDENSED, SERIF)
from . import motifs as M
from .motifs import (figure, skeleton, wolf, mammoth, dragon, hydra, golem, elemental, tree, siege, tower,
                     building, flame, glow_dot, eyes, gear, flames_around, icicles, vines, bats, shade)
from .catalogue import CARDS, CAMPAIGN_ONLY, letters
from .motifs import GROUND
from . import encode

KIND_NAMES = {1: "creature", 2: "spell", 3: "building", 4: "enchantment", 5: "tower"}

GOBLIN = "#7aa040"
DEMON = "#b83a28"
UNDEAD = "#8aa080"
ELF = "#f0d0b0"
HUMAN = "#e0b890"
DWARF = "#d8a880"


# ---- spells --------------------------------------------------------------------------------------

def rain(d, col, drops=9, seed=1):
    rng = random.Random(seed)
    out = ["".join(circle(30 + i * 22, 30 + (i % 2) * 6, 20, fill="#3a1a14") for i in range(6))]
    for i in range(drops):
        x, y = rng.uniform(20, 140), rng.uniform(70, 150)
        out.append(g(flame(d, x, y, 0.45), transform="rotate(180,%s,%s)" % (f(x), f(y - 8))))
    return "".join(out)


def fireball(d, x=80, y=86, r=34):
    return "".join([
        path("M%s,%s L%s,%s L%s,%s z" % (f(x - r * 0.6), f(y - r * 0.6), f(x - r * 2.4), f(y - r * 2.2),
                                        f(x + r * 0.5), f(y - r * 0.9)), fill="#ff6020", fill_opacity=0.5,
             filter=d.blur(4)),
        circle(x, y, r * 1.3, fill=d.radial([(0, "#ffd080", 0.6), (1, "#ff4010", 0)])),
        circle(x, y, r, fill=d.radial([(0, "#fffbe0"), (0.4, "#ffc040"), (0.8, "#ff5010"), (1, "#a01808")]),
               filter=d.glow(4, 1))])


def swirl(d, col, col2, n=3, cx=80, cy=88, r=60):
    out = []
    for i in range(n):
        a = i * 2 * math.pi / n
        out.append(path("M%s,%s Q%s,%s %s,%s" % (
            f(cx), f(cy), f(cx + r * math.cos(a)), f(cy + r * math.sin(a)),
            f(cx + r * 0.9 * math.cos(a + 1.6)), f(cy + r * 0.9 * math.sin(a + 1.6))),
            stroke=col, stroke_width=10, stroke_linecap="round", fill="none", stroke_opacity=0.8, filter=d.glow(3, 1)))
    out.append(circle(cx, cy, 14, fill=col2, filter=d.glow(5, 1)))
    return "".join(out)


def shard(d, x, y, h, w=8, ang=0):
    return poly([(x - w / 2, y), (x, y - h), (x + w / 2, y)], fill=d.linear([(0, "#ffffff"), (1, "#6ab0e8")], 0, 0, 1, 1),
                stroke="#fff", stroke_width=0.6, transform="rotate(%s,%s,%s)" % (f(ang), f(x), f(y)))


def skull(d, x, y, r, col="#e8e0d0", eye="#80ff80"):
    return "".join([path("M%s,%s a%s,%s 0 1 1 %s,0 v%s h%s z" % (f(x - r), f(y + r * 0.3), f(r), f(r), f(2 * r),
                                                                 f(r * 0.6), f(-2 * r)), fill=shade(d, col)),
                    circle(x - r * 0.4, y, r * 0.28, fill="#1a1020"), circle(x + r * 0.4, y, r * 0.28, fill="#1a1020"),
                    eyes(d, x, y, r * 0.4, eye, r=r * 0.12)])


def eye_sign(d, col):
    return "".join([ellipse(80, 88, 56, 30, fill="#f4f0ff", stroke=col, stroke_width=3, filter=d.glow(4, 1)),
                    circle(80, 88, 22, fill=d.radial([(0, "#fff"), (0.4, col), (1, "#102040")])),
                    circle(80, 88, 8, fill="#000"),
                    "".join(path("M%s,%s a%s,%s 0 1 1 0.1,0" % (f(80 - r), f(88), f(r), f(r)), stroke=col,
                                 stroke_width=1, fill="none", stroke_opacity=0.6) for r in (34, 44))])


def cross(d, col):
    return g([rect(68, 48, 24, 80, 4, fill=col), rect(40, 76, 80, 24, 4, fill=col)], filter=d.glow(5, 1))


def leaf(d, x, y, s, col="#8ae04a", rot=0):
    return path("M%s,%s c%s,%s %s,%s %s,%s c%s,%s %s,%s %s,%s z" % (
        f(x), f(y), f(-10 * s), f(-8 * s), f(-6 * s), f(-24 * s), f(0), f(-30 * s), f(6 * s), f(6 * s), f(10 * s),
        f(22 * s), f(0), f(30 * s)), fill=col, transform="rotate(%s,%s,%s)" % (f(rot), f(x), f(y)))


def fog(d, col, seed=3):
    rng = random.Random(seed)
    return "".join(ellipse(rng.uniform(20, 140), rng.uniform(90, 160), rng.uniform(20, 40), rng.uniform(8, 14),
                           fill=col, fill_opacity=0.35, filter=d.blur(4)) for _ in range(10))


def spell_art(d, key):
    if key == "firerain":
        return rain(d, "#ff8030", 11)
    if key == "lesserfirestorm":
        return swirl(d, "#ff9030", "#fff0a0", 2)
    if key == "firestorm":
        return swirl(d, "#ff7020", "#fff0a0", 3) + flames_around(d, 4, 140, 60, 2, 0.7)
    if key == "fireball":
        return fireball(d)
    if key == "firebolt":
        return path("M20,140 L120,50 L110,70 L140,40 L104,66 L112,48 z", fill="#ffd060", filter=d.glow(4, 1)) + \
            fireball(d, 124, 46, 14)
    if key == "burnout":
        return rune_ring(d, 80, 88, 50, "#ffa040", n=10, width=2.5, opacity=0.9) + \
            path("M40,50 L120,126 M120,50 L40,126", stroke="#fff0c0", stroke_width=6, stroke_linecap="round",
                 filter=d.glow(4, 1))
    if key == "meteor":
        return path("M150,10 L70,100", stroke="#ff8030", stroke_width=22, stroke_linecap="round", stroke_opacity=0.5,
                    filter=d.blur(5)) + circle(66, 106, 22, fill=shade(d, "#5a3a2a")) + \
            circle(66, 106, 26, fill="none", stroke="#ffb040", stroke_width=4, filter=d.glow(4, 1)) + \
            tower(d, "#5a4a5a", "crenel", width=26, height=40)
    if key == "inferno":
        return flames_around(d, 9, 130, 70, 4, 1.1) + circle(80, 120, 70, fill=d.radial([(0, "#ff8030", 0.5),
                                                                                             (1, "#ff2000", 0)]))
    if key == "consumelife":
        return skull(d, 80, 70, 24, eye="#a0e0ff") + path("M80,150 c-30,-20 -30,-40 -10,-40 c6,0 10,6 10,10 c0,-4 4,-10 10,-10 "
                                                           "c20,0 20,20 -10,40 z", fill="#e04060", filter=d.glow(3, 1))
    if key == "frozenbarrier":
        return g(building(d, "wall"), transform="translate(0,4)")
    if key == "arcticspikes":
        return "".join(shard(d, 14 + i * 16, 160, 40 + (i * 37 % 5) * 14, 12) for i in range(9))
    if key == "mindcontrol":
        return eye_sign(d, "#a070ff")
    if key == "sabotage":
        return wall_of_bricks(d) + M.weapon_draw(d, "bomb", 80, 140, 140)
    if key == "avalanche":
        return poly([(0, 150), (60, 40), (90, 80), (110, 56), (160, 150)], fill="#5a6a80") + \
            poly([(46, 66), (60, 40), (74, 66)], fill="#f0f8ff") + \
            "".join(circle(30 + i * 14, 110 + (i % 3) * 10, 12, fill="#f0f8ff", fill_opacity=0.9) for i in range(8))
    if key == "iceage":
        return circle(80, 88, 50, fill=d.radial([(0, "#ffffff"), (0.6, "#9fd4f0"), (1, "#2a5a90")]), filter=d.glow(4, 1)) + \
            "".join(shard(d, 80, 88, 58, 10, a) for a in range(0, 360, 45))
    if key == "icearrow":
        return path("M20,150 L130,40", stroke="#e8f8ff", stroke_width=4, filter=d.glow(3, 1)) + \
            shard(d, 132, 38, 30, 12, 45) + poly([(20, 150), (14, 136), (30, 146)], fill="#9fd4f0")
    if key == "cure":
        return cross(d, "#a0ff80") + "".join(leaf(d, 40 + i * 40, 150, 0.8) for i in range(3))
    if key == "lessercure":
        return cross(d, "#80d060")
    if key == "rejuvenation":
        return leaf(d, 80, 150, 2.2, "#6ac040") + glow_dot(d, 80, 60, 8, "#f0ffa0") + \
            "".join(glow_dot(d, 30 + i * 25, 40 + (i % 2) * 30, 2, "#f0ffa0") for i in range(5))
    if key == "reconstruction":
        return tower(d, "#8a8078", "crenel", width=36, height=80) + \
            g(M.weapon_draw(d, "hammer", 126, 80, 120), transform="rotate(30,126,80)") + \
            glow_dot(d, 80, 70, 10, "#c0ff80")
    if key == "earthquake":
        return path("M0,110 L160,110 V176 H0 z", fill="#3a2a18") + \
            path("M80,110 L70,130 L86,146 L74,176 M70,130 L40,150 M86,146 L120,160", stroke="#ffb040", stroke_width=3,
                 fill="none", filter=d.glow(3, 1)) + \
            "".join(poly([(20 + i * 30, 110), (28 + i * 30, 86 - i % 2 * 10), (38 + i * 30, 110)], fill="#6a5238") for i in range(5))
    if key == "sacrifice":
        return rect(40, 120, 80, 30, 3, fill=shade(d, "#4a4058")) + \
            poly([(76, 116), (80, 40), (84, 116)], fill="#e0e4f0") + rect(70, 110, 20, 6, fill=GOLD[2]) + \
            glow_dot(d, 80, 120, 6, "#c060ff")
    if key == "skeletonarmy":
        return g(skeleton(d, 40, 90, "sword"), transform="translate(-8,0)") + g(skeleton(d, 120, 90, "spear"),
                                                                                 transform="translate(8,0)") + \
            skeleton(d, 80, 108, "axe")
    if key == "curse":
        return rune_ring(d, 80, 88, 56, "#c080ff", n=12, width=2, opacity=0.9) + eye_sign(d, "#a040c0")
    if key == "greatercurse":
        return rune_ring(d, 80, 88, 62, "#ff60c0", n=16, width=2.5, opacity=0.9) + \
            rune_ring(d, 80, 88, 42, "#c080ff", n=10, width=2, opacity=0.9) + skull(d, 80, 84, 20, eye="#ff60c0")
    if key == "assassination":
        return skull(d, 80, 110, 22, eye="#ff4040") + \
            g(poly([(76, 100), (80, 20), (84, 100)], fill="#e0e4f0"), transform="rotate(25,80,90)") + \
            path("M86,96 q4,10 0,20", stroke="#c01010", stroke_width=3, fill="none")
    if key == "plague":
        return fog(d, "#90c040", 4) + skull(d, 56, 80, 16, eye="#c0ff40") + skull(d, 104, 100, 14, eye="#c0ff40") + \
            "".join(circle(30 + i * 20, 50 + (i % 3) * 14, 3, fill="#c0ff40", fill_opacity=0.7) for i in range(6))
    if key == "rust":
        return gear(80, 88, 44, "#8a4a20") + gear(80, 88, 44, "#c06020", 0.35) + \
            "".join(circle(50 + i * 13, 70 + (i * 17 % 40), 5, fill="#5a2a10", fill_opacity=0.8) for i in range(6))
    if key == "acidfog":
        return fog(d, "#80ff60", 6) + skull(d, 80, 86, 20, eye="#80ff60") + fog(d, "#a0ff80", 9)
    raise KeyError(key)


def wall_of_bricks(d):
    out = []
    for r in range(4):
        for c in range(5):
            out.append(rect(6 + c * 30 + (15 if r % 2 else 0) - 15, 60 + r * 18, 28, 16, 1, fill=shade(d, "#7a6a5a")))
    out.append(path("M60,60 L70,80 L62,100 L78,120", stroke="#1a0e08", stroke_width=2, fill="none"))
    return g(out, clip_path=None)


# ---- enchantments: seals -----------------------------------------------------------------------------

def seal(d, book, inner):
    light, main, dark = BOOKS[book]
    return "".join([circle(80, 88, 66, fill=d.radial([(0, light, 0.45), (1, main, 0)])),
                    circle(80, 88, 54, fill=d.radial([(0, mix(main, "#000", 0.3)), (1, mix(dark, "#000", 0.4))]),
                           stroke=gold_fill(d), stroke_width=4),
                    rune_ring(d, 80, 88, 46, light, n=12, width=1.5, opacity=0.8),
                    inner])


def enchant_art(d, key, book):
    if key == "stakes":
        inner = "".join(poly([(50 + i * 15, 120), (56 + i * 15, 60), (62 + i * 15, 120)], fill=shade(d, "#8a5a2a"))
                        for i in range(4)) + flame(d, 80, 70, 0.6)
    elif key == "blizzard":
        inner = g(M.totem(d, "ice", "#a0e0ff"), transform="translate(40,40) scale(0.5)")
    elif key == "forest":
        inner = "".join(leaf(d, 80, 88, 1.2, "#8ae04a", a) for a in range(0, 360, 60)) + glow_dot(d, 80, 88, 4, "#f0ffa0")
    elif key == "adish":
        inner = g(building(d, "altar"), transform="translate(40,30) scale(0.5)")
    elif key == "extension":
        inner = rect(56, 64, 48, 48, 3, fill=shade(d, "#8a7a68")) + path("M80,52 v72 M44,88 h72", stroke="#f0d080",
                                                                          stroke_width=5, filter=d.glow(2, 1))
    elif key == "workers":
        inner = gear(66, 80, 16, "#c0a060") + gear(98, 100, 14, "#a08040") + \
            g(M.weapon_draw(d, "wrench", 80, 110, 90), transform="rotate(-30,80,100)")
    elif key == "cannoneers":
        inner = rect(46, 84, 60, 18, 8, fill=shade(d, "#3a3a44"), transform="rotate(-20,76,93)") + \
            circle(62, 110, 10, fill="#5a3a1a") + glow_dot(d, 112, 72, 4, "#ffc040")
    elif key == "gargoyles":
        inner = "".join([path("M60,120 q-20,-40 0,-60 q-6,20 10,30 q10,-30 20,-30 q10,0 20,30 q16,-10 10,-30 q20,20 0,60 z",
                              fill=shade(d, "#7a7a80")), eyes(d, 80, 84, 6, "#ffb040", 1.6)])
    else:
        raise KeyError(key)
    return seal(d, book, inner)


# ---- what every card shows ----------------------------------------------------------------------------

def art_for(d, cid, kind, book):
    F = figure
    t = {
        0: lambda: tower(d, "#8a8098", "cone", "#4a3a8a", orb="#c0a0ff"),
        1: lambda: F(d, skin=GOBLIN, robe="#6a4a2a", head="ears", weapon="axe", h=96, eye="#ffe040", width=1.2),
        2: lambda: F(d, skin=GOBLIN, robe="#5a3a3a", head="helm", weapon="spear", h=104, eye="#ffe040", width=1.2),
        3: lambda: F(d, skin=GOBLIN, robe="#8a1a1a", head="crown", weapon="sword", h=112, eye="#ffe040", width=1.35,
                     cape="#6a0a0a"),
        5: lambda: building(d, "watch"),
        6: lambda: tower(d, "#8a6a5a", "cone", "#b03018", window="#ffb040", extra=flames_around(d, 2, 60, 20, 3, 0.6)),
        8: lambda: F(d, skin=HUMAN, robe="#8a1a14", head="hood", weapon="dagger", eye="#ff6020", glow="#ff4010"),
        9: lambda: F(d, skin=GOBLIN, robe="#6a2a5a", head="hat", weapon="firestaff", h=104, eye="#ffe040"),
        14: lambda: F(d, skin=DEMON, robe="#3a1a1a", head="horns", weapon="net", h=118, eye="#ffe060", width=1.2),
        15: lambda: tower(d, "#7a5a4a", "spire", "#c03818", window="#ffc040", height=126,
                          extra=flames_around(d, 3, 50, 30, 5, 0.7)),
        16: lambda: siege(d, "catapult", F(d, skin=GOBLIN, robe="#6a4a2a", head="ears", h=70)),
        17: lambda: F(d, skin=DEMON, robe="#4a3a3a", head="horns", weapon="gear", h=118, eye="#ffe060", item=None,
                      trim="#c0a060"),
        18: lambda: F(d, skin=DEMON, robe="#2a0a0a", head="horns", weapon="sword", h=140, eye="#ffff60", width=1.5,
                      cape="#7a1010", glow="#ff3010"),
        20: lambda: dragon(d, "#c03018", "#f0b060", breath="#ffa030"),
        21: lambda: tower(d, "#5a3a3a", "spire", "#801010", window="#ff6020", height=132, width=50,
                          extra=flames_around(d, 6, 90, 60, 7, 0.8)),
        22: lambda: golem(d, "#5a3a30", "#ff6020", size=0.85),
        25: lambda: wolf(d),
        26: lambda: elemental(d, "ice", 1.0),
        28: lambda: tower(d, "#9ab0c8", "crystal", window="#c0e8ff", extra=icicles(GROUND - 98, 44)),
        30: lambda: dragon(d, "#6aa8d8", "#e8f8ff", eye="#ffffff", size=0.9, crest="#e8f8ff"),
        34: lambda: F(d, skin="#8ab0c0", robe="#4a5a6a", head="bare", weapon="club", h=140, eye="#ffe080",
                      width=1.6, beard="#e8f0f8"),
        35: lambda: tower(d, "#a8c0d8", "crystal", window="#e0f4ff", height=128, extra=icicles(GROUND - 106, 48)),
        36: lambda: mammoth(d),
        38: lambda: building(d, "storms"),
        39: lambda: F(d, skin=HUMAN, robe="#2a3a4a", head="hood", weapon="twin", eye="#c0e0ff", cape="#1a2430"),
        41: lambda: dragon(d, "#9fd4f0", "#ffffff", eye="#ffffff", horn="#ffffff", crest="#ffffff",
                           breath="#e8f8ff"),
        43: lambda: tower(d, "#c8e0f0", "crystal", window="#ffffff", height=136, width=52,
                          extra=icicles(GROUND - 112, 56) + "".join(shard(d, 30 + i * 100, 150, 50, 12) for i in range(2))),
        44: lambda: F(d, skin=GOBLIN, robe="#3a3a2a", head="cap", weapon="bomb", h=96, eye="#ffe040"),
        45: lambda: building(d, "wall"),
        49: lambda: F(d, skin="#c0e0a0", robe="#3a8a3a", head="leaves", weapon="leafstaff", eye="#f0ffa0",
                      hair="#4a8a2a", glow="#a0ff80", width=0.9),
        50: lambda: F(d, skin=ELF, robe="#2a6a2a", head="hood", weapon="bow", eye="#a0ff80", cape="#1a4a1a"),
        51: lambda: tower(d, "#8a9a70", "cone", "#3a7a2a", window="#f0ffa0", extra=vines(d, 80, 60, 150)),
        52: lambda: F(d, skin=DWARF, robe="#6a4a2a", head="helm", weapon="hammer", h=92, width=1.5, beard="#c87030"),
        54: lambda: golem(d, "#a86a40", "#ffd060", cracks="#5a3018"),
        56: lambda: F(d, skin=HUMAN, robe="#e8e0d0", robe2="#9a9080", head="bare", weapon="staff", eye=None,
                      glow="#fff0a0", hair="#6a4a2a", trim=GOLD[1]),
        57: lambda: building(d, "circle"),
        58: lambda: tower(d, "#7a8a60", "cone", "#2a6a1a", window="#f0ffa0", height=126, extra=vines(d, 80, 50, 150)),
        59: lambda: tree(d, face=True),
        60: lambda: elemental(d, "earth"),
        62: lambda: F(d, skin=ELF, robe="#4a8a5a", head="leaves", weapon="leafstaff", eye="#a0ff80", glow="#c0ffa0",
                      hair="#e8e0b0"),
        64: lambda: hydra(d),
        65: lambda: building(d, "ancient"),
        66: lambda: tree(d, face=False, size=0.9, leaves="#2a6a2a") + tower(d, "#6a5a3a", "cone", "#2a6a1a",
                                                                               window="#f0ffa0", width=30, height=80),
        70: lambda: skeleton(d, weapon="sword", h=108),
        71: lambda: skeleton(d, weapon="axe", shield=True, armour="#4a4a58"),
        72: lambda: F(d, skin=UNDEAD, robe="#4a4a3a", head="bare", weapon=None, eye="#c0ff40", hair="#3a3a2a"),
        73: lambda: F(d, skin=UNDEAD, robe="#3a3a4a", head="helm", weapon="club", eye="#c0ff40", h=132, width=1.4),
        75: lambda: tower(d, "#3a3448", "spire", "#201a30", window="#a0ff80", extra=bats(d, 3, 1)),
        76: lambda: building(d, "cemetery"),
        78: lambda: skeleton(d, weapon="scythe", robe="#1a1622", h=128, eye="#a0ffa0"),
        79: lambda: F(d, skin="#c0c8c0", robe="#3a4a5a", head="hood", weapon="lantern", eye="#a0ffe0", glow="#80e0ff"),
        80: lambda: tower(d, "#2a2438", "spire", "#140e20", window="#c080ff", height=128, extra=bats(d, 5, 3)),
        83: lambda: skeleton(d, weapon="skullstaff", robe="#3a1a4a", crown=True, h=128, eye="#c080ff"),
        84: lambda: F(d, skin="#505868", robe="#2a2a34", head="helm", weapon="sword", eye="#ff3030", cape="#4a0a14",
                      width=1.25, arms="skin"),
        85: lambda: F(d, skin="#c8c0d0", robe="#2a1a3a", head="hood", weapon="skullstaff", eye="#80ff80",
                      glow="#80ff80"),
        87: lambda: dragon(d, "#5a4a6a", "#a090b0", eye="#80ff80", horn="#d8d0c0", crest="#2a2030"),
        90: lambda: tower(d, "#1e1a28", "spire", "#0c0814", window="#80ff80", height=136, width=50,
                          extra=bats(d, 6, 5) + M.glow_dot(d, 80, 40, 4, "#80ff80")),
        91: lambda: F(d, skin=HUMAN, robe="#1a1a24", head="hood", weapon="twin", eye="#ff4040", cape="#3a0a10"),
        96: lambda: F(d, skin="#8a9a60", robe="#6a4a2a", head="ears", weapon="wrench", h=82, eye="#ffe040", width=1.3),
        98: lambda: building(d, "forge"),
        99: lambda: F(d, skin=DWARF, robe="#5a3a5a", head="cap", weapon="flask", h=94, width=1.5, beard="#d8d0c0"),
        101: lambda: building(d, "workshop"),
        102: lambda: tower(d, "#8a7a68", "dome", "#b07a3a", window="#ffe080", orb="#ffffff",
                           extra="".join(glow_dot(d, 50 + i * 20, 40 + (i % 2) * 6, 3, BOOKS[i + 1][1])
                                         for i in range(4))),
        104: lambda: golem(d, "#8a8a88", "#80c0ff"),
        105: lambda: siege(d, "trebuchet", F(d, skin=DWARF, robe="#5a3a2a", head="helm", h=70, width=1.5,
                                              beard="#c87030", eye=None)),
        107: lambda: tower(d, "#7a6a8a", "spire", "#5a3a9a", window="#e0c0ff", height=128, orb="#e0c0ff",
                           extra=M.rune_ring(d, 80, 90, 56, "#e0c0ff", n=12, width=1.5, opacity=0.6)),
        108: lambda: building(d, "fortified"),
        110: lambda: golem(d, "#9a8a70", "#ffd060", size=1.12, plates="#6a5a40"),
        111: lambda: golem(d, "#8a8a98", "#60e0ff", size=0.85, plates="#c0a060"),
        119: lambda: F(d, skin=HUMAN, robe="#2a4a9a", head="hat", weapon="staff", eye=None, hair="#c08040",
                       glow="#a0c0ff", cape="#1a2a6a"),
        120: lambda: skeleton(d, weapon="bow", h=110),
        121: lambda: F(d, skin=GOBLIN, robe="#6a3a1a", head="leaves", weapon="firestaff", h=98, eye="#ffe040",
                       glow="#ff8030"),
        122: lambda: F(d, skin="#d0e0f0", robe="#4a6a9a", head="hood", weapon="lantern", eye="#ffffff", glow="#c0e8ff"),
        123: lambda: building(d, "altar"),
        125: lambda: building(d, "wall"),
        128: lambda: F(d, skin="#c0e0a0", robe="#5aa04a", head="leaves", weapon="leafstaff", h=96, eye="#f0ffa0",
                       hair="#6aa03a"),
        129: lambda: elemental(d, "ice", 0.8),
        130: lambda: F(d, skin=HUMAN, robe="#4a4a3a", head="hood", weapon="dagger", eye="#e0e0a0"),
        131: lambda: dragon(d, "#e06020", "#ffd080", size=0.8, breath="#ffd040"),
        134: lambda: F(d, skin="#8a9a60", robe="#8a6a2a", head="hat", weapon="wrench", h=90, eye="#ffe040", width=1.3,
                       trim="#ffd060"),
        135: lambda: building(d, "firetotem"),
        136: lambda: building(d, "icetotem"),
        137: lambda: F(d, skin=HUMAN, robe="#8a7a4a", head="cap", weapon="pitchfork", eye=None, hair="#6a4a2a"),
    }
    spells = {4: "firerain", 7: "fireball", 11: "firestorm", 12: "burnout", 13: "meteor", 19: "inferno",
              27: "consumelife", 29: "frozenbarrier", 31: "arcticspikes", 32: "mindcontrol", 33: "sabotage",
              37: "avalanche", 42: "iceage", 48: "cure", 53: "rejuvenation", 55: "reconstruction", 63: "earthquake",
              74: "sacrifice", 77: "skeletonarmy", 82: "curse", 86: "assassination", 88: "plague", 89: "rust",
              124: "acidfog", 126: "icearrow", 127: "firebolt", 132: "lesserfirestorm", 133: "lessercure",
              138: "greatercurse"}
    enchants = {10: "stakes", 40: "blizzard", 61: "forest", 81: "adish", 97: "extension", 100: "workers",
                106: "cannoneers", 109: "gargoyles"}
    if cid in t:
        return t[cid]()
    if cid in spells:
        return spell_art(d, spells[cid])
    if cid in enchants:
        return enchant_art(d, enchants[cid], book)
    raise KeyError(cid)


# ---- the card master ---------------------------------------------------------------------------

def kind_sign(d, kind, cx, cy, r):
    col = GOLD[0]
    out = [circle(cx, cy, r, fill="#140c20", stroke=gold_fill(d), stroke_width=1.6)]
    s = r * 0.55
    if kind == 1:
        out.append(path("M%s,%s L%s,%s M%s,%s L%s,%s" % (f(cx - s), f(cy + s), f(cx + s), f(cy - s), f(cx - s),
                                                          f(cy - s), f(cx + s), f(cy + s)),
                        stroke=col, stroke_width=r * 0.22, stroke_linecap="round"))
    elif kind == 2:
        out.append(poly(star_points(cx, cy, s * 1.1, s * 0.45, 4), fill=col))
    elif kind == 3:
        out.append(path("M%s,%s v%s h%s v%s h%s v%s h%s v%s h%s v%s z" % (
            f(cx - s), f(cy + s), f(-s * 1.6), f(s * 0.5), f(s * 0.5), f(s * 0.5), f(-s * 0.5), f(s * 0.5),
            f(s * 0.5), f(s * 0.5), f(s * 1.1)), fill=col))
    elif kind == 4:
        out.append(circle(cx, cy, s * 0.8, fill="none", stroke=col, stroke_width=r * 0.18))
        out.append(circle(cx, cy, s * 0.25, fill=col))
    else:
        out.append(path("M%s,%s v%s l%s,%s l%s,%s v%s z" % (f(cx - s * 0.6), f(cy + s), f(-s * 1.2), f(s * 0.6),
                                                         f(-s * 0.8), f(s * 0.6), f(s * 0.8), f(s * 1.2)), fill=col))
    return "".join(out)


def master(cid, name, kind, book, small=False, icon=False):
    """The card's picture on a 180 x 240 canvas (small: no name, art filling the card;
    icon: only the seal, on a 160 x 160 canvas)."""
    light, main, dark = BOOKS[book]
    if icon:
        d = Doc(160, 160, cid)
        d.add(g(art_for(d, cid, kind, book), transform="translate(0,-8)"))
        return d
    d = Doc(180, 240, cid)
    frame_fill = d.linear([(0, mix(main, "#fff", 0.15)), (0.5, main), (1, dark)], 0, 0, 1, 1)
    d.add(rect(0, 0, 180, 240, 12, fill=frame_fill))
    d.add(rect(0, 0, 180, 240, 12, fill="#000", fill_opacity=0.001, filter=d.texture(0.06, 3, cid, "#000", 0.35)))
    ax, ay, aw, ah = (8, 8, 164, 224) if small else (10, 30, 160, 176)
    cp = d.clip(rect(ax, ay, aw, ah, 6))
    inner = M.backdrop(d, book, kind, cid) + art_for(d, cid, kind, book)
    sx, sy = aw / M.AW, ah / M.AH
    s = max(sx, sy)
    tx = ax + (aw - M.AW * s) / 2
    ty = ay + (ah - M.AH * s) / 2
    d.add(g(g(inner, transform="translate(%s,%s) scale(%s)" % (f(tx), f(ty), f(s))), clip_path=cp))
    d.add(rect(ax, ay, aw, ah, 6, fill=d.radial([(0.6, "#000", 0), (1, "#000", 0.45)], r=0.75)))
    d.add(rect(ax, ay, aw, ah, 6, fill="none", stroke="#120a04", stroke_width=3))
    d.add(rect(ax, ay, aw, ah, 6, fill="none", stroke=gold_fill(d), stroke_width=1.6))
    if small:
        d.add(circle(30, 30, 26, fill=d.radial([(0, "#000", 0.75), (1, "#000", 0)])))
        d.add(kind_sign(d, kind, 150, 208, 18))
    else:
        d.add(rect(10, 5, 160, 22, 5, fill=d.linear([(0, "#2a1a10"), (1, "#120804")], 0, 0, 0, 1),
                   stroke=gold_fill(d), stroke_width=1.2))
        size = 15 if len(name) <= 16 else (13 if len(name) <= 19 else 11.5)
        d.add(text(91, 21, name, size, "#000", family=SERIF_CONDENSED, weight="bold", fill_opacity=0.7))
        d.add(text(90, 20, name, size, "#fff1c8", family=SERIF_CONDENSED, weight="bold"))
        d.add(kind_sign(d, kind, 90, 222, 12))
    return d


def jobs():
    out = []
    for cid, name, kind, book in CARDS:
        lt = letters(name)
        if cid == 125:      # shares the files of id 45
            continue
        m = master(cid, name, kind, book)
        extra = []
        if kind in (1, 3, 5):
            extra.append(("cards/%s.tga" % lt, "tga24", 90, 120))
        if book in (1, 2, 3, 4, 5) and cid not in CAMPAIGN_ONLY:
            extra.append(("cards/%slarge.tga" % lt, "tga24", 180, 240))
        if not extra:
            extra.append(("cards/%s.large.preview" % lt, "none", 180, 240))
        first = extra[0]
        out.append(Job(first[0], m.svg(), first[2], first[3], first[1], extra=extra[1:], keep=True, group="cards"))
        sm = master(cid, name, kind, book, small=True)
        out.append(Job("cards/small/%s" % lt, sm.svg(), 45, 60, "none", keep=True, group="cards"))
        if kind == 4:
            ic = master(cid, name, kind, book, icon=True)
            out.append(Job("cards/%s.tga" % lt, ic.svg(), 35, 35, "tga32", keep=True, group="cards"))
    return out


def make_sheet(work, data):
    """cards/smallcards.tga: 6909 x 60, the 47 x 60 cell of card id i at x = 47 i; each
    card's 45 x 60 picture sits at the left of its cell; empty cells are transparent."""
    W, H = 47 * 147, 60
    sheet = bytearray(W * H * 4)
    for cid, name, kind, book in CARDS:
        lt = letters(name)
        src = os.path.join(work, "png", "cards", "small", lt + ".png")
        w, h, rgba = encode.read_rgba(src)
        ids = [cid] + ([118] if cid == 119 else [])
        for i in ids:
            x0 = 47 * i
            for y in range(h):
                sheet[(y * W + x0) * 4:(y * W + x0 + w) * 4] = rgba[y * w * 4:(y + 1) * w * 4]
    with open(os.path.join(data, "cards", "smallcards.tga"), "wb") as fh:
        fh.write(encode.tga(W, H, bytes(sheet), alpha=True))
