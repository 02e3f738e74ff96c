"""Window pictures and the custom-style pieces: main menu, new game, difficulty,
options, help book, message box, lobby, account windows, campaign intro."""
import math
import random
from .job import Job
from .svg import (Doc, rect, circle, ellipse, path, poly, text, g, line, f, mix, parchment, wood,
                  gold_rim, gold_fill, gem, rune_ring, night_sky, star_points, rrect_path,
                  GOLD, PARCH, WOOD, NIGHT, BOOKS, SERIF, SANS, BOOK_KEYS)
from . import parts
from .parts import window_body, plaque, label, trough, BUTTON_STATES
from . import layout as L
from . import scenery

CS = "images/cstyle/"


def jobs():
    out = []
    out += cstyle()
    out += main_menu()
    out += new_game()
    out += difficulty()
    out += options()
    out += help_book()
    out += msgbox()
    out += lobby()
    out += accounts()
    out += campaign_start()
    return out


# ---- custom style ---------------------------------------------------------------

BUTTON_SIZES = {"menu": (240, 52), "large": (180, 40), "medium": (152, 40), "play": (152, 48),
                "wide": (260, 40), "bar": (96, 36), "barmid": (110, 36), "barwide": (132, 36),
                "small": (104, 28), "tiny": (80, 28)}
MB = [("MBOk", "OK"), ("MBCancel", "Cancel"), ("MBYes", "Yes"), ("MBNo", "No"),
      ("MBNewDuel", "New duel"), ("MBExit", "Exit")]
EDITS = [(300, 24), (240, 24), (196, 24), (142, 22), (70, 24), (332, 24), (442, 24)]


def _suffix(state):
    return "" if state == "normal" else "_" + state


def cstyle():
    out = []
    for name, (w, h) in BUTTON_SIZES.items():
        for st in BUTTON_STATES:
            out.append(Job(CS + "btn_%s%s.png" % (name, _suffix(st)), parts.button(w, h, st).svg(), w, h,
                           group="cstyle"))
    for grp, cap in MB:
        for st in ("normal", "over", "down"):
            d = parts.button(152, 40, st, caption=cap, size=17)
            out.append(Job(CS + "%s%s.png" % (grp.lower(), _suffix(st)), d.svg(), 152, 40, group="cstyle"))
    for mode, key in ((1, "scenario"), (2, "internet"), (3, "ai"), (4, "hotseat")):
        for st in BUTTON_STATES:
            d = parts.button(150, 56, st, icon=_mode_icon(mode), rx=12)
            if st == "down":
                # Pressed is the way to play that is chosen: it glows, so it
                # stands out among the four.
                d.add(rect(3, 3, 144, 50, 12, fill=d.radial([(0, "#ffd070", 0.28), (1, "#ffb040", 0)],
                                                              cy=0.5, r=0.7)),
                      rect(3, 3, 144, 50, 12, fill="none", stroke=GOLD[1], stroke_width=2.4,
                           filter=d.glow(2.5, 1.0)))
            out.append(Job(CS + "mode_%s%s.png" % (key, _suffix(st)), d.svg(), 150, 56, group="cstyle"))
    for b in range(1, 6):
        for st in ("normal", "over", "down"):
            out.append(Job(CS + "tab_%s%s.png" % (BOOK_KEYS[b], _suffix(st)), _tab(64, 56, st, b).svg(),
                           64, 56, group="cstyle"))
    for st in ("normal", "over", "down"):
        out.append(Job(CS + "tab_index%s.png" % _suffix(st), _tab(72, 56, st, 0).svg(), 72, 56,
                       group="cstyle"))
    for dirn in ("left", "right"):
        for st in BUTTON_STATES:
            out.append(Job(CS + "arrow_%s%s.png" % (dirn, _suffix(st)),
                           parts.arrow_button(40, 56, st, dirn).svg(), 40, 56, group="cstyle"))
            out.append(Job(CS + "arrowsmall_%s%s.png" % (dirn, _suffix(st)),
                           parts.arrow_button(26, 48, st, dirn).svg(), 26, 48, group="cstyle"))
    for st in ("normal", "over", "down"):
        out.append(Job(CS + "close%s.png" % _suffix(st), parts.round_button(44, 44, st, "close").svg(),
                       44, 44, group="cstyle"))
        out.append(Job(CS + "delete%s.png" % _suffix(st), parts.round_button(24, 24, st, "close").svg(),
                       24, 24, group="cstyle"))
    out.append(Job(CS + "check.png", parts.checkbox(28, 28, "normal", False).svg(), 28, 28, group="cstyle"))
    out.append(Job(CS + "check_over.png", parts.checkbox(28, 28, "over", False).svg(), 28, 28, group="cstyle"))
    out.append(Job(CS + "check_down.png", parts.checkbox(28, 28, "normal", True).svg(), 28, 28, group="cstyle"))
    for w, h in EDITS:
        d = Doc(w + 8, h + 8)
        d.add(trough(d, 4, 4, w, h))
        out.append(Job(CS + "edit_%dx%d.png" % (w, h), d.svg(), w + 8, h + 8, group="cstyle"))
    out += scroll_pieces()
    return out


