"""Pictures of the duel layout: for each screen mode, the pictures placed where
data/layout.ctl puts them, with its slot rectangles and panels outlined and named.
Reads layout.ctl itself (the control-file text form), so the picture shows the data."""
import base64
import os
from .svg import Doc, rect, text, line, circle, g, esc, SANS
from . import encode
from . import layout as L

RSVG = "rsvg-convert"


def jobs():
    return []


def parse_ctl(text_):
    """Sections, integers, strings and string lists of the control-file text form."""
    root = {}
    stack = [root]
    lines = text_.splitlines()
    i = 0
    while i < len(lines):
        s = lines[i].strip()
        i += 1
        if not s or s[0] in "#;":
            continue
        parts = s.split(None, 1)
        name, value = parts[0], (parts[1].strip() if len(parts) > 1 else "")
        if name.upper() == "$ENDOFSECTION":
            stack.pop()
            if not stack:
                break
            continue
        if name.upper().startswith("$SECTION"):
            sec = {}
            stack[-1][value] = sec
            stack.append(sec)
            continue
        if value.startswith("("):
            while not value.endswith(")") and i < len(lines):
                value += lines[i].strip()
                i += 1
            items = [x.strip().strip('"') for x in value[1:-1].split(",")]
            stack[-1][name] = [int(x) if x.lstrip("-").isdigit() else x for x in items]
        elif value.upper() in ("ON", "OFF"):
            stack[-1][name] = value.upper() == "ON"
        elif value.lstrip("-").isdigit():
            stack[-1][name] = int(value)
        else:
            stack[-1][name] = value.strip('"')
    return root


_cache = {}


def image(href, x, y, w=None, h=None):
    """An embedded picture (librsvg loads no files from other folders)."""
    if href not in _cache:
        out = encode.run([encode.IM, href + "[0]", "-format", "%w %h", "info:"]).decode().split()
        kind = "jpeg" if href.lower().endswith(".jpg") else "png"
        with open(href, "rb") as fh:
            _cache[href] = (int(out[0]), int(out[1]), "data:image/%s;base64,%s" % (
                kind, base64.b64encode(fh.read()).decode()))
    iw, ih, uri = _cache[href]
    if w is None:
        w, h = iw, ih
    return '<image href="%s" x="%d" y="%d" width="%d" height="%d"/>' % (uri, x, y, w, h)


SAMPLE = {1: "GoblinWarrior", 2: "Dryad", 4: "Gremlin", 6: "TowerofFire", 3: "WallofIce", 5: "ElvenArcher",
          7: "Skeleton", 8: "NorthTroll", 9: "Zombie", 12: "BlackTower", 11: "Cemetery"}


