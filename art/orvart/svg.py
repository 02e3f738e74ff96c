"""Small SVG toolkit shared by the picture generators: documents with their own
definitions, the house palette, textures (parchment, wood, night sky), gold rims,
glows and text in the DejaVu fonts."""
import math
import random

# House palette: a mage's study at night.
NIGHT = ["#0c0a1a", "#17132e", "#251d48", "#3a2d6a", "#54449a"]
PARCH = ["#f2e4bf", "#e6d19f", "#d3b77c", "#b8955a", "#7d5b30"]
WOOD = ["#1e120a", "#2f1c10", "#4a2c18", "#66402a", "#8a5a38"]
GOLD = ["#fff1b8", "#f3d27a", "#d6a842", "#a97a22", "#6b4a12"]
INK = "#2a1608"

# Book colours, used the same way everywhere: (light, main, dark).
BOOKS = {
    0: ("#efe2ff", "#b48ad8", "#4a2f66"),   # Special: arcane violet-gold
    1: ("#ffc27a", "#e8572a", "#7a1c10"),   # Fire: ember red-orange
    2: ("#eaf8ff", "#9fd4f0", "#3c6f9c"),   # Ice: pale blue
    3: ("#c8f08a", "#5fae3c", "#245a1c"),   # Nature: leaf green
    4: ("#d6cce0", "#8a7a99", "#3a3046"),   # Death: violet-grey
    5: ("#f0c890", "#b07a3a", "#5a3818"),   # Craft: bronze
}
BOOK_NAMES = ["Special", "Fire", "Ice", "Nature", "Death", "Craft"]
BOOK_KEYS = ["special", "fire", "ice", "nature", "death", "craft"]

SERIF = "DejaVu Serif"
SANS = "DejaVu Sans"
CONDENSED = "DejaVu Sans Condensed"
SERIF_CONDENSED = "DejaVu Serif Condensed"


def f(v):
    """Short, stable number text."""
    if isinstance(v, int):
        return str(v)
    s = "%.2f" % v
    s = s.rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def esc(text):
    return (text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
            .replace('"', "&quot;"))