def _mode_icon(mode):
    def draw(d, state):
        cx, cy = 30, 28
        dim = state == "disabled"
        col = "#a8a096" if dim else GOLD[0]
        parts_ = [circle(cx, cy, 19, fill="#140c22" if not dim else "#3a3632",
                         stroke=gold_fill(d) if not dim else "#7a7268", stroke_width=1.6)]
        if mode == 1:    # campaign: a banner on a pole
            parts_.append(line(cx - 8, cy + 13, cx - 8, cy - 13, stroke=col, stroke_width=2))
            parts_.append(path("M%d,%d h18 l-5,6 l5,6 h-18 z" % (cx - 8, cy - 13), fill=BOOKS[1][1] if not dim else col))
        elif mode == 2:  # internet: a crystal ball with a ring of far lights
            parts_.append(circle(cx, cy - 2, 10, fill=d.radial([(0, "#cfe8ff"), (1, "#3060a0")]) if not dim else col))
            parts_.append(path("M%d,%d h16 l-3,6 h-10 z" % (cx - 8, cy + 8), fill=col))
            parts_.append(ellipse(cx, cy - 2, 15, 5, fill="none", stroke=col, stroke_width=1.2))
        elif mode == 3:  # computer: an hourglass-headed automaton eye
            parts_.append(poly(star_points(cx, cy, 13, 5, 4, rot=-90), fill=BOOKS[2][1] if not dim else col))
            parts_.append(circle(cx, cy, 4, fill="#140c22"))
        else:            # hot seat: two crossed wands
            parts_.append(line(cx - 11, cy + 11, cx + 11, cy - 11, stroke=col, stroke_width=3, stroke_linecap="round"))
            parts_.append(line(cx - 11, cy - 11, cx + 11, cy + 11, stroke=col, stroke_width=3, stroke_linecap="round"))
            parts_.append(circle(cx + 11, cy - 11, 3, fill=BOOKS[1][0] if not dim else col))
            parts_.append(circle(cx - 11, cy - 11, 3, fill=BOOKS[2][0] if not dim else col))
        return "".join(parts_)
    return draw


def _tab(w, h, state, book):
    """Bookmark ribbon hanging from the top of the help book."""
    d = Doc(w, h, book + 3)
    light, main, dark = BOOKS[book] if book else ("#f6e7c0", "#b8955a", "#5a3a1a")
    lit = {"normal": 0, "over": 0.3, "down": 0.15}[state]
    top = 0 if state == "down" else 6
    x0, x1 = 6, w - 6
    pts = [(x0, top), (x1, top), (x1, h - 4), ((x0 + x1) / 2, h - 14), (x0, h - 4)]
    d.add(poly([(x + 2, y + 2) for x, y in pts], fill="#000", fill_opacity=0.5, filter=d.blur(1.8)),
          poly(pts, fill=d.linear([(0, mix(main, "#fff", lit)), (1, dark)], 0, 0, 0, 1),
               stroke=gold_fill(d), stroke_width=1.4, filter=d.glow(2, 0.8) if state == "over" else None))
    if book:
        d.add(parts.book_emblem(d, w / 2, top + 20, 13, book))
    else:
        d.add(text(w / 2, top + 25, "Index", 13, GOLD[0], weight="bold"))
    return d


def scroll_pieces():
    out = []
    d = Doc(64, 256, 9)
    d.add(rect(0, 0, 64, 256, fill=d.linear([(0, "#3a2458"), (0.5, "#8a6ab8"), (1, "#3a2458")], 0, 0, 1, 0),
               filter=d.texture("0.3 0.02", 2, 9, "#000", 0.3)))
    for y in range(0, 256, 16):
        d.add(line(8, y + 8, 56, y + 8, stroke=GOLD[1], stroke_opacity=0.35, stroke_width=1))
    out.append(Job(CS + "scrolltex.png", d.svg(), 64, 256, group="cstyle"))
    for name, flip in (("scroll_top", False), ("scroll_bottom", True)):
        d = Doc(32, 20, 2)
        cap = path("M2,20 V10 Q2,2 16,2 Q30,2 30,10 V20 z", fill=gold_fill(d), stroke="#2a1606", stroke_width=1.2)
        shine = ellipse(12, 7, 6, 2.5, fill="#fff", fill_opacity=0.5)
        body = g([cap, shine], transform="matrix(1,0,0,-1,0,20)" if flip else None)
        d.add(body)
        out.append(Job(CS + name + ".png", d.svg(), 32, 20, group="cstyle"))
    return out


# ---- main menu ------------------------------------------------------------------------

