#!/usr/bin/env python3
"""Checks that every picture the screens, the start-up and the card drawing name exists
under data/ (found as the game finds it: without regard to case, an extension-less name
as .dds, .tga, .jpg, .txt or .png) and has the size the screens draw it at, and that the
desktop icon in packaging/icons/ is there at each of its sizes.

    check.py [--data DIR]      exit 0 when all is well, 1 with one line per fault"""
import argparse
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from orvart.catalogue import CARDS, CAMPAIGN_ONLY, letters  # noqa: E402
from orvart import layout as L  # noqa: E402

EXTS = [".dds", ".tga", ".jpg", ".txt", ".png"]


def expected():
    """(name as the game writes it, (w, h) or None, min (w, h) or None)."""
    e = []
    add = lambda n, size=None, at_least=None: e.append((n, size, at_least))  # noqa: E731
    add("images\\cursors\\default32.ani")
    add("images\\cursors\\clock.cur")
    add("images\\cstyle\\scrolltex")
    add("images\\cstyle\\scroll_top")
    add("images\\cstyle\\scroll_bottom")
    add("images\\loading\\splash")
    for m, (w, h) in L.MODES.items():
        add("images\\loading\\loading%d" % m, (w, h))
    add("images\\NewGame\\mask.bmp", (1024, 550))
    add("images\\NewGame\\base", (1024, 550))
    add("images\\NewGame\\overlay2", (1024, 550))
    for n in ("new_hero", "hero_list", "p_base", "p_ovr", "vs", "LoginPwd_label", "inputField", "lock"):
        add("images\\NewGame\\" + n)
    add("images\\difficulty\\base", (234, 172))
    add("images\\options\\mask.bmp", (338, 240))
    add("images\\Options\\base", (675, 479))
    add("images\\Options\\scroll", (8, 20))
    add("images\\Options\\scroll_over", (8, 20))
    add("images\\help\\mask.bmp", (1024, 728))
    add("images\\help\\book", (1024, 728))
    add("images\\help\\border", (188, 248))
    add("images\\help\\arrowLeft")
    add("images\\help\\arrowRight")
    add("images\\msgbox\\paper", None, (506, 385))
    add("images\\msgbox\\border", (551, 518))
    add("images\\campaign\\map", None, (2048, 1536))
    for n in ("paper", "hero", "hero_paper", "dot", "dot_completed", "dot_selected", "border_top", "corner",
              "border", "skills", "spells", "item"):
        add("images\\campaign\\" + n)
    add("images\\CampaignStart\\background", (868, 600))
    for n in ("spellbook", "spellbook_over", "spellbook_fire", "spellbook_ice", "spellbook_nature",
              "spellbook_death", "spellbook_craft"):
        add("images\\Combat\\" + n, None, (425, 60))
    for n in ("enemy_stat", "statusBack1", "statusFront1", "mana1", "mana2", "1st_line", "2nd_line",
              "battlefield", "attack_life", "card_green", "card_red", "arrow", "arrow2", "highlight"):
        add("images\\Combat\\" + n)
    add("images\\Combat\\background1", None, (1360, 800))
    add("images\\combat\\ramka", (98, 127))
    add("images\\combat\\locked", None, None)
    add("images\\combat\\particles", None, (384, 64))
    add("images\\lobby\\background", (1360, 800))
    for n in ("chat", "playerslist", "playerBox", "duelBox", "menuItem", "menuItem_Over"):
        add("images\\lobby\\" + n)
    for m, (w, h) in L.MODES.items():
        add("images\\lobby\\menu%d" % m, (w, 56))
    for m in (1, 2):
        add("images\\lobby\\leftborder%d" % m)
        add("images\\lobby\\plrListOver%d" % m)
    add("images\\newacc\\mask.bmp", (560, 510))
    add("images\\NewAcc\\base", (560, 510))
    add("images\\NewAcc\\portr_add")
    add("images\\ViewAcc\\base", (522, 485))
    for n in ("layer1", "layer2", "layer2a"):
        add("images\\ViewAcc\\" + n)
    for n in range(1, 41):
        add("images\\faces\\face%d.png" % n, None, (152, 192))
    add("cards\\smallcards.tga", (6909, 60))
    for cid, name, kind, book in CARDS:
        lt = letters(name)
        if kind in (1, 3, 5):
            add("cards\\%s.tga" % lt, (90, 120))
        if kind == 4:
            add("cards\\%s.tga" % lt, (35, 35))
        if book in (1, 2, 3, 4, 5) and cid not in CAMPAIGN_ONLY:
            add("cards\\%slarge.tga" % lt, (180, 240))
    # every custom-style picture the style groups may name
    for n in ("MBOk", "MBCancel", "MBYes", "MBNo", "MBNewDuel", "MBExit"):
        for s in ("", "_over", "_down"):
            add("images\\cstyle\\" + n.lower() + s, (152, 40))
    return e


