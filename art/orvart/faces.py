"""Mage portraits, 152 x 192: images/faces/face1.png .. face40.png, numbered without gaps.
Each is a bust before a glow of its element: faces of all ages, robes, hoods and hats.
1 is Allister (the campaign hero), 37 the novice, 3 the master and 38 the archmage
that the computer levels use."""
import random
from .job import Job
from .svg import Doc, rect, circle, ellipse, path, poly, g, line, f, mix, gold_fill, star_points, rune_ring, BOOKS, GOLD

COUNT = 40
SKINS = ["#f2d2b6", "#e8b894", "#d09a74", "#a8704a", "#7a4a2e", "#f0c8a8", "#c89070", "#5a3a24"]
HAIRS = ["#2a1a10", "#5a3a1a", "#8a5a2a", "#c08040", "#e0c080", "#1a1a1a", "#a03a1a", "#d8d8d8", "#f4f4f4", "#6a6a6a"]
ROBES = ["#2a4a9a", "#8a1a1a", "#2a6a2a", "#4a2a6a", "#5a4a3a", "#1a1a2a", "#6a4a1a", "#2a5a6a", "#7a2a5a", "#3a3a4a"]

SPECIAL = {
    1: dict(age=0, skin=0, hair=3, robe=0, head="bare", beard=None, element=2, sex="m"),
    2: dict(age=2, skin=2, hair=7, robe=3, head="hood", beard="short", element=4, sex="m"),
    3: dict(age=2, skin=1, hair=9, robe=1, head="hat", beard="long", element=1, sex="m"),
    37: dict(age=0, skin=5, hair=1, robe=6, head="cap", beard=None, element=3, sex="m"),
    38: dict(age=3, skin=0, hair=8, robe=3, head="hat", beard="long", element=0, sex="m", crown=True),
}


def params(n):
    if n in SPECIAL:
        return SPECIAL[n]
    rng = random.Random(1000 + n)
    sex = "f" if n % 3 == 0 else "m"
    age = rng.choice([0, 1, 1, 2, 3]) if sex == "m" else rng.choice([0, 1, 1, 2])
    return dict(age=age, skin=rng.randrange(len(SKINS)), hair=rng.randrange(len(HAIRS)) if age < 3 else rng.choice([7, 8, 9]),
                robe=rng.randrange(len(ROBES)), head=rng.choice(["bare", "hood", "hat", "circlet", "bare", "hood"]),
                beard=(rng.choice([None, "short", "long", None]) if sex == "m" and age > 0 else None),
                element=rng.randrange(6), sex=sex, crown=False, scar=rng.random() < 0.12,
                eye=rng.choice(["#3a6aa0", "#5a3a1a", "#3a7a3a", "#6a6a7a", "#a06a20"]))