def main_menu():
    out = []
    for mode, (W, H) in L.MODES.items():
        d = Doc(W, H, 20 + mode)
        d.add(scenery.study(d, W, H, seed=40))
        d.add(logo(d, 40 + 300, 70 + 70, 1.0))
        mw, mh = L.WINDOWS["MainMenu"]["size"]
        x, y = W - mw, H - mh
        d.add(rect(x + 10, y + 6, mw - 20, mh - 12, 18, fill="#0c0818", fill_opacity=0.55, filter=d.blur(8)))
        out.append(Job("images/loading/loading%d.jpg" % mode, d.svg(), W, H, "jpg", group="menu"))
    # Tall enough for the whole glow and rune ring behind the name.
    d = Doc(720, 360, 7)
    d.add(logo(d, 360, 185, 1.45, tagline=True))
    out.append(Job("images/loading/splash.png", d.svg(), 720, 360, group="menu"))
    return out


def logo(d, cx, cy, s, tagline=False):
    """The game's name in gold with a violet glow and a small rune ring behind."""
    out = [circle(cx, cy - 6 * s, 120 * s, fill=d.radial([(0, "#8a60ff", 0.35), (1, "#3a20a0", 0)]))]
    out.append(g(rune_ring(d, cx, cy - 6 * s, 96 * s, "#c9b0ff", n=16, width=1.4 * s, opacity=0.35)))
    fill = d.linear([(0, "#fff6d0"), (0.45, GOLD[1]), (0.55, GOLD[3]), (1, GOLD[1])], 0, 0, 0, 1)
    out.append(text(cx + 3 * s, cy + 24 * s, "ORVANDEL", 68 * s, "#000", weight="bold",
                    fill_opacity=0.65, filter=d.blur(3 * s)))
    out.append(text(cx, cy + 20 * s, "ORVANDEL", 68 * s, fill, weight="bold", stroke="#3a2008",
                    stroke_width=1.5 * s, filter=d.glow(4 * s, 0.5), letter_spacing=4 * s))
    out.append(path("M%s,%s h%s" % (f(cx - 190 * s), f(cy + 40 * s), f(380 * s)), stroke=GOLD[2],
                    stroke_width=1.5 * s, stroke_opacity=0.8))
    out.append(poly(star_points(cx, cy + 40 * s, 7 * s, 2.5 * s, 4), fill=GOLD[0]))
    if tagline:
        out.append(text(cx, cy + 70 * s, "A DUEL OF MAGES", 17 * s, "#e8dcff", letter_spacing=6 * s,
                        filter=d.glow(2 * s, 0.6)))
    return "".join(out)


# ---- new game window -------------------------------------------------------------------