class Doc:
    """One SVG document: width, height, definitions with their own ids, body parts."""

    def __init__(self, w, h, seed=1):
        self.w, self.h = w, h
        self.defs = []
        self.body = []
        self.n = 0
        self.rng = random.Random(seed)

    def uid(self, stem):
        self.n += 1
        return "%s%d" % (stem, self.n)

    def add(self, *parts):
        for p in parts:
            self.body.append(p)
        return self

    def defn(self, text):
        self.defs.append(text)

    # ---- gradients -------------------------------------------------------
    def linear(self, stops, x1=0, y1=0, x2=0, y2=1, units="objectBoundingBox"):
        gid = self.uid("lg")
        s = "".join('<stop offset="%s" stop-color="%s"%s/>' % (
            f(o), c, (' stop-opacity="%s"' % f(a)) if a != 1 else "")
            for o, c, a in _stops(stops))
        self.defn('<linearGradient id="%s" x1="%s" y1="%s" x2="%s" y2="%s" gradientUnits="%s">%s'
                  '</linearGradient>' % (gid, f(x1), f(y1), f(x2), f(y2), units, s))
        return "url(#%s)" % gid

    def radial(self, stops, cx=0.5, cy=0.5, r=0.5, fx=None, fy=None, units="objectBoundingBox"):
        gid = self.uid("rg")
        s = "".join('<stop offset="%s" stop-color="%s"%s/>' % (
            f(o), c, (' stop-opacity="%s"' % f(a)) if a != 1 else "")
            for o, c, a in _stops(stops))
        fxy = ""
        if fx is not None:
            fxy = ' fx="%s" fy="%s"' % (f(fx), f(fy))
        self.defn('<radialGradient id="%s" cx="%s" cy="%s" r="%s"%s gradientUnits="%s">%s'
                  '</radialGradient>' % (gid, f(cx), f(cy), f(r), fxy, units, s))
        return "url(#%s)" % gid

    # ---- filters ---------------------------------------------------------
    def blur(self, sd):
        fid = self.uid("bl")
        self.defn('<filter id="%s" x="-50%%" y="-50%%" width="200%%" height="200%%">'
                  '<feGaussianBlur stdDeviation="%s"/></filter>' % (fid, f(sd)))
        return "url(#%s)" % fid

    def glow(self, sd, strength=1.0):
        """Soft light behind a shape: blurred copy under the original."""
        fid = self.uid("gl")
        self.defn('<filter id="%s" x="-60%%" y="-60%%" width="220%%" height="220%%">'
                  '<feGaussianBlur in="SourceGraphic" stdDeviation="%s" result="b"/>'
                  '<feComponentTransfer in="b" result="c"><feFuncA type="linear" slope="%s"/>'
                  '</feComponentTransfer><feMerge><feMergeNode in="c"/>'
                  '<feMergeNode in="SourceGraphic"/></feMerge></filter>' % (fid, f(sd), f(strength)))
        return "url(#%s)" % fid

    def shadow(self, dx=2, dy=3, sd=3, opacity=0.6):
        fid = self.uid("sh")
        self.defn('<filter id="%s" x="-30%%" y="-30%%" width="160%%" height="160%%">'
                  '<feGaussianBlur in="SourceAlpha" stdDeviation="%s"/>'
                  '<feOffset dx="%s" dy="%s" result="o"/>'
                  '<feComponentTransfer in="o" result="s"><feFuncA type="linear" slope="%s"/>'
                  '</feComponentTransfer><feMerge><feMergeNode in="s"/>'
                  '<feMergeNode in="SourceGraphic"/></feMerge></filter>'
                  % (fid, f(sd), f(dx), f(dy), f(opacity)))
        return "url(#%s)" % fid

    def texture(self, base_freq, octaves, seed, tint, amount, stitch=True, kind="fractalNoise"):
        """Noise that darkens and lightens the shape it is applied to (keeps its alpha)."""
        fid = self.uid("tx")
        r, g, b = _rgb(tint)
        self.defn(
            '<filter id="%s" x="0" y="0" width="100%%" height="100%%" color-interpolation-filters="sRGB">'
            '<feTurbulence type="%s" baseFrequency="%s" numOctaves="%d" seed="%d"%s result="n"/>'
            '<feColorMatrix in="n" type="matrix" values="0 0 0 0 %s  0 0 0 0 %s  0 0 0 0 %s  %s 0 0 0 %s" result="t"/>'
            '<feComposite in="t" in2="SourceAlpha" operator="in" result="m"/>'
            '<feMerge><feMergeNode in="SourceGraphic"/><feMergeNode in="m"/></feMerge></filter>'
            % (fid, kind, base_freq if isinstance(base_freq, str) else f(base_freq), octaves, seed,
               ' stitchTiles="stitch"' if stitch else "",
               f(r / 255), f(g / 255), f(b / 255), f(amount * 2.2), f(-amount * 0.9)))
        return "url(#%s)" % fid

    def clip(self, inner):
        cid = self.uid("cp")
        self.defn('<clipPath id="%s">%s</clipPath>' % (cid, inner))
        return "url(#%s)" % cid

    def mask(self, inner, w=None, h=None):
        mid = self.uid("mk")
        self.defn('<mask id="%s" maskUnits="userSpaceOnUse" x="0" y="0" width="%s" height="%s">%s</mask>'
                  % (mid, f(w or self.w), f(h or self.h), inner))
        return "url(#%s)" % mid

    def svg(self):
        return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">'
                '<defs>%s</defs>%s</svg>\n' % (self.w, self.h, self.w, self.h,
                                               "".join(self.defs), "".join(self.body)))


def _stops(stops):
    out = []
    for s in stops:
        if len(s) == 2:
            out.append((s[0], s[1], 1))
        else:
            out.append(s)
    return out


def _rgb(c):
    c = c.lstrip("#")
    if len(c) == 3:
        c = "".join(ch * 2 for ch in c)
    return int(c[0:2], 16), int(c[2:4], 16), int(c[4:6], 16)


def mix(a, b, t):
    ra, ga, ba = _rgb(a)
    rb, gb, bb = _rgb(b)
    return "#%02x%02x%02x" % (round(ra + (rb - ra) * t), round(ga + (gb - ga) * t),
                              round(ba + (bb - ba) * t))


def g(inner, **attrs):
    return "<g%s>%s</g>" % (_attrs(attrs), "".join(inner) if isinstance(inner, list) else inner)