def resolve(data, name):
    """Case-insensitive lookup of a "\\"-separated name; None when it does not exist."""
    cur = data
    parts = name.split("\\")
    for i, p in enumerate(parts):
        last = i == len(parts) - 1
        try:
            entries = os.listdir(cur)
        except OSError:
            return None
        cands = [p] if not last or os.path.splitext(p)[1] else [p + x for x in EXTS]
        hit = None
        for c in cands:
            for e in sorted(entries):
                if e.lower() == c.lower():
                    hit = e
                    break
            if hit:
                break
        if not hit:
            return None
        cur = os.path.join(cur, hit)
    return cur


def size_of(path):
    r = subprocess.run(["/usr/bin/identify", "-format", "%w %h\n", path + "[0]"], stdout=subprocess.PIPE,
                       stderr=subprocess.PIPE)
    if r.returncode != 0:
        return None
    w, h = r.stdout.decode().split()[:2]
    return int(w), int(h)


def bmp_size(path):
    with open(path, "rb") as fh:
        b = fh.read(32)
    import struct
    w, h = struct.unpack("<ii", b[18:26])
    bits = struct.unpack("<H", b[28:30])[0]
    return w, h, bits


def main():
    ap = argparse.ArgumentParser(description="checks the game's pictures under data/")
    ap.add_argument("--data", default=os.path.join(HERE, "..", "data"))
    ap.add_argument("--write-inventory", metavar="FILE",
                    help="write the list (name, exact or least width and height) for other checkers")
    a = ap.parse_args()
    if a.write_inventory:
        with open(a.write_inventory, "w", encoding="utf-8") as fh:
            fh.write("# name<TAB>kind (= exact size, >= at least, - any)<TAB>width<TAB>height; made by art/check.py\n")
            for name, size, at_least in expected():
                if size:
                    fh.write("%s\t=\t%d\t%d\n" % (name, size[0], size[1]))
                elif at_least:
                    fh.write("%s\t>=\t%d\t%d\n" % (name, at_least[0], at_least[1]))
                else:
                    fh.write("%s\t-\t0\t0\n" % name)
        return 0
    faults = 0
    checked = 0
    for name, size, at_least in expected():
        p = resolve(a.data, name)
        checked += 1
        if not p:
            print("missing: " + name)
            faults += 1
            continue
        if p.lower().endswith(".bmp"):
            w, h, bits = bmp_size(p)
            if bits != 1:
                print("%s: mask has %d bits per pixel, not 1" % (name, bits))
                faults += 1
            scale = 2 if "options" in name.lower() else 1
            if size and (w * scale < size[0] - 1 or h * scale < size[1] - 1 or w > size[0] or h > size[1]):
                print("%s: mask is %dx%d, the window %dx%d" % (name, w, h, size[0], size[1]))
                faults += 1
            continue
        if p.lower().endswith((".ani", ".cur")):
            continue
        s = size_of(p)
        if s is None:
            print("unreadable: " + name)
            faults += 1
        elif size and s != tuple(size):
            print("%s: %dx%d, expected %dx%d" % (name, s[0], s[1], size[0], size[1]))
            faults += 1
        elif at_least and (s[0] < at_least[0] or s[1] < at_least[1]):
            print("%s: %dx%d, at least %dx%d expected" % (name, s[0], s[1], at_least[0], at_least[1]))
            faults += 1
    # portraits must run without a gap from face1
    faces = resolve(a.data, "images\\faces")
    if faces:
        names = {os.path.splitext(e)[0].lower() for e in os.listdir(faces)}
        n = 1
        while "face%d" % n in names:
            n += 1
        if n - 1 < 38:
            print("only %d portraits without a gap; the computer levels need 38" % (n - 1))
            faults += 1
    # the desktop icon: the scalable master and a render at each size the icon theme asks for
    from orvart import icon
    icons = os.path.join(a.data, "..", "packaging", "icons")
    checked += 1
    if not os.path.isfile(os.path.join(icons, icon.NAME + ".svg")):
        print("missing: packaging/icons/%s.svg" % icon.NAME)
        faults += 1
    for n in icon.SIZES:
        name = "packaging/icons/%s-%d.png" % (icon.NAME, n)
        checked += 1
        s = size_of(os.path.join(icons, "%s-%d.png" % (icon.NAME, n)))
        if s is None:
            print("missing: " + name)
            faults += 1
        elif s != (n, n):
            print("%s: %dx%d, expected %dx%d" % (name, s[0], s[1], n, n))
            faults += 1
    print("check-art: %d pictures checked, %d faults" % (checked, faults))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