def new_game():
    W, H = L.WINDOWS["NewGame"]["size"]
    c = {n: (x, y, w, h) for n, x, y, w, h in L.WINDOWS["NewGame"]["controls"]}
    out = []
    d = Doc(W, H, 31)
    d.add(window_body(d, 30, 20, W - 60, H - 30, seed=31, rim=18, rx=22))
    d.add(wood(d, 150, 60, 724, 76, 10, seed=33, dark=0.3))
    d.add(gold_rim(d, 150, 60, 724, 76, 10, 2))
    d.add(plaque(d, W / 2, 40, 250, 32, "NEW GAME", 18))
    x, y, w, h = c["Play"]
    d.add(rect(x - 6, y - 6, w + 12, h + 12, 14, fill="#2a1a10", fill_opacity=0.35))
    out.append(Job("images/NewGame/base.png", d.svg(), W, H, mask=("images/NewGame/mask.bmp", 1),
                   group="newgame"))
    d = Doc(W, H, 32)
    d.add(gold_rim(d, 32, 22, W - 64, H - 34, 21, 4))
    for cx, cy, sx, sy in ((48, 38, 1, 1), (W - 48, 38, -1, 1), (48, H - 26, 1, -1), (W - 48, H - 26, -1, -1)):
        d.add(filigree(d, cx, cy, sx, sy))
    out.append(Job("images/NewGame/overlay2.png", d.svg(), W, H, group="newgame"))
    # campaign heroes panel (mode 1)
    d = Doc(510, 300, 34)
    d.add(rect(0, 0, 510, 300, 16, fill="#2a1a0c", fill_opacity=0.55))
    d.add(gold_rim(d, 2, 2, 506, 296, 14, 2))
    d.add(label(105, 30, "Your heroes", 17, anchor="start", color=GOLD[1]))
    d.add(scenery.quill_and_book(d, 52, 150))
    out.append(Job("images/NewGame/new_hero.png", d.svg(), 510, 300, group="newgame"))
    d = Doc(310, 244, 35)
    d.add(parchment(d, 4, 4, 302, 236, 8, seed=35))
    d.add(rect(4, 4, 302, 236, 8, fill="none", stroke="#5a3a18", stroke_width=2))
    for k in range(1, 11):
        yy = 281 + 22 * k - 286 + 21
        d.add(line(18, yy, 292, yy, stroke="#7d5b30", stroke_opacity=0.35, stroke_width=0.8))
    out.append(Job("images/NewGame/hero_list.png", d.svg(), 310, 244, group="newgame"))
    # portrait frames (modes 3, 4)
    d = Doc(276, 240, 36)
    d.add(rect(8, 6, 260, 228, 16, fill="#000", fill_opacity=0.4, filter=d.blur(4)))
    d.add(wood(d, 4, 2, 268, 232, 14, seed=36))
    d.add(rect(63, 21, 150, 170, fill="#120c1e"))
    d.add(trough(d, 63, 196, 150, 26))
    out.append(Job("images/NewGame/p_base.png", d.svg(), 276, 240, group="newgame"))
    d = Doc(276, 240, 37)
    d.add(portrait_frame(d, 63, 21, 150, 170))
    d.add(gold_rim(d, 4, 2, 268, 232, 14, 2.5))
    out.append(Job("images/NewGame/p_ovr.png", d.svg(), 276, 240, group="newgame"))
    d = Doc(118, 100, 38)
    d.add(circle(59, 50, 44, fill=d.radial([(0, "#ffb060", 0.6), (1, "#ff6020", 0)])))
    d.add(circle(59, 50, 34, fill=d.radial([(0, "#5a2a10"), (1, "#1a0a04")]), stroke=gold_fill(d), stroke_width=3))
    d.add(text(60, 64, "VS", 34, "#000", weight="bold", fill_opacity=0.6))
    d.add(text(58, 62, "VS", 34, d.linear([(0, "#fff0c0"), (1, GOLD[2])], 0, 0, 0, 1), weight="bold",
               filter=d.glow(2.5, 0.8)))
    out.append(Job("images/NewGame/vs.png", d.svg(), 118, 100, group="newgame"))
    d = Doc(120, 86, 39)
    # Dark ink on the window's parchment, as the other windows' labels.
    d.add(label(116, 18, "Login", 16))
    d.add(label(116, 68, "Password", 16))
    out.append(Job("images/NewGame/LoginPwd_label.png", d.svg(), 120, 86, group="newgame"))
    d = Doc(260, 36, 40)
    d.add(trough(d, 2, 2, 256, 32, 6))
    out.append(Job("images/NewGame/inputField.png", d.svg(), 260, 36, group="newgame"))
    d = Doc(150, 56, 41)
    d.add(rect(0, 0, 150, 56, 12, fill="#0a0610", fill_opacity=0.55))
    for yy in (18, 38):
        d.add(chain(d, 4, yy, 146, yy + 4))
    d.add(padlock(d, 42, 30, 1.0))
    out.append(Job("images/NewGame/lock.png", d.svg(), 150, 56, group="newgame"))
    return out


def filigree(d, cx, cy, sx, sy):
    s = "M0,0 c20,0 30,10 44,6 M0,0 c0,20 10,30 6,44 M8,8 c10,2 14,10 24,8 M8,8 c2,10 10,14 8,24"
    return g(path(s, fill="none", stroke=gold_fill(d), stroke_width=2.2, stroke_linecap="round")
             + circle(0, 0, 5, fill=GOLD[1], stroke="#3a2008"),
             transform="translate(%s,%s) scale(%s,%s)" % (f(cx), f(cy), sx, sy), filter=d.glow(1.5, 0.6))


def portrait_frame(d, x, y, w, h):
    """Gold frame around a portrait window (transparent inside)."""
    out = [rect(x - 7, y - 7, w + 14, h + 14, 6, fill="none", stroke="#1a0e04", stroke_width=9),
           rect(x - 7, y - 7, w + 14, h + 14, 6, fill="none", stroke=gold_fill(d), stroke_width=6),
           rect(x - 3, y - 3, w + 6, h + 6, 3, fill="none", stroke=GOLD[0], stroke_opacity=0.4, stroke_width=1),
           rect(x, y, w, h, fill="none", stroke="#000", stroke_opacity=0.7, stroke_width=3)]
    for cx, cy in ((x - 7, y - 7), (x + w + 7, y - 7), (x - 7, y + h + 7), (x + w + 7, y + h + 7)):
        out.append(parts.corner_stud(d, cx, cy, 6))
    out.append(gem(d, x + w / 2, y - 7, 6, BOOKS[0]))
    return "".join(out)


def chain(d, x1, y1, x2, y2):
    out = []
    n = int((x2 - x1) / 10)
    for i in range(n):
        x = x1 + i * 10
        out.append(ellipse(x + 5, y1 + (y2 - y1) * i / n, 6, 3.2, fill="none", stroke="#9a9aa0", stroke_width=2))
    return "".join(out)