def _attrs(attrs):
    out = []
    for k, v in attrs.items():
        if v is None:
            continue
        k = k.rstrip("_").replace("_", "-")
        out.append(' %s="%s"' % (k, v if isinstance(v, str) else f(v)))
    return "".join(out)


def el(tag, **attrs):
    return "<%s%s/>" % (tag, _attrs(attrs))


def rect(x, y, w, h, rx=0, **a):
    return el("rect", x=x, y=y, width=w, height=h, rx=rx if rx else None, **a)


def circle(cx, cy, r, **a):
    return el("circle", cx=cx, cy=cy, r=r, **a)


def ellipse(cx, cy, rx, ry, **a):
    return el("ellipse", cx=cx, cy=cy, rx=rx, ry=ry, **a)


def path(d, **a):
    return el("path", d=d, **a)


def poly(points, **a):
    return el("polygon", points=" ".join("%s,%s" % (f(x), f(y)) for x, y in points), **a)


def line(x1, y1, x2, y2, **a):
    return el("line", x1=x1, y1=y1, x2=x2, y2=y2, **a)


def text(x, y, s, size, fill="#000", family=SERIF, weight="normal", anchor="middle",
         style="normal", **a):
    return '<text x="%s" y="%s" font-family="%s" font-size="%s" font-weight="%s" font-style="%s" ' \
           'text-anchor="%s" fill="%s"%s>%s</text>' % (
               f(x), f(y), family, f(size), weight, style, anchor, fill, _attrs(a), esc(s))


def rrect_path(x, y, w, h, r):
    r = min(r, w / 2, h / 2)
    return ("M%s,%s h%s a%s,%s 0 0 1 %s,%s v%s a%s,%s 0 0 1 %s,%s h%s a%s,%s 0 0 1 %s,%s v%s "
            "a%s,%s 0 0 1 %s,%s z" % (
                f(x + r), f(y), f(w - 2 * r), f(r), f(r), f(r), f(r), f(h - 2 * r), f(r), f(r), f(-r),
                f(r), f(-(w - 2 * r)), f(r), f(r), f(-r), f(-r), f(-(h - 2 * r)), f(r), f(r), f(r),
                f(-r)))


def star_points(cx, cy, r1, r2, n, rot=-90):
    pts = []
    for i in range(2 * n):
        a = math.radians(rot + i * 180 / n)
        r = r1 if i % 2 == 0 else r2
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


# ---- house materials -----------------------------------------------------

def parchment(d, x, y, w, h, rx=6, seed=3, edge=True, shade=0.0):
    """A sheet of warm parchment with fibres, stains and darker burnt edges."""
    fill = d.radial([(0, mix(PARCH[0], PARCH[1], shade)), (0.7, mix(PARCH[1], PARCH[2], shade)),
                     (1, PARCH[3])], r=0.75)
    tex = d.texture(0.022, 4, seed, "#6b4a22", 0.24)
    fib = d.texture("0.9 0.06", 2, seed + 7, "#7d5b30", 0.18)
    parts = [rect(x, y, w, h, rx, fill=fill, filter=tex), rect(x, y, w, h, rx, fill="#000",
                                                                fill_opacity=0.001, filter=fib)]
    if edge:
        e = d.radial([(0.6, "#5a3a18", 0), (1, "#4a2a10", 0.55)], r=0.72)
        parts.append(rect(x, y, w, h, rx, fill=e))
    return "".join(parts)


def wood(d, x, y, w, h, rx=4, seed=5, vertical=False, dark=0.0):
    """Dark polished wood with long grain."""
    fill = d.linear([(0, mix(WOOD[3], WOOD[1], dark)), (0.5, mix(WOOD[2], WOOD[0], dark)),
                     (1, mix(WOOD[1], WOOD[0], dark))], 0, 0, 0, 1) if not vertical else \
        d.linear([(0, mix(WOOD[3], WOOD[1], dark)), (0.5, mix(WOOD[2], WOOD[0], dark)),
                  (1, mix(WOOD[1], WOOD[0], dark))], 0, 0, 1, 0)
    freq = "0.012 0.32" if not vertical else "0.32 0.012"
    grain = d.texture(freq, 3, seed, "#120804", 0.55)
    return rect(x, y, w, h, rx, fill=fill, filter=grain)


