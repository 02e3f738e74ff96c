"""Where everything sits on the screens whose positions are ours to choose: the duel
screen and the campaign map for each screen mode, and the controls the window pictures
are drawn for. The pictures are drawn from these numbers and data/layout.ctl is written
from them, so pictures and screens cannot disagree.

Rectangles are (left, top, right, bottom) with right and bottom exclusive."""

MODES = {1: (1024, 768), 2: (1280, 800), 3: (1360, 768)}

# ---- duel screen ---------------------------------------------------------
CARD_W, CARD_H = 90, 120            # board card
FRAME_DX, FRAME_DY = -4, -3         # card frame (98 x 127) relative to the card
FRAME_W, FRAME_H = 98, 127
COLS = [0, 106, 248, 354]           # frame left of each column inside the battlefield
ROWS = [0, 136, 272]                # frame top of each row
FIELD_W, FIELD_H = 452, 399         # battlefield block (frames only)
FIELD_PAD = 24                      # the battlefield picture reaches this far around the block
# slot -> (column, row); player 0 on the left, its front line facing the enemy's
SLOT_CELL = {4: (0, 0), 6: (0, 1), 5: (0, 2), 1: (1, 0), 2: (1, 1), 3: (1, 2),
             9: (2, 0), 8: (2, 1), 7: (2, 2), 11: (3, 0), 12: (3, 1), 10: (3, 2)}
BOOK_W, BOOK_H, BOOK_PITCH = 500, 64, 66
BOOK_CARDS_X, BOOK_CARDS_Y = 72, 2   # card 0 of a book at +BOOK_CARDS_X + 2 + 47 n, +BOOK_CARDS_Y
STATUS_W, STATUS_H = 218, 212
BAR_W, BAR_H = 1360, 132            # bottom bar (statusBack/statusFront), centred
INFO_PLATE = (-220, 380)            # info plate, x relative to the screen's middle
BUTTON_NAMES = ["Undo", "Options", "Help", "Menu", "Skip"]   # top to bottom in Combat\Buttons
BUTTONS_W, BUTTON_H, BUTTON_PITCH = 104, 28, 30
BUTTONS_H = BUTTON_PITCH * (len(BUTTON_NAMES) - 1) + BUTTON_H
BACKGROUND = (1360, 800)