def padlock(d, cx, cy, s):
    return "".join([
        path("M%s,%s v-8 a10,10 0 0 1 20,0 v8" % (f(cx - 10 * s), f(cy - 2 * s)), fill="none",
             stroke="#b0b0b8", stroke_width=4 * s),
        rect(cx - 15 * s, cy - 4 * s, 30 * s, 24 * s, 4 * s, fill=d.linear([(0, GOLD[1]), (1, GOLD[4])], 0, 0, 0, 1),
             stroke="#2a1606", stroke_width=1.2),
        circle(cx, cy + 6 * s, 3.5 * s, fill="#1a0e04"), rect(cx - 1.5 * s, cy + 6 * s, 3 * s, 8 * s, fill="#1a0e04")])


# ---- difficulty -------------------------------------------------------------------------

def difficulty():
    d = Doc(234, 172, 50)
    d.add(window_body(d, 0, 0, 234, 172, seed=50, rim=10, rx=14))
    d.add(plaque(d, 117, 30, 180, 30, "Difficulty", 16))
    return [Job("images/difficulty/base.png", d.svg(), 234, 172, group="windows")]


# ---- options ---------------------------------------------------------------------------

def options():
    W, H = L.WINDOWS["Options"]["size"]
    c = {n: (x, y, w, h) for n, x, y, w, h in L.WINDOWS["Options"]["controls"]}
    out = []
    d = Doc(W, H, 60)
    d.add(window_body(d, 8, 8, W - 16, H - 16, seed=60, rim=20, rx=24))
    d.add(plaque(d, W / 2, 40, 240, 38, "Options", 20))
    rows = [("Resolution", c["ResLeft"][1] + 24), ("Full screen", c["Fullscreen"][1] + 14),
            ("Sound volume", c["SoundScroll"][1] + 10), ("Music volume", c["MusicScroll"][1] + 10),
            ("Show tips", c["ShowTips"][1] + 14), ("Undo in campaign", c["UndoInCampaign"][1] + 14)]
    for s, yy in rows:
        d.add(label(312, yy + 6, s, 17))
        d.add(line(110, yy + 14, 312, yy + 14, stroke="#7d5b30", stroke_opacity=0.3))
    x, y, w, h = c["ResLeft"]
    d.add(trough(d, x + w + 6, y + 6, c["ResRight"][0] - x - w - 12, h - 12, 8))
    for n in ("SoundScroll", "MusicScroll"):
        x, y, w, h = c[n]
        d.add(trough(d, x - 4, y, w + 8, h, 9))
        d.add(rect(x, y + 8, w, 4, 2, fill=d.linear([(0, BOOKS[2][2]), (1, BOOKS[2][0])], 0, 0, 1, 0),
                   fill_opacity=0.9))
        for i in range(11):
            tx = x + 4 + (w - 8) * i / 10
            d.add(line(tx, y + h + 3, tx, y + h + (7 if i % 5 == 0 else 5), stroke="#5a3a18", stroke_width=1))
    d.add(label(c["SoundEnabled"][0] + 36, c["SoundEnabled"][1] + 20, "on", 14, anchor="start"))
    d.add(label(c["MusicEnabled"][0] + 36, c["MusicEnabled"][1] + 20, "on", 14, anchor="start"))
    out.append(Job("images/Options/base.png", d.svg(), W, H, mask=("images/Options/mask.bmp", 2),
                   group="windows"))
    for name, lit in (("scroll", 0), ("scroll_over", 1)):
        d = Doc(8, 20, 61)
        fill = d.linear([(0, "#fff6d0" if lit else GOLD[0]), (0.5, GOLD[2] if not lit else GOLD[1]),
                         (1, GOLD[4])], 0, 0, 1, 0)
        d.add(rect(0.5, 0.5, 7, 19, 3, fill=fill, stroke="#2a1606", stroke_width=1))
        d.add(rect(2.5, 8, 3, 4, 1, fill=BOOKS[1][1] if lit else BOOKS[2][2]))
        out.append(Job("images/Options/%s.png" % name, d.svg(), 8, 20, group="windows"))
    return out


# ---- help book ----------------------------------------------------------------------------

