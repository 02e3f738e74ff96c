"""Writers for the formats the game reads: run-length TGA (top-down), one-bit BMP
masks, and helpers that call ImageMagick for PNG and JPEG without time stamps."""
import struct
import subprocess
import zlib

IM = "/usr/bin/convert"


def run(cmd, data=None):
    r = subprocess.run(cmd, input=data, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if r.returncode != 0:
        raise RuntimeError("%s failed: %s" % (" ".join(cmd[:3]), r.stderr.decode(errors="replace")))
    return r.stdout


def read_rgba(png_path):
    """(w, h, bytes) of an image as 8-bit RGBA rows, top row first."""
    info = run([IM, png_path, "-format", "%w %h", "info:"]).decode().split()
    w, h = int(info[0]), int(info[1])
    data = run([IM, png_path, "-depth", "8", "rgba:-"])
    assert len(data) == w * h * 4, png_path
    return w, h, data


def write_png(src_png, out, opaque=False):
    kind = "PNG24" if opaque else "PNG32"
    extra = ["-background", "#000000", "-alpha", "remove"] if opaque else []
    run([IM, src_png] + extra + ["-strip", "-define", "png:compression-level=9",
                                 "-define", "png:compression-strategy=1",
                                 "-define", "png:exclude-chunks=date,time", kind + ":" + out])


def write_jpg(src_png, out, quality=85):
    run([IM, src_png, "-background", "#000000", "-alpha", "remove", "-strip",
         "-sampling-factor", "2x2", "-quality", str(quality), "-interlace", "none", "JPEG:" + out])


def png_from_rgba(w, h, data, out):
    """Writes RGBA rows as a PNG through ImageMagick (keeps the encoding in one place)."""
    run([IM, "-size", "%dx%d" % (w, h), "-depth", "8", "rgba:-", "-strip",
         "-define", "png:compression-level=9", "-define", "png:exclude-chunks=date,time",
         "PNG32:" + out], data)


def tga(w, h, rgba, alpha=True):
    """Run-length TGA (type 10), rows from top to bottom (descriptor bit 5).
    32 bits with 8 alpha bits, or 24 bits when alpha is False. Packets never cross rows."""
    bpp = 4 if alpha else 3
    out = bytearray(struct.pack("<BBBHHBhhHHBB", 0, 0, 10, 0, 0, 0, 0, 0, w, h, bpp * 8,
                                0x28 if alpha else 0x20))
    for y in range(h):
        row = rgba[y * w * 4:(y + 1) * w * 4]
        px = []
        for x in range(w):
            r, g, b, a = row[x * 4:x * 4 + 4]
            px.append(bytes((b, g, r, a)) if alpha else bytes((b, g, r)))
        x = 0
        while x < w:
            # run of equal pixels?
            n = 1
            while x + n < w and n < 128 and px[x + n] == px[x]:
                n += 1
            if n >= 2:
                out.append(0x80 | (n - 1))
                out += px[x]
                x += n
                continue
            # raw packet up to the next run of at least two
            start = x
            n = 0
            while x < w and n < 128:
                if x + 1 < w and px[x + 1] == px[x]:
                    break
                x += 1
                n += 1
            if n == 0:
                continue
            out.append(n - 1)
            for p in px[start:start + n]:
                out += p
    # TGA 2.0 footer is optional; the reader does not need it.
    return bytes(out)


def mask_bmp(w, h, rgba, scale=1, threshold=128):
    """One-bit BMP, rows bottom-up, a set bit is solid. The window tests mask pixel
    ((x - 1) div scale, (y - 1) div scale) for its pixel (x, y), so mask pixel (mx, my)
    takes the alpha of window pixel (mx * scale + 1, my * scale + 1)."""
    mw, mh = (w + scale - 1) // scale, (h + scale - 1) // scale
    row_size = (mw + 31) // 32 * 4
    rows = []
    for my in range(mh):
        sy = min(my * scale + 1, h - 1)
        bits = bytearray(row_size)
        for mx in range(mw):
            sx = min(mx * scale + 1, w - 1)
            if rgba[(sy * w + sx) * 4 + 3] >= threshold:
                bits[mx // 8] |= 0x80 >> (mx % 8)
        rows.append(bytes(bits))
    pixels = b"".join(reversed(rows))
    palette = bytes((0, 0, 0, 0, 255, 255, 255, 0))
    offset = 14 + 40 + len(palette)
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, mw, mh, 1, 1, 0, len(pixels), 2835, 2835, 2, 2)
    return header + info + palette + pixels


def crc_png(w, h, rgba):
    """Minimal PNG encoder (no filters beyond 'none'); used for tiny cursor pictures."""
    raw = b"".join(b"\x00" + rgba[y * w * 4:(y + 1) * w * 4] for y in range(h))

    def chunk(t, d):
        return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
