"""Mouse cursors: the default pointer (a gold wand tip with a twinkling star, 8 frames)
and the busy hourglass. Written as the cursor files the start-up names
(images/cursors/default32.ani, clock.cur), and as PNG pictures with their hot spots in
images/cursors/cursors.ctl for the SDL host."""
import math
import os
import struct
from .job import Job
from .svg import Doc, path, circle, poly, rect, g, line, star_points, f, GOLD
from . import encode

FRAMES = 8
HOT_DEFAULT = (1, 1)
HOT_CLOCK = (15, 15)


def pointer(frame):
    d = Doc(32, 32, 500 + frame)
    shape = "M1,1 L1,23 L7,17 L11,27 L15,25 L11,16 L19,16 z"
    d.add(path(shape, fill="#000", fill_opacity=0.45, transform="translate(1.5,1.5)"))
    d.add(path(shape, fill=d.linear([(0, "#fff6d0"), (0.5, GOLD[1]), (1, GOLD[3])], 0, 0, 1, 1), stroke="#2a1606",
               stroke_width=1.2, stroke_linejoin="round"))
    a = frame / FRAMES * 2 * math.pi
    r = 3.5 + 2 * (0.5 + 0.5 * math.sin(a))
    d.add(g(poly(star_points(24, 8, r, r * 0.35, 4, rot=-90 + frame * 11), fill="#fffbe8"), filter=d.glow(1.2, 1)))
    d.add(circle(24, 8, 1.3, fill="#c0a0ff"))
    return d


def hourglass():
    d = Doc(32, 32, 520)
    d.add(rect(7, 2, 18, 3, 1, fill=GOLD[2], stroke="#2a1606", stroke_width=0.8))
    d.add(rect(7, 27, 18, 3, 1, fill=GOLD[2], stroke="#2a1606", stroke_width=0.8))
    d.add(path("M9,5 L23,5 Q23,12 16,16 Q23,20 23,27 L9,27 Q9,20 16,16 Q9,12 9,5 z", fill="#d8e8ff", fill_opacity=0.6,
               stroke="#2a1606", stroke_width=1))
    d.add(path("M11,8 L21,8 Q20,12 16,14.5 Q12,12 11,8 z", fill="#e8b860"))
    d.add(path("M16,19 Q12,22 11,26 L21,26 Q20,22 16,19 z", fill="#e8b860"))
    d.add(line(16, 15, 16, 25, stroke="#e8b860", stroke_width=1))
    return d


def jobs():
    out = [Job("images/cursors/default32_%d.png" % i, pointer(i).svg(), 32, 32, "none", keep=True, group="cursors")
           for i in range(FRAMES)]
    out.append(Job("images/cursors/default32.png", pointer(0).svg(), 32, 32, group="cursors"))
    out.append(Job("images/cursors/clock.png", hourglass().svg(), 32, 32, keep=True, group="cursors"))
    return out


def cur_file(rgba, w, h, hot):
    """A .cur with one 32-bit image (BGRA rows bottom-up, then the AND mask)."""
    xor = bytearray()
    for y in range(h - 1, -1, -1):
        for x in range(w):
            r, g_, b, a = rgba[(y * w + x) * 4:(y * w + x) * 4 + 4]
            xor += bytes((b, g_, r, a))
    row = (w + 31) // 32 * 4
    andm = bytearray()
    for y in range(h - 1, -1, -1):
        bits = bytearray(row)
        for x in range(w):
            if rgba[(y * w + x) * 4 + 3] < 128:
                bits[x // 8] |= 0x80 >> (x % 8)
        andm += bits
    dib = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 32, 0, len(xor) + len(andm), 0, 0, 0, 0) + bytes(xor) + bytes(andm)
    head = struct.pack("<HHH", 0, 2, 1) + struct.pack("<BBBBHHII", w, h, 0, 0, hot[0], hot[1], len(dib), 6 + 16)
    return head + dib


def chunk(tag, data):
    pad = b"\0" if len(data) % 2 else b""
    return tag + struct.pack("<I", len(data)) + data + pad


def make_files(work, data):
    folder = os.path.join(data, "images", "cursors")
    os.makedirs(folder, exist_ok=True)
    frames = []
    for i in range(FRAMES):
        w, h, rgba = encode.read_rgba(os.path.join(work, "png", "images", "cursors", "default32_%d.png.png" % i))
        frames.append(cur_file(rgba, w, h, HOT_DEFAULT))
    anih = struct.pack("<9I", 36, FRAMES, FRAMES, 32, 32, 32, 1, 8, 1)   # 8 jiffies = 133 ms a frame
    fram = b"fram" + b"".join(chunk(b"icon", fr) for fr in frames)
    body = b"ACON" + chunk(b"anih", anih) + chunk(b"LIST", fram)
    with open(os.path.join(folder, "default32.ani"), "wb") as fh:
        fh.write(b"RIFF" + struct.pack("<I", len(body)) + body)
    strip = bytearray(32 * FRAMES * 32 * 4)
    for i in range(FRAMES):
        w, h, rgba = encode.read_rgba(os.path.join(work, "png", "images", "cursors", "default32_%d.png.png" % i))
        for y in range(32):
            strip[(y * 32 * FRAMES + i * 32) * 4:(y * 32 * FRAMES + i * 32 + 32) * 4] = rgba[y * 128:(y + 1) * 128]
    encode.png_from_rgba(32 * FRAMES, 32, bytes(strip), os.path.join(folder, "default32_frames.png"))
    w, h, rgba = encode.read_rgba(os.path.join(work, "png", "images", "cursors", "clock.png.png"))
    with open(os.path.join(folder, "clock.cur"), "wb") as fh:
        fh.write(cur_file(rgba, w, h, HOT_CLOCK))
    with open(os.path.join(folder, "cursors.ctl"), "w", encoding="utf-8") as fh:
        fh.write("# Cursor pictures for hosts that make cursors from pictures: the hot spot is the\n"
                 "# pixel of the picture that points. An animated cursor's frames lie in NAME_frames\n"
                 "# beside its picture (default32_frames.png), Frames pictures of 32 x 32 side by\n"
                 "# side, each shown FrameMs milliseconds.\n"
                 "$Section default\n  file            \"default32.png\"\n"
                 "  Frames          %d\n  FrameMs         133\n  HotX            %d\n  HotY            %d\n$EndOfSection\n"
                 "$Section clock\n  file            \"clock.png\"\n  HotX            %d\n  HotY            %d\n$EndOfSection\n"
                 % (FRAMES, HOT_DEFAULT[0], HOT_DEFAULT[1], HOT_CLOCK[0], HOT_CLOCK[1]))