def help_book():
    W, H = L.WINDOWS["Help"]["size"]
    out = []
    d = Doc(W, H, 70)
    cover = d.linear([(0, "#4a1a2a"), (0.5, "#2a0c1c"), (1, "#3a1424")], 0, 0, 1, 0)
    d.add(rect(60, 44, W - 120, H - 64, 22, fill="#000", fill_opacity=0.55, filter=d.blur(9)))
    d.add(rect(64, 36, W - 128, H - 64, 22, fill=cover, filter=d.texture(0.05, 3, 70, "#000", 0.35)))
    d.add(gold_rim(d, 70, 42, W - 140, H - 76, 18, 2.5))
    # page block: two pages, gutter at the middle
    for x0, x1, sk in ((96, 512, 0), (512, 928, 1)):
        d.add(path("M%d,%d Q%d,%d %d,%d V%d Q%d,%d %d,%d z" % (
            x0, 58, (x0 + x1) / 2, 50 if sk == 0 else 50, x1, 62, 690, (x0 + x1) / 2, 682, x0, 694 - 4 * sk),
            fill="#000", fill_opacity=0.001))
    d.add(parchment(d, 96, 58, 416, 636, 6, seed=71, edge=False))
    d.add(parchment(d, 512, 58, 416, 636, 6, seed=72, edge=False))
    d.add(rect(96, 58, 832, 636, 6, fill=d.linear([(0, "#5a3a18", 0.35), (0.1, "#5a3a18", 0),
                                                   (0.46, "#5a3a18", 0), (0.5, "#3a2008", 0.6),
                                                   (0.54, "#5a3a18", 0), (0.9, "#5a3a18", 0),
                                                   (1, "#5a3a18", 0.35)], 0, 0, 1, 0)))
    for k in range(4):
        d.add(line(96 + 2, 694 + 2 + k * 2.2, 928 - 2, 694 + 2 + k * 2.2, stroke=PARCH[3 if k % 2 else 2],
                   stroke_width=1.4))
    # page ornaments
    for x in (315, 725):
        d.add(poly(star_points(x, 52 + 660, 6, 2, 4), fill=GOLD[2], fill_opacity=0.8))
    d.add(text(315, 672, "~ Orvandel ~", 12, "#7d5b30", style="italic"))
    d.add(text(725, 672, "~ the book of duels ~", 12, "#7d5b30", style="italic"))
    mask_d = Doc(W, H)
    mask_d.add(rect(64, 36, W - 128, H - 64, 22, fill="#000"))
    for name, x, y, w, h in L.WINDOWS["Help"]["controls"]:
        mask_d.add(rect(x, y, w, h, fill="#000"))
    out.append(Job("images/help/book.png", d.svg(), W, H, mask=("images/help/mask.bmp", 1, mask_d.svg()),
                   group="windows"))
    d = Doc(188, 248, 73)
    d.add(rect(0, 0, 188, 248, 8, fill="#000", fill_opacity=0.35, filter=d.blur(3)))
    d.add(rect(2, 2, 184, 244, 7, fill="none", stroke="#1a0e04", stroke_width=6))
    d.add(rect(2, 2, 184, 244, 7, fill="none", stroke=gold_fill(d), stroke_width=4, filter=d.glow(2, 0.6)))
    for cx, cy in ((4, 4), (184, 4), (4, 244), (184, 244)):
        d.add(parts.corner_stud(d, cx, cy, 5))
    out.append(Job("images/help/border.png", d.svg(), 188, 248, group="windows"))
    for name, dirn in (("arrowLeft", "left"), ("arrowRight", "right")):
        a = parts.arrow_button(40, 56, "normal", dirn)
        out.append(Job("images/help/%s.png" % name, a.svg(), 40, 56, group="windows"))
    return out


# ---- message box -----------------------------------------------------------------------------

def msgbox():
    out = []
    d = Doc(506, 385, 80)
    d.add(parchment(d, 0, 0, 506, 385, 0, seed=80, edge=False))
    d.add(rect(0, 0, 506, 385, fill=d.radial([(0.55, "#5a3a18", 0), (1, "#5a3a18", 0.3)], r=0.8)))
    out.append(Job("images/msgbox/paper.png", d.svg(), 506, 385, "png24", group="windows"))
    W, H = 551, 518
    d = Doc(W, H, 81)
    hole = "M22,36 H528 V%d H22 z" % (H - 69)
    outer = rrect_path(0, 0, W, H, 16)
    d.add(path(outer + " " + hole, fill_rule="evenodd", fill="#000", fill_opacity=0.001))
    frame = d.clip(path(outer + " " + hole, clip_rule="evenodd"))
    d.add(g(wood(d, 0, 0, W, H, 16, seed=81), clip_path=frame))
    d.add(gold_rim(d, 2, 2, W - 4, H - 4, 14, 2.5))
    d.add(rect(20, 34, 510, H - 101, 3, fill="none", stroke="#1a0e04", stroke_width=4))
    d.add(rect(20, 34, 510, H - 101, 3, fill="none", stroke=gold_fill(d), stroke_width=2))
    d.add(plaque(d, W / 2, 18, 200, 24, "", 1))
    d.add(gem(d, W / 2, 18, 6, BOOKS[0]))
    d.add(line(30, H - 58, W - 30, H - 58, stroke="#000", stroke_opacity=0.4, stroke_width=2))
    for cx, cy in ((10, 10), (W - 10, 10), (10, H - 10), (W - 10, H - 10)):
        d.add(parts.corner_stud(d, cx, cy, 5))
    out.append(Job("images/msgbox/border.png", d.svg(), W, H, group="windows"))
    return out