def make(work, data, docs):
    lay = parse_ctl(open(os.path.join(data, "layout.ctl"), encoding="utf-8").read())
    C = os.path.join(data, "images", "Combat")
    cards_png = os.path.join(work, "png", "cards")
    written = []
    for m in (1, 2, 3):
        c = lay["Combat"]["Mode%d" % m]
        W, H = c["Size"]
        d = Doc(W, H)
        bx, by = c["Background"]
        d.add(image(os.path.join(C, "background1.jpg"), bx, by))
        x, y = c["BattlefieldImage"]
        d.add(image(os.path.join(C, "battlefield.png"), x, y))
        for key, pic in (("Own1st", "1st_line"), ("Own2nd", "2nd_line"), ("Enemy1st", "1st_line"),
                         ("Enemy2nd", "2nd_line")):
            x, y = c["Lines"][key]
            d.add(image(os.path.join(C, pic + ".png"), x, y))
        for s in range(1, 13):
            l_, t, r, b = c["Slots"]["Slot%d" % s]
            fx, fy = c["Frames"]["Slot%d" % s]
            name = SAMPLE.get(s)
            if name and os.path.exists(os.path.join(cards_png, name + ".tga.png")):
                d.add(image(os.path.join(cards_png, name + ".tga.png"), l_, t, 90, 120))
                d.add(image(os.path.join(C, "card_green.png" if s <= 6 else "card_red.png"), fx, fy))
                d.add(text(l_ + 10, t + 119, "4", 12, "#ffc0c0", family=SANS, weight="bold"))
                d.add(text(l_ + 78, t + 119, "12/12", 11, "#c0ffc0", family=SANS, weight="bold"))
            elif s == 10:
                d.add(image(os.path.join(C, "highlight.png"), fx, fy))
        for side in ("OwnStatus", "EnemyStatus"):
            p = c[side]
            d.add(image(os.path.join(C, "enemy_stat.png"), p["Panel"][0], p["Panel"][1]))
            face = os.path.join(data, "images", "faces", "face%d.png" % (1 if side == "OwnStatus" else 38))
            if os.path.exists(face):
                l_, t, r, b = p["Portrait"]
                d.add('<svg x="%d" y="%d" width="%d" height="%d" viewBox="0 0 152 192" '
                      'preserveAspectRatio="xMidYMid slice">%s</svg>' % (l_, t, r - l_, b - t, image(face, 0, 0)))
            nx, ny = p["Name"]
            d.add(text(nx, ny + 6, "Allister" if side == "OwnStatus" else "Archmage", 15, "#f0e0c0"))
            hx, hy = p["TowerHP"]
            d.add(text(hx, hy + 6, "40", 16, "#c0ffc0", weight="bold"))
            for k in range(1, 6):
                l_, t, r, b = p["Power%d" % k]
                d.add(text((l_ + r) / 2, (t + b) / 2 + 5, str(k + 2), 13, "#fff", family=SANS, weight="bold"))
        bk = c["Books"]
        for k in range(1, 6):
            l_, t, r, b = bk["Book%d" % k]
            key = ["fire", "ice", "nature", "death", "craft"][k - 1]
            d.add(image(os.path.join(C, "spellbook_%s.png" % key), l_, t))
            d.add(image(os.path.join(C, "spellbook_over.png" if k == 2 else "spellbook.png"), l_, t))
            px, py = bk["Power%d" % k]
            d.add(text(px + 10, py + 4, str(k + 3), 14, "#fff", family=SANS, weight="bold"))
            cx, cy = bk["Cards%d" % k]
            sheet = os.path.join(work, "png", "cards", "small")
            for n in range(6):
                dx = cx + 2 + bk["CardPitch"] * n
                d.add(rect(dx, cy, 45, 60, 3, fill="#fff", fill_opacity=0.06))
        x, y = c["StatusBar"]
        d.add(image(os.path.join(C, "statusBack1.png"), x, y))
        x, y = c["CardInfo"]
        d.add(text(x, y + 16, "Goblin Warrior", 18, "#401010", anchor="start", weight="bold"))
        d.add(text(x + 10, y + 38, "Fire creature, cost 2", 12, "#302020", family=SANS, anchor="start"))
        d.add(text(x + 10, y + 57, "Melee attack: 4, life: 12", 12, "#302020", family=SANS, anchor="start"))
        x, y = c["StatusBar"]
        d.add(image(os.path.join(C, "statusFront1.png"), x, y))
        x1, y1, x2, y2 = c["Buttons"]
        for i, nm in enumerate(L.BUTTON_NAMES):
            bt = os.path.join(data, "images", "cstyle", "btn_small.png")
            d.add(image(bt, x1, y1 + L.BUTTON_PITCH * i))
            d.add(text(x1 + 52, y1 + L.BUTTON_PITCH * i + 19, nm, 13, "#fff1b8", family=SANS,
                       weight="bold"))
        l_, t, r, b = c["Log"]
        d.add(rect(l_, t, r - l_, b - t, 8, fill="#0a0816", fill_opacity=0.72, stroke="#d6a842", stroke_width=1.5))
        for i, s in enumerate(["--------- Allister ends turn ---------", "Archmage summons Skeleton",
                               "Goblin Warrior deals 4 damage to Zombie", "Zombie deals 2 damage to Goblin Warrior",
                               "Allister casts Firebolt"]):
            d.add(text(l_ + 10, t + 20 + 19 * i, s, 12, "#e8dcc0", family=SANS, anchor="start"))
        # outlines and names from layout.ctl
        ov = []
        for s in range(1, 13):
            l_, t, r, b = c["Slots"]["Slot%d" % s]
            ov.append(rect(l_, t, r - l_, b - t, fill="none", stroke="#00ffff", stroke_width=1.5))
            ov.append(text(l_ + 45, t + 60, str(s), 22, "#00ffff", family=SANS, weight="bold",
                           stroke="#003040", stroke_width=0.8))
        boxes = [("OwnStatus", c["OwnStatus"]["Panel"]), ("EnemyStatus", c["EnemyStatus"]["Panel"]),
                 ("Log", c["Log"]), ("ChatList (online)", c["ChatList"]), ("ChatBox (online)", c["ChatBox"]),
                 ("InfoPlate", c["InfoPlate"]), ("Buttons", c["Buttons"]), ("TurnBanner", c["TurnBanner"])]
        for k in range(1, 6):
            boxes.append(("Book%d" % k, bk["Book%d" % k]))
        for nm, (l_, t, r, b) in boxes:
            ov.append(rect(l_, t, r - l_, b - t, fill="none", stroke="#ff40ff", stroke_width=1.2,
                           stroke_dasharray="5,3"))
            ov.append(text(l_ + 4, t + 12, nm, 11, "#ff80ff", family=SANS, anchor="start", weight="bold",
                           stroke="#200020", stroke_width=0.5))
        x, y = c["CardInfo"]
        ov.append(circle(x, y, 3, fill="#ff40ff"))
        ov.append(text(W - 8, H - 6 - 132, "mode %d: %dx%d" % (m, W, H), 14, "#00ffff", family=SANS, anchor="end",
                       weight="bold"))
        d.add(g(ov))
        svg_path = os.path.join(work, "svg", "layout-duel-mode%d.svg" % m)
        os.makedirs(os.path.dirname(svg_path), exist_ok=True)
        with open(svg_path, "w", encoding="utf-8") as fh:
            fh.write(d.svg())
        png = os.path.join(work, "png", "layout-duel-mode%d.png" % m)
        encode.run([RSVG, "-w", str(W), "-h", str(H), "-o", png, svg_path])
        out = os.path.join(docs, "layout-duel-mode%d.jpg" % m)
        encode.write_jpg(png, out, quality=82)
        written.append(out)
    return written
