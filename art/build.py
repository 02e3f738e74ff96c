#!/usr/bin/env python3
"""Builds every picture of the game from the generators in orvart/.

    build.py [--data DIR] [--work DIR] [--only REGEX] [--jobs N] [--list]

Each generator returns jobs (an SVG master and the files made from it). Masters are
written to the work folder, rendered with rsvg-convert and encoded into the data
folder: PNG and TGA with alpha, JPEG for large opaque backgrounds, one-bit BMP masks.
Nothing depends on the time or on the order of work, so two builds give the same bytes."""
import argparse
import concurrent.futures
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from orvart import encode  # noqa: E402

RSVG = "rsvg-convert"


def all_jobs():
    from orvart import ui, combat, campaign, cards, faces, cursors, overlay
    jobs = []
    for mod in (ui, combat, campaign, cards, faces, cursors, overlay):
        jobs += mod.jobs()
    return jobs


def render(job, work, data):
    svg_path = os.path.join(work, "svg", job.out + ".svg")
    os.makedirs(os.path.dirname(svg_path), exist_ok=True)
    with open(svg_path, "w", encoding="utf-8") as fh:
        fh.write(job.svg)
    targets = [(job.out, job.fmt, job.w, job.h)] + job.extra
    kept = {}
    for out, fmt, w, h in targets:
        png = os.path.join(work, "png", out + ".png")
        os.makedirs(os.path.dirname(png), exist_ok=True)
        encode.run([RSVG, "-w", str(w), "-h", str(h), "-o", png, svg_path])
        dst = os.path.join(data, out)
        if fmt != "none":
            os.makedirs(os.path.dirname(dst), exist_ok=True)
        if fmt == "png":
            encode.write_png(png, dst)
        elif fmt == "png24":
            encode.write_png(png, dst, opaque=True)
        elif fmt == "jpg":
            encode.write_jpg(png, dst)
        elif fmt in ("tga32", "tga24"):
            w2, h2, rgba = encode.read_rgba(png)
            with open(dst, "wb") as fh:
                fh.write(encode.tga(w2, h2, rgba, alpha=(fmt == "tga32")))
        elif fmt == "none":
            pass
        else:
            raise ValueError(fmt)
        if job.keep or (job.mask and out == job.out):
            kept[out] = png
    if job.mask:
        mpath, scale = job.mask[0], job.mask[1]
        src = kept[job.out]
        if len(job.mask) > 2:   # a shape of its own (the window's mouse area)
            msvg = os.path.join(work, "svg", mpath + ".svg")
            with open(msvg, "w", encoding="utf-8") as fh:
                fh.write(job.mask[2])
            src = os.path.join(work, "png", mpath + ".png")
            encode.run([RSVG, "-w", str(job.w), "-h", str(job.h), "-o", src, msvg])
        w2, h2, rgba = encode.read_rgba(src)
        with open(os.path.join(data, mpath), "wb") as fh:
            fh.write(encode.mask_bmp(w2, h2, rgba, scale))
    return kept


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--data", default=os.path.join(HERE, "..", "data"))
    ap.add_argument("--work", default=os.path.join(HERE, "build"))
    ap.add_argument("--only", default=None, help="rebuild only outputs matching this regex")
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    ap.add_argument("--list", action="store_true", help="list the outputs and stop")
    a = ap.parse_args()
    jobs = all_jobs()
    if a.list:
        for j in jobs:
            print(j.out, j.w, j.h, j.fmt)
            for e in j.extra:
                print(e[0], e[2], e[3], e[1])
        return 0
    seen = set()
    for j in jobs:
        for o in [j.out] + [e[0] for e in j.extra]:
            if o in seen:
                raise SystemExit("build-art: two jobs write " + o)
            seen.add(o)
    sel = [j for j in jobs if not a.only or re.search(a.only, j.out) or
           any(re.search(a.only, e[0]) for e in j.extra)]
    kept = {}
    failed = 0
    with concurrent.futures.ThreadPoolExecutor(a.jobs) as ex:
        futs = {ex.submit(render, j, a.work, a.data): j for j in sel}
        for fu in concurrent.futures.as_completed(futs):
            try:
                kept.update(fu.result())
            except Exception as e:  # report every failure, then fail the build
                failed += 1
                print("build-art: %s: %s" % (futs[fu].out, e), file=sys.stderr)
    if failed:
        return 1
    from orvart import post
    post.run(jobs, kept, a.work, a.data, a.only)
    print("build-art: %d masters rendered" % len(sel))
    return 0


if __name__ == "__main__":
    sys.exit(main())