# ---- lobby -------------------------------------------------------------------------------------

def lobby():
    out = []
    d = Doc(1360, 800, 90)
    d.add(scenery.study(d, 1360, 800, seed=91, dim=0.55))
    d.add(rect(0, 0, 1360, 800, fill=d.linear([(0, "#0a0818", 0.35), (0.7, "#0a0818", 0.55)], 0, 0, 1, 0)))
    out.append(Job("images/lobby/background.jpg", d.svg(), 1360, 800, "jpg", group="lobby"))
    # chat bar: right edge sits at W - 224; the trough ends 212 px before that
    w, h = 1136, 48
    d = Doc(w, h, 92)
    d.add(wood(d, 0, 6, w, h - 6, 0, seed=92))
    d.add(line(0, 6, w, 6, stroke=gold_fill(d), stroke_width=2))
    d.add(trough(d, 24 - 24, 18, w - 212 - 6, 26, 5))
    out.append(Job("images/lobby/chat.png", d.svg(), w, h, group="lobby"))
    d = Doc(250, 744, 93)
    d.add(wood(d, 0, 0, 250, 744, 0, seed=93, vertical=True, dark=0.2))
    d.add(line(1, 0, 1, 744, stroke=gold_fill(d), stroke_width=2))
    d.add(rect(8, 90, 234, 650, 6, fill="#0a0614", fill_opacity=0.6))
    d.add(plaque(d, 125, 68, 180, 30, "Players", 16))
    out.append(Job("images/lobby/playerslist.png", d.svg(), 250, 744, group="lobby"))
    for mode, hh in ((1, 712), (2, 744)):
        d = Doc(250, hh, 94)
        d.add(rect(8, 90, 234, hh - 94, 6, fill="none", stroke=gold_fill(d), stroke_width=1.5))
        d.add(rect(8, hh - 60, 234, 56, fill=d.linear([(0, "#0a0614", 0), (1, "#0a0614", 0.9)], 0, 0, 0, 1)))
        d.add(parts.corner_stud(d, 8, 90, 4) + parts.corner_stud(d, 242, 90, 4))
        out.append(Job("images/lobby/plrListOver%d.png" % mode, d.svg(), 250, hh, group="lobby"))
    for name, hh in (("playerBox", 26), ("duelBox", 52)):
        d = Doc(214, hh, 95)
        d.add(rect(1, 1, 212, hh - 2, 6, fill=d.linear([(0, "#3a2a5a"), (1, "#1a1230")], 0, 0, 0, 1),
                   stroke=GOLD[3], stroke_width=1))
        if hh > 30:
            d.add(line(10, hh / 2, 204, hh / 2, stroke=GOLD[3], stroke_opacity=0.5))
            d.add(text(107, hh / 2 + 4, "vs", 10, GOLD[2], style="italic"))
        d.add(rect(176, 3, 30, hh - 6, 4, fill="#000", fill_opacity=0.3))
        out.append(Job("images/lobby/%s.png" % name, d.svg(), 214, hh, group="lobby"))
    for name, lit in (("menuItem", 0), ("menuItem_Over", 1)):
        d = Doc(230, 46, 96)
        d.add(rect(2, 4, 226, 38, 8, fill="#000", fill_opacity=0.5, filter=d.blur(2)))
        d.add(parchment(d, 2, 2, 226, 38, 8, seed=96, shade=-0.2 if lit else 0.1))
        d.add(rect(2, 2, 226, 38, 8, fill="none", stroke=gold_fill(d), stroke_width=1.6,
                   filter=d.glow(2, 0.8) if lit else None))
        d.add(poly(star_points(18, 21, 6, 2.2, 4), fill=BOOKS[1][1] if lit else GOLD[3]))
        out.append(Job("images/lobby/%s.png" % name, d.svg(), 230, 46, group="lobby"))
    for mode, (W, H) in L.MODES.items():
        d = Doc(W, 56, 97)
        d.add(wood(d, 0, 0, W, 52, 0, seed=97, dark=0.1))
        d.add(rect(0, 50, W, 6, fill=d.linear([(0, "#000", 0.6), (1, "#000", 0)], 0, 0, 0, 1)))
        d.add(line(0, 51, W, 51, stroke=gold_fill(d), stroke_width=2))
        d.add(text(30, 35, "ORVANDEL", 24, GOLD[1], weight="bold", anchor="start", filter=d.glow(2, 0.5)))
        d.add(text(200, 34, "lobby of the mages' circle", 14, "#d8c8f0", anchor="start", style="italic"))
        out.append(Job("images/lobby/menu%d.png" % mode, d.svg(), W, 56, group="lobby"))
    for mode, hh in ((1, 712), (2, 744)):
        d = Doc(24, hh, 98)
        d.add(wood(d, 0, 0, 20, hh, 0, seed=98, vertical=True))
        d.add(line(20, 0, 20, hh, stroke=gold_fill(d), stroke_width=2))
        d.add(rect(20, 0, 4, hh, fill=d.linear([(0, "#000", 0.5), (1, "#000", 0)], 0, 0, 1, 0)))
        for y in range(40, hh, 120):
            d.add(gem(d, 10, y, 4, BOOKS[0]))
        out.append(Job("images/lobby/leftborder%d.png" % mode, d.svg(), 24, hh, group="lobby"))
    return out


