"""Steps after rendering: the small-card sheet and the cursor files, made from
renders kept in the work folder, the duel layout pictures of docs/ and the
desktop icon of packaging/."""
import os
from . import encode


def run(jobs, kept, work, data, only):
    from . import cards, cursors, icon, layout, overlay
    with open(os.path.join(data, "layout.ctl"), "w", encoding="utf-8") as fh:
        fh.write(layout.ctl_text())
    overlay.make(work, data, os.path.join(data, "..", "docs"))
    icon.make(work, os.path.join(data, "..", "packaging", "icons"))
    if not only or any(__import__("re").search(only, p) for p in ("cards/smallcards.tga", "images/cursors/")):
        cards.make_sheet(work, data)
        cursors.make_files(work, data)
