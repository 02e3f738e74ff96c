"""A build job: one SVG master and the files the game reads that are made from it."""


class Job:
    """out: path under data/ ("images/Combat/arrow.png"); fmt: png, jpg, tga32 or tga24;
    w, h: pixel size; svg: the master (any viewBox, rendered to w x h);
    mask: optional (path, scale) of a one-bit BMP made from the picture's alpha;
    extra: further (out, fmt, w, h) renders of the same master (card sizes);
    keep: also keep the rendered RGBA for later steps (sheets, cursors)."""

    def __init__(self, out, svg, w, h, fmt="png", mask=None, extra=(), keep=False, group=""):
        self.out, self.svg, self.w, self.h, self.fmt = out, svg, w, h, fmt
        self.mask = mask
        self.extra = list(extra)
        self.keep = keep
        self.group = group