# ---- accounts ----------------------------------------------------------------------------------------

def accounts():
    out = []
    W, H = L.WINDOWS["NewAcc"]["size"]
    c = {n: (x, y, w, h) for n, x, y, w, h in L.WINDOWS["NewAcc"]["controls"]}
    d = Doc(W, H, 100)
    d.add(window_body(d, 4, 4, W - 8, H - 8, seed=100, rim=16, rx=20))
    d.add(plaque(d, W / 2, 20, 240, 30, "New account", 16))
    for n, s in (("Login", "Login"), ("Password", "Password"), ("Confirm", "Confirm"),
                 ("Realname", "Full name"), ("email", "E-mail"), ("location", "Location"), ("age", "Age")):
        x, y, w, h = c[n]
        d.add(label(x - 12, y + 17, s, 15))
        d.add(trough(d, x - 2, y - 2, w + 4, h + 4))
    out.append(Job("images/NewAcc/base.png", d.svg(), W, H, mask=("images/NewAcc/mask.bmp", 1), group="accounts"))
    d = Doc(216, 196, 101)
    d.add(portrait_frame(d, 33, 9, 150, 170))
    out.append(Job("images/NewAcc/portr_add.png", d.svg(), 216, 196, group="accounts"))
    W, H = L.WINDOWS["ViewAcc"]["size"]
    c = {n: (x, y, w, h) for n, x, y, w, h in L.WINDOWS["ViewAcc"]["controls"]}
    d = Doc(W, H, 102)
    d.add(wood(d, 0, 0, W, H, 0, seed=102))
    d.add(gold_rim(d, 2, 2, W - 4, H - 4, 10, 3))
    d.add(rect(240, 24, 258, 130, 10, fill="#0c0818", fill_opacity=0.55, stroke=GOLD[3], stroke_width=1))
    d.add(line(252, 68, 486, 68, stroke=GOLD[3], stroke_opacity=0.6))
    d.add(text(300, 88, "Level", 13, GOLD[2], style="italic"))
    d.add(text(435, 88, "Rating", 13, GOLD[2], style="italic"))
    d.add(parchment(d, 16, 226, W - 32, 190, 10, seed=103))
    for n, s in (("Name", "Full name"), ("Age", "Age"), ("Location", "Location")):
        x, y, w, h = c[n]
        d.add(label(x - 12, y + 17, s, 15))
        d.add(trough(d, x - 2, y - 2, w + 4, h + 4))
    x, y, w, h = c["Info"]
    d.add(label(x, y - 8, "About me", 15, anchor="start"))
    d.add(trough(d, x - 2, y - 2, w + 4, h + 4))
    out.append(Job("images/ViewAcc/base.png", d.svg(), W, H, "png24", group="accounts"))
    d = Doc(W, H, 104)
    d.add(rect(0, 0, W, H, fill=d.radial([(0.5, "#000", 0), (1, "#000", 0.45)], r=0.75)))
    out.append(Job("images/ViewAcc/layer1.png", d.svg(), W, H, group="accounts"))
    d = Doc(180, 200, 105)
    d.add(portrait_frame(d, 14, 14, 152, 172))
    out.append(Job("images/ViewAcc/layer2.png", d.svg(), 180, 200, group="accounts"))
    d = Doc(208, 200, 106)
    d.add(rect(0, 60, 28, 80, 6, fill="#0c0818", fill_opacity=0.6))
    d.add(rect(180, 60, 28, 80, 6, fill="#0c0818", fill_opacity=0.6))
    d.add(portrait_frame(d, 28, 5, 152, 172))
    out.append(Job("images/ViewAcc/layer2a.png", d.svg(), 208, 200, group="accounts"))
    return out


# ---- campaign intro window --------------------------------------------------------------------------

def campaign_start():
    W, H = L.WINDOWS["CampaignStart"]["size"]
    d = Doc(W, H, 110)
    d.add(window_body(d, 0, 0, W, H, seed=110, rim=18, rx=20))
    d.add(g(scenery.village_attack(d, 34, 34, W - 68, 330), clip_path=d.clip(rect(34, 34, W - 68, 330, 8))))
    d.add(gold_rim(d, 34, 34, W - 68, 330, 8, 2.5))
    d.add(plaque(d, W / 2, 370, 300, 34, "The Circle calls", 18))
    return [Job("images/CampaignStart/background.png", d.svg(), W, H, group="windows")]