def gold_rim(d, x, y, w, h, rx=6, width=3, glow=True):
    """Aged gold border: a bright bevel line over a dark outline."""
    gr = d.linear([(0, GOLD[0]), (0.35, GOLD[2]), (0.65, GOLD[3]), (1, GOLD[1])], 0, 0, 1, 1)
    parts = [rect(x, y, w, h, rx, fill="none", stroke="#2a1a06", stroke_width=width + 2)]
    parts.append(rect(x, y, w, h, rx, fill="none", stroke=gr, stroke_width=width,
                      filter=d.glow(1.5, 0.6) if glow else None))
    parts.append(rect(x + width * 0.5, y + width * 0.5, w - width, h - width, max(rx - 1, 0),
                      fill="none", stroke=GOLD[0], stroke_opacity=0.35, stroke_width=0.8))
    return "".join(parts)


def gold_fill(d):
    return d.linear([(0, GOLD[0]), (0.3, GOLD[1]), (0.6, GOLD[3]), (1, GOLD[2])], 0, 0, 0.3, 1)


def night_sky(d, x, y, w, h, seed=11, stars=120, glow_at=None):
    """Deep blue-violet night with soft clouds and stars."""
    parts = [rect(x, y, w, h, fill=d.linear([(0, NIGHT[0]), (0.55, NIGHT[2]), (1, NIGHT[3])],
                                              0, 0, 0, 1))]
    clouds = d.texture(0.004 * 1000 / max(w, 400), 4, seed, "#6a5aa8", 0.28)
    parts.append(rect(x, y, w, h, fill="#000", fill_opacity=0.001, filter=clouds))
    if glow_at:
        gx, gy, gr, gc = glow_at
        parts.append(circle(gx, gy, gr, fill=d.radial([(0, gc, 0.55), (1, gc, 0)])))
    rng = random.Random(seed)
    for _ in range(stars):
        sx, sy = x + rng.random() * w, y + rng.random() * h * 0.8
        r = rng.choice([0.5, 0.6, 0.8, 1.0, 1.3])
        parts.append(circle(sx, sy, r, fill="#fff8e0", fill_opacity=f(0.3 + rng.random() * 0.6)))
    return "".join(parts)


def gem(d, cx, cy, r, color):
    light, main, dark = color if isinstance(color, tuple) else (mix(color, "#fff", 0.5), color,
                                                                  mix(color, "#000", 0.6))
    fill = d.radial([(0, light), (0.45, main), (1, dark)], cx=0.4, cy=0.35, r=0.7)
    return "".join([
        circle(cx, cy, r + 1.5, fill=gold_fill(d), stroke="#2a1a06", stroke_width=1),
        circle(cx, cy, r, fill=fill),
        ellipse(cx - r * 0.3, cy - r * 0.4, r * 0.35, r * 0.2, fill="#fff", fill_opacity=0.55)])


def rune_ring(d, cx, cy, r, color, n=12, width=1.2, opacity=0.8):
    """A circle of small runes, used for magic glows."""
    parts = [circle(cx, cy, r, fill="none", stroke=color, stroke_width=width, stroke_opacity=opacity)]
    for i in range(n):
        a = 2 * math.pi * i / n
        x, y = cx + r * 0.86 * math.cos(a), cy + r * 0.86 * math.sin(a)
        s = r * 0.07
        k = i % 4
        if k == 0:
            dd = "M%s,%s l%s,%s l%s,%s" % (f(x - s), f(y - s), f(s), f(2 * s), f(s), f(-2 * s))
        elif k == 1:
            dd = "M%s,%s v%s M%s,%s h%s" % (f(x), f(y - s), f(2 * s), f(x - s), f(y), f(2 * s))
        elif k == 2:
            dd = "M%s,%s l%s,%s l%s,%s z" % (f(x - s), f(y + s), f(s), f(-2 * s), f(s), f(2 * s))
        else:
            dd = "M%s,%s a%s,%s 0 1 1 0.1,0" % (f(x - s), f(y), f(s), f(s))
        parts.append(path(dd, fill="none", stroke=color, stroke_width=width * 0.8,
                          stroke_opacity=opacity))
    return "".join(parts)