def combat(mode):
    W, H = MODES[mode]
    margin = 14 if mode != 2 else 22
    books_x = W - margin - BOOK_W
    left_w = books_x - 16
    fx = (left_w - FIELD_W) // 2 + 4
    fy = margin
    slots = {}
    for s, (c, r) in SLOT_CELL.items():
        x = fx + COLS[c] - FRAME_DX
        y = fy + ROWS[r] - FRAME_DY
        slots[s] = (x, y, x + CARD_W, y + CARD_H)
    status_y = fy + FIELD_H + 6
    bar_top = H - BAR_H
    own = (fx, status_y, fx + STATUS_W, status_y + STATUS_H)
    enemy = (fx + FIELD_W - STATUS_W, status_y, fx + FIELD_W, status_y + STATUS_H)
    books = []
    for b in range(5):
        y = fy + b * BOOK_PITCH
        books.append((books_x, y, books_x + BOOK_W, y + BOOK_H))
    log_top = fy + 5 * BOOK_PITCH + 8
    buttons = (W - BUTTONS_W - 12, H - BUTTONS_H - 6)
    # The log ends above the buttons, which reach above the bar.
    log = (books_x, log_top, books_x + BOOK_W, min(bar_top - 4, buttons[1] - 6))
    chat_x, chat_y, chat_w = int(0.6 * W + 80), H - 220, int(0.2 * W + 60)
    log_online = (books_x, log_top, books_x + BOOK_W, log_top + 19 * 5 + 8)
    chat_list = (books_x, log_online[3] + 4, books_x + BOOK_W, chat_y - 4)
    bx0 = (W - BAR_W) // 2
    plate = (W // 2 + INFO_PLATE[0], bar_top + 4, W // 2 + INFO_PLATE[1], H)
    star = bx0 + BAR_W // 2 - 330
    banner_half = min(star - 12, plate[0] - 12 - star)
    d = {
        "W": W, "H": H,
        "Background": ((W - BACKGROUND[0]) // 2, (H - BACKGROUND[1]) // 2),
        "Battlefield": (fx - FIELD_PAD, fy - FIELD_PAD),
        "FieldRect": (fx, fy, fx + FIELD_W, fy + FIELD_H),
        "Slots": slots,
        "Lines": {  # defence-line markers: the column behind each line's slots
            "Own1st": (fx + COLS[1] - 4, fy - 10), "Own2nd": (fx + COLS[0] - 4, fy - 10),
            "Enemy1st": (fx + COLS[2] - 4, fy - 10), "Enemy2nd": (fx + COLS[3] - 4, fy - 10)},
        "OwnStatus": own, "EnemyStatus": enemy,
        "Books": books,
        "Log": log, "LogOnline": log_online, "ChatList": chat_list,
        "ChatBox": (chat_x, chat_y, chat_x + chat_w, chat_y + 22),
        "StatusBar": (bx0, bar_top),
        "InfoPlate": plate,
        "CardInfo": (W // 2 - 192, H - 121),
        "Buttons": (buttons[0], buttons[1], buttons[0] + BUTTONS_W, buttons[1] + BUTTONS_H),
        # Whose turn it is, centred over the star of the bar's wood (its emblem at the
        # bar's middle - 330) and kept clear of the plate.
        "TurnBanner": (star - banner_half, bar_top + 14, star + banner_half, H - 10),
    }
    return d


def status_parts(r):
    """Inside a status panel: portrait, name, powers, enchantments, tower HP."""
    x, y = r[0], r[1]
    return {
        "Portrait": (x + 10, y + 10, x + 86, y + 106),       # portrait drawn scaled into it
        "Name": (x + 152, y + 24),                            # centred, large font
        "TowerHP": (x + 152, y + 62),                         # centred
        "Powers": [(x + 10 + 41 * i, y + 116, x + 10 + 41 * i + 36, y + 152) for i in range(5)],
        "Enchantments": [(x + 14 + 49 * i, y + 166, x + 14 + 49 * i + 35, y + 201) for i in range(4)],
    }


def book_parts(r):
    x, y = r[0], r[1]
    # The power number's centre: the socket the book panel draws at (46, 44).
    return {"Power": (x + 46, y + 44), "Emblem": (x + 4, y + 4, x + 68, y + 60),
            "Cards": (x + BOOK_CARDS_X, y + BOOK_CARDS_Y)}


# ---- campaign map screen ---------------------------------------------------
PAPER_W = 300
CAMPAIGN_MAP = (2048, 1536)
HERO_PAPER = (1028, 768)


def campaign(mode):
    W, H = MODES[mode]
    view = (16, 16, W - PAPER_W - 16, H - 16)
    px = W - PAPER_W
    out = {
        "W": W, "H": H,
        "MapView": view,
        "Paper": (px, 0),
        "Title": (px + 150, 96),
        "Description": (px + 30, 150, px + 272, H - 250),
        "Rewards": (px + 30, H - 244, px + 272, H - 190),
        "LeftBtn": (px + 60, H - 178, px + 240, H - 138),
        "Play": (px + 60, H - 126, px + 240, H - 86),
        "Exit": (px + 60, H - 74, px + 240, H - 34),
        "HeroPaper": (view[0], view[1]),
        "HeroName": (view[0] + 178, view[1] + 30),
    }
    # The hero page: the hero, his abilities under him, the reward icons and the
    # five book rows at his right. The narrow window of mode 1 shows him smaller.
    x0, y0 = view[0], view[1]
    if view[2] - view[0] < 900:
        hero = (x0 + 12, y0 + 64, x0 + 12 + 180, y0 + 64 + 252)
        right = x0 + 196
    else:
        hero = (x0 + 28, y0 + 60, x0 + 28 + 300, y0 + 60 + 420)
        right = x0 + 360
    out.update({
        "Hero": hero,
        "HeroStats": (hero[0], hero[3] + 12, right - 12, view[3] - 16),
        "Skills": (right, y0 + 70),
        "SkillsText": (right, y0 + 270, view[2] - 16, y0 + 322),
        "Spells": (right, y0 + 330),
    })
    return out


# Places on the campaign map picture: where missions and decorations may go.
PLACES = [
    ("Greenhollow", 470, 1150), ("MillFord", 640, 1270), ("OldOak", 300, 1000),
    ("Stonebridge", 820, 1120), ("WhisperWood", 560, 930), ("Shepherds", 960, 1320),
    ("CircleTower", 250, 1330), ("Fenmarsh", 1120, 1200), ("BarrowHills", 1010, 960),
    ("Crossroads", 780, 870), ("RuinedChapel", 1270, 1020), ("RavenKeep", 1420, 1220),
    ("GoblinCamp", 600, 640), ("EmberPass", 860, 560), ("FireGorge", 1080, 430),
    ("Ashfields", 1300, 560), ("DemonGate", 1500, 380), ("Frostvale", 300, 520),
    ("IceLake", 420, 330), ("NorthWatch", 640, 250), ("GlacierHall", 260, 180),
    ("DwarfHold", 1200, 760), ("Forgeworks", 1420, 820), ("GremlinYard", 1600, 950),
    ("Deadwood", 1650, 1180), ("Cemetery", 1780, 1030), ("BlackSpire", 1820, 700),
    ("Necropolis", 1700, 480), ("LichCrown", 1860, 260), ("ElvenGlade", 160, 760),
]


# ---- windows: where the pictures expect the controls -------------------------
# (name, left, top, width, height); edit boxes and buttons of the screen scripts.
WINDOWS = {
    "NewGame": {
        "size": (1024, 550),
        "controls": [
            ("Scenario", 164, 70, 150, 56), ("Internet", 322, 70, 150, 56),
            ("AI", 480, 70, 150, 56), ("HotSeat", 638, 70, 150, 56),
            ("Close", 868, 76, 44, 44),
            ("PlrName", 372, 186, 196, 24), ("CreateHero", 583, 184, 104, 28),
            ("DeleteHero", 664, 0, 24, 24),
            ("Left1", 199, 305, 40, 56), ("Right1", 411, 305, 40, 56),
            ("Left2", 573, 305, 40, 56), ("Right2", 785, 305, 40, 56),
            ("Name", 254, 413, 142, 22), ("Name1", 254, 413, 142, 22), ("Name2", 628, 413, 142, 22),
            ("Login", 418, 336, 240, 24), ("Password", 418, 386, 240, 24),
            ("CreateAccount", 408, 440, 260, 40),
            ("Play", 770, 466, 152, 48),
        ],
    },
    "Difficulty": {"size": (234, 172),
                   "controls": [("Normal", 27, 62, 180, 40), ("Hard", 27, 112, 180, 40)]},
    "Options": {
        "size": (675, 479),
        "controls": [
            ("ResLeft", 346, 132, 36, 40), ("ResRight", 494, 132, 36, 40),
            ("Fullscreen", 352, 186, 28, 28),
            ("SoundScroll", 338, 232, 200, 20), ("SoundEnabled", 568, 228, 28, 28),
            ("MusicScroll", 338, 276, 200, 20), ("MusicEnabled", 568, 272, 28, 28),
            ("ShowTips", 352, 316, 28, 28), ("UndoInCampaign", 352, 356, 28, 28),
            ("OK", 262, 398, 152, 44),
        ],
    },
    "Help": {
        "size": (1024, 728),
        "controls": [
            ("Index", 470, 6, 72, 56), ("Fire", 560, 6, 64, 56), ("Ice", 628, 6, 64, 56),
            ("Nature", 696, 6, 64, 56), ("Death", 764, 6, 64, 56), ("Craft", 832, 6, 64, 56),
            ("Close", 930, 46, 44, 44),
        ],
    },
    "MsgBox": {"size": (550, 200),
               "controls": [("Btn1", 110, 0, 152, 40), ("Btn2", 288, 0, 152, 40),
                            ("Tips", 74, 0, 28, 28)]},
    "NewAcc": {
        "size": (560, 510),
        "controls": [
            ("Left", 122, 100, 40, 56), ("Right", 398, 100, 40, 56),
            ("Login", 214, 240, 300, 24), ("Password", 214, 271, 300, 24),
            ("Confirm", 214, 302, 300, 24), ("Realname", 214, 333, 300, 24),
            ("email", 214, 364, 300, 24), ("location", 214, 395, 300, 24),
            ("age", 214, 426, 70, 24),
            ("OK", 118, 462, 152, 40), ("Cancel", 290, 462, 152, 40),
        ],
    },
    "ViewAcc": {
        "size": (522, 485),
        "controls": [
            ("Left", 19, 96, 26, 48), ("Right", 201, 96, 26, 48),
            ("Name", 150, 250, 332, 24), ("Age", 150, 284, 70, 24),
            ("Location", 150, 318, 332, 24), ("Info", 40, 378, 442, 24),
            ("Ok", 80, 428, 162, 40), ("Cancel", 276, 428, 162, 40),
        ],
    },
    "CampaignStart": {"size": (868, 600), "controls": [("OK", 358, 530, 152, 44)]},
    "MainMenu": {"size": (300, 292),
                 "controls": [("StartGame", 36, 24, 240, 52), ("Options", 36, 88, 240, 52),
                              ("Help", 36, 152, 240, 52), ("Exit", 36, 216, 240, 52)]},
    "Lobby": {"size": (0, 0),   # x and y relative to the screen's right edge (W - n) or bottom
              "controls": [("Search", -384, 10, 132, 36), ("Logout", -248, 10, 96, 36),
                           ("Options", -147, 10, 110, 36),
                           ("Send", -430, -33, 80, 28), ("Clear", -346, -33, 80, 28)]},
    "Combat": {"size": (BUTTONS_W, BUTTONS_H),
               "controls": [(n, 0, BUTTON_PITCH * i, BUTTONS_W, BUTTON_H)
                            for i, n in enumerate(BUTTON_NAMES)]},
}


def control(window, name):
    for c in WINDOWS[window]["controls"]:
        if c[0] == name:
            return c
    raise KeyError(window + "\\" + name)


# ---- data/layout.ctl -------------------------------------------------------------------------

def _val(v):
    if isinstance(v, (tuple, list)):
        return "(" + ", ".join(str(int(x)) for x in v) + ")"
    if isinstance(v, bool):
        return "ON" if v else "OFF"
    if isinstance(v, int):
        return str(v)
    return '"%s"' % v


def _line(indent, name, v):
    s = " " * indent + name + "    "
    s += " " * ((8 - len(s) % 8) % 8)
    return s + _val(v)


def ctl_text():
    out = ["# Screen layout of the duel screen, the campaign map and the windows, per screen mode.",
           "# Made by scripts/build-art from art/orvart/layout.py together with the pictures; edit",
           "# the generator, not this file. Rectangles are (left, top, right, bottom), right and",
           "# bottom exclusive; points are (x, y); all in screen pixels unless a section says",
           "# otherwise. Mode 1 is 1024x768, mode 2 1280x800, mode 3 1360x768.",
           ""]

    def sec(name, items, ind):
        out.append(" " * ind + "$Section " + name)
        for k, v in items:
            if isinstance(v, list):
                sec(k, v, ind + 2)
            elif isinstance(v, dict):
                sec(k, list(v.items()), ind + 2)
            else:
                out.append(_line(ind + 2, k, v))
        out.append(" " * ind + "$EndOfSection")

    combat_modes = []
    for m in MODES:
        c = combat(m)
        items = [("Size", (c["W"], c["H"])), ("Background", c["Background"]),
                 ("BattlefieldImage", c["Battlefield"]), ("Battlefield", c["FieldRect"])]
        items.append(("Slots", {"Slot%d" % s: c["Slots"][s] for s in range(1, 13)}))
        items.append(("Frames", {"Slot%d" % s: (c["Slots"][s][0] + FRAME_DX, c["Slots"][s][1] + FRAME_DY)
                                 for s in range(1, 13)}))
        items.append(("Lines", dict(c["Lines"])))
        for side in ("OwnStatus", "EnemyStatus"):
            r = c[side]
            p = status_parts(r)
            sd = {"Panel": r, "Portrait": p["Portrait"], "Name": p["Name"], "TowerHP": p["TowerHP"]}
            for i, pr in enumerate(p["Powers"]):
                sd["Power%d" % (i + 1)] = pr
            for i, er in enumerate(p["Enchantments"]):
                sd["Enchantment%d" % (i + 1)] = er
            items.append((side, sd))
        books = {}
        for i, r in enumerate(c["Books"]):
            bp = book_parts(r)
            books["Book%d" % (i + 1)] = r
            books["Power%d" % (i + 1)] = bp["Power"]
            books["Cards%d" % (i + 1)] = bp["Cards"]
        books["CardPitch"] = 47
        items.append(("Books", books))
        items += [("Log", c["Log"]), ("LogOnline", c["LogOnline"]), ("LogLineHeight", 19),
                  ("ChatList", c["ChatList"]), ("ChatBox", c["ChatBox"]),
                  ("StatusBar", c["StatusBar"]), ("InfoPlate", c["InfoPlate"]), ("CardInfo", c["CardInfo"]),
                  ("Buttons", c["Buttons"]), ("TurnBanner", c["TurnBanner"])]
        combat_modes.append(("Mode%d" % m, items))
    sec("Combat", combat_modes, 0)
    out.append("")
    camp = []
    for m in MODES:
        c = campaign(m)
        camp.append(("Mode%d" % m, [(k, v) for k, v in c.items() if k not in ("W", "H")]))
    camp.append(("Places", [(n, (x, y)) for n, x, y in PLACES]))
    camp.append(("Pictures", [("MapSize", CAMPAIGN_MAP), ("HeroPaperSize", HERO_PAPER),
                              ("SkillCell", 64), ("SkillColumns", 6)]))
    sec("Campaign", camp, 0)
    out.append("")
    wins = []
    for name, w in WINDOWS.items():
        items = [("Size", w["size"])]
        items += [(n, (x, y, x + ww, y + hh)) for n, x, y, ww, hh in w["controls"]]
        wins.append((name, items))
    out.append("# Windows: where the window pictures expect their controls, relative to the window")
    out.append("# (the lobby's relative to the screen's right or bottom edge when negative).")
    sec("Windows", wins, 0)
    return "\n".join(out) + "\n"