def portrait(n):
    p = params(n)
    d = Doc(152, 192, n)
    light, main, dark = BOOKS[p["element"]]
    skin = SKINS[p["skin"]]
    hair = HAIRS[p["hair"]]
    robe = ROBES[p["robe"]]
    age = p["age"]
    d.add(rect(0, 0, 152, 192, fill=d.linear([(0, mix(dark, "#000", 0.5)), (1, mix(dark, "#000", 0.8))], 0, 0, 0, 1)))
    d.add(circle(76, 90, 90, fill=d.radial([(0, light, 0.55), (0.5, main, 0.25), (1, main, 0)])))
    d.add(g(rune_ring(d, 76, 86, 66, light, n=14, width=1, opacity=0.3)))
    cx, cy = 76, 92
    # shoulders and robe
    d.add(path("M6,192 Q10,142 48,130 L104,130 Q142,142 146,192 z",
               fill=d.linear([(0, mix(robe, "#fff", 0.2)), (1, mix(robe, "#000", 0.5))], 0, 0, 1, 1)))
    d.add(path("M58,132 L76,170 L94,132", fill="none", stroke=GOLD[2], stroke_width=3))
    d.add(circle(76, 168, 5, fill=main, stroke=GOLD[2], stroke_width=1.5, filter=d.glow(2, 0.8)))
    # neck
    d.add(rect(64, 112, 24, 24, fill=mix(skin, "#000", 0.2)))
    # hair behind
    long_hair = p["sex"] == "f" or (p["hair"] in (3, 4) and age < 2)
    if long_hair and p["head"] != "hood":
        d.add(path("M%s,%s Q%s,%s %s,%s L%s,%s Q%s,%s %s,%s z" % (
            f(cx - 34), f(cy - 20), f(cx - 44), f(cy + 40), f(cx - 30), f(cy + 56), f(cx + 30), f(cy + 56),
            f(cx + 44), f(cy + 40), f(cx + 34), f(cy - 20)), fill=mix(hair, "#000", 0.2)))
    if p["head"] == "hood":
        d.add(path("M%s,192 Q%s,%s %s,%s Q%s,%s %s,%s Q%s,%s %s,192 z" % (
            f(cx - 58), f(cx - 62), f(cy - 30), f(cx - 30), f(cy - 58), f(cx), f(cy - 76), f(cx + 30), f(cy - 58),
            f(cx + 62), f(cy - 30), f(cx + 58)), fill=d.linear([(0, mix(robe, "#fff", 0.15)), (1, mix(robe, "#000", 0.55))],
                                                                0, 0, 1, 1)))
    # head
    fw = 30 if p["sex"] == "m" else 27
    d.add(ellipse(cx, cy, fw, 38, fill=d.radial([(0, mix(skin, "#fff", 0.2)), (0.7, skin), (1, mix(skin, "#000", 0.35))],
                                                 cx=0.42, cy=0.4, r=0.65)))
    d.add(ellipse(cx - fw, cy + 2, 5, 9, fill=mix(skin, "#000", 0.15)))
    d.add(ellipse(cx + fw, cy + 2, 5, 9, fill=mix(skin, "#000", 0.15)))
    # eyes
    ey = cy - 4
    eye = p.get("eye", "#3a6aa0")
    glow_eye = p["element"] in (0, 4) and n % 2 == 0
    for sx in (-1, 1):
        ex = cx + sx * 12
        d.add(ellipse(ex, ey, 7, 3.6, fill="#f8f4f0"))
        d.add(circle(ex, ey, 2.8, fill=light if glow_eye else eye, filter=d.glow(1.5, 1) if glow_eye else None))
        d.add(circle(ex, ey, 1.2, fill="#000"))
        d.add(path("M%s,%s q%s,%s %s,0" % (f(ex - 8), f(ey - 1), f(8), f(-6), f(16)), fill="none",
                   stroke=mix(skin, "#000", 0.45), stroke_width=1.2))
        brow = HAIRS[p["hair"]] if age < 3 else "#e8e8e8"
        d.add(path("M%s,%s q%s,%s %s,%s" % (f(ex - 8), f(ey - 8 - (1 if p["sex"] == "f" else 0)), f(8),
                                             f(-4 if sx < 0 else -3), f(16), f(1 if sx < 0 else 0)),
                   fill="none", stroke=brow, stroke_width=3 if p["sex"] == "m" else 1.8, stroke_linecap="round"))
    # nose and mouth
    d.add(path("M%s,%s q-4,12 0,16 q4,1 6,-1" % (f(cx - 1), f(cy)), fill="none", stroke=mix(skin, "#000", 0.4),
               stroke_width=1.4))
    mouth_col = "#a04a4a" if p["sex"] == "f" else mix(skin, "#5a1a1a", 0.5)
    d.add(path("M%s,%s q8,4 16,0" % (f(cx - 8), f(cy + 24)), fill="none", stroke=mouth_col, stroke_width=2.2,
               stroke_linecap="round"))
    if age >= 2:
        for k in range(2):
            d.add(path("M%s,%s q4,-2 8,0" % (f(cx - 22 + k * 36), f(cy + 8)), fill="none",
                       stroke=mix(skin, "#000", 0.35), stroke_width=0.9))
        d.add(path("M%s,%s q12,-3 24,0" % (f(cx - 12), f(cy - 22)), fill="none", stroke=mix(skin, "#000", 0.3),
                   stroke_width=0.9))
    if p.get("scar"):
        d.add(path("M%s,%s l10,16" % (f(cx + 14), f(cy - 14)), stroke="#8a3a3a", stroke_width=1.6))
    # beard
    if p["beard"]:
        ln = 30 if p["beard"] == "short" else 64
        bc = hair if age < 3 else "#f0f0f0"
        d.add(path("M%s,%s Q%s,%s %s,%s Q%s,%s %s,%s Q%s,%s %s,%s z" % (
            f(cx - fw + 2), f(cy + 6), f(cx - fw), f(cy + ln * 0.7), f(cx), f(cy + 22 + ln), f(cx + fw), f(cy + ln * 0.7),
            f(cx + fw - 2), f(cy + 6), f(cx), f(cy + 30), f(cx - fw + 2), f(cy + 6)),
            fill=d.linear([(0, mix(bc, "#fff", 0.2)), (1, mix(bc, "#000", 0.3))], 0, 0, 0, 1)))
        d.add(path("M%s,%s q8,-5 16,0" % (f(cx - 8), f(cy + 18)), fill="none", stroke=mix(bc, "#000", 0.3), stroke_width=3))
    # hair on top
    if p["head"] in ("bare", "circlet", "cap"):
        d.add(path("M%s,%s Q%s,%s %s,%s Q%s,%s %s,%s Q%s,%s %s,%s Q%s,%s %s,%s z" % (
            f(cx - fw - 2), f(cy - 2), f(cx - fw - 4), f(cy - 44), f(cx), f(cy - 42), f(cx + fw + 4), f(cy - 44),
            f(cx + fw + 2), f(cy - 2), f(cx + fw - 6), f(cy - 28), f(cx), f(cy - 30), f(cx - fw + 6), f(cy - 26),
            f(cx - fw - 2), f(cy - 2)), fill=d.linear([(0, mix(hair, "#fff", 0.25)), (1, mix(hair, "#000", 0.3))], 0, 0, 1, 1)))
    if p["head"] == "circlet":
        d.add(path("M%s,%s q%s,%s %s,0" % (f(cx - fw), f(cy - 22), f(fw), f(-8), f(2 * fw)), fill="none",
                   stroke=gold_fill(d), stroke_width=3))
        d.add(circle(cx, cy - 29, 4, fill=main, stroke=GOLD[1], filter=d.glow(2, 1)))
    if p["head"] == "cap":
        d.add(path("M%s,%s a%s,%s 0 0 1 %s,0 z" % (f(cx - fw - 2), f(cy - 24), f(fw + 2), f(20), f(2 * fw + 4)),
                   fill=mix(robe, "#000", 0.2)))
    if p["head"] == "hat":
        d.add(ellipse(cx, cy - 30, 56, 10, fill=mix(robe, "#000", 0.35)))
        d.add(path("M%s,%s Q%s,%s %s,%s Q%s,%s %s,%s z" % (f(cx - 34), f(cy - 32), f(cx - 6), f(cy - 70), f(cx + 26),
                                                       f(cy - 112), f(cx + 14), f(cy - 66), f(cx + 34), f(cy - 32)),
                   fill=d.linear([(0, mix(robe, "#fff", 0.2)), (1, mix(robe, "#000", 0.4))], 0, 0, 1, 0)))
        d.add(rect(cx - 33, cy - 40, 66, 7, fill=GOLD[2]))
        d.add(g(poly(star_points(cx + 4, cy - 60, 6, 2.4, 5), fill=GOLD[0]), filter=d.glow(2, 0.8)))
    if p.get("crown"):
        d.add(g(poly(star_points(cx + 26, cy - 112, 9, 3.5, 5), fill="#fff6c0"), filter=d.glow(4, 1)))
    d.add(rect(0, 0, 152, 192, fill=d.radial([(0.6, "#000", 0), (1, "#000", 0.5)], r=0.75)))
    return d


def jobs():
    return [Job("images/faces/face%d.png" % n, portrait(n).svg(), 152, 192, "png24", group="faces")
            for n in range(1, COUNT + 1)]
