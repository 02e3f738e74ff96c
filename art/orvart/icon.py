"""The game's icon for the desktop: a mage's tower under a night sky, its orb
struck by a fire bolt and an ice bolt, in a gold-rimmed rounded square.
One master, written as the scalable icon and rendered at the sizes the icon
theme asks for: packaging/icons/orvandel.svg and orvandel-48.png .. -256.png."""
import os
from . import encode
from .svg import (Doc, BOOKS, GOLD, NIGHT, circle, g, mix, path, poly, rect, star_points,
                  f, gold_fill)

SIZES = (48, 64, 128, 256)
NAME = "orvandel"


def bolt(d, points, book, width):
    """A jagged bolt of a book's colour: a glowing outer stroke over a white core."""
    light, main, dark = BOOKS[book]
    pts = " ".join("%s,%s" % (f(x), f(y)) for x, y in points)
    return g([
        el_polyline(pts, main, width, d.glow(width * 0.9, 1.2)),
        el_polyline(pts, mix(light, "#fff", 0.6), width * 0.38, None),
    ])


def el_polyline(pts, colour, width, flt):
    return ('<polyline points="%s" fill="none" stroke="%s" stroke-width="%s" stroke-linecap="round" '
            'stroke-linejoin="round"%s/>' % (pts, colour, f(width), ' filter="%s"' % flt if flt else ""))


def master():
    d = Doc(256, 256, seed=7)
    frame = "M52,10 H204 A42,42 0 0 1 246,52 V204 A42,42 0 0 1 204,246 H52 A42,42 0 0 1 10,204 V52 " \
            "A42,42 0 0 1 52,10 z"
    clip = d.clip(path(frame))
    sky = [rect(0, 0, 256, 256, fill=d.linear([(0, NIGHT[0]), (0.6, NIGHT[2]), (1, NIGHT[3])], 0, 0, 0, 1))]
    sky.append(circle(128, 92, 110, fill=d.radial([(0, BOOKS[0][1], 0.55), (0.6, BOOKS[0][2], 0.25),
                                                    (1, NIGHT[1], 0)])))
    for x, y, r in ((40, 44, 2.4), (70, 26, 1.6), (212, 40, 2.2), (186, 70, 1.5), (36, 110, 1.4),
                    (226, 118, 1.8), (96, 56, 1.2), (160, 30, 1.4)):
        sky.append(circle(x, y, r, fill="#fff8e0", fill_opacity=0.85))
    # the hill the tower stands on
    sky.append(path("M0,214 Q64,184 128,190 Q192,184 256,212 V256 H0 z",
                    fill=d.linear([(0, "#2a2440"), (1, "#100c1c")], 0, 0, 0, 1)))
    parts = [g(sky, clip_path=clip)]

    # the tower: a tapering stone body, a ring of battlements and a violet cone
    stone = "#9a90a8"
    body = d.linear([(0, mix(stone, "#fff", 0.35)), (0.55, stone), (1, mix(stone, "#000", 0.6))], 0, 0, 1, 0)
    tower = [path("M96,206 L106,104 H150 L160,206 z", fill=body, stroke="#1a1426", stroke_width=3)]
    for y in (128, 150, 172, 194):
        tower.append(path("M%s,%s H%s" % (f(104 - (y - 104) * 0.1), y, f(152 + (y - 104) * 0.1)),
                          stroke="#1a1426", stroke_opacity=0.35, stroke_width=2))
    tower.append(rect(98, 94, 60, 14, 2, fill=mix(stone, "#000", 0.15), stroke="#1a1426", stroke_width=3))
    tower.append(poly([(94, 96), (128, 40), (162, 96)],
                      fill=d.linear([(0, mix(BOOKS[0][1], "#fff", 0.2)), (1, BOOKS[0][2])], 0, 0, 1, 0),
                      stroke="#1a1426", stroke_width=3, stroke_linejoin="round"))
    # a lit window and the door
    tower.append(path("M120,146 v-14 a8,8 0 0 1 16,0 v14 z", fill=GOLD[1], filter=d.glow(3, 1.2)))
    tower.append(path("M116,206 v-22 a12,12 0 0 1 24,0 v22 z", fill="#1a0e08"))
    parts.append(g(tower, filter=d.shadow(3, 4, 4, 0.6)))

    # the orb on the spire, where the two bolts meet
    parts.append(circle(128, 34, 30, fill=d.radial([(0, BOOKS[0][0], 0.9), (0.5, BOOKS[0][1], 0.45),
                                                    (1, BOOKS[0][1], 0)])))
    parts.append(bolt(d, [(20, 150), (52, 118), (44, 100), (80, 78), (74, 60), (112, 38)], 1, 11))
    parts.append(bolt(d, [(236, 150), (204, 118), (212, 100), (176, 78), (182, 60), (144, 38)], 2, 11))
    parts.append(circle(128, 34, 15, fill=d.radial([(0, "#ffffff"), (0.45, BOOKS[0][0]), (1, BOOKS[0][1])],
                                                   cx=0.42, cy=0.38, r=0.7),
                        stroke=gold_fill(d), stroke_width=3, filter=d.glow(4, 1.1)))
    parts.append(poly(star_points(128, 34, 9, 3.5, 4, rot=-90), fill="#ffffff", fill_opacity=0.9))

    # the gold rim
    rim = d.linear([(0, GOLD[0]), (0.35, GOLD[2]), (0.65, GOLD[3]), (1, GOLD[1])], 0, 0, 1, 1)
    parts.append(path(frame, fill="none", stroke="#2a1a06", stroke_width=12))
    parts.append(path(frame, fill="none", stroke=rim, stroke_width=8))
    parts.append(path("M54,16 H202 A36,36 0 0 1 240,52", fill="none", stroke=GOLD[0], stroke_opacity=0.5,
                      stroke_width=1.5))
    d.add(*parts)
    return d.svg()


def make(work, folder):
    """Writes the scalable icon and its renders into folder."""
    os.makedirs(folder, exist_ok=True)
    svg_path = os.path.join(folder, NAME + ".svg")
    with open(svg_path, "w", encoding="utf-8") as fh:
        fh.write(master())
    for size in SIZES:
        png = os.path.join(work, "png", "icon", "%s-%d.png" % (NAME, size))
        os.makedirs(os.path.dirname(png), exist_ok=True)
        encode.run(["rsvg-convert", "-w", str(size), "-h", str(size), "-o", png, svg_path])
        encode.write_png(png, os.path.join(folder, "%s-%d.png" % (NAME, size)))
